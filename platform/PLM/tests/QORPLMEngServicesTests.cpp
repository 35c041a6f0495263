// The services the engineering model servers call on the PLM access:
// foreign-CAD identifiers, knowledge attribute writes, occurrence
// synchronisation, visualization fathers, the data of representations, the
// occurrence wrapper and the root-occurrence providers.
#include <gtest/gtest.h>

#include <limits>

#include "OvnRunTimeStack.h"
#include "PLMIRepReferenceDataAccess.h"
#include "PLMIRootOccurrenceProviderFactory.h"
#include "PLMRootOccurrencePrivateProviderHelper.h"
#include "PLMRootOccurrenceProviderHelper.h"
#include "QORCkeObjectAttrWriteServices.h"
#include "QORDictionary.h"
#include "QORDocument.h"
#include "QORILPRepVisuFather.h"
#include "QORIOccurrenceServices.h"
#include "QORLPVornixServices.h"
#include "QORPLMAccessTestSupport.h"
#include "QORPLMEngTestHooks.h"
#include "QORPLMNavHelpers.h"
#include "QORPLMOccurrenceWrapper.h"

using namespace qorplmtest;

namespace {

std::string IdOf(QORBaseUnknown* object) {
  const QORIObjectIdentity_var identity(object);
  QORUnicodeString id;
  if (!identity || FAILED(identity->GetObjectId(id))) return "<none>";
  return id.str();
}

std::vector<std::string> Ids(QORPathElement* path) {
  std::vector<std::string> ids;
  for (int i = 1; path && i <= path->GetSize(); ++i) ids.push_back(IdOf(path->GetElement(i).get()));
  return ids;
}

class QORPLMEngServicesTest : public QORPLMAccessTest {
 protected:
  void SetUp() override {
    QORPLMAccessTest::SetUp();
    // Part2 belongs to another CAD system; the references get a real and a
    // boolean attribute besides the standard ones.
    QORPLMComponentRow part2 = seeded_.Stored(s().part2);
    part2.cadIdentifier = "VX:part-2";
    QORPLMSaveBatch batch;
    batch.modified.push_back(part2);
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(S_OK, seeded_.store().SaveBatch(batch, "seed", refused));
    using K = QORPLMValueKind;
    ASSERT_EQ(S_OK, seeded_.store().DefineKnowledgeType({"ZorpReference",
                                                         "",
                                                         QORPLMComponentKind::Reference,
                                                         {},
                                                         {{"V_Name", K::String, ""},
                                                          {"V_Scale", K::Enumeration, "V_ScaleEnum"},
                                                          {"V_usage", K::String, ""},
                                                          {"Mass", K::Real, ""},
                                                          {"Flag", K::Boolean, ""}}}));
    ASSERT_EQ(S_OK, ConnectTst());
    ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kEditLoadMode, root_));
    reference_ = QORIPLMNavReference_var(root_.get());
    ASSERT_TRUE(reference_);
    QORPLMEngTestHooks::Reset();
  }
  void TearDown() override {
    QORPLMEngTestHooks::Reset();
    reference_.reset();
    root_.reset();
    QORPLMAccessTest::TearDown();
  }

  QORIPLMNavOccurrence_var MakeRoot() {
    QORIPLMNavOccurrence_var occurrence;
    EXPECT_EQ(S_OK, QORRootOccurrenceMgr::CreateAndUnfold(reference_.get(), *occurrence.put()));
    return occurrence;
  }
  // The child occurrence of an instance row under occurrence.
  static QORIPLMNavOccurrence_var Child(QORIPLMNavOccurrence* occurrence,
                                        const QORPLMComponentRow& instance) {
    std::vector<QORIPLMNavOccurrence_var> children;
    EXPECT_EQ(S_OK, occurrence->ListChildOccurrences(children));
    for (auto& child : children) {
      if (IdOf(child.get()) == instance.physicalId.ToString()) return child;
    }
    ADD_FAILURE() << "no child " << instance.displayName;
    return nullptr;
  }

  QORBaseUnknown_var root_;
  QORIPLMNavReference_var reference_;
};

}  // namespace

