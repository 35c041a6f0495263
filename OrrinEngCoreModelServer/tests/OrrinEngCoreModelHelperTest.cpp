// The core-model helper on the example model opened through the session's
// commands: root occurrences and their registration, occurrences of paths and
// paths of occurrences, and synchronisation from a path's root.
#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinEngTestSupport.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "PLMRootOccurrencePrivateProviderHelper.h"
#include "PLMRootOccurrenceProviderHelper.h"
#include "QORIPLMNavReference.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORRootOccurrenceMgr.h"

namespace orrinengtest {
namespace {

// Checks how the helper turns a session's roots into a root occurrence, and how it goes between
// occurrences and paths, on the example product. After opening it, a test takes the root through
// RootOccurrence() and walks down with Child, PathOf and Reps, which gives inputs whose answers
// are known by pointer or id. Synchronisation is judged by the calls QORPLMEngTestHooks records,
// so recording has to be on before the call under test. Calls expected to give nothing mostly get
// a sentinel or null out value, which shows whether they wrote to it.
class OrrinEngCoreModelHelperTest : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    LoadLibraries();
  }

  QORIPLMNavOccurrence_var RootOccurrence() {
    QORIPLMNavOccurrence_var root;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failure the caller still goes on with whatever root holds.
    EXPECT_EQ(helper_.GetRootOccurrence(*root.put()), S_OK);
    EXPECT_TRUE(root);
    return root;
  }

  // The root occurrences the session's public provider gives.
  static QORListValQORBaseUnknown_var Registered() {
    PLMIRootOccurrenceProvider_var provider;
    QORListValQORBaseUnknown_var list;
    EXPECT_EQ(PLMRootOccurrenceProviderHelper::GetRootOccurrenceProvider(*provider.put()), S_OK);
    // The expectation above does not stop the function, so the guard keeps a missing provider from
    // being dereferenced; the list then comes back as it was constructed.
    if (provider) {
      EXPECT_EQ(provider->GetRootOccurrences(list, nullptr), S_OK);
    }
    return list;
  }

  // Counts what has been recorded so far, not since the last call; a test that needs the effect of
  // one step takes the difference of two counts.
  static size_t Synchronizations() {
    return QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization).size();
  }

  OrrinEngCoreModelHelper helper_;
  // An out value that a call must leave as it was; never dereferenced.
  int sentinelTarget_ = 0;
  // Non-null on purpose: a call that resets its out value to null would go unnoticed if the value
  // were null from the start.
  QORIPLMNavOccurrence* const sentinel_ = reinterpret_cast<QORIPLMNavOccurrence*>(&sentinelTarget_);
};

TEST_F(OrrinEngCoreModelHelperTest, FirstRootOccurrenceIsMadeAndRegisteredTheNextIsFound) {
  OpenExample();
  const QORIPLMNavOccurrence_var first = RootOccurrence();
  EXPECT_EQ(ObjectId(first.get()), ExampleProductStore::kRootId);
  QORListValQORBaseUnknown_var registered = Registered();
  ASSERT_EQ(registered.size(), 1u);
  // The list holds base-unknown pointers, so first is converted to the same interface before
  // comparing; pointers to two interfaces of one object need not be equal.
  EXPECT_EQ(registered[0].get(), QORBaseUnknown_var(first.get()).get());

  // Forget the registration: the next call finds the occurrence and registers nothing.
  PLMIRootOccurrencePrivateProvider_var privateProvider;
  ASSERT_EQ(PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(*privateProvider.put()),
            S_OK);
  // Empties the provider while first still holds the occurrence, so the two states differ: the
  // occurrence exists but is no longer registered.
  ASSERT_EQ(privateProvider->SetRootOccurrences({}, {}), S_OK);
  const QORIPLMNavOccurrence_var second = RootOccurrence();
  EXPECT_EQ(second.get(), first.get());
  // Still empty after a successful call, which ties registration to the making of the occurrence
  // and not to each lookup.
  EXPECT_TRUE(Registered().empty());
}

