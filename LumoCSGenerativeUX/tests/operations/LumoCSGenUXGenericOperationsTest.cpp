// The generative-UX command library as the host sees it: its factory table
// and exports, and the cycles of the generic operations against test
// modelers declared on late types, as a modeler library declares them:
// - "LumoOpsModeler" and "LumoOpsOtherModeler": an integration each;
// - any other modeler name: nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelCommandLibrary.h"
#include "BrelHostLoader.h"
#include "LumoICSGenUXBaseIntegration.h"
#include "QORDictionary.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// The framework name tags each registration of the suite, so that one RemoveFramework call in the
// teardown can take them back. The library name goes to the host loader, and the file name in
// Symbol has to agree with it.
constexpr const char* kFramework = "LumoGenUXOperationTests";
constexpr const char* kLibrary = "LumoCSGenUXOperations";
constexpr const char* kBasic = "LumoCSGenUXBasicOperation";
constexpr const char* kIterative = "LumoCSGenUXIterativeOperation";
constexpr const char* kReadOnly = "LumoCSGenUXReadOnlyOperation";

// What the test modelers saw, one entry per call.
std::vector<std::string> calls;
// The channel that ProcessStep asks to interrupt, when set.
Ovn::Channel* interruptFromStep = nullptr;
// Integrations of this late type force a full serialisation.
std::string forceFullFrom;

// One class plays both modelers: it is registered on their common base type, and Who() tells which
// late type a call came through. Its methods append to calls, so a test compares the whole cycle,
// order included, with a list of strings.
class TestIntegration : public LumoICSGenUXBaseIntegration {
 public:
  HRESULT InitializeFromContext(Ovn::Node& node, Ovn::Parameters&, const JSON::JIStream&,
                                JSON::JOStream&) override {
    // The node's name goes into the entry so that a test can see which node the command handed
    // over.
    calls.push_back("init:" + Who() + ":" + node.GetName().str());
    return S_OK;
  }
  HRESULT ProcessStep(LumoGenUX::OperationStep step, Ovn::Parameters& parameters, JSON::JIStream&,
                      JSON::JOStream& output, bool&, bool& forceFull, const bool& readOnly) override {
    // The step is logged as its number. The tests expect 0 for the iterative begin, 1 for its
    // command, 2 for its end, and 3 for the basic and read-only commands.
    calls.push_back("step:" + Who() + ":" + std::to_string(step) + (readOnly ? ":ro" : ":rw"));
    output.Add("who", Who().c_str());
    // A mark in the parameters that the step receives; the basic operation's test then looks for
    // it in the host's input and in the output, and must find it in neither.
    parameters.WriteString("touchedBy", Who());
    // The flag is raised here but not lowered, so a modeler that does not force leaves the value
    // it was given.
    if (forceFullFrom == Who()) forceFull = true;
    // Asking in the middle of the step leaves the interrupt pending when the command moves on to
    // serialise.
    if (interruptFromStep) interruptFromStep->RequestInterrupt();
    return E_FAIL;  // never checked
  }
  HRESULT ApplyContext(Ovn::Parameters&, JSON::JIStream&) override {
    calls.push_back("apply:" + Who());
    return S_OK;
  }
  HRESULT SerializeContext(Ovn::Parameters&, JSON::JIStream&, JSON::JOStream& output, bool& partial,
                           const bool& readOnly, bool& loadedByUUID) override {
    calls.push_back("serialize:" + Who() + (readOnly ? ":ro" : ":rw"));
    // Both flags are echoed as received, which lets the answer show what the command passed:
    // partial turns false once a modeler forces a full serialisation.
    output.Add("partial", partial);
    output.Add("loadedByUUID", loadedByUUID);
    return E_FAIL;  // never checked
  }
  HRESULT OnInterrupt() override {
    calls.push_back("interrupt:" + Who());
    return S_OK;
  }
  HRESULT IsInitialized(bool& initialized) override {
    // Reporting false goes with the "init:" entry that the tests expect ahead of each step.
    initialized = false;
    return S_OK;
  }

 private:
  // The late type is the modeler's own name, not "LumoOpsBase", although the extension is
  // registered on the base.
  std::string Who() { return GetImpl()->GetLateType(); }
};