TEST_F(QORPLMEngServicesTest, CADIdentifierOnlyForComponentsMarkedForeign) {
  QORPathElement_var notAComponent;
  notAComponent.attach(new QORPathElement());
  const struct {
    const char* name;
    QORBaseUnknown* object;
    HRESULT expected;
    const char* identifier;  // after the call, starting from "unchanged"
  } rows[] = {
      {"foreign part", Loaded(s().part2).get(), S_OK, "VX:part-2"},
      {"ordinary part", Loaded(s().part1).get(), S_FALSE, ""},
      {"ordinary root", Loaded(s().root).get(), S_FALSE, ""},
      {"representation", Loaded(s().shape2).get(), S_FALSE, ""},
      {"not a component", notAComponent.get(), E_FAIL, "unchanged"},
      {"null", nullptr, E_INVALIDARG, "unchanged"},
  };
  QORPLMEngTestHooks::SetRecording(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORUnicodeString identifier("unchanged");
    EXPECT_EQ(QORLPVornixServices::GetCADIdentifier(row.object, identifier), row.expected);
    EXPECT_EQ(identifier.str(), row.identifier);
  }
  const auto calls = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::CADIdentifierQuery);
  ASSERT_EQ(calls.size(), std::size(rows));
  EXPECT_EQ(calls[0].objectId.str(), s().part2.physicalId.ToString());
  EXPECT_EQ(calls[0].result, S_OK);
  EXPECT_EQ(calls[1].result, S_FALSE);
}

TEST_F(QORPLMEngServicesTest, KnowledgeWritesByKindRefuseUnknownAttributesAndMismatches) {
  const QORICkeObject_var object(Loaded(s().root).get());
  ASSERT_TRUE(object);
  using W = QORCkeObjectAttrWriteServices;
  const struct {
    const char* name;
    HRESULT (*write)(const QORICkeObject_var&);
    HRESULT expected;
  } rows[] = {
      {"string", [](const QORICkeObject_var& o) { return W::SetValueWithString(o, "V_usage", "Racing"); },
       S_OK},
      {"real", [](const QORICkeObject_var& o) { return W::SetValueWithReal(o, "Mass", 12.75); }, S_OK},
      {"boolean", [](const QORICkeObject_var& o) { return W::SetValueWithBoolean(o, "Flag", true); }, S_OK},
      {"enumeration by name",
       [](const QORICkeObject_var& o) { return W::SetValueWithString(o, "V_Scale", "SmallScale"); }, S_OK},
      {"enumeration, unknown name",
       [](const QORICkeObject_var& o) { return W::SetValueWithString(o, "V_Scale", "Huge"); }, E_INVALIDARG},
      {"unknown attribute",
       [](const QORICkeObject_var& o) { return W::SetValueWithString(o, "NoSuch", "x"); },
       QOR_PLM_E_NOT_FOUND},
      {"real into a string",
       [](const QORICkeObject_var& o) { return W::SetValueWithReal(o, "V_usage", 1.0); }, E_INVALIDARG},
      {"string into a boolean",
       [](const QORICkeObject_var& o) { return W::SetValueWithString(o, "Flag", "true"); }, E_INVALIDARG},
      {"boolean into a real",
       [](const QORICkeObject_var& o) { return W::SetValueWithBoolean(o, "Mass", false); }, E_INVALIDARG},
      {"real not finite",
       [](const QORICkeObject_var& o) {
         return W::SetValueWithReal(o, "Mass", std::numeric_limits<double>::infinity());
       },
       E_INVALIDARG},
      {"null object",
       [](const QORICkeObject_var&) { return W::SetValueWithString(QORICkeObject_var(), "V_usage", "x"); },
       E_POINTER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.write(object), row.expected);
  }
  // Failed writes left the values of the successful ones.
  const QORIPLMComponent_var component = Loaded(s().root);
  QORPLMValue value;
  ASSERT_EQ(S_OK, component->GetAttribute("V_usage", value));
  EXPECT_EQ(value, QORPLMValue::String("Racing"));
  ASSERT_EQ(S_OK, component->GetAttribute("Mass", value));
  EXPECT_EQ(value, QORPLMValue::Real(12.75));
  ASSERT_EQ(S_OK, component->GetAttribute("Flag", value));
  EXPECT_EQ(value, QORPLMValue::Boolean(true));
  ASSERT_EQ(S_OK, component->GetAttribute("V_Scale", value));
  EXPECT_EQ(value, QORPLMValue::Enumeration("V_ScaleEnum", "SmallScale"));
  EXPECT_EQ(component->GetState(), QORPLMComponentState::Modified);
}

