// Request dispatch over contexts, against test modelers declared on late
// types as a modeler library declares its extensions:
// - "LumoDispatchModeler": an integration and a loader that finds the object
//   "known" (of late type "LumoDispatchFeature", with an integration);
// - "LumoNoLoaderModeler": an integration only;
// - "LumoLoaderOnlyModeler": a loader only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LumoCSGenUXOperationServices.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "OvnSelectionObject.h"
#include "OvnViewTreeKey.h"
#include "QORDictionary.h"
#include "QORIObjectIdentity.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QORObject.h"
#include "QORPathElement.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// Types and extensions are registered under this one name, which lets TearDownTestSuite drop them
// with a single RemoveFramework call.
constexpr const char* kFramework = "LumoDispatchTests";

// What the test modelers saw, one entry per call: "<call>:<late type>[:<detail>]".
std::vector<std::string> calls;
// How the integrations answer IsInitialized: its code and flag.
HRESULT initializedCode = S_OK;
// With S_OK and false as defaults, an integration counts as not initialized, so tests that leave
// both alone see an init call before the step.
bool initializedFlag = false;
// Set by ProcessStep of integrations of this late type.
std::string forceFullFrom;

// One class plays the integration of both modelers and of the loaded object, and tells them apart
// through Who(). It writes what it was given into the answer and logs each call, so a test can
// check both the arguments the dispatch passed and the order in which it called.
class TestIntegration : public LumoICSGenUXBaseIntegration {
 public:
  HRESULT InitializeFromContext(Ovn::Node&, Ovn::Parameters&, const JSON::JIStream& context,
                                JSON::JOStream& output) override {
    calls.push_back("init:" + Who() + ":" + context.ReadString("contextID").str());
    output.Add("initialized", true);
    return S_OK;
  }
  // One forceFull flag is shared by the contexts of a request, so this only ever raises it.
  // Clearing it here would undo what an integration of an earlier context had asked for.
  HRESULT ProcessStep(LumoGenUX::OperationStep step, Ovn::Parameters&, JSON::JIStream&,
                      JSON::JOStream& output, bool& toDoUpdate, bool& forceFull,
                      const bool& readOnly) override {
    calls.push_back("step:" + Who());
    output.Add("who", Who().c_str());
    output.Add("step", static_cast<int>(step));
    output.Add("toDoUpdate", toDoUpdate);
    output.Add("readOnly", readOnly);
    if (forceFullFrom == Who()) forceFull = true;
    return E_FAIL;  // never checked
  }
  // No expected call list contains an "apply:" entry, so the tests that compare the whole log
  // would fail if the dispatch started to call this.
  HRESULT ApplyContext(Ovn::Parameters&, JSON::JIStream&) override {
    calls.push_back("apply:" + Who());
    return S_OK;
  }
  // The parameters are written to on purpose: the exact text expected in
  // WithoutObjectTheModelerItselfServesTheContext has no "touchedBy", which proves that the write
  // doesn't reach the answer.
  HRESULT SerializeContext(Ovn::Parameters& parameters, JSON::JIStream&, JSON::JOStream& output,
                           bool& partial, const bool& readOnly, bool& loadedByUUID) override {
    calls.push_back("serialize:" + Who());
    output.Add("partial", partial);
    output.Add("serializedReadOnly", readOnly);
    output.Add("loadedByUUID", loadedByUUID);
    parameters.WriteString("touchedBy", Who());
    return E_FAIL;  // never checked
  }
  HRESULT OnInterrupt() override {
    calls.push_back("interrupt:" + Who());
    return S_OK;
  }
  // The flag is filled in even when the code is a failure, so a test can combine E_FAIL with false
  // and see which of the two decides.
  HRESULT IsInitialized(bool& initialized) override {
    initialized = initializedFlag;
    return initializedCode;
  }

 private:
  // Gives the late type of the object this extension is attached to, not of the class that
  // declares it. The same code therefore answers "LumoDispatchModeler" for the modeler and
  // "LumoDispatchFeature" for the object found by UUID.
  std::string Who() { return GetImpl()->GetLateType(); }
};

