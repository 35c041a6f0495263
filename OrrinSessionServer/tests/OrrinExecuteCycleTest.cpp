// The execute cycle of the three operation bases, driven as the host drives a
// command: the test command library is loaded by name through the host's
// loader, commands are created by name, run through OnBegin/OnCommand/OnEnd
// and deleted. Diagnostics are compared byte for byte where their text is
// fixed, and parsed independently for key order and values.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "OrrinTestCommands.h"
#include "OrrinTypedObjectServices.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// The names must match those the test library's factory serves; each command stands for one
// operation base.
constexpr const char* kBasic = "OrrinTestBasicCommand";
constexpr const char* kReadOnly = "OrrinTestReadOnlyCommand";
constexpr const char* kIterative = "OrrinTestIterativeCommand";

// Names the host call that RunCommand makes: OnBegin, OnCommand or OnEnd.
enum class Entry { Begin, Command, End };

// What one entry handed back, with the steps the command ran.
struct CommandRun {
  // Stands until an entry has answered, so a run whose command could not be created does not look
  // like a success.
  HRESULT hr = E_UNEXPECTED;
  Ovn::Parameters output;
  std::string steps;

  bool Has(const char* name) const { return output.Exists(name); }
  // Reads a string entry that must be there. A failed read is recorded under the entry's name and
  // the test goes on.
  std::string Text(const char* name) const {
    QORUnicodeString text;
    EXPECT_EQ(output.ReadString(name, text), S_OK) << name;
    return text.str();
  }
  std::string Diagnostic() const { return Text("diagnostic"); }
  // Parsing throws on text that is not JSON, which fails the test; the ordered type keeps the keys
  // as the command wrote them.
  ordered_json DiagnosticJson() const { return ordered_json::parse(Diagnostic()); }
  std::vector<std::string> DiagnosticKeys() const {
    std::vector<std::string> keys;
    // The parsed value needs a name of its own: items() only refers to it, and a temporary would
    // be gone before the loop ran.
    const ordered_json diagnostic = DiagnosticJson();
    for (const auto& [k, v] : diagnostic.items()) keys.push_back(k);
    return keys;
  }
};

// Loads the test library for each test and runs its commands on one node and channel. RunCommand
// turns each run into a CommandRun, which holds its own data and so outlives the command.
class OrrinExecuteCycleTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library_ = loader_.Load("OrrinTestCommands", error);
    // A fatal failure here keeps the test body from running, so tests may use library_ and
    // stepLog_ unchecked.
    ASSERT_NE(library_, nullptr) << error;
    // The loader already holds the library; this only finds its test hook.
    handle_ = dlopen("libOrrinTestCommands.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle_, nullptr) << dlerror();
    // dlsym gives an untyped address; decltype of the declared hook gives the cast its signature.
    stepLog_ =
        reinterpret_cast<decltype(&OrrinTestCommandsStepLog)>(dlsym(handle_, "OrrinTestCommandsStepLog"));
    ASSERT_NE(stepLog_, nullptr);
  }
  // Also runs after a SetUp that stopped early, when handle_ may still be null. The close gives
  // back only the reference taken by dlopen; the loader keeps its own.
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  // Creates the command, runs one entry with the script and inputs, deletes it.
  CommandRun RunCommand(const char* name, int version, const ordered_json& script,
                        Entry entry = Entry::Command, const char* paramInput = nullptr) {
    Ovn::Parameters in;
    // A script of {} is a null JSON value, and the command then gets no "test_script" entry at
    // all.
    if (!script.is_null()) in.WriteString("test_script", script.dump());
    if (paramInput) in.WriteString("param_input", paramInput);
    return RunCommand(name, version, in, entry);
  }

  // Takes prepared inputs, for tests that need typed objects or an entry of another kind than
  // text.
  CommandRun RunCommand(const char* name, int version, const Ovn::Parameters& in,
                        Entry entry = Entry::Command) {
    CommandRun run;
    // Each run gets a new command, so no command state passes from one run to the next.
    BrelCommand op = library_->CreateCommand(node_, name, version);
    if (!op) {
      ADD_FAILURE() << "no command " << name;
      return run;
    }
    BrelResult result = entry == Entry::Begin ? op->OnBegin(in, channel_)
                        : entry == Entry::End ? op->OnEnd(in, channel_)
                                              : op->OnCommand(in, channel_);
    run.hr = result.hr;
    run.output = std::move(result.output);
    // The log is looked up by the command's address and copied while the command still exists;
    // without one, steps stays empty.
    if (const char* steps = stepLog_(op.get())) run.steps = steps;
    return run;
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* library_ = nullptr;
  // Second handle on the library, used for dlsym.
  void* handle_ = nullptr;
  decltype(&OrrinTestCommandsStepLog) stepLog_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
};