// Takes no node, unlike the command factories, which receive an Ovn::Node. Asking for this class
// by name must therefore give no command.
QORBaseUnknown* CreateNotACommand() { return nullptr; }

// The dictionary entries are made once for the suite, while the library is loaded for each test. A
// test builds its input with Request and Context, runs a command through Drive or directly, then
// reads the output with Answer and the modelers' side in calls.
class LumoCSGenUXOperationsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both names derive from "LumoOpsBase", so one extension reaches them. "LumoOpsNobody", used
    // further down, is left unregistered on purpose to get the answer for a modeler without
    // integration.
    for (const char* type : {"LumoOpsModeler", "LumoOpsOtherModeler"})
      ASSERT_EQ(QORDictionary::RegisterLateType(type, "LumoOpsBase", kFramework), S_OK);
    ASSERT_EQ(
        QORRegisterExtension<TestIntegration>("LumoOpsIntegration", QORExtensionKind::Data, "LumoOpsBase",
                                              IID_LumoICSGenUXBaseIntegration, kFramework),
        S_OK);
    // A class the dictionary creates by name, but not with a command's factory.
    ASSERT_EQ(QORRegisterClass("LumoOpsNotACommand", kFramework, &CreateNotACommand), S_OK);
  }
  static void TearDownTestSuite() { QORDictionary::RemoveFramework(kFramework); }

  void SetUp() override {
    // These globals outlive a test. A leftover interruptFromStep would point at the channel of a
    // fixture already destroyed, and leftover calls would lengthen the next comparison.
    calls.clear();
    interruptFromStep = nullptr;
    forceFullFrom.clear();
    std::string error;
    library_ = loader_.Load(kLibrary, error);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may use
    // library_ without checking it.
    ASSERT_NE(library_, nullptr) << error;
  }

  // The result tests as false when the library makes no command of that name; callers check it
  // before use.
  BrelCommand Create(const char* name, int version = 1) {
    return library_->CreateCommand(node_, name, version);
  }

  // Each string is one context as raw JSON text. Nothing is parsed here, so a test can also send
  // broken text.
  static Ovn::Parameters Request(const std::vector<std::string>& contexts) {
    Ovn::Parameters in;
    // EXPECT rather than ASSERT, because the ASSERT macros need a function that returns void.
    EXPECT_EQ(
        in.WriteStringArray("dataByContext", std::vector<QORUnicodeString>(contexts.begin(), contexts.end())),
        S_OK);
    return in;
  }
  // Context("a", "LumoOpsModeler") gives {"contextID":"a","Modeler":"LumoOpsModeler"}. The
  // arguments are pasted unescaped, and extra goes in just before the closing brace, so it has to
  // bring its own leading comma.
  static std::string Context(const char* id, const char* modeler, const char* extra = "") {
    return std::string(R"({"contextID":")") + id + R"(","Modeler":")" + modeler + "\"" + extra + "}";
  }
  // The answer's contexts, parsed.
  static std::vector<ordered_json> Answer(const Ovn::Parameters& out) {
    std::vector<QORUnicodeString> texts;
    EXPECT_EQ(out.ReadStringArray("dataByContext", texts), S_OK) << out.ToJSON();
    std::vector<ordered_json> answer;
    // Text that is not JSON makes parse throw, which fails the test. ordered_json keeps the keys
    // in the order written, and its comparison depends on that order.
    for (const QORUnicodeString& text : texts) answer.push_back(ordered_json::parse(text.str()));
    return answer;
  }
  // An export of the loaded library, by name.
  static void* Symbol(const char* name) {
    // RTLD_NOLOAD maps nothing: a handle comes back only if the library is already in the process,
    // so the symbol belongs to the copy that the host loader brought in.
    void* handle = dlopen("libLumoCSGenUXOperations.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (!handle) return nullptr;
    void* symbol = dlsym(handle, name);
    // Gives back only the reference taken by the dlopen above. The symbol stays usable as long as
    // the library remains loaded for loader_.
    dlclose(handle);
    return symbol;
  }

  // Runs one entry of a command: "begin", "command" or "end".
  BrelResult Drive(BrelOperation& op, const std::string& entry, const Ovn::Parameters& in) {
    if (entry == "begin") return op.OnBegin(in, channel_);
    if (entry == "end") return op.OnEnd(in, channel_);
    // Any text other than "begin" and "end" ends up here.
    return op.OnCommand(in, channel_);
  }

  // Commands are locals of the test bodies, so they are destroyed before the fixture and its
  // loader, while the library's code is still there to run their destructors.
  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  Ovn::Node node_{"LumoOpsNode"};
  Ovn::Channel channel_;
};