TEST_F(OrrinEngCoreModelHelperTest, NoSingleRootGivesNoRootOccurrence) {
  QORIPLMNavOccurrence* out = sentinel_;
  EXPECT_EQ(helper_.GetRootOccurrence(out), E_FAIL);  // no session
  EXPECT_EQ(out, sentinel_);

  Connect();  // a session without root
  // S_OK with the out value untouched means there is no single root to give. A caller must
  // therefore look at the pointer as well as the code; only the missing session above is an error.
  EXPECT_EQ(helper_.GetRootOccurrence(out), S_OK);
  EXPECT_EQ(out, sentinel_);
  QORPathElement* path = nullptr;
  // The path variant is stricter: in the same rootless session it fails where GetRootOccurrence
  // succeeds.
  EXPECT_EQ(helper_.GetRootPath(path), E_FAIL);
  EXPECT_EQ(path, nullptr);

  // Two roots.
  ASSERT_EQ(Open(ExampleProductStore::kRootId, true).Result()["status_open"], true);
  QORBaseUnknown_var frame;
  // The frame belongs to the product just opened, so it is found in the session by its id and
  // needs no second open.
  ASSERT_EQ(OrrinEngOpenSaveServices::SearchComponentInSession(ExampleProductStore::kFrameId,
                                                               IID_QORBaseUnknown, frame.put_void()),
            S_OK);
  OrrinISessionServerManager_var manager;
  ASSERT_EQ(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()), S_OK);
  // Puts the frame beside the opened root. With two entries in the bag the helper picks neither,
  // and answers as it does for none.
  ASSERT_EQ(manager->GetRootsBag()->Insert(frame.get()), S_OK);
  EXPECT_EQ(helper_.GetRootOccurrence(out), S_OK);
  EXPECT_EQ(out, sentinel_);
  // Takes the extra root out again, so the session ends with the bag as the open left it.
  ASSERT_EQ(manager->GetRootsBag()->Remove(frame.get()), S_OK);
}

TEST_F(OrrinEngCoreModelHelperTest, RootOccurrenceOfAReferenceOrAPath) {
  OpenExample();
  const QORIPLMNavOccurrence_var root = RootOccurrence();
  QORIPLMNavOccurrence* out = sentinel_;
  // The casts choose the overload, since a bare nullptr would fit both the reference and the path
  // version.
  EXPECT_EQ(helper_.GetRootOccurrence(static_cast<QORIPLMNavReference*>(nullptr), out), E_FAIL);
  EXPECT_EQ(helper_.GetRootOccurrence(static_cast<QORPathElement*>(nullptr), out), E_FAIL);
  EXPECT_EQ(out, sentinel_);

  // Two levels below the root, so an answer taken from the leaf or from its parent would differ
  // from the root expected below.
  const QORIPLMNavOccurrence_var rim = Child(Child(root.get(), "Front wheel").get(), "Rim.1");
  const QORPathElement_var rimPath = PathOf(rim.get());
  QORIPLMNavOccurrence_var found;
  ASSERT_EQ(helper_.GetRootOccurrence(rimPath.get(), *found.put()), S_OK);
  EXPECT_EQ(found.get(), root.get());
  // The same through a path that ends at a representation occurrence.
  const QORPathElement_var repPath = PathOf(Reps(rim.get()).at(0).get());
  ASSERT_EQ(helper_.GetRootOccurrence(repPath.get(), *found.put()), S_OK);
  EXPECT_EQ(found.get(), root.get());

  // A path that holds no occurrence: a loaded representation reference alone.
  const std::string rimShape = StoreReader(StorePath()).IdOf("Rim shape", 2);
  QORPathElement_var componentPath;
  // Resolves a path of one id. Resolving succeeds, so the failure that follows comes from the
  // helper finding no occurrence on the path.
  ASSERT_EQ(QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(rimShape)}, *componentPath.put()), S_OK);
  EXPECT_EQ(helper_.GetRootOccurrence(componentPath.get(), out), E_FAIL);
  EXPECT_EQ(out, sentinel_);
}