// The basic and the read-only base run the same cycle; rows run on both.
struct Base {
  const char* command;
  // Whether the diagnostic carries bSkipVMUpdate after the status.
  bool basic;
};
const Base kLinearBases[] = {{kBasic, true}, {kReadOnly, false}};

// The diagnostic a base writes after its status, with nothing else to report.
std::string PlainDiagnostic(const Base& base, const char* status) {
  std::string text = std::string(R"({"status_operation":")") + status + "\"";
  // For the basic base and "success" the text becomes
  // {"status_operation":"success","bSkipVMUpdate":false}; the read-only base stops after the
  // status.
  if (base.basic) text += R"(,"bSkipVMUpdate":false)";
  return text + "}";
}

// A failing code ends the cycle at its step and becomes the command's code; a success code,
// S_FALSE included, lets it go on. The diagnostic step runs in every row. When no step fails, the
// output step's code is the answer, so S_FALSE from the work ends as S_OK but S_FALSE from the
// output stays.
TEST_F(OrrinExecuteCycleTest, StepCodesDecideWhereTheCycleStops) {
  const struct {
    const char* name;
    ordered_json script;
    const char* paramInput;
    HRESULT hr;
    const char* steps;
    // Whether result_output exists. A failing output step does not take back what it already
    // wrote: that row has both E_POINTER and a result.
    bool result;
    const char* status;
  } rows[] = {
      {"all steps succeed",
       {},
       R"({"a":1})",
       S_OK,
       "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic",
       true,
       "success"},
      // Deserialize gives 1 without "param_input": the cycle goes on.
      {"no param_input",
       {},
       nullptr,
       S_OK,
       "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic",
       true,
       "success"},
      {"input fails",
       {{"returns", {{"ProcessInput", E_INVALIDARG}}}},
       nullptr,
       E_INVALIDARG,
       "ProcessInput,ProcessDiagnostic",
       false,
       "failure"},
      {"param_input is not JSON",
       {},
       "{not json",
       E_FAIL,
       "ProcessInput,ProcessDiagnostic",
       false,
       "failure"},
      {"work returns S_FALSE",
       {{"returns", {{"DoExecute", S_FALSE}}}},
       nullptr,
       S_OK,
       "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic",
       true,
       "success"},
      {"work fails",
       {{"returns", {{"DoExecute", E_NOTIMPL}}}},
       nullptr,
       E_NOTIMPL,
       "ProcessInput,DoExecute,ProcessDiagnostic",
       false,
       "failure"},
      {"output fails after writing",
       {{"returns", {{"ProcessOutput", E_POINTER}}}},
       nullptr,
       E_POINTER,
       "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic",
       true,
       "failure"},
      {"output's S_FALSE is the result",
       {{"returns", {{"ProcessOutput", S_FALSE}}}},
       nullptr,
       S_FALSE,
       "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic",
       true,
       "success"},
  };
  for (const Base& base : kLinearBases) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(base.command) + ": " + row.name);
      const CommandRun run = RunCommand(base.command, 1, row.script, Entry::Command, row.paramInput);
      EXPECT_EQ(run.hr, row.hr);
      EXPECT_EQ(run.steps, row.steps);
      EXPECT_EQ(run.Has("result_output"), row.result);
      if (row.result) {
        EXPECT_EQ(run.Text("result_output"), R"({"status_test":true})");
      }
      EXPECT_EQ(run.Diagnostic(), PlainDiagnostic(base, row.status));
    }
  }
}

// An integer under the name "param_input" is treated like a missing entry, not like a text that is
// not JSON, which would end in E_FAIL.
TEST_F(OrrinExecuteCycleTest, ParamInputOfAnotherKindCountsAsAbsent) {
  for (const Base& base : kLinearBases) {
    SCOPED_TRACE(base.command);
    Ovn::Parameters in;
    in.WriteInt32("param_input", 5);
    const CommandRun run = RunCommand(base.command, 1, in);
    EXPECT_EQ(run.hr, S_OK);
    EXPECT_EQ(run.steps, "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic");
    EXPECT_EQ(run.Diagnostic(), PlainDiagnostic(base, "success"));
  }
}

