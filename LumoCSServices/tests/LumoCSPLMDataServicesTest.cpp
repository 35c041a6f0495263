// The reduced PLM data services: they read the context node and report an
// unreadable one, but find no document, container or feature behind it; the
// part container of a given document, identifiers and lock tests work on
// real objects of the PLM store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LumoCSPLMDataServices.h"
#include "LumoCSServicesTestSupport.h"
#include "QORAdpLockServices.h"
#include "QORPLMAccess.h"
#include "QORPLMStore.h"
#include "QORPLMStoreLocation.h"
#include "QORPLMStoreSeed.h"
#include "QORTestSupport.h"

namespace lumocstest {
namespace {

// Writes count readable selection nodes as one array under the name that the lookups read. A count
// of 1 is the form they accept; with 2 they publish the unserialise error.
void WriteContextNodes(Ovn::Parameters& in, int count) {
  // Owns the nested sets, while the second vector holds only bare pointers to them for the write
  // call. The sets therefore have to live until that call has returned.
  std::vector<std::unique_ptr<Ovn::Parameters>> owned;
  std::vector<Ovn::Parameters*> sets;
  for (int i = 0; i < count; ++i) {
    owned.push_back(std::make_unique<Ovn::Parameters>());
    owned.back()->WriteString("idPath", "root/part");
    // Without the tree key the unserialiser refuses the node, so the readable cases need it as
    // well as the path.
    owned.back()->WriteString("treeKey", "client-tree");
    sets.push_back(owned.back().get());
  }
  ASSERT_EQ(in.WriteObjectArrayPrivate("CurrentContextNode", OvnSelectionObject::_Type, sets), S_OK);
}

// Built from the type constant, so the expected text follows a change of the type's name.
const std::string kReadObjectError =
    "Unserialize Error in Parameters::ReadObject() property <CurrentContextNode> type <" +
    std::string(OvnSelectionObject::_Type) + ">";

// Every row ends in failure and null results; what differs is whether the node could be read. A
// missing node and a readable one stay silent, while two nodes, a refused node and a plain string
// each publish an error.
TEST(LumoCSPLMDataServices, FindsNothingBehindTheContextNodeOfAnyRequest) {
  const struct {
    const char* what;
    std::function<void(Ovn::Parameters&)> write;
    bool published;  // one unserialise error per lookup
  } cases[] = {
      {"no context node", [](Ovn::Parameters&) {}, false},
      {"one context node in an array", [](Ovn::Parameters& in) { WriteContextNodes(in, 1); }, false},
      {"two context nodes in an array", [](Ovn::Parameters& in) { WriteContextNodes(in, 2); }, true},
      {"a context node the unserialiser refuses", [](Ovn::Parameters& in) { WriteUnreadableContextNode(in); },
       true},
      {"a context node of another kind",
       [](Ovn::Parameters& in) { in.WriteString("CurrentContextNode", "x"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ovn::Parameters in;
    c.write(in);
    // A start value other than null, so that the null found afterwards shows that the call itself
    // resets the out parameter.
    QORDocument* document = reinterpret_cast<QORDocument*>(&in);
    EXPECT_EQ(LumoCSPLMDataServices::GetCurrentDocument(in, "CurrentContextNode", document), E_FAIL);
    EXPECT_EQ(document, nullptr);
    QORIContainer_var container;
    EXPECT_EQ(LumoCSPLMDataServices::GetActiveContainer(in, "CurrentContextNode", container), E_FAIL);
    EXPECT_FALSE(container);
    EXPECT_FALSE(LumoCSPLMDataServices::GetFeatureFromUuid(in, "0f8fad5b-d9cb-469f-a165-70867728950e"));
    const std::vector<QORUnicodeString>& errors = in.GetPublishedErrors();
    // The three lookups above share one input set and its errors add up: 3 for a node that cannot
    // be read, 0 otherwise. A lookup that stopped reading the node, or read it twice, would change
    // the count.
    ASSERT_EQ(errors.size(), c.published ? 3u : 0u);
    for (const QORUnicodeString& error : errors) EXPECT_EQ(error.str(), kReadObjectError);
  }
}

// A counted object that offers no interface of its own.
class Plain : public QORBaseUnknown {};

// The modeler's part container.
class PartContainer : public QORIContainer {
 protected:
  // The result travels as void*, so it must already be the address of the QORIContainer part; the
  // cast makes it so. Other interfaces are left to the base class.
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIContainer) return static_cast<QORIContainer*>(this);
    return QORIContainer::QueryOwnInterface(iid);
  }
};

// Takes over the reference a new object starts with instead of adding one. The reference counts
// checked below depend on this: an additional reference here would never be given back.
template <class T>
QOROmxSR<T> Made(T* p) {
  QOROmxSR<T> held;
  held.attach(p);
  return held;
}

// Both conditions have to hold for a hit: the container is entered as "QORPrtCont" and it offers
// the container interface. The second and third rows each break one of them.
TEST(LumoCSPLMDataServices, ThePartContainerIsTheDocumentsQORPrtCont) {
  const QOROmxSR<QORBaseUnknown> container = Made<QORBaseUnknown>(new PartContainer());
  const QOROmxSR<QORBaseUnknown> plain = Made<QORBaseUnknown>(new Plain());
  const struct {
    const char* what;
    const char* name;
    QORBaseUnknown* held;
    bool found;
  } cases[] = {
      {"part container", "QORPrtCont", container.get(), true},
      {"container under another name", "QORSpecCont", container.get(), false},
      {"QORPrtCont without the container interface", "QORPrtCont", plain.get(), false},
      {"no container", nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QOROmxSR<QORDocument> document = Made(new QORDocument(QORPLMPhysicalId(), "Part shape"));
    // The row without a name leaves the document with no container at all.
    if (c.name) {
      ASSERT_EQ(document->SetApplicativeContainer(c.name, c.held), S_OK);
    }
    QORBaseUnknown* found = LumoCSPLMDataServices::GetPartContainer(document);
    EXPECT_EQ(found != nullptr, c.found);
    if (found) {
      // Casts down to the concrete class and up again through QORIContainer, which gives the base
      // address that belongs to that interface. The pointer in the table need not be compared
      // directly.
      EXPECT_EQ(found, static_cast<QORBaseUnknown*>(
                           static_cast<QORIContainer*>(static_cast<PartContainer*>(container.get()))));
      // The caller's reference comes on top of the document's.
      EXPECT_EQ(found->Release(), 2u);
    }
  }
  EXPECT_EQ(LumoCSPLMDataServices::GetPartContainer(QOROmxSR<QORDocument>()), nullptr);
}

// A store with three parts, locked by nobody, the connected user and another
// user, loaded in a session of the connected user.
class LumoCSPLMLocks : public ::testing::Test {
 protected:
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "alice-pw";

  // Works in two stages: the store is first filled directly, with its parts, account and locks,
  // and then reached through a session connected as the user. The inner block ends the direct
  // store object before the provider opens the same folder.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    {
      std::unique_ptr<QORPLMStore> store;
      ASSERT_EQ(QORPLMStore::Open(folder_.path(), store), S_OK);
      ASSERT_EQ(QORPLMStoreSeed::DefineStandardTypes(*store), S_OK);
      // The order of the names fixes the indexes used in all the tests of this fixture: 0 is free,
      // 1 is locked by the connected user, 2 by another user.
      QORPLMSaveBatch batch;
      for (const char* name : {"Free", "Mine", "Theirs"})
        batch.created.push_back(QORPLMStoreSeed::Reference(name));
      std::vector<QORPLMRefusal> refused;
      ASSERT_EQ(store->SaveBatch(batch, kUser, refused), S_OK);
      ASSERT_EQ(store->AddAccount(kUser, kPassword), S_OK);
      rows_ = batch.created;
      // The last argument is the user who holds the lock. Compared with the connected user, it
      // decides between bit 1 and bit 2 of the lock mask.
      ASSERT_EQ(store->SetEditability(rows_[1].physicalId, true, kUser), S_OK);
      ASSERT_EQ(store->SetEditability(rows_[2].physicalId, true, "bob"), S_OK);
    }
    QORSession* session = nullptr;
    ASSERT_EQ(QORSession::CreateSession(kSessionName, session), S_OK);
    ASSERT_EQ(QORPLMConnectionServices::ConnectToProvider(
                  QORPLMConnectionServices::kTestProvider, kUser, kPassword,
                  QORPLMStoreLocation::TstRepositoryText(folder_.str()), "ZORPADMIN.ADMIN.DEFAULT"),
              S_OK);
    // Loads in row order, so loaded_[i] is the component of rows_[i].
    for (const QORPLMComponentRow& row : rows_) {
      QORBaseUnknown_var loaded;
      ASSERT_EQ(Open(row, loaded), S_OK);
      loaded_.push_back(loaded);
    }
  }
  // Undoes the set-up from the inside out: the component handles go first, then the roots in the
  // bag, and only then the connection and the session they were loaded through.
  void TearDown() override {
    loaded_.clear();
    bag_.EmptyAll();
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    QORSession::DeleteSession(kSessionName);
  }

  // Goes from the row's physical id to an identifier, opens that in edit mode with bag_ for the
  // life cycle roots, and takes the component out of the completion data. The first failing step
  // ends it with its own code, which the assertion in SetUp then reports.
  HRESULT Open(const QORPLMComponentRow& row, QORBaseUnknown_var& loaded) {
    QORIAdpPLMIdentificator_var identifier;
    RETURN_IF_FAILED(QORPLMIdentificationServices::CreateIdentifier(row.physicalId, *identifier.put()));
    QORPLMProtectedOpener opener{QORPLMAuthoringCompletionParameters()};
    RETURN_IF_FAILED(opener.AddIdentifier(identifier.get()));
    QORPLMComponentData data;
    RETURN_IF_FAILED(
        opener.CompleteAndOpen(data, bag_, QORPLMLoadingRules(QORPLMLoadingRules::kEditLoadMode)));
    return data.GetComponent(identifier.get(), *loaded.put());
  }

  qortest::TempFolder folder_{"lumocsplm"};
  std::vector<QORPLMComponentRow> rows_;
  std::vector<QORBaseUnknown_var> loaded_;  // free, mine, theirs
  QOROmbLifeCycleRootsBag bag_;
};

// Covers the sources of an identifier in turn: none for a null object, the component's own, an
// object that is itself an identifier, and an object that offers neither.
TEST_F(LumoCSPLMLocks, IdentifiersComeFromTheComponentOrTheObjectItself) {
  QORIAdpPLMIdentificator* identificator = reinterpret_cast<QORIAdpPLMIdentificator*>(this);
  EXPECT_EQ(LumoCSPLMDataServices::GetIdentificator(QORBaseUnknown_var(), identificator), E_FAIL);
  EXPECT_EQ(identificator, nullptr);

  ASSERT_EQ(LumoCSPLMDataServices::GetIdentificator(loaded_[1], identificator), S_OK);
  ASSERT_NE(identificator, nullptr);
  QORPLMPhysicalId id;
  EXPECT_EQ(identificator->GetPLMId(id), S_OK);
  EXPECT_EQ(id, rows_[1].physicalId);
  // The lookup gave the caller a reference, and a raw pointer does not return it by itself.
  identificator->Release();

  QORIAdpPLMIdentificator_var own;
  ASSERT_EQ(QORPLMIdentificationServices::CreateIdentifier(rows_[2].physicalId, *own.put()), S_OK);
  ASSERT_EQ(LumoCSPLMDataServices::GetIdentificator(QORBaseUnknown_var(own.get()), identificator), S_OK);
  // An identifier passed in as the object comes back as the same instance, not as a copy.
  EXPECT_EQ(identificator, own.get());
  identificator->Release();

  const QOROmxSR<QORBaseUnknown> plain = Made<QORBaseUnknown>(new Plain());
  // Only a failure is asked for here, not a particular code, unlike the E_FAIL of the null object
  // above.
  EXPECT_TRUE(
      FAILED(LumoCSPLMDataServices::GetIdentificator(QORBaseUnknown_var(plain.get()), identificator)));
  EXPECT_EQ(identificator, nullptr);
}

// The mask is tested against the holder of each lock: the other user's lock gives true with 2 and
// false with 1 or 0. In the last row the locked part stands between two free ones, so neither the
// first nor the last object alone may decide.
TEST_F(LumoCSPLMLocks, LockedFollowsTheKindsThatTheUserTypeSelects) {
  const struct {
    const char* what;
    std::vector<int> objects;  // indexes into loaded_
    LumoCSPLMDataServices::LockUserType userType;
    bool locked;
  } cases[] = {
      {"free object, both kinds", {0}, 3, false},
      {"own lock, bit 1", {1}, 1, true},
      {"own lock, bit 2 only", {1}, 2, false},
      {"another user's lock, bit 2", {2}, 2, true},
      {"another user's lock, bit 1 only", {2}, 1, false},
      {"another user's lock, no bit", {2}, 0, false},
      {"one locked among several", {0, 2, 0}, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QORListValQORBaseUnknown_var objects;
    for (const int i : c.objects) objects.push_back(loaded_[i]);
    // Has to start as false, because the call only ever raises the flag; a value left from an
    // earlier call would read as a lock.
    bool locked = false;
    EXPECT_EQ(LumoCSPLMDataServices::AreObjectsLocked(objects, c.userType, locked), S_OK);
    EXPECT_EQ(locked, c.locked);
    // A true flag is never taken back.
    locked = true;
    EXPECT_EQ(LumoCSPLMDataServices::AreObjectsLocked(objects, c.userType, locked), S_OK);
    EXPECT_TRUE(locked);
  }
}

// The part was free when the session loaded it and is locked afterwards through a separate store
// object. The answer must therefore come from the present state of the store, not from what was
// loaded.
TEST_F(LumoCSPLMLocks, ALockTakenAfterTheLoadCounts) {
  {
    std::unique_ptr<QORPLMStore> store;
    ASSERT_EQ(QORPLMStore::Open(folder_.path(), store), S_OK);
    ASSERT_EQ(store->SetEditability(rows_[0].physicalId, true, "carol"), S_OK);
  }
  bool locked = false;
  // The new holder is not the connected user, so mask 2 selects the lock.
  EXPECT_EQ(LumoCSPLMDataServices::AreObjectsLocked({loaded_[0]}, 2, locked), S_OK);
  EXPECT_TRUE(locked);
}

// Separates the failures that end the call from those it passes over. With several objects the
// position matters: the object without an identifier fails the call as the last one, but not as
// the first.
TEST_F(LumoCSPLMLocks, ListsWithoutUsableObjectsFail) {
  const QOROmxSR<QORBaseUnknown> plain = Made<QORBaseUnknown>(new Plain());
  const QORBaseUnknown_var none;
  // An identifier of an object that the session has not loaded.
  QORIAdpPLMIdentificator_var unloaded;
  ASSERT_EQ(QORPLMIdentificationServices::CreateIdentifier(QORPLMStoreSeed::Reference("Elsewhere").physicalId,
                                                           *unloaded.put()),
            S_OK);
  const struct {
    const char* what;
    QORListValQORBaseUnknown_var objects;
    bool fails;
  } cases[] = {
      {"empty list", {}, true},
      {"only null objects", {none, none}, true},
      {"last object without identifier", {loaded_[2], QORBaseUnknown_var(plain.get())}, true},
      // Only the last lookup's failure stops the test; earlier ones are left out.
      {"first object without identifier", {QORBaseUnknown_var(plain.get()), loaded_[2]}, false},
      {"a null object is skipped", {loaded_[2], none}, false},
      // The lock query fails as a whole: nothing is told of the others.
      {"an object the session has not loaded", {loaded_[2], QORBaseUnknown_var(unloaded.get())}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool locked = false;
    const HRESULT hr = LumoCSPLMDataServices::AreObjectsLocked(c.objects, 3, locked);
    // Checks success or failure only, since the codes come from different places: the list check,
    // the identifier lookup or the lock query.
    EXPECT_EQ(FAILED(hr), c.fails);
    // Each row that succeeds contains the other user's part, which mask 3 selects, so success and
    // a raised flag go together here. On failure the flag keeps the false it was given.
    EXPECT_EQ(locked, !c.fails);
  }
  bool locked = false;
  // Pins the exact code for an empty list, which the table above leaves open.
  EXPECT_EQ(LumoCSPLMDataServices::AreObjectsLocked({}, 3, locked), E_FAIL);
}

}  // namespace
}  // namespace lumocstest
