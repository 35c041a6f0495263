// The create-iterative command through the host's loader. The client's
// context node resolves to a representation whose document holds a part
// container; the test modelers are declared on late types, as a modeler
// library declares them:
// - "LumoCreateModeler": a factory and a loader;
// - "LumoFactoryOnlyModeler", "LumoLoaderOnlyModeler": one of the two;
// - "LumoCreateFeature": the model objects they give, with an integration;
// - any other late type (for instance "LumoCreateBare"): nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "LumoICSGenUXBaseIntegration.h"
#include "LumoICSGenUXModelObjectFactory.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "OvnSelectionObject.h"
#include "PLMIRepReferenceDataAccess.h"
#include "QORDictionary.h"
#include "QORDocument.h"
#include "QORIContainer.h"
#include "QORIPLMNavOccurrence.h"
#include "QORObject.h"
#include "QORPathElement.h"

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr const char* kFramework = "LumoCreateOperationTests";
constexpr const char* kCommand = "CreateLumoCSGenUXIterativeOperation";
// The id path of the client's context node that resolves to the representation.
constexpr const char* kContextNode = "Root/Rep";

// What the test modelers saw, one entry per call.
std::vector<std::string> calls;
// The container the factory was handed.
QORIContainer* createdIn = nullptr;
// How the integrations answer IsInitialized.
bool alreadyInitialized = false;

class TestIntegration : public LumoICSGenUXBaseIntegration {
 public:
  HRESULT InitializeFromContext(Ovn::Node& node, Ovn::Parameters& parameters, const JSON::JIStream& context,
                                JSON::JOStream& output) override {
    calls.push_back("init:" + node.GetName().str() + ":" + context.ReadString("Modeler").str());
    output.Add("initialized", true);
    parameters.WriteString("touchedBy", "init");
    return E_FAIL;  // never checked
  }
  HRESULT ProcessStep(LumoGenUX::OperationStep, Ovn::Parameters&, JSON::JIStream&, JSON::JOStream&, bool&,
                      bool&, const bool&) override {
    calls.push_back("step");
    return S_OK;
  }
  HRESULT ApplyContext(Ovn::Parameters&, JSON::JIStream& context) override {
    calls.push_back("apply:" + context.ReadString("objectUUID").str());
    return E_FAIL;
  }
  HRESULT SerializeContext(Ovn::Parameters& output, JSON::JIStream& context, JSON::JOStream& stream,
                           bool& partial, const bool& readOnly, bool& loadedByUUID) override {
    calls.push_back("serialize");
    stream.Add("contextSeen", context.ReadString("contextID"));
    stream.Add("partial", partial);
    stream.Add("readOnly", readOnly);
    stream.Add("loadedByUUID", loadedByUUID);
    output.WriteString("serializedInto", "out");
    return E_FAIL;
  }
  HRESULT OnInterrupt() override {
    calls.push_back("interrupt");
    return S_OK;
  }
  HRESULT IsInitialized(bool& initialized) override {
    calls.push_back("isInitialized");
    initialized = alreadyInitialized;
    return S_OK;
  }
};

// Makes an object of the late type that the data (or the UUID) names; none
// for an empty name.
QORBaseUnknown* NewObject(const std::string& lateType) {
  return lateType.empty() ? nullptr : new QORObject(lateType.c_str());
}

class TestFactory : public LumoICSGenUXModelObjectFactory {
 public:
  HRESULT CreateObject(QORIContainer_var& container, JSON::JIStream& data, JSON::JOStream& output,
                       QORBaseUnknown*& object) override {
    calls.push_back("create:" + data.Stringify().str());
    createdIn = container.get();
    output.Add("createdBy", GetImpl()->GetLateType());
    object = NewObject(data.ReadString("make").str());
    return E_FAIL;  // never checked
  }
};

class TestLoader : public LumoICSGenUXModelObjectLoader {
 public:
  HRESULT GetObjectFromUUID(Ovn::Parameters&, const QORUnicodeString& uuid,
                            QORBaseUnknown*& object) override {
    calls.push_back("load:" + uuid.str());
    object = NewObject(uuid.str() == "unknown" ? "" : uuid.str());
    return E_FAIL;  // never checked
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown*, QORBody_var&) override { return E_NOTIMPL; }
};