// S_FALSE is a success code, so the status reads "success" although no result was written.
TEST_F(OrrinExecuteCycleTest, EmptyResultTextWritesNoResultOutput) {
  for (const Base& base : kLinearBases) {
    SCOPED_TRACE(base.command);
    const CommandRun run = RunCommand(base.command, 1, {{"result", ""}});
    EXPECT_EQ(run.hr, S_FALSE);  // Serialize's 1 is the output step's code
    EXPECT_FALSE(run.Has("result_output"));
    EXPECT_EQ(run.Diagnostic(), PlainDiagnostic(base, "success"));
  }
}

// The cycle leaves at the step that throws, yet the diagnostic step still runs and reports the
// exception. The code is E_FAIL whichever of the three steps threw.
TEST_F(OrrinExecuteCycleTest, StandardExceptionInAnyStepIsReportedWithItsMessage) {
  const struct {
    const char* step;
    const char* steps;
  } rows[] = {
      {"ProcessInput", "ProcessInput,ProcessDiagnostic"},
      {"DoExecute", "ProcessInput,DoExecute,ProcessDiagnostic"},
      {"ProcessOutput", "ProcessInput,DoExecute,ProcessOutput,ProcessDiagnostic"},
  };
  for (const Base& base : kLinearBases) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(base.command) + ": " + row.step);
      const CommandRun run =
          RunCommand(base.command, 1, {{"throw", {{"step", row.step}, {"kind", "std"}, {"message", "x"}}}});
      EXPECT_EQ(run.hr, E_FAIL);
      EXPECT_EQ(run.steps, row.steps);
      // The exception's two keys must precede the status, and the skip flag comes last.
      std::vector<std::string> keys = {"exception", "stack_trace", "status_operation"};
      if (base.basic) keys.push_back("bSkipVMUpdate");
      EXPECT_EQ(run.DiagnosticKeys(), keys);
      const ordered_json d = run.DiagnosticJson();
      EXPECT_EQ(d["exception"], "x");
      EXPECT_EQ(d["status_operation"], "failure");
      ASSERT_TRUE(d["stack_trace"].is_string());
      const std::string trace = d["stack_trace"].get<std::string>();
      EXPECT_FALSE(trace.empty());
      EXPECT_EQ(trace.back(), '\n');
      // The trace can differ between runs, so only the fixed start of the text is compared byte
      // for byte.
      EXPECT_EQ(run.Diagnostic().rfind(R"({"exception":"x","stack_trace":")", 0), 0u);
    }
  }
}

// The message travels as numbers because a JSON string cannot hold a lone byte 233: dump() throws
// on text that is not UTF-8.
TEST_F(OrrinExecuteCycleTest, ExceptionTextIsTakenAsEightBitCharacters) {
  // "caf" and the Latin-1 byte of e acute: not UTF-8, yet the diagnostic stays valid JSON.
  const CommandRun run = RunCommand(
      kBasic, 1, {{"throw", {{"step", "DoExecute"}, {"kind", "std"}, {"messageBytes", {99, 97, 102, 233}}}}});
  EXPECT_EQ(run.hr, E_FAIL);
  // Byte 233 is 0xE9 and is read as U+00E9, which the parsed diagnostic gives back as two UTF-8
  // bytes.
  EXPECT_EQ(run.DiagnosticJson()["exception"], "caf\u00e9");
}

// An object that is no std::exception has no message to read, so a fixed text stands in for it.
// With no trace in it, the whole diagnostic can be compared.
TEST_F(OrrinExecuteCycleTest, NonStandardExceptionHasNoStackTrace) {
  for (const Base& base : kLinearBases) {
    SCOPED_TRACE(base.command);
    const CommandRun run =
        RunCommand(base.command, 1, {{"throw", {{"step", "DoExecute"}, {"kind", "other"}}}});
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_EQ(run.steps, "ProcessInput,DoExecute,ProcessDiagnostic");
    std::string expected = R"({"exception":"unhandled exception","status_operation":"failure")";
    if (base.basic) expected += R"(,"bSkipVMUpdate":false)";
    EXPECT_EQ(run.Diagnostic(), expected + "}");
  }
}