class TestLoader : public LumoICSGenUXModelObjectLoader {
 public:
  // The log shows the late type of the modeler that was asked, then the UUID. A found object is
  // handed out with its creation reference, which this method doesn't release. Any UUID other than
  // "known" gives a null object and E_FAIL together.
  HRESULT GetObjectFromUUID(Ovn::Parameters&, const QORUnicodeString& uuid,
                            QORBaseUnknown*& object) override {
    calls.push_back("load:" + std::string(GetImpl()->GetLateType()) + ":" + uuid.str());
    object = uuid.str() == "known" ? new QORObject("LumoDispatchFeature") : nullptr;
    return object ? S_OK : E_FAIL;
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown*, QORBody_var&) override { return E_NOTIMPL; }
};

// Registration is done once for the suite, while the log and the switches are reset for each test.
// Tests go through Run or RunOn, which pass a request through both halves of the service, step
// then serialization, and leave the step's code in stepResult.
class LumoCSGenUXDispatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The three types share the base "LumoDispatchBase", so the single integration registered on
    // that base serves them all. "LumoLoaderOnlyModeler" is left out here, which is why it ends up
    // with a loader but no integration.
    for (const char* type : {"LumoDispatchModeler", "LumoDispatchFeature", "LumoNoLoaderModeler"})
      ASSERT_EQ(QORDictionary::RegisterLateType(type, "LumoDispatchBase", kFramework), S_OK);
    // Integrations are per object: data extensions of the base type.
    ASSERT_EQ(QORRegisterExtension<TestIntegration>("LumoDispatchIntegration", QORExtensionKind::Data,
                                                    "LumoDispatchBase", IID_LumoICSGenUXBaseIntegration,
                                                    kFramework),
              S_OK);
    // The type is part of the extension name, giving "LoaderLumoDispatchModeler" and
    // "LoaderLumoLoaderOnlyModeler", so the two registrations of one class stay distinct.
    for (const char* type : {"LumoDispatchModeler", "LumoLoaderOnlyModeler"})
      ASSERT_EQ(
          QORRegisterExtension<TestLoader>((std::string("Loader") + type).c_str(), QORExtensionKind::Code,
                                           type, IID_LumoICSGenUXModelObjectLoader, kFramework),
          S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }
  // These are globals that outlive a test, so without the reset a log entry or a forced full
  // serialization would leak into the next one.
  void SetUp() override {
    calls.clear();
    initializedCode = S_OK;
    initializedFlag = false;
    forceFullFrom.clear();
  }

  // Runs the step over contexts and answers them; the texts of the answer.
  std::vector<std::string> Run(const std::vector<std::string>& contexts, bool readOnly = false,
                               bool interrupted = false, LumoGenUX::OperationStep step = LumoGenUX::Execute) {
    // The checks in Run and RunOn are EXPECT and not ASSERT, because a fatal googletest assertion
    // can't be used in a function that returns a value.
    Ovn::Parameters input;
    std::vector<QORUnicodeString> texts(contexts.begin(), contexts.end());
    EXPECT_EQ(input.WriteStringArray("dataByContext", texts), S_OK);
    return RunOn(input, readOnly, interrupted, step);
  }
  std::vector<std::string> RunOn(Ovn::Parameters& input, bool readOnly = false, bool interrupted = false,
                                 LumoGenUX::OperationStep step = LumoGenUX::Execute) {
    std::vector<JSON::JIStream> inputs;
    std::vector<JSON::JOStream> outputs;
    std::vector<LumoICSGenUXBaseIntegration_var> integrations;
    bool forceFull = false;
    // The code is kept for the test but doesn't stop the run: a failed lookup still has an answer
    // to serialize, such as the one with "NoGenericImplFound".
    stepResult = LumoCSGenUXOperationServices::ProcessStepFromContextsRequest(
        node, step, input, inputs, outputs, integrations, forceFull, readOnly);
    // One index must mean the same context in all three vectors, so a context without integration
    // still needs its own entry among the integrations.
    EXPECT_EQ(inputs.size(), outputs.size());
    EXPECT_EQ(inputs.size(), integrations.size());
    Ovn::Parameters output;
    EXPECT_EQ(LumoCSGenUXOperationServices::SerializeContexts(output, inputs, outputs, integrations,
                                                              forceFull, readOnly, interrupted),
              S_OK);
    std::vector<QORUnicodeString> answer;
    EXPECT_EQ(output.ReadStringArray("dataByContext", answer), S_OK);
    std::vector<std::string> texts;
    for (const QORUnicodeString& text : answer) texts.push_back(text.str());
    return texts;
  }

  Ovn::Node node{"LumoDispatchTest"};
  // Holds the code of the latest run only, so a test with several runs must check it before
  // starting the next.
  HRESULT stepResult = S_OK;
};