// The version has no say: 0, -1 and 9 give the same command as 1. The name has to match exactly,
// so another case or a trailing space gives nothing, as does a registered class that is no
// command.
TEST_F(LumoCSGenUXOperationsTest, CreatesItsCommandsByClassNameWhateverTheVersion) {
  enum Kind { None, Basic, Iterative, ReadOnly };
  const struct {
    const char* name;
    int version;
    Kind kind;
  } rows[] = {
      {kBasic, 1, Basic},
      {kIterative, 1, Iterative},
      {kReadOnly, 1, ReadOnly},
      {kBasic, 0, Basic},
      {kReadOnly, -1, ReadOnly},
      {kIterative, 9, Iterative},
      {"lumocsgenuxbasicoperation", 1, None},
      {"LumoCSGenUXBasicOperation ", 1, None},
      {"OrrinSessionOpen", 1, None},
      {"LumoOpsNotACommand", 1, None},
      {"", 1, None},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " v" + std::to_string(row.version));
    const BrelCommand op = Create(row.name, row.version);
    ASSERT_EQ(static_cast<bool>(op), row.kind != None);
    // The rows of kind None are finished once no command came back.
    if (!op) continue;
    EXPECT_EQ(op->GetCommandName().str(), row.name);
    // Each cast is compared with the row's kind, so a command must be of its own operation type
    // and also not of the two others.
    EXPECT_EQ(dynamic_cast<BrelBasicOperation*>(op.get()) != nullptr, row.kind == Basic);
    EXPECT_EQ(dynamic_cast<BrelIterativeOperation*>(op.get()) != nullptr, row.kind == Iterative);
    EXPECT_EQ(dynamic_cast<BrelReadOnlyOperation*>(op.get()) != nullptr, row.kind == ReadOnly);
  }
}

TEST_F(LumoCSGenUXOperationsTest, ExportsAFactoryPerCommandAndDeclaresNoTypes) {
  EXPECT_EQ(library_->GetDeclareTypesResult(), S_OK);
  const auto deleteCommand = reinterpret_cast<BrelDeleteCommandFunction>(Symbol(kBrelDeleteCommandSymbol));
  ASSERT_NE(deleteCommand, nullptr);
  // A null command has to be accepted; the test goes on only if the call returns.
  deleteCommand(nullptr);
  for (const char* name : {kBasic, kIterative, kReadOnly}) {
    SCOPED_TRACE(name);
    // The symbol is the prefix plus the class name, for example
    // "fctCreateLumoCSGenUXBasicOperation". dlsym knows no types, so the signature in the cast has
    // to be kept equal to the exported one by hand.
    const auto factory =
        reinterpret_cast<BrelOperation* (*)(Ovn::Node&)>(Symbol((std::string("fctCreate") + name).c_str()));
    ASSERT_NE(factory, nullptr);
    BrelOperation* op = factory(node_);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetCommandName().str(), name);
    // The factory returned a raw pointer from inside the library, so the library's own delete
    // function frees it.
    deleteCommand(op);
  }
}

