// The PLM data services on the example model opened through the session's
// commands: the document behind the client's context node, its part
// container and features, identificators and locks read from the store.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXPLMDataServices.h"
#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngDocumentServices.h"
#include "OrrinEngTestSupport.h"
#include "QORDocument.h"
#include "QORIAdpPLMIdentificator.h"
#include "QORIMmiPrtContainer.h"
#include "QORIPLMComponent.h"
#include "QORIUUIDManager.h"
#include "QORPLMStore.h"
#include "QORTolerance.h"
#include "QORUuid.h"

namespace {

using orrinengtest::EngTest;

// A part's feature container: the part's geometric factory and its features
// by UUID.
class TestPartContainer : public QORIContainer, public QORIMmiPrtContainer, public QORIUUIDManager {
 public:
  explicit TestPartContainer(double resolution) : factory_(QORGeoFactory::Create(resolution)) {}

  void Add(const QORUuid& uuid, QORBaseUnknown* feature) {
    features_[uuid.ToString()] = QORBaseUnknown_var(feature);
  }

  QORGeoFactory_var GetGeometricContainer() override { return factory_; }
  HRESULT FindObjectFromUUID(const QORUuid& uuid, int, QORBaseUnknown*& object) override {
    object = nullptr;
    const auto found = features_.find(uuid.ToString());
    if (uuid.IsNull() || found == features_.end()) return E_FAIL;
    object = found->second.get();
    object->AddRef();
    return S_OK;
  }

  HRESULT QueryInterface(const IID& iid, void** ppv) override {
    return QORIContainer::QueryInterface(iid, ppv);
  }
  ULONG AddRef() override { return QORIContainer::AddRef(); }
  ULONG Release() override { return QORIContainer::Release(); }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIContainer) return static_cast<QORIContainer*>(this);
    if (iid == IID_QORIMmiPrtContainer) return static_cast<QORIMmiPrtContainer*>(this);
    if (iid == IID_QORIUUIDManager) return static_cast<QORIUUIDManager*>(this);
    return QORIContainer::QueryOwnInterface(iid);
  }

 private:
  QORGeoFactory_var factory_;
  std::map<std::string, QORBaseUnknown_var> features_;
};

// An object that is no PLM object.
class Plain : public QORBaseUnknown {};

QORBaseUnknown_var MakePlain() {
  Plain* made = new Plain;
  QORBaseUnknown_var handle(made);
  made->Release();
  return handle;
}

class LumoCSGenUXPLMDataServicesTest : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    LoadLibraries();
    OpenExample();
    OrrinEngCoreModelHelper helper;
    ASSERT_EQ(helper.GetRootOccurrence(*root_.put()), S_OK);
  }
  void TearDown() override {
    root_.reset();
    EngTest::TearDown();
  }

  // The first representation occurrence of the front wheel's rim.
  QORPathElement_var RimShapePath() {
    const auto rim = orrinengtest::Child(orrinengtest::Child(root_.get(), "Front wheel").get(), "Rim.1");
    const auto reps = orrinengtest::Reps(rim.get());
    EXPECT_FALSE(reps.empty());
    return reps.empty() ? nullptr : orrinengtest::PathOf(reps.front().get());
  }

  // The instance of a child occurrence of the root.
  QORBaseUnknown_var Instance(const char* name) {
    QORIPLMNavInstance_var instance;
    EXPECT_EQ(orrinengtest::Child(root_.get(), name)->GetInstance(*instance.put()), S_OK);
    return QORBaseUnknown_var(instance.get());
  }

  // Sets the stored lock holder of object, as another session would.
  void LockInStore(const QORBaseUnknown_var& object, const char* holder) {
    orrinengtest::ChangeStore(StorePath(), [&](QORPLMStore& store) {
      QORPLMPhysicalId id;
      ASSERT_EQ(QORPLMPhysicalId::Parse(orrinengtest::ObjectId(object.get()), id), S_OK);
      ASSERT_EQ(store.SetEditability(id, true, holder), S_OK);
    });
  }

  QORIPLMNavOccurrence_var root_;
};