TEST_F(OrrinEngCoreModelHelperTest, ContextOccurrenceAndPathGoBothWays) {
  OpenExample();
  const QORIPLMNavOccurrence_var root = RootOccurrence();
  const QORIPLMNavOccurrence_var wheel = Child(root.get(), "Front wheel");
  const QORIPLMNavOccurrence_var rim = Child(wheel.get(), "Rim.1");

  QORIPLMNavOccurrence_var occurrence;
  ASSERT_EQ(helper_.GetContextOccurrence(nullptr, *occurrence.put()), S_OK);  // the session's root
  EXPECT_EQ(occurrence.get(), root.get());
  ASSERT_EQ(helper_.GetContextOccurrence(PathOf(wheel.get()).get(), *occurrence.put()), S_OK);
  EXPECT_EQ(occurrence.get(), wheel.get());
  // A leaf that is no product occurrence.
  EXPECT_TRUE(
      FAILED(helper_.GetContextOccurrence(PathOf(Reps(rim.get()).at(0).get()).get(), *occurrence.put())));
  // The variable held the wheel before this call; being empty now, it cannot pass off the earlier
  // answer as the result of the failed one.
  EXPECT_FALSE(occurrence);

  QORPathElement* none = nullptr;
  // Null is not treated alike in both directions: a null path stands for the session's root, but a
  // null occurrence is an error and leaves the path null.
  EXPECT_EQ(helper_.GetContextPath(nullptr, none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  QORPathElement_var path;
  ASSERT_EQ(helper_.GetContextPath(rim.get(), *path.put()), S_OK);
  const StoreReader reader(StorePath());
  // The ids run from the root down: the root's own id, then one instance id for each level, so
  // Rim.1 under the front wheel gives three.
  EXPECT_EQ(IdsOf(path.get()),
            (std::vector<std::string>{ExampleProductStore::kRootId, reader.IdOf("Front wheel", 1),
                                      reader.IdOf("Rim.1", 1)}));
  ASSERT_EQ(helper_.GetRootPath(*path.put()), S_OK);
  EXPECT_EQ(IdsOf(path.get()), std::vector<std::string>{ExampleProductStore::kRootId});
}

TEST_F(OrrinEngCoreModelHelperTest, PathsAreSynchronisedFromTheirRoot) {
  OpenExample();
  const QORIPLMNavOccurrence_var root = RootOccurrence();
  const QORIPLMNavOccurrence_var rim = Child(Child(root.get(), "Rear wheel").get(), "Rim.1");
  // Switched on only after the root has been obtained, so the calls counted below come from
  // Synchronize.
  QORPLMEngTestHooks::SetRecording(true);
  EXPECT_EQ(helper_.Synchronize(PathOf(rim.get()).get()), S_OK);
  auto calls = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization);
  ASSERT_EQ(calls.size(), 1u);
  // The path ends at Rim.1, yet the one call names the root: the helper starts from the top of the
  // path, not from its leaf.
  EXPECT_EQ(calls[0].objectId.str(), ExampleProductStore::kRootId);

  // Nothing to start from: no synchronisation asked.
  EXPECT_EQ(helper_.Synchronize(static_cast<QORPathElement*>(nullptr)), E_FAIL);
  const std::string rimShape = StoreReader(StorePath()).IdOf("Rim shape", 2);
  QORPathElement_var componentPath;
  ASSERT_EQ(QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(rimShape)}, *componentPath.put()), S_OK);
  EXPECT_EQ(helper_.Synchronize(componentPath.get()), E_FAIL);
  // The total is still the 1 of the successful call, so neither failing call reached the
  // synchronisation.
  EXPECT_EQ(Synchronizations(), 1u);
}

TEST_F(OrrinEngCoreModelHelperTest, OccurrenceSynchronisationPassesTheCodeBack) {
  OpenExample();
  const QORIPLMNavOccurrence_var root = RootOccurrence();
  QORPLMEngTestHooks::SetRecording(true);
  // Each row sets up the hooks and gives the exact code and number of calls expected. Without
  // occurrence services the helper reports S_OK and makes no call.
  const struct {
    const char* name;
    bool servicesAvailable;
    HRESULT fault;
    HRESULT expected;
    size_t calls;
  } rows[] = {
      {"synchronised", true, S_OK, S_OK, 1},
      {"partly", true, S_FALSE, S_FALSE, 1},
      {"failed", true, E_FAIL, E_FAIL, 1},
      {"no occurrence services", false, S_OK, S_OK, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Both hooks are set in every row, so no row inherits the fault or the missing services of the
    // one before.
    QORPLMEngTestHooks::SetOccurrenceServicesAvailable(row.servicesAvailable);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(row.fault);
    // Recorded calls add up over the rows: with 3 recorded by the first three, the last must give
    // 3 - 3 = 0.
    const size_t before = Synchronizations();
    // Compared with the exact code, because S_FALSE also counts as success and a SUCCEEDED check
    // would not tell it from S_OK.
    EXPECT_EQ(helper_.Synchronize(root.get()), row.expected);
    EXPECT_EQ(Synchronizations() - before, row.calls);
  }
}

}  // namespace
}  // namespace orrinengtest