// The contract exception's own text already holds the frames where it was raised, and the
// diagnostic keeps that text whole next to the separate stack_trace.
TEST_F(OrrinExecuteCycleTest, ContractFailureCarriesItsWholeReport) {
  for (const Base& base : kLinearBases) {
    SCOPED_TRACE(base.command);
    const CommandRun run = RunCommand(
        base.command, 1,
        {{"throw", {{"step", "ProcessOutput"}, {"kind", "contract"}, {"message", "m"}, {"line", 7}}}});
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.Has("result_output"));
    const ordered_json d = run.DiagnosticJson();
    const std::string report = d["exception"].get<std::string>();
    const std::string head = "Exception: m\nFile: OrrinTestCommands\nLine: 7\n";
    EXPECT_EQ(report.rfind(head, 0), 0u) << report;
    EXPECT_GT(report.size(), head.size()) << "no frames of the raising point";
    EXPECT_FALSE(d["stack_trace"].get<std::string>().empty());
    EXPECT_EQ(d["status_operation"], "failure");
  }
}

// S_FALSE from the work with an error collected still counts as success: the error shows in
// errorList and not in the status. Catalog and additional data were not set, so their keys are
// missing.
TEST_F(OrrinExecuteCycleTest, OneCollectedErrorGivesTheDocumentedDiagnostic) {
  const ordered_json script = {
      {"returns", {{"DoExecute", S_FALSE}}},
      {"errors", {{{"severity", 0}, {"msgId", "RootNotSupported"}, {"msgNLS", "Root is not supported"}}}}};
  const CommandRun basic = RunCommand(kBasic, 2, script);
  EXPECT_EQ(basic.hr, S_OK);
  EXPECT_EQ(
      basic.Diagnostic(),
      R"({"status_operation":"success","bSkipVMUpdate":false,"errorList":[{"severity":0,"msgId":"RootNotSupported","msgNLS":"Root is not supported"}]})");
  const ordered_json d = basic.DiagnosticJson();
  ASSERT_EQ(d["errorList"].size(), 1u);
  EXPECT_EQ(d["errorList"][0]["severity"], 0);
  EXPECT_FALSE(d["errorList"][0].contains("msgCatalog"));
  EXPECT_FALSE(d["errorList"][0].contains("additionalData"));

  // The read-only base differs only by the missing skip flag.
  const CommandRun readOnly = RunCommand(kReadOnly, 2, script);
  EXPECT_EQ(
      readOnly.Diagnostic(),
      R"({"status_operation":"success","errorList":[{"severity":0,"msgId":"RootNotSupported","msgNLS":"Root is not supported"}]})");
}

// Two things are needed for the list: a collector, which exists from version 2, and an entry in
// it. When both are there, the list appears even if the work fails or the output step throws.
TEST_F(OrrinExecuteCycleTest, ErrorListAppearsOnlyWithACollectorThatHoldsEntries) {
  const ordered_json oneError = {{"severity", 1}, {"msgCatalog", "Cat"}, {"msgId", "Id"}};
  const struct {
    const char* name;
    int version;  // the test commands create their collector above version 1
    ordered_json script;
    bool errorList;
  } rows[] = {
      {"version 1, errors, work fails",
       1,
       {{"errors", {oneError}}, {"returns", {{"DoExecute", E_FAIL}}}},
       false},
      {"version 1, errors, input fails",
       1,
       {{"errors", {oneError}}, {"returns", {{"ProcessInput", E_FAIL}}}},
       false},
      {"version 2, collector never filled", 2, {{"returns", {{"DoExecute", E_FAIL}}}}, false},
      {"version 2, errors, work fails",
       2,
       {{"errors", {oneError}}, {"returns", {{"DoExecute", E_FAIL}}}},
       true},
      {"version 2, errors, exception in output",
       2,
       {{"errors", {oneError}}, {"throw", {{"step", "ProcessOutput"}, {"kind", "std"}, {"message", "late"}}}},
       true},
  };
  for (const Base& base : kLinearBases) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(base.command) + ": " + row.name);
      const CommandRun run = RunCommand(base.command, row.version, row.script);
      const ordered_json d = run.DiagnosticJson();
      EXPECT_EQ(d.contains("errorList"), row.errorList);
      if (row.errorList) {
        EXPECT_EQ(run.DiagnosticKeys().back(), "errorList");
        EXPECT_EQ(d["errorList"].dump(), R"([{"severity":1,"msgCatalog":"Cat","msgId":"Id"}])");
      }
    }
  }
}