TEST_F(LumoCSGenUXPLMDataServicesTest, ContextNodeLeadsToDocumentContainerAndFeatures) {
  const QORPathElement_var path = RimShapePath();
  QORDocument* expected = nullptr;
  ASSERT_EQ(OrrinEngDocumentServices::GetDocumentFromPathElement(path.get(), expected), S_OK);
  Ovn::Parameters request;
  qortest::WriteSelection(request, "CurrentContextNode", orrinengtest::IdsOf(path.get()));

  QORDocument* document = nullptr;
  ASSERT_EQ(LumoCSGenUXPLMDataServices::GetCurrentDocument(request, "CurrentContextNode", document), S_OK);
  EXPECT_EQ(document, expected);

  // No part container in the document yet.
  QORIContainer_var container;
  EXPECT_EQ(LumoCSGenUXPLMDataServices::GetActiveContainer(request, "CurrentContextNode", container), E_FAIL);
  EXPECT_FALSE(container);
  EXPECT_EQ(LumoCSGenUXPLMDataServices::GetPartContainer(QOROmxSR<QORDocument>(document)), nullptr);
  EXPECT_EQ(&LumoCSGenUXGeometryServices::GetTolerance(request), &QORGetDefaultTolerance());

  TestPartContainer* part = new TestPartContainer(0.02);
  const QORUuid featureId = QORUuid::Generate();
  const QORBaseUnknown_var feature = MakePlain();
  part->Add(featureId, feature.get());
  ASSERT_EQ(document->SetApplicativeContainer("QORPrtCont", static_cast<QORIContainer*>(part)), S_OK);
  part->QORIContainer::Release();

  ASSERT_EQ(LumoCSGenUXPLMDataServices::GetActiveContainer(request, "CurrentContextNode", container), S_OK);
  EXPECT_EQ(container.get(), static_cast<QORIContainer*>(part));
  QORBaseUnknown* held = LumoCSGenUXPLMDataServices::GetPartContainer(QOROmxSR<QORDocument>(document));
  EXPECT_EQ(held, static_cast<QORIContainer*>(part));
  if (held) held->Release();
  EXPECT_EQ(LumoCSGenUXPLMDataServices::GetPartContainer(QOROmxSR<QORDocument>()), nullptr);

  EXPECT_EQ(LumoCSGenUXPLMDataServices::GetFeatureFromUuid(request, featureId.ToString().c_str()).get(),
            feature.get());
  EXPECT_FALSE(
      LumoCSGenUXPLMDataServices::GetFeatureFromUuid(request, QORUuid::Generate().ToString().c_str()));
  EXPECT_FALSE(LumoCSGenUXPLMDataServices::GetFeatureFromUuid(request, "not a uuid"));
  Ovn::Parameters noContext;
  EXPECT_FALSE(LumoCSGenUXPLMDataServices::GetFeatureFromUuid(noContext, featureId.ToString().c_str()));

  // The part's factory gives the tolerance.
  EXPECT_DOUBLE_EQ(LumoCSGenUXGeometryServices::GetTolerance(request).EpsgForLengthTest(), 0.02);
  EXPECT_TRUE(request.GetPublishedErrors().empty());
}