// An empty array and an absent one differ in the step's code, S_OK against E_INVALIDARG, but both
// lead to an empty "dataByContext" in the output.
TEST_F(LumoCSGenUXDispatch, AnEmptyRequestGetsAnEmptyAnswer) {
  EXPECT_EQ(Run({}), std::vector<std::string>{});
  EXPECT_EQ(stepResult, S_OK);
  Ovn::Parameters noArray;
  EXPECT_EQ(RunOn(noArray), std::vector<std::string>{});
  EXPECT_EQ(stepResult, E_INVALIDARG);  // the array read's own code
  EXPECT_TRUE(calls.empty());
}

// Of the four texts, a cut-off object, an empty string and an array that isn't an object vanish
// without a placeholder. The fourth text becomes answer 0, so answers must be matched to requests
// by contextID and not by position.
TEST_F(LumoCSGenUXDispatch, ContextsThatAreEmptyOrDoNotParseAreDropped) {
  const std::vector<std::string> answer =
      Run({R"({"contextID":"bad",)", "", "[1]", R"({"contextID":"c2","Modeler":"LumoDispatchModeler"})"});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(ordered_json::parse(answer[0])["contextID"], "c2");
}

TEST_F(LumoCSGenUXDispatch, WithoutObjectTheModelerItselfServesTheContext) {
  const std::vector<std::string> answer =
      Run({R"({"contextID":"c1","Modeler":"LumoDispatchModeler","toDoUpdate":true})"}, false, false,
          LumoGenUX::Do);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0],
            R"({"contextID":"c1","initialized":true,"who":"LumoDispatchModeler","step":1,"toDoUpdate":true,)"
            R"("readOnly":false,"partial":true,"serializedReadOnly":false,"loadedByUUID":false})");
  EXPECT_EQ(calls, (std::vector<std::string>{"init:LumoDispatchModeler:c1", "step:LumoDispatchModeler",
                                             "serialize:LumoDispatchModeler"}));
  EXPECT_EQ(stepResult, S_OK);
}

// The loader is looked up on the modeler, but the calls after it go to the loaded object's
// integration, so the modeler's own integration never appears in the log. The readOnly flag must
// reach both the step and the serialization.
TEST_F(LumoCSGenUXDispatch, TheObjectFoundByItsUUIDServesTheContext) {
  const std::vector<std::string> answer =
      Run({R"({"contextID":"c1","Modeler":"LumoDispatchModeler","objectUUID":"known"})"}, true);
  ASSERT_EQ(answer.size(), 1u);
  const ordered_json json = ordered_json::parse(answer[0]);
  EXPECT_EQ(json["who"], "LumoDispatchFeature");
  EXPECT_EQ(json["readOnly"], true);
  EXPECT_EQ(json["serializedReadOnly"], true);
  EXPECT_EQ(calls, (std::vector<std::string>{"load:LumoDispatchModeler:known", "init:LumoDispatchFeature:c1",
                                             "step:LumoDispatchFeature", "serialize:LumoDispatchFeature"}));
}

// A failed load isn't an error for the context: the lookup falls back to the modeler, after the
// loader has been asked.
TEST_F(LumoCSGenUXDispatch, WhenTheLoaderFindsNothingTheModelerServesTheContext) {
  const std::vector<std::string> answer =
      Run({R"({"contextID":"c1","Modeler":"LumoDispatchModeler","objectUUID":"unknown"})"});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(ordered_json::parse(answer[0])["who"], "LumoDispatchModeler");
  EXPECT_EQ(calls.front(), "load:LumoDispatchModeler:unknown");
}