// Three contexts go in and two answers come out: one from an integration, one generic for a
// modeler that has none, and nothing for the text that does not parse.
TEST_F(LumoCSGenUXOperationsTest, TheBasicOperationAnswersEveryContextOfTheRequest) {
  const BrelCommand op = Create(kBasic);
  ASSERT_TRUE(op);
  const Ovn::Parameters in = Request({Context("a", "LumoOpsModeler"), Context("b", "LumoOpsNobody"), "{bad"});
  // Taken as text before the run, to compare the whole input afterwards.
  const std::string before = in.ToJSON();
  const BrelResult result = op->OnCommand(in, channel_);
  EXPECT_EQ(result.hr, S_OK);
  const std::vector<ordered_json> answer = Answer(result.output);
  ASSERT_EQ(answer.size(), 2u);
  // The key order shows the cycle: contextID first, then what ProcessStep added, then what
  // SerializeContext added, all into the same output object.
  EXPECT_EQ(answer[0],
            (ordered_json{
                {"contextID", "a"}, {"who", "LumoOpsModeler"}, {"partial", true}, {"loadedByUUID", false}}));
  // With no integration, the context's id and modeler are echoed and the flag is set. objectUUID
  // is empty, as the request gave none.
  EXPECT_EQ(answer[1], (ordered_json{{"contextID", "b"},
                                     {"Modeler", "LumoOpsNobody"},
                                     {"objectUUID", ""},
                                     {"NoGenericImplFound", true}}));
  // The modelers get the command's own node.
  EXPECT_EQ(calls, (std::vector<std::string>{"init:LumoOpsModeler:LumoOpsNode", "step:LumoOpsModeler:3:rw",
                                             "serialize:LumoOpsModeler:rw"}));
  EXPECT_EQ(in.ToJSON(), before);  // what the integration wrote stays off the host's input
  EXPECT_EQ(result.output.ToJSON().find("touchedBy"), std::string::npos);
}

// The iterative end is left out of this table because it does not serialise; the next test covers
// it.
TEST_F(LumoCSGenUXOperationsTest, EachEntryRunsItsOwnStepAndReadOnlyFlag) {
  const struct {
    const char* command;
    const char* entry;
    const char* step;
    const char* serialize;
  } rows[] = {
      {kBasic, "command", "step:LumoOpsModeler:3:rw", "serialize:LumoOpsModeler:rw"},
      {kIterative, "begin", "step:LumoOpsModeler:0:rw", "serialize:LumoOpsModeler:rw"},
      {kIterative, "command", "step:LumoOpsModeler:1:rw", "serialize:LumoOpsModeler:rw"},
      {kReadOnly, "command", "step:LumoOpsModeler:3:ro", "serialize:LumoOpsModeler:ro"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.entry);
    // SetUp runs once per test, not per row, so the log has to be emptied here.
    calls.clear();
    const BrelCommand op = Create(row.command);
    ASSERT_TRUE(op);
    const BrelResult result = Drive(*op, row.entry, Request({Context("c", "LumoOpsModeler")}));
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(calls, (std::vector<std::string>{"init:LumoOpsModeler:LumoOpsNode", row.step, row.serialize}));
    const std::vector<ordered_json> answer = Answer(result.output);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0]["who"], "LumoOpsModeler");
  }
}

TEST_F(LumoCSGenUXOperationsTest, TheIterativeEndStepsEveryContextAndAnswersNothing) {
  const BrelCommand op = Create(kIterative);
  ASSERT_TRUE(op);
  const BrelResult result =
      op->OnEnd(Request({Context("a", "LumoOpsModeler"), Context("b", "LumoOpsOtherModeler")}), channel_);
  EXPECT_EQ(result.hr, S_OK);
  EXPECT_EQ(calls, (std::vector<std::string>{"init:LumoOpsModeler:LumoOpsNode", "step:LumoOpsModeler:2:rw",
                                             "init:LumoOpsOtherModeler:LumoOpsNode",
                                             "step:LumoOpsOtherModeler:2:rw"}));
  // Not even an empty dataByContext is written, which is why Answer, which expects that key, is
  // not used here.
  EXPECT_EQ(result.output.ToJSON(), "{}");
}