// A loader that reports, on the request it is handed, that it knows no
// object of the UUID.
class ReportingLoader : public LumoICSGenUXModelObjectLoader {
 public:
  HRESULT GetObjectFromUUID(Ovn::Parameters& request, const QORUnicodeString& uuid,
                            QORBaseUnknown*& object) override {
    object = nullptr;
    return request.PublishError("no model object of UUID " + uuid.str());
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown*, QORBody_var&) override { return E_NOTIMPL; }
};

// The part container of the representation's document.
class PartContainer : public QORIContainer {
 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIContainer ? static_cast<QORIContainer*>(this)
                                    : QORIContainer::QueryOwnInterface(iid);
  }
};

// The document and its container live for one test.
QORDocument* document = nullptr;
QORIContainer* partContainer = nullptr;

// The representation occurrence that the context node designates.
class RepOccurrence : public QORIPLMNavRepOccurrence {
 public:
  RepOccurrence() { SetLateType("LumoCreateRep"); }
  HRESULT BuildPathElement(QORPathElement*, QORPathElement*&) override { return E_NOTIMPL; }
  HRESULT GetObjectId(QORUnicodeString& id) override {
    id = "Rep";
    return S_OK;
  }
  HRESULT GetRepInstance(QORIPLMNavRepInstance*& r) override {
    r = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetRepReference(QORIPLMNavRepReference*& r) override {
    r = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetFatherOccurrence(QORIPLMNavOccurrence*& f) override {
    f = nullptr;
    return E_NOTIMPL;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIPLMNavRepOccurrence ? static_cast<QORIPLMNavRepOccurrence*>(this)
                                              : QORIPLMNavRepOccurrence::QueryOwnInterface(iid);
  }
};

// Its access to the representation's data: the test's document.
class RepDataAccess : public PLMIRepReferenceDataAccess {
 public:
  HRESULT GetDataObject(QORBaseUnknown*& data) override {
    data = document;
    if (!data) return E_FAIL;
    data->AddRef();
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_PLMIRepReferenceDataAccess ? static_cast<PLMIRepReferenceDataAccess*>(this)
                                                 : PLMIRepReferenceDataAccess::QueryOwnInterface(iid);
  }
};

HRESULT ResolveContextNode(const std::vector<QORUnicodeString>& idPath, const QORUnicodeString&,
                           QORPathElement*& path) {
  path = nullptr;
  std::string joined;
  for (const QORUnicodeString& id : idPath) joined += (joined.empty() ? "" : "/") + id.str();
  if (joined != kContextNode || !document) return E_FAIL;
  path = new QORPathElement();
  QORBaseUnknown_var root;
  root.attach(new QORObject("LumoCreateRoot"));
  path->AddChildElement(root.get());
  QORBaseUnknown_var rep;
  rep.attach(new RepOccurrence());
  path->AddChildElement(rep.get());
  return S_OK;
}

class CreateLumoCSGenUXIterativeOperationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* type : {"LumoCreateModeler", "LumoFactoryOnlyModeler"})
      ASSERT_EQ(
          QORRegisterExtension<TestFactory>((std::string("Factory") + type).c_str(), QORExtensionKind::Code,
                                            type, IID_LumoICSGenUXModelObjectFactory, kFramework),
          S_OK);
    for (const char* type : {"LumoCreateModeler", "LumoLoaderOnlyModeler"})
      ASSERT_EQ(
          QORRegisterExtension<TestLoader>((std::string("Loader") + type).c_str(), QORExtensionKind::Code,
                                           type, IID_LumoICSGenUXModelObjectLoader, kFramework),
          S_OK);
    ASSERT_EQ(QORRegisterExtension<ReportingLoader>("LoaderLumoReportingModeler", QORExtensionKind::Code,
                                                    "LumoReportingModeler", IID_LumoICSGenUXModelObjectLoader,
                                                    kFramework),
              S_OK);
    ASSERT_EQ(
        QORRegisterExtension<RepDataAccess>("LumoCreateRepData", QORExtensionKind::Code, "LumoCreateRep",
                                            IID_PLMIRepReferenceDataAccess, kFramework),
        S_OK);
    ASSERT_EQ(QORRegisterExtension<TestIntegration>("LumoCreateIntegration", QORExtensionKind::Data,
                                                    "LumoCreateFeature", IID_LumoICSGenUXBaseIntegration,
                                                    kFramework),
              S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    calls.clear();
    createdIn = nullptr;
    alreadyInitialized = false;
    std::string error;
    library_ = loader_.Load("LumoCSGenUXOperations", error);
    ASSERT_NE(library_, nullptr) << error;
    // After the load: the PLM access registers its own resolver as it loads.
    previous_ = OvnSelectionObject::SetPathResolver(&ResolveContextNode);

    document = new QORDocument(QORPLMPhysicalId::Generate(), "Part rep");
    partContainer = new PartContainer();
    ASSERT_EQ(document->SetApplicativeContainer("QORPrtCont", partContainer), S_OK);
  }
  void TearDown() override {
    OvnSelectionObject::SetPathResolver(previous_);
    partContainer->Release();
    partContainer = nullptr;
    document->Release();
    document = nullptr;
  }