TEST_F(LumoCSGenUXDispatch, ContextsWithoutIntegrationAnswerNoGenericImplFound) {
  struct Row {
    const char* what;
    const char* context;
    const char* answer;
    HRESULT stepResult;
  };
  // Keys missing from the context come back as empty strings. The unknown modeler row gains
  // "objectUUID":"", and the {} row gets all three keys empty.
  const Row rows[] = {
      {"object named, modeler without loader",
       R"({"contextID":"c","Modeler":"LumoNoLoaderModeler","objectUUID":"u1"})",
       R"({"contextID":"c","Modeler":"LumoNoLoaderModeler","objectUUID":"u1","NoGenericImplFound":true})",
       E_FAIL},
      {"unknown modeler", R"({"contextID":"c","Modeler":"LumoNobody"})",
       R"({"contextID":"c","Modeler":"LumoNobody","objectUUID":"","NoGenericImplFound":true})", E_FAIL},
      {"loader only, nothing found",
       R"({"contextID":"c","Modeler":"LumoLoaderOnlyModeler","objectUUID":"x"})",
       R"({"contextID":"c","Modeler":"LumoLoaderOnlyModeler","objectUUID":"x","NoGenericImplFound":true})",
       E_FAIL},
      {"no key at all", R"({})", R"({"contextID":"","Modeler":"","objectUUID":"","NoGenericImplFound":true})",
       E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    calls.clear();
    EXPECT_EQ(Run({row.context}), std::vector<std::string>{row.answer});
    EXPECT_EQ(stepResult, row.stepResult);
    // Searching backwards from position 0 makes rfind a test for a prefix. A loader may have been
    // asked, but no integration call may be logged.
    for (const std::string& call : calls) EXPECT_EQ(call.rfind("load:", 0), 0u) << call;
  }
}

// The failure of "b" shows only in its own answer, because the later lookup for "c" succeeds and
// sets the code. A caller can't tell from S_OK alone that each context was served.
TEST_F(LumoCSGenUXDispatch, OneContextWithoutIntegrationLeavesTheOthersAlone) {
  const std::vector<std::string> answer = Run({R"({"contextID":"a","Modeler":"LumoDispatchModeler"})",
                                               R"({"contextID":"b","Modeler":"LumoNobody"})",
                                               R"({"contextID":"c","Modeler":"LumoNoLoaderModeler"})"});
  ASSERT_EQ(answer.size(), 3u);
  EXPECT_EQ(ordered_json::parse(answer[0])["who"], "LumoDispatchModeler");
  EXPECT_EQ(ordered_json::parse(answer[1])["NoGenericImplFound"], true);
  EXPECT_EQ(ordered_json::parse(answer[2])["who"], "LumoNoLoaderModeler");
  EXPECT_EQ(stepResult, S_OK);  // the last context's lookup
}

TEST_F(LumoCSGenUXDispatch, InitialisationFollowsOnlyAnAnswerOfNotInitialised) {
  struct Row {
    HRESULT code;
    bool flag;
    bool initialises;
  };
  // Initialization needs a success code together with a false flag. S_FALSE is a success code, so
  // with false it initializes like S_OK, whereas E_FAIL with false does not.
  for (const Row& row : {Row{S_OK, false, true}, Row{S_OK, true, false}, Row{E_FAIL, false, false},
                         Row{S_FALSE, false, true}}) {
    SCOPED_TRACE(testing::Message() << row.code << "/" << row.flag);
    calls.clear();
    initializedCode = row.code;
    initializedFlag = row.flag;
    Run({R"({"contextID":"c","Modeler":"LumoDispatchModeler"})"});
    // When initialization is skipped, the first entry is the step call, so the comparison gives
    // false and must match the row.
    EXPECT_EQ(calls.front() == "init:LumoDispatchModeler:c", row.initialises);
  }
}

// In the first run "a" is full through its own key and "b" stays partial. In the second, "b" turns
// full without any key, because its step raised the shared flag before serialization began.
TEST_F(LumoCSGenUXDispatch, FullSerialisationIsPerContextUnlessAnIntegrationForcesIt) {
  const std::vector<std::string> contexts = {
      R"({"contextID":"a","Modeler":"LumoDispatchModeler","fullModelSerialization":true})",
      R"({"contextID":"b","Modeler":"LumoNoLoaderModeler"})"};
  std::vector<std::string> answer = Run(contexts);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(ordered_json::parse(answer[0])["partial"], false);
  EXPECT_EQ(ordered_json::parse(answer[1])["partial"], true);

  forceFullFrom = "LumoNoLoaderModeler";
  answer = Run(contexts);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(ordered_json::parse(answer[0])["partial"], false);
  EXPECT_EQ(ordered_json::parse(answer[1])["partial"], false);
}

// Context "b" has no integration, so it adds nothing to the log and must not break the
// interruption. The interrupt call comes after the step, while the answer is still to be written.
TEST_F(LumoCSGenUXDispatch, AnInterruptedOperationTellsEachIntegrationBeforeSerialising) {
  Run({R"({"contextID":"a","Modeler":"LumoDispatchModeler"})", R"({"contextID":"b","Modeler":"LumoNobody"})"},
      false, true);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"init:LumoDispatchModeler:a", "step:LumoDispatchModeler",
                                      "interrupt:LumoDispatchModeler", "serialize:LumoDispatchModeler"}));
}