TEST_F(LumoCSGenUXOperationsTest, TheIterativeStepsKeepNothingBetweenThem) {
  const BrelCommand op = Create(kIterative);
  ASSERT_TRUE(op);
  const Ovn::Parameters in = Request({Context("a", "LumoOpsModeler")});
  // One command object takes all four entries, with steps 0, 1, 1 and 2. Any integration kept from
  // one entry to the next would show as a missing "init:" in the list below.
  for (const char* entry : {"begin", "command", "command", "end"}) EXPECT_EQ(Drive(*op, entry, in).hr, S_OK);
  // Each step finds and initialises the modeler's integration afresh.
  EXPECT_EQ(calls,
            (std::vector<std::string>{
                "init:LumoOpsModeler:LumoOpsNode", "step:LumoOpsModeler:0:rw", "serialize:LumoOpsModeler:rw",
                "init:LumoOpsModeler:LumoOpsNode", "step:LumoOpsModeler:1:rw", "serialize:LumoOpsModeler:rw",
                "init:LumoOpsModeler:LumoOpsNode", "step:LumoOpsModeler:1:rw", "serialize:LumoOpsModeler:rw",
                "init:LumoOpsModeler:LumoOpsNode", "step:LumoOpsModeler:2:rw"}));
}

// In the second row the modeler of context b forces, yet a is full as well. That can hold only if
// both contexts have been stepped before the first one is serialised.
TEST_F(LumoCSGenUXOperationsTest, AForcedFullSerialisationCoversEveryContext) {
  const struct {
    const char* command;
    const char* forcedBy;
    bool partialA;
    bool partialB;
  } rows[] = {
      {kReadOnly, "", true, true},
      {kReadOnly, "LumoOpsOtherModeler", false, false},
      {kBasic, "LumoOpsModeler", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " forced by '" + row.forcedBy + "'");
    forceFullFrom = row.forcedBy;
    const BrelCommand op = Create(row.command);
    ASSERT_TRUE(op);
    const BrelResult result = op->OnCommand(
        Request({Context("a", "LumoOpsModeler"), Context("b", "LumoOpsOtherModeler")}), channel_);
    const std::vector<ordered_json> answer = Answer(result.output);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0]["partial"], row.partialA);
    EXPECT_EQ(answer[1]["partial"], row.partialB);
  }
}

TEST_F(LumoCSGenUXOperationsTest, AnInterruptDuringTheStepIsToldBeforeSerialisingExceptWhenReadOnly) {
  const struct {
    const char* command;
    const char* entry;
    bool told;
  } rows[] = {
      {kBasic, "command", true},
      {kIterative, "begin", true},
      {kIterative, "command", true},
      {kReadOnly, "command", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.entry);
    calls.clear();
    // The channel is shared by the rows, so the interrupt requested in the row before would still
    // be pending.
    channel_.ClearInterrupt();
    interruptFromStep = &channel_;
    const BrelCommand op = Create(row.command);
    ASSERT_TRUE(op);
    EXPECT_EQ(Drive(*op, row.entry, Request({Context("c", "LumoOpsModeler")})).hr, S_OK);
    // Four entries are init, step, interrupt and serialize; a read-only command lacks the
    // interrupt. Being fatal, the check also guards the index used below.
    ASSERT_EQ(calls.size(), row.told ? 4u : 3u);
    if (row.told) {
      EXPECT_EQ(calls[2], "interrupt:LumoOpsModeler");
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Serialisation comes last even after an interrupt.
    EXPECT_EQ(calls.back().rfind("serialize:", 0), 0u);
  }
}

TEST_F(LumoCSGenUXOperationsTest, ARequestWithoutContextsGetsAnEmptyAnswer) {
  const struct {
    const char* command;
    const char* entry;
  } rows[] = {{kBasic, "command"}, {kIterative, "begin"}, {kIterative, "command"}, {kReadOnly, "command"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.entry);
    const BrelCommand op = Create(row.command);
    ASSERT_TRUE(op);
    // Three ways to have no context: the key is absent, the array is empty, or its texts are not
    // JSON objects.
    for (const Ovn::Parameters& in : {Ovn::Parameters(), Request({}), Request({"", "[1]"})}) {
      const BrelResult result = Drive(*op, row.entry, in);
      EXPECT_EQ(result.hr, S_OK);
      // Answer itself expects the array to be readable, so the key must be written even when there
      // is nothing in it.
      EXPECT_TRUE(Answer(result.output).empty());
    }
  }
  EXPECT_TRUE(calls.empty());
}

}  // namespace