  // A request with the context node (unless null) and, unless withContexts
  // is false, the contexts.
  static Ovn::Parameters Request(const char* contextNode, const std::vector<std::string>& contexts,
                                 bool withContexts = true) {
    Ovn::Parameters in;
    if (contextNode) {
      Ovn::Parameters node;
      node.WriteString("idPath", contextNode);
      node.WriteString("treeKey", "tree-3D");
      EXPECT_EQ(in.WriteObjectPrivate("CurrentContextNode", OvnSelectionObject::_Type, node), S_OK);
    }
    if (withContexts) {
      EXPECT_EQ(in.WriteStringArray("dataByContext",
                                    std::vector<QORUnicodeString>(contexts.begin(), contexts.end())),
                S_OK);
    }
    return in;
  }
  static std::string Context(const char* modeler, const char* objectUUID,
                             const char* data = R"({"make":"LumoCreateFeature"})") {
    return ordered_json{{"contextID", "ctx-1"},
                        {"Modeler", modeler},
                        {"objectUUID", objectUUID},
                        {"Data", ordered_json::parse(data)}}
        .dump();
  }

  BrelResult Run(const Ovn::Parameters& in) {
    BrelCommand op = library_->CreateCommand(node_, kCommand, 1);
    EXPECT_TRUE(op);
    if (!op) return BrelResult{};
    return op->OnCommand(in, channel_);
  }
  // The one context of the answer, parsed.
  static ordered_json Answer(const Ovn::Parameters& out) {
    std::vector<QORUnicodeString> texts;
    EXPECT_EQ(out.ReadStringArray("dataByContext", texts), S_OK) << out.ToJSON();
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? ordered_json() : ordered_json::parse(texts.front().str());
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  OvnSelectionObject::PathResolver previous_ = nullptr;
  Ovn::Node node_{"LumoCreateNode"};
  Ovn::Channel channel_;
};

TEST_F(CreateLumoCSGenUXIterativeOperationTest, IsABasicCommandOfTheLibrary) {
  BrelCommand op = library_->CreateCommand(node_, kCommand, 0);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetCommandName().str(), kCommand);
  EXPECT_NE(dynamic_cast<BrelBasicOperation*>(op.get()), nullptr);
}

TEST_F(CreateLumoCSGenUXIterativeOperationTest, ANewObjectIsMadeInThePartContainerAndSerialisedInFull) {
  const Ovn::Parameters in = Request(
      kContextNode, {Context("LumoCreateModeler", "", R"({"make":"LumoCreateFeature","length":20})")});
  const std::string before = in.ToJSON();
  const BrelResult result = Run(in);
  EXPECT_EQ(result.hr, S_OK);
  EXPECT_EQ(createdIn, partContainer);
  EXPECT_EQ(calls,
            (std::vector<std::string>{R"(create:{"make":"LumoCreateFeature","length":20})", "isInitialized",
                                      "init:LumoCreateNode:LumoCreateModeler", "serialize"}));
  // The factory's and the integration's writing, then the request's id.
  EXPECT_EQ(Answer(result.output), (ordered_json{{"createdBy", "LumoCreateModeler"},
                                                 {"initialized", true},
                                                 {"contextSeen", "ctx-1"},
                                                 {"partial", false},
                                                 {"readOnly", false},
                                                 {"loadedByUUID", false},
                                                 {"contextID", "ctx-1"}}));
  // The integration serialised into the output set; the host's input is untouched.
  QORUnicodeString into;
  EXPECT_EQ(result.output.ReadString("serializedInto", into), S_OK);
  EXPECT_EQ(in.ToJSON(), before);
}