// Calls SerializeContexts directly, since Run always expects equal lengths. With lengths 2, 1 and
// 2 the shortest decides, giving one answer, and its integration entry is left unset.
TEST_F(LumoCSGenUXDispatch, VectorsOfDifferentLengthsAnswerOnlyTheContextsThatHaveAllThree) {
  std::vector<JSON::JIStream> inputs(2);
  std::vector<JSON::JOStream> outputs(1);
  std::vector<LumoICSGenUXBaseIntegration_var> integrations(2);
  bool forceFull = false;
  Ovn::Parameters output;
  EXPECT_EQ(LumoCSGenUXOperationServices::SerializeContexts(output, inputs, outputs, integrations, forceFull,
                                                            false, false),
            S_OK);
  std::vector<QORUnicodeString> answer;
  ASSERT_EQ(output.ReadStringArray("dataByContext", answer), S_OK);
  EXPECT_EQ(answer.size(), 1u);
}

// An absent key gives S_FALSE, which passes a SUCCEEDED test, so a caller that needs to know
// whether something was copied must compare the code with S_OK. Neither the absent nor the empty
// key leaves a trace in the output.
TEST(LumoCSGenUXCopyJSONString, CopiesOnlyAPresentKey) {
  JSON::JIStream input;
  ASSERT_TRUE(input.Parse(R"({"name":"pad","n":3})"));
  JSON::JOStream output;
  EXPECT_EQ(LumoCSGenUXOperationServices::CopyJSONString(input, output, "name"), S_OK);
  EXPECT_EQ(LumoCSGenUXOperationServices::CopyJSONString(input, output, "absent"), S_FALSE);
  EXPECT_EQ(LumoCSGenUXOperationServices::CopyJSONString(input, output, ""), E_INVALIDARG);
  EXPECT_EQ(output.Stringify().str(), R"({"name":"pad"})");
}

// An object of a path with an id, as PLM components have.
class Identified : public QORIObjectIdentity {
 public:
  explicit Identified(const char* id) : id_(id) {}
  // An empty id stands for an object that can't identify itself: the call fails and leaves the
  // caller's string untouched. The "object without id" row relies on this.
  HRESULT GetObjectId(QORUnicodeString& id) override {
    if (id_.IsEmpty()) return E_FAIL;
    id = id_;
    return S_OK;
  }

 protected:
  // Answers the identity interface with this object and passes other interface ids on to the base
  // class.
  void* QueryOwnInterface(const IID& iid) override {
    return iid == IID_QORIObjectIdentity ? this : QORIObjectIdentity::QueryOwnInterface(iid);
  }

 private:
  QORUnicodeString id_;
};