// The expected text has true without quotes: the flag goes out as a JSON boolean, not as a string.
TEST_F(OrrinExecuteCycleTest, BasicCommandReportsItsSkipVMUpdateFlag) {
  const CommandRun run = RunCommand(kBasic, 1, {{"skipVMUpdate", true}});
  EXPECT_EQ(run.Diagnostic(), R"({"status_operation":"success","bSkipVMUpdate":true})");
  EXPECT_TRUE(run.DiagnosticJson()["bSkipVMUpdate"].is_boolean());
}

// A failing code returned by the diagnostic step only costs the diagnostic. The command's own code
// stands, S_OK or E_NOTIMPL alike.
TEST_F(OrrinExecuteCycleTest, FailedDiagnosticStepWritesNoDiagnosticAndKeepsTheResult) {
  const struct {
    const char* name;
    ordered_json script;
    HRESULT hr;
  } rows[] = {
      {"success", {{"diagnosticCode", E_FAIL}}, S_OK},
      {"failure", {{"diagnosticCode", E_FAIL}, {"returns", {{"DoExecute", E_NOTIMPL}}}}, E_NOTIMPL},
  };
  for (const Base& base : kLinearBases) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(base.command) + ": " + row.name);
      const CommandRun run = RunCommand(base.command, 1, row.script);
      EXPECT_EQ(run.hr, row.hr);
      EXPECT_FALSE(run.Has("diagnostic"));
    }
  }
}

// Unlike a failing code from this step, an exception turns an otherwise successful run into
// E_FAIL.
TEST_F(OrrinExecuteCycleTest, ExceptionInTheDiagnosticStepIsAFailureNotAnEscape) {
  for (const Base& base : kLinearBases) {
    SCOPED_TRACE(base.command);
    const CommandRun run =
        RunCommand(base.command, 1, {{"throw", {{"step", "ProcessDiagnostic"}, {"kind", "std"}}}});
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.Has("diagnostic"));
    // An exception that got out of the command would show as an error published on the output.
    EXPECT_TRUE(run.output.GetPublishedErrors().empty()) << "the exception left the command";
  }
}

// Sends a point through the input step and has the output step write it back under another name,
// so both the reading and the writing side of the typed entries are used.
TEST_F(OrrinExecuteCycleTest, TypedObjectsTravelThroughTheSteps) {
  Ovn::Parameters in;
  ASSERT_EQ(OrrinTypedObjectServices::WriteObject(in, "point", "OrrinTestPoint", OrrinTestPoint{1, 2, 3}),
            S_OK);
  in.WriteString("test_script",
                 ordered_json{{"readObject", {{"name", "point"}, {"type", "OrrinTestPoint"}}},
                              {"writeObject", {{"name", "point_output"}, {"type", "OrrinTestPoint"}}}}
                     .dump());
  const CommandRun run = RunCommand(kBasic, 1, in);
  ASSERT_EQ(run.hr, S_OK);
  OrrinTestPoint* point = nullptr;
  ASSERT_EQ(OrrinTypedObjectServices::ReadObject(run.output, "point_output", "OrrinTestPoint", point), S_OK);
  // ReadObject hands over a new object; the unique_ptr deletes it at the end of the test.
  std::unique_ptr<OrrinTestPoint> owned(point);
  // Three different values, so that swapped coordinates would show.
  EXPECT_EQ(point->x, 1);
  EXPECT_EQ(point->y, 2);
  EXPECT_EQ(point->z, 3);
}