TEST_F(QORPLMEngServicesTest, SynchronisationFollowsRemovedInstancesDownTheTree) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  const QORIPLMNavOccurrence_var instA = Child(root.get(), s().instA);
  const QORIPLMNavOccurrence_var instA1 = Child(instA.get(), s().instA1);
  const QORIPLMNavOccurrence_var instA2 = Child(instA.get(), s().instA2);
  ASSERT_TRUE(instA1 && instA2);
  // InstA1 removed: its occurrence still hangs under InstA's until synchronised.
  const QORIPLMNavReference_var subA(Loaded(s().subA).get());
  const QORIPLMNavInstance_var removed(Loaded(s().instA1).get());
  ASSERT_EQ(S_OK, subA->RemoveInstance(removed.get()));
  QORPathElement_var path;
  ASSERT_EQ(S_OK, instA1->BuildPathElement(nullptr, *path.put()));

  QORIOccurrenceServices_var services;
  ASSERT_EQ(S_OK, QORGetOccurrenceServices(*services.put()));
  QORPLMEngTestHooks::SetRecording(true);
  ASSERT_EQ(S_OK, services->SynchronizeOccurrence(root, 0));
  EXPECT_EQ(E_FAIL, instA1->BuildPathElement(nullptr, *path.put()));
  EXPECT_EQ(S_OK, instA2->BuildPathElement(nullptr, *path.put()));
  // A cut occurrence cannot be synchronised.
  EXPECT_EQ(E_FAIL, services->SynchronizeOccurrence(instA1, 0));
  EXPECT_EQ(E_INVALIDARG, services->SynchronizeOccurrence(QORIPLMNavOccurrence_var(), 0));

  const auto calls = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].objectId.str(), s().root.physicalId.ToString());
  EXPECT_EQ(calls[0].result, S_OK);
  EXPECT_EQ(calls[1].objectId.str(), s().instA1.physicalId.ToString());
  EXPECT_EQ(calls[1].result, E_FAIL);
  EXPECT_EQ(calls[2].result, E_INVALIDARG);
}

TEST_F(QORPLMEngServicesTest, OccurrenceServicesHooksRemoveThemOrReplaceTheirResult) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  QORPLMEngTestHooks::SetOccurrenceServicesAvailable(false);
  QORIOccurrenceServices* none = reinterpret_cast<QORIOccurrenceServices*>(0x1);
  EXPECT_EQ(QORGetOccurrenceServices(none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  QORPLMEngTestHooks::SetOccurrenceServicesAvailable(true);

  QORIOccurrenceServices_var services;
  ASSERT_EQ(S_OK, QORGetOccurrenceServices(*services.put()));
  for (const HRESULT code : {S_FALSE, E_FAIL, S_OK}) {
    SCOPED_TRACE(code);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(code);
    EXPECT_EQ(services->SynchronizeOccurrence(root, 0), code);
  }
}

TEST_F(QORPLMEngServicesTest, NoOccurrenceServicesWithoutSession) {
  root_.reset();
  reference_.reset();
  bag_.EmptyAll();
  ASSERT_EQ(S_OK, QORSession::DeleteSession(kSessionName));
  QORIOccurrenceServices* services = reinterpret_cast<QORIOccurrenceServices*>(0x1);
  EXPECT_EQ(QORGetOccurrenceServices(services), E_FAIL);
  EXPECT_EQ(services, nullptr);
  QORILPRepVisuFatherCollection* collection = reinterpret_cast<QORILPRepVisuFatherCollection*>(0x1);
  EXPECT_EQ(QORGetRepVisuFatherCollection(collection), S_OK);
  EXPECT_EQ(collection, nullptr);
  QORSession* session = nullptr;
  ASSERT_EQ(S_OK, QORSession::CreateSession(kSessionName, session));  // for the fixture's teardown
}

TEST_F(QORPLMEngServicesTest, VisualizationFatherOfAnOccurrenceJoinsTheSessionsCollectionOnce) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  const QORILPRepVisuFather_var father(root.get());
  ASSERT_TRUE(father);
  QORILPRepVisuFatherCollection_var collection;
  ASSERT_EQ(S_OK, QORGetRepVisuFatherCollection(*collection.put()));
  ASSERT_TRUE(collection);
  QORPLMEngTestHooks::SetRecording(true);
  EXPECT_EQ(collection->AddFather(father.get()), S_OK);
  EXPECT_EQ(collection->AddFather(father.get()), S_FALSE);
  EXPECT_EQ(collection->AddFather(nullptr), E_INVALIDARG);
  EXPECT_EQ(collection->GetFatherCount(), 1);
  EXPECT_EQ(father->UpdateRepVisu(), S_OK);
  const auto updates = QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::RepVisuUpdate);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].objectId.str(), s().root.physicalId.ToString());
  EXPECT_EQ(QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::VisuFatherAdded).size(), 3u);
  // A component is no visualization father.
  EXPECT_FALSE(QORILPRepVisuFather_var(root_.get()));
}