// Gives each test a fresh tree key and an empty path, to which Add appends objects in order, root
// first.
class LumoCSGenUXPathAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    key.attach(new OvnViewTreeKey);
    path.attach(new QORPathElement);
  }
  // The path holds its own reference to the child, so the one from creation is released here and
  // the object then lives as long as the path needs it.
  void Add(const char* id) {
    auto* object = new Identified(id);
    ASSERT_EQ(path->AddChildElement(object), S_OK);
    object->Release();
  }
  // The view tree key, released with the fixture.
  struct KeyHolder {
    OvnViewTreeKey* p = nullptr;
    ~KeyHolder() {
      if (p) p->Release();
    }
    // Takes over the caller's reference without adding one, and doesn't release a key already
    // held, so it is meant to be called once per holder.
    void attach(OvnViewTreeKey* k) { p = k; }
    OvnViewTreeKey* get() const { return p; }
  } key;
  QORPathElement_var path;
  Ovn::Parameters parameters;
};

TEST_F(LumoCSGenUXPathAddress, APathGivesItsTreeKeyThenItsIdPath) {
  Add("root");
  Add("leaf");
  ASSERT_EQ(parameters.WriteString("Modeler", "M"), S_OK);
  // The snapshot is taken with "Modeler" already present, so the later comparison would show a key
  // that was added as well as one that was changed or removed.
  const std::string before = parameters.ToJSON();
  JSON::JOStream output;
  EXPECT_EQ(
      LumoCSGenUXOperationServices::SerializePathElement(path.get(), key.get(), parameters, output, nullptr),
      S_OK);
  const ordered_json json = ordered_json::parse(output.Stringify().str());
  EXPECT_EQ(json, (ordered_json{{"treeKey", key.get()->GetKeyId().str()}, {"idPath", "root/leaf"}}));
  EXPECT_EQ(json.begin().key(), "treeKey");
  EXPECT_EQ(parameters.ToJSON(), before);
}

// The path holds "other" and the selection "chosen", so the idPath tells which of the two was
// written.
TEST_F(LumoCSGenUXPathAddress, AGivenSelectionIsWrittenInsteadOfThePath) {
  Add("other");
  QORPathElement_var selected;
  selected.attach(new QORPathElement);
  auto* object = new Identified("chosen");
  ASSERT_EQ(selected->AddChildElement(object), S_OK);
  object->Release();
  QORListPtrOvnSelectionObject list;
  ASSERT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(selected.get(), *key.get(), list),
            S_OK);
  ASSERT_EQ(list.Size(), 1);

  JSON::JOStream output;
  // The list counts from 1, so list[1] is its first and only element.
  EXPECT_EQ(
      LumoCSGenUXOperationServices::SerializePathElement(path.get(), key.get(), parameters, output, list[1]),
      S_OK);
  EXPECT_EQ(ordered_json::parse(output.Stringify().str())["idPath"], "chosen");
}

TEST_F(LumoCSGenUXPathAddress, APathWithoutSelectionObjectWritesNothing) {
  struct Row {
    const char* what;
    bool withObject;
    bool withKey;
  };
  for (const Row& row : {Row{"empty path", false, true}, Row{"object without id", true, true},
                         Row{"no tree key", true, false}}) {
    SCOPED_TRACE(row.what);
    // A new path for each row keeps the object added for one row out of the next.
    path.attach(new QORPathElement);
    if (row.withObject) Add("");
    JSON::JOStream output;
    EXPECT_EQ(LumoCSGenUXOperationServices::SerializePathElement(
                  path.get(), row.withKey ? key.get() : nullptr, parameters, output, nullptr),
              E_FAIL);
    // On failure the output must stay empty, not hold a treeKey without its idPath.
    EXPECT_TRUE(output.Empty());
  }
  // A null path is checked apart from the table, whose rows always pass an existing one.
  JSON::JOStream output;
  EXPECT_EQ(
      LumoCSGenUXOperationServices::SerializePathElement(nullptr, key.get(), parameters, output, nullptr),
      E_FAIL);
  EXPECT_TRUE(output.Empty());
}

}  // namespace