TEST_F(CreateLumoCSGenUXIterativeOperationTest, AnObjectNamedByItsUuidIsFoundAppliedAndSerialised) {
  const struct {
    bool initialized;
    std::vector<std::string> calls;
  } rows[] = {
      {false,
       {"load:LumoCreateFeature", "isInitialized", "init:LumoCreateNode:LumoCreateModeler",
        "apply:LumoCreateFeature", "serialize"}},
      {true, {"load:LumoCreateFeature", "isInitialized", "apply:LumoCreateFeature", "serialize"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.initialized ? "initialised already" : "not initialised");
    calls.clear();
    alreadyInitialized = row.initialized;
    const BrelResult result = Run(Request(kContextNode, {Context("LumoCreateModeler", "LumoCreateFeature")}));
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(createdIn, nullptr);  // the factory is not asked
    const ordered_json answer = Answer(result.output);
    EXPECT_EQ(answer["loadedByUUID"], true);
    EXPECT_EQ(answer["partial"], false);
    EXPECT_EQ(answer.contains("initialized"), !row.initialized);
    EXPECT_EQ(answer.back(), "ctx-1");
  }
}

TEST_F(CreateLumoCSGenUXIterativeOperationTest, FailuresAnswerAsLittleAsTheyKnow) {
  const std::string create = Context("LumoCreateModeler", "");
  const struct {
    const char* what;
    Ovn::Parameters in;
    HRESULT hr;
    const char* answer;  // the one context answered, or null for no answer
  } rows[] = {
      {"no context node", Request(nullptr, {create}), E_FAIL, nullptr},
      {"a context node without a document", Request("Root/Other", {create}), E_FAIL, nullptr},
      {"no dataByContext", Request(kContextNode, {}, false), E_INVALIDARG, nullptr},
      {"no context", Request(kContextNode, {}), S_OK, nullptr},
      {"two contexts", Request(kContextNode, {create, create}), S_OK, nullptr},
      {"an empty context", Request(kContextNode, {""}), E_FAIL, nullptr},
      {"a context that is not JSON", Request(kContextNode, {"{\"Modeler\":"}), E_FAIL, nullptr},
      {"a modeler without factory", Request(kContextNode, {Context("LumoLoaderOnlyModeler", "")}), E_FAIL,
       nullptr},
      {"a modeler without loader", Request(kContextNode, {Context("LumoFactoryOnlyModeler", "x")}), E_FAIL,
       nullptr},
      {"no modeler", Request(kContextNode, {Context("", "")}), E_FAIL, nullptr},
      {"the factory makes nothing", Request(kContextNode, {Context("LumoCreateModeler", "", "{}")}), E_FAIL,
       R"({"createdBy":"LumoCreateModeler","contextID":"ctx-1"})"},
      {"the loader finds nothing", Request(kContextNode, {Context("LumoCreateModeler", "unknown")}), E_FAIL,
       R"({"contextID":"ctx-1"})"},
      {"an object without integration",
       Request(kContextNode, {Context("LumoCreateModeler", "LumoCreateBare")}), E_FAIL,
       R"({"contextID":"ctx-1"})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    calls.clear();
    const BrelResult result = Run(row.in);
    EXPECT_EQ(result.hr, row.hr);
    if (row.answer) {
      EXPECT_EQ(Answer(result.output), ordered_json::parse(row.answer));
    } else {
      EXPECT_EQ(result.output.ToJSON(), "{}");
    }
    // Nothing that would need an integration was asked of one.
    for (const std::string& call : calls) EXPECT_NE(call, "serialize");
  }
}

TEST_F(CreateLumoCSGenUXIterativeOperationTest, ErrorsOnTheRequestReachTheHostsInput) {
  Ovn::Parameters broken;
  broken.WriteString("something", "else");
  Ovn::Parameters unreadable = Request(nullptr, {Context("LumoCreateModeler", "")});
  ASSERT_EQ(unreadable.WriteObjectPrivate("CurrentContextNode", OvnSelectionObject::_Type, broken), S_OK);
  const struct {
    const char* what;
    Ovn::Parameters in;
    HRESULT hr;
    std::string error;
  } rows[] = {
      {"an unreadable context node", unreadable, E_FAIL,
       "Unserialize Error in Parameters::ReadObject() property <CurrentContextNode> type <" +
           std::string(OvnSelectionObject::_Type) + ">"},
      {"the modeler's own report", Request(kContextNode, {Context("LumoReportingModeler", "lost-uuid")}),
       E_FAIL, "no model object of UUID lost-uuid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const BrelResult result = Run(row.in);
    EXPECT_EQ(result.hr, row.hr);
    // Published where the host reads the input's errors, once.
    ASSERT_EQ(row.in.GetPublishedErrors().size(), 1u);
    EXPECT_EQ(row.in.GetPublishedErrors().front().str(), row.error);
  }
}

}  // namespace