TEST_F(QORPLMEngServicesTest, RepresentationDataIsOneDocumentPerRepresentationReference) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  const QORIPLMNavOccurrence_var part1 = Child(Child(root.get(), s().instA).get(), s().instA1);
  const QORIPLMNavOccurrence_var part1Again = Child(Child(root.get(), s().instB).get(), s().instB1);
  ASSERT_TRUE(part1 && part1Again);
  std::vector<QORIPLMNavRepOccurrence_var> reps, repsAgain;
  ASSERT_EQ(S_OK, part1->ListRepOccurrences(reps));
  ASSERT_EQ(S_OK, part1Again->ListRepOccurrences(repsAgain));
  ASSERT_EQ(reps.size(), 1u);
  ASSERT_EQ(repsAgain.size(), 1u);

  const PLMIRepReferenceDataAccess_var access(reps[0].get());
  const PLMIRepReferenceDataAccess_var accessAgain(repsAgain[0].get());
  ASSERT_TRUE(access && accessAgain);
  QORBaseUnknown_var data, dataAgain;
  ASSERT_EQ(S_OK, access->GetDataObject(*data.put()));
  ASSERT_EQ(S_OK, accessAgain->GetDataObject(*dataAgain.put()));
  auto* document = dynamic_cast<QORDocument*>(data.get());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document, dynamic_cast<QORDocument*>(dataAgain.get()));  // Part1's shape, seen twice
  EXPECT_EQ(document->GetRepReferenceId(), s().shape1.physicalId);
  EXPECT_EQ(document->GetName().str(), "Shape1");
  // Products have no data access.
  EXPECT_FALSE(PLMIRepReferenceDataAccess_var(part1.get()));
}