// A type without a serialiser fails the step that touches it, and the error is published on the
// parameter set involved: the output set when writing, the input set when reading.
TEST_F(OrrinExecuteCycleTest, TypedObjectWithoutSerializerFailsTheStepWithThePublishedText) {
  // Output: no serialiser for the type name.
  const CommandRun write =
      RunCommand(kBasic, 1, {{"writeObject", {{"name", "root"}, {"type", "OrrinTestUnregistered"}}}});
  EXPECT_EQ(write.hr, E_FAIL);
  EXPECT_FALSE(write.Has("root"));
  ASSERT_EQ(write.output.GetPublishedErrors().size(), 1u);
  EXPECT_EQ(write.output.GetPublishedErrors()[0].str(),
            "Serialize Error in Parameters::WriteObject() property <root> type <OrrinTestUnregistered>");
  EXPECT_EQ(write.DiagnosticJson()["status_operation"], "failure");

  // Input: an entry of a type that has no unserialiser, then an absent one.
  Ovn::Parameters nested;
  // The entry is stored in its raw form, since WriteObject would already refuse a type without a
  // serialiser; this way the reading side meets it.
  nested.WriteDouble("x", 1.0);
  Ovn::Parameters in;
  in.WriteObjectPrivate("point", "OrrinTestUnregistered", nested);
  in.WriteString("test_script",
                 ordered_json{{"readObject", {{"name", "point"}, {"type", "OrrinTestUnregistered"}}}}.dump());
  const CommandRun read = RunCommand(kReadOnly, 1, in);
  EXPECT_EQ(read.hr, E_FAIL);
  // The failed read ends the input step, so the work never starts.
  EXPECT_EQ(read.steps, "ProcessInput,ProcessDiagnostic");
  ASSERT_EQ(in.GetPublishedErrors().size(), 1u);  // published on the input set
  EXPECT_EQ(in.GetPublishedErrors()[0].str(),
            "Unserialize Error in Parameters::ReadObject() property <point> type <OrrinTestUnregistered>");

  const CommandRun absent =
      RunCommand(kReadOnly, 1, {{"readObject", {{"name", "nothing"}, {"type", "OrrinTestPoint"}}}});
  // Any negative code will do; which failure an absent entry gives is not fixed here.
  EXPECT_LT(absent.hr, 0);
  EXPECT_EQ(absent.steps, "ProcessInput,ProcessDiagnostic");
}

// Each entry point runs only its own three steps and names its status after its phase. No
// ProcessDiagnostic step shows in the log, unlike in the other two bases.
TEST_F(OrrinExecuteCycleTest, IterativeEntriesRunTheirOwnPhase) {
  const struct {
    Entry entry;
    const char* steps;
    const char* key;
  } rows[] = {
      {Entry::Begin, "ProcessInputBegin,DoBegin,ProcessOutputBegin", "status_begin"},
      {Entry::Command, "ProcessInputExecute,DoExecute,ProcessOutputExecute", "status_do"},
      {Entry::End, "ProcessInputEnd,DoEnd,ProcessOutputEnd", "status_end"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    // Collected errors and the skip flag do not concern the iterative base.
    const CommandRun run = RunCommand(kIterative, 2, {{"skipVMUpdate", true}}, row.entry);
    EXPECT_EQ(run.hr, S_OK);
    EXPECT_EQ(run.steps, row.steps);
    EXPECT_EQ(run.Text("result_output"), R"({"status_test":true})");
    EXPECT_EQ(run.Diagnostic(), std::string("{\"") + row.key + R"(":"success"})");
  }
}