TEST_F(LumoCSGenUXPLMDataServicesTest, ContextNodeIsOneSelectionOrReportedAsUnreadable) {
  const std::vector<std::string> ids = orrinengtest::IdsOf(RimShapePath().get());
  const std::string unreadable =
      "Unserialize Error in Parameters::ReadObject() property <CurrentContextNode> type <" +
      std::string(OvnSelectionObject::_Type) + ">";
  const struct {
    const char* what;
    std::function<void(Ovn::Parameters&)> write;
    HRESULT hr;
    bool published;
  } rows[] = {
      {"one selection", [&](Ovn::Parameters& in) { qortest::WriteSelection(in, "CurrentContextNode", ids); },
       S_OK, false},
      {"an array of one",
       [&](Ovn::Parameters& in) { qortest::WriteSelections(in, "CurrentContextNode", {ids}); }, S_OK, false},
      {"an array of two",
       [&](Ovn::Parameters& in) {
         qortest::WriteSelections(in, "CurrentContextNode", {ids, ids});
       },
       E_FAIL, true},
      {"a text", [](Ovn::Parameters& in) { in.WriteString("CurrentContextNode", "x"); }, E_FAIL, true},
      {"nothing", [](Ovn::Parameters&) {}, E_FAIL, false},
      {"a path nobody knows",
       [](Ovn::Parameters& in) { qortest::WriteSelection(in, "CurrentContextNode", {"nobody"}); }, E_FAIL,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Ovn::Parameters in;
    row.write(in);
    QORDocument* document = nullptr;
    EXPECT_EQ(LumoCSGenUXPLMDataServices::GetCurrentDocument(in, "CurrentContextNode", document), row.hr);
    EXPECT_EQ(document != nullptr, SUCCEEDED(row.hr));
    const auto& errors = in.GetPublishedErrors();
    if (row.published) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(std::string(errors.front().ConvertToChar()), unreadable);
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST_F(LumoCSGenUXPLMDataServicesTest, IdentificatorOfPLMObjects) {
  const QORBaseUnknown_var frame = Instance("Frame.1");
  QORIAdpPLMIdentificator* identificator = nullptr;
  ASSERT_EQ(LumoCSGenUXPLMDataServices::GetIdentificator(frame, identificator), S_OK);
  ASSERT_NE(identificator, nullptr);
  QORPLMPhysicalId id;
  ASSERT_EQ(identificator->GetPLMId(id), S_OK);
  EXPECT_EQ(id.ToString(), ExampleProductStore::kFrameInstanceId);
  identificator->Release();

  identificator = reinterpret_cast<QORIAdpPLMIdentificator*>(&id);
  EXPECT_EQ(LumoCSGenUXPLMDataServices::GetIdentificator(nullptr, identificator), E_FAIL);
  EXPECT_EQ(identificator, nullptr);
  EXPECT_TRUE(FAILED(LumoCSGenUXPLMDataServices::GetIdentificator(MakePlain(), identificator)));
  EXPECT_EQ(identificator, nullptr);
}

TEST_F(LumoCSGenUXPLMDataServicesTest, LocksMatchTheAskedUserTypes) {
  const QORBaseUnknown_var byOther = Instance("Frame.1");
  const QORBaseUnknown_var byUser = Instance("Front wheel");
  const QORBaseUnknown_var free = Instance("Rear wheel");
  LockInStore(byOther, "someone-else");
  LockInStore(byUser, ExampleProductStore::kUser);

  const struct {
    const char* what;
    QORListValQORBaseUnknown_var objects;
    uint32_t userType;
    bool expected;
  } rows[] = {
      {"other's lock, own bit only", {byOther}, 1, false},
      {"other's lock, other's bit", {byOther}, 2, true},
      {"own lock, own bit", {byUser}, 1, true},
      {"own lock, other's bit only", {byUser}, 2, false},
      {"no lock, both bits", {free}, 3, false},
      {"null objects are skipped", {nullptr, free, byOther}, 3, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    bool locked = false;
    EXPECT_EQ(LumoCSGenUXPLMDataServices::AreObjectsLocked(row.objects, row.userType, locked), S_OK);
    EXPECT_EQ(locked, row.expected);
  }

  bool locked = true;  // only ever set, never reset
  EXPECT_EQ(LumoCSGenUXPLMDataServices::AreObjectsLocked({free}, 3, locked), S_OK);
  EXPECT_TRUE(locked);

  locked = false;
  EXPECT_EQ(LumoCSGenUXPLMDataServices::AreObjectsLocked({}, 3, locked), E_FAIL);
  // The last object has no identificator: its failure is the answer.
  EXPECT_TRUE(FAILED(LumoCSGenUXPLMDataServices::AreObjectsLocked({byOther, MakePlain()}, 3, locked)));
  EXPECT_FALSE(locked);
}

}  // namespace