TEST_F(QORPLMEngServicesTest, WrapperGivesTheLeafAndThePathFromAPathOrAnOccurrence) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  const QORIPLMNavOccurrence_var instA = Child(root.get(), s().instA);
  QORPathElement_var path;
  ASSERT_EQ(S_OK, instA->BuildPathElement(nullptr, *path.put()));

  const QORPLMOccurrenceWrapper fromPath(path.get());
  const QORPLMOccurrenceWrapper fromOccurrence(instA.get());
  for (const QORPLMOccurrenceWrapper* wrapper : {&fromPath, &fromOccurrence}) {
    SCOPED_TRACE(wrapper == &fromPath ? "from a path" : "from an occurrence");
    QORIPLMNavOccurrence_var occurrence;
    ASSERT_EQ(S_OK, wrapper->GetPLMNavOccurrenceObject(IID_QORIPLMNavOccurrence, occurrence.put_void()));
    EXPECT_EQ(occurrence.get(), instA.get());
    QORIPLMNavRepOccurrence_var notRep;
    EXPECT_TRUE(FAILED(wrapper->GetPLMNavOccurrenceObject(IID_QORIPLMNavRepOccurrence, notRep.put_void())));
    EXPECT_FALSE(notRep);
    QORPathElement_var built;
    ASSERT_EQ(S_OK, wrapper->BuildPathElement(nullptr, *built.put()));
    EXPECT_NE(built.get(), path.get());
    EXPECT_EQ(Ids(built.get()), Ids(path.get()));
  }

  const QORPLMOccurrenceWrapper empty(static_cast<QORPathElement*>(nullptr));
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(empty.GetPLMNavOccurrenceObject(IID_QORIPLMNavOccurrence, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  QORPathElement* none = reinterpret_cast<QORPathElement*>(0x1);
  EXPECT_EQ(empty.BuildPathElement(nullptr, none), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

TEST_F(QORPLMEngServicesTest, NavHelperFindsTheRootAboveAnOccurrence) {
  const QORIPLMNavOccurrence_var root = MakeRoot();
  const QORIPLMNavOccurrence_var deep = Child(Child(root.get(), s().instA).get(), s().instA2);
  EXPECT_EQ(QORPLMNavHelpers::GetRootOccurrence(deep.get()).get(), root.get());
  EXPECT_EQ(QORPLMNavHelpers::GetRootOccurrence(root.get()).get(), root.get());
  EXPECT_FALSE(QORPLMNavHelpers::GetRootOccurrence(nullptr));
}

namespace {

// A provider factory declared on the run-time singleton, as a command
// library declares its own.
QORListValQORBaseUnknown_var testReferences, testOccurrences;

class TestPrivateProvider : public PLMIRootOccurrencePrivateProvider {
 public:
  HRESULT SetRootOccurrences(const QORListValQORBaseUnknown_var& references,
                             const QORListValQORBaseUnknown_var& occurrences) override {
    testReferences = references;
    testOccurrences = occurrences;
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_PLMIRootOccurrencePrivateProvider ? this : QORBaseUnknown::QueryOwnInterface(iid);
  }
};

class TestProvider : public PLMIRootOccurrenceProvider {
 public:
  HRESULT GetRootOccurrences(PLMRootOccurrenceIterator& iterator, const char*) override {
    iterator = PLMRootOccurrenceIterator(testOccurrences);
    return S_OK;
  }
  HRESULT GetRootOccurrences(QORListValQORBaseUnknown_var& occurrences, const char*) override {
    occurrences = testOccurrences;
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_PLMIRootOccurrenceProvider ? this : QORBaseUnknown::QueryOwnInterface(iid);
  }
};

class TestFactory : public PLMIRootOccurrenceProviderFactory {
 public:
  HRESULT GetRootOccurrenceProvider(PLMIRootOccurrenceProvider*& provider) override {
    provider = new TestProvider();
    return S_OK;
  }
  HRESULT GetRootOccurrencePrivateProvider(PLMIRootOccurrencePrivateProvider*& provider) override {
    provider = new TestPrivateProvider();
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_PLMIRootOccurrenceProviderFactory ? this : QORBaseUnknown::QueryOwnInterface(iid);
  }
};

}  // namespace

TEST_F(QORPLMEngServicesTest, ProvidersComeFromTheFactoryOnTheRunTimeSingleton) {
  PLMIRootOccurrencePrivateProvider* none = reinterpret_cast<PLMIRootOccurrencePrivateProvider*>(0x1);
  EXPECT_EQ(PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  ASSERT_EQ(S_OK, QORRegisterExtension<TestFactory>(
                      "QORPLMEngTestFactory", QORExtensionKind::Data, "RTSSingleton_ovnRTS",
                      IID_PLMIRootOccurrenceProviderFactory, "QORPLMEngServicesTest"));
  const QORIPLMNavOccurrence_var root = MakeRoot();
  PLMIRootOccurrencePrivateProvider_var privateProvider;
  ASSERT_EQ(S_OK,
            PLMRootOccurrencePrivateProviderHelper::GetRootOccurrencePrivateProvider(*privateProvider.put()));
  ASSERT_EQ(S_OK, privateProvider->SetRootOccurrences({QORBaseUnknown_var(reference_.get())},
                                                      {QORBaseUnknown_var(root.get())}));
  PLMIRootOccurrenceProvider_var provider;
  ASSERT_EQ(S_OK, PLMRootOccurrenceProviderHelper::GetRootOccurrenceProvider(*provider.put()));
  PLMRootOccurrenceIterator iterator;
  ASSERT_EQ(S_OK, provider->GetRootOccurrences(iterator, nullptr));
  EXPECT_EQ(iterator.Next().get(), QORBaseUnknown_var(root.get()).get());
  EXPECT_FALSE(iterator.Next());
  testReferences.clear();
  testOccurrences.clear();
  QORDictionary::RemoveFramework("QORPLMEngServicesTest");
}

TEST(QORPLMEngServicesRegistration, EachInterfaceIsKnownByItsNameAndIdentifier) {
  const struct {
    const char* name;
    const IID* iid;
  } rows[] = {
      {"QORICkeObject", &IID_QORICkeObject},
      {"QORIOccurrenceServices", &IID_QORIOccurrenceServices},
      {"QORILPRepVisuFather", &IID_QORILPRepVisuFather},
      {"QORILPRepVisuFatherCollection", &IID_QORILPRepVisuFatherCollection},
      {"PLMIRepReferenceDataAccess", &IID_PLMIRepReferenceDataAccess},
      {"PLMIRootOccurrenceProviderFactory", &IID_PLMIRootOccurrenceProviderFactory},
      {"PLMIRootOccurrencePrivateProvider", &IID_PLMIRootOccurrencePrivateProvider},
      {"PLMIRootOccurrenceProvider", &IID_PLMIRootOccurrenceProvider},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    IID found{};
    ASSERT_EQ(QORDictionary::FindInterfaceByName(row.name, found), S_OK);
    EXPECT_TRUE(found == *row.iid);  // no other interface took the identifier
    QORString name, framework;
    ASSERT_EQ(QORDictionary::FindInterface(*row.iid, name, framework), S_OK);
    EXPECT_EQ(name.str(), row.name);
  }
}