// The rules of the linear cycle hold inside each phase: a failing code stops it and becomes the
// answer, S_FALSE from the work goes on, and the exceptions thrown here give E_FAIL. The status
// key of the phase is written in each row.
TEST_F(OrrinExecuteCycleTest, IterativePhaseFailuresAndExceptions) {
  const struct {
    const char* name;
    Entry entry;
    ordered_json script;
    HRESULT hr;
    const char* steps;
    const char* diagnostic;  // exact text, or null when it holds a stack trace
  } rows[] = {
      {"begin input fails",
       Entry::Begin,
       {{"returns", {{"ProcessInputBegin", E_INVALIDARG}}}},
       E_INVALIDARG,
       "ProcessInputBegin",
       R"({"status_begin":"failure"})"},
      {"do work S_FALSE",
       Entry::Command,
       {{"returns", {{"DoExecute", S_FALSE}}}},
       S_OK,
       "ProcessInputExecute,DoExecute,ProcessOutputExecute",
       R"({"status_do":"success"})"},
      {"do work fails",
       Entry::Command,
       {{"returns", {{"DoExecute", E_FAIL}}}},
       E_FAIL,
       "ProcessInputExecute,DoExecute",
       R"({"status_do":"failure"})"},
      {"end output fails",
       Entry::End,
       {{"returns", {{"ProcessOutputEnd", E_POINTER}}}},
       E_POINTER,
       "ProcessInputEnd,DoEnd,ProcessOutputEnd",
       R"({"status_end":"failure"})"},
      {"end throws other",
       Entry::End,
       {{"throw", {{"step", "DoEnd"}, {"kind", "other"}}}},
       E_FAIL,
       "ProcessInputEnd,DoEnd",
       R"({"exception":"unhandled exception","status_end":"failure"})"},
      {"begin throws std",
       Entry::Begin,
       {{"throw", {{"step", "DoBegin"}, {"kind", "std"}, {"message", "x"}}}},
       E_FAIL,
       "ProcessInputBegin,DoBegin",
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandRun run = RunCommand(kIterative, 1, row.script, row.entry);
    EXPECT_EQ(run.hr, row.hr);
    EXPECT_EQ(run.steps, row.steps);
    if (row.diagnostic) {
      EXPECT_EQ(run.Diagnostic(), row.diagnostic);
    } else {
      // The one row without an exact text enters through OnBegin, hence the fixed status_begin
      // key; such a row for another phase would need its own key.
      EXPECT_EQ(run.DiagnosticKeys(), (std::vector<std::string>{"exception", "stack_trace", "status_begin"}));
      EXPECT_EQ(run.DiagnosticJson()["exception"], "x");
      EXPECT_FALSE(run.DiagnosticJson()["stack_trace"].get<std::string>().empty());
    }
  }
}

// An allocation failure is answered with the out-of-memory code, in a step as
// in the diagnostic step (where the report itself cannot be written).
TEST_F(OrrinExecuteCycleTest, AllocationFailureIsAnsweredAsOutOfMemory) {
  const struct {
    const char* command;
    Entry entry;
    const char* step;
    // False where the diagnostic step itself ran out of memory: the code still reports it, but no
    // diagnostic is written.
    bool diagnosed;
  } rows[] = {
      {kBasic, Entry::Command, "DoExecute", true},
      {kBasic, Entry::Command, "ProcessDiagnostic", false},
      {kReadOnly, Entry::Command, "ProcessInput", true},
      {kReadOnly, Entry::Command, "ProcessDiagnostic", false},
      {kIterative, Entry::Begin, "DoBegin", true},
      {kIterative, Entry::Command, "ProcessOutputExecute", true},
      {kIterative, Entry::End, "DoEnd", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + ": " + row.step);
    const CommandRun run =
        RunCommand(row.command, 1, {{"throw", {{"step", row.step}, {"kind", "memory"}}}}, row.entry);
    EXPECT_EQ(run.hr, E_OUTOFMEMORY);
    EXPECT_TRUE(run.output.GetPublishedErrors().empty()) << "the exception left the command";
    ASSERT_EQ(run.Has("diagnostic"), row.diagnosed);
    if (!row.diagnosed) continue;
    const ordered_json d = run.DiagnosticJson();
    // The library chooses the text of bad_alloc, so it is asked for instead of spelled out.
    EXPECT_EQ(d["exception"], std::bad_alloc().what());
    // The status key differs by base and phase, such as status_operation or status_begin, so only
    // the value is searched for.
    EXPECT_NE(d.dump().find("\"failure\""), std::string::npos) << d.dump();
  }
}

TEST_F(OrrinExecuteCycleTest, IterativeCommandAsksForViewOptions2) {
  BrelCommand op = library_->CreateCommand(node_, kIterative, 1);
  ASSERT_NE(op, nullptr);
  // The argument has no influence: 0, 1, 2 and -5 all give 2.
  for (int options : {0, 1, 2, -5}) EXPECT_EQ(op->GetViewOptions(options), 2) << options;
}

// Unknown names and versions below 1 give a null command; version 2 is accepted, so version 1 is a
// lower bound and not an exact match.
TEST_F(OrrinExecuteCycleTest, FactoryServesOnlyItsNamesFromVersion1) {
  EXPECT_EQ(library_->CreateCommand(node_, "OrrinTestUnknown", 1), nullptr);
  EXPECT_EQ(library_->CreateCommand(node_, kBasic, 0), nullptr);
  EXPECT_EQ(library_->CreateCommand(node_, kBasic, -1), nullptr);
  EXPECT_NE(library_->CreateCommand(node_, kBasic, 2), nullptr);
  // The library loads and serves commands although its declare-types result is E_FAIL.
  EXPECT_EQ(library_->GetDeclareTypesResult(), E_FAIL);
  const auto deleteCommand =
      reinterpret_cast<BrelDeleteCommandFunction>(dlsym(handle_, kBrelDeleteCommandSymbol));
  ASSERT_NE(deleteCommand, nullptr);
  deleteCommand(nullptr);  // ignored
}

}  // namespace
