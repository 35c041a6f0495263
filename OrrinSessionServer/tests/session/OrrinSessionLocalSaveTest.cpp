// Local save and restore: the session's block in the local save, read back
// through an SQLite connection of the test's own, the once-per-process start,
// and a restore in a later process of the host.
#include <cstdio>
#include <fstream>

#include "OrrinSessionOtherUser.h"
#include "QORDictionary.h"
#include "QORIOmyEditorUnstream.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QOROmyEditor.h"
#include "QORPLMLocalSaveTestHooks.h"
#include "QORPLMStoreTestHooks.h"

namespace orrinsessiontest {
namespace {

// Where the store keeps the example user's local save.
const std::string kSlot = std::string("QORPLMLocalSave/") + ExampleProductStore::kUser;

// Decodes by shifting six bits per character into an accumulator and taking a byte whenever eight
// or more are pending. For "TWFu" the values are 19, 22, 5 and 46: after two characters 12 bits
// are pending, and 1238 >> 4 gives 77, "M"; the next two give "a" and "n". Decoding stops at "="
// and drops leftover bits. A character outside the alphabet records a test failure and yields an
// empty string.
std::string Base64Decode(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t v = alphabet.find(c);
    if (v == std::string::npos) {
      ADD_FAILURE() << "not base64: " << text;
      return {};
    }
    // The accumulator is not cleared. Bits already used move up and fall off the unsigned 32-bit
    // value, and the mask below keeps them out of the byte.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// Drives the restore, local save and related commands and compares their answers with what the
// store then holds. A session has to be started by OrrinSessionRestore before a local save works,
// and that start counts once per process, so the tests that need a real restore run brelhost as a
// second process on the same folder. Stored reads the save as JSON, StoredText as raw text for
// checks that nothing changed.
class OrrinSessionLocalSave : public SelectionCommandTest {
 protected:
  // The hooks are static and outlive the fixture, so a test that stops early would otherwise pass
  // its forced failure on to the next one. S_OK switches a hook off.
  void TearDown() override {
    QORPLMLocalSaveTestHooks::FailEditorCreation(S_OK);
    QORPLMLocalSaveTestHooks::FailEditorRegistration(S_OK);
    SelectionCommandTest::TearDown();
  }

  // True starts a new session; false asks for the saved one to be brought back.
  CommandRun Restore(bool newSession) {
    return Run("OrrinSessionRestore", 1, {{"_bNewSession", newSession}});
  }
  CommandRun LocalSave() { return Run("OrrinSessionLocalSave"); }

  // The stored local save, parsed; null when there is none.
  ordered_json Stored() {
    // The reader is opened anew on each call, so it sees what has been committed so far and does
    // not stay open while later commands write.
    StoreReader reader(store_.path());
    const std::vector<std::string> row = reader.Row("SELECT data FROM local_save_slot WHERE slot = ?", kSlot);
    return row.empty() ? ordered_json() : ordered_json::parse(row[0]);
  }
  std::string StoredText() {
    StoreReader reader(store_.path());
    const std::vector<std::string> row = reader.Row("SELECT data FROM local_save_slot WHERE slot = ?", kSlot);
    return row.empty() ? std::string() : row[0];
  }

  // The session's block of a stored local save; empty when it has none.
  static std::string SessionBlock(const ordered_json& saved) {
    for (const ordered_json& editor : saved.at("editors")) {
      if (editor.at("name") != "OrrinOmyEditor") continue;
      // The block carries the name of the class that reads it back; the unstreamer test below
      // creates its object by this same name.
      EXPECT_EQ(editor.at("unstreamer"), "OrrinSessionLocalSaveUnstream");
      return Base64Decode(editor.at("block").get<std::string>());
    }
    return {};
  }

  // A repeated start is not an error for the client: the result code and status are successes, and
  // the refusal is told by a message of severity 2 alone.
  static void ExpectAlreadyDone(const CommandRun& run) {
    EXPECT_EQ(run.hr, S_OK);
    EXPECT_EQ(run.Result().dump(), R"({"status_restore":true,"bSessionRestored":false})");
    EXPECT_EQ(run.Diagnostic().dump(),
              R"({"status_operation":"success","errorList":[{"severity":2,"msgId":"restoreAlreadyDone",)"
              R"("msgNLS":"cannot restore a session twice in same process"}]})");
  }

  // Runs script lines with brelhost, a later process of the host on the
  // same store; one parsed output line per command.
  std::vector<ordered_json> RunLaterProcess(const std::vector<ordered_json>& lines) {
    const std::filesystem::path script = store_.path() / "later-process.jsonl";
    {
      // The inner block closes the file, and so flushes it, before the host process is started to
      // read it.
      std::ofstream file(script);
      for (const ordered_json& line : lines) file << line.dump() << "\n";
    }
    const std::string command =
        std::string("'") + ORRIN_TEST_BRELHOST + "' --script '" + script.string() + "'";
    std::vector<ordered_json> outputs;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot start " << command;
      return outputs;
    }
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    // pclose waits for the process to end, and zero means a clean exit. On failure the collected
    // output is shown, as it would otherwise be lost.
    EXPECT_EQ(pclose(pipe), 0) << text;
    size_t start = 0;
    // Cuts the output at line ends; a last line without a newline is still taken before the loop
    // ends.
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // The connection's progress lines share the standard output.
      if (!line.empty() && line.front() == '{') outputs.push_back(ordered_json::parse(line));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return outputs;
  }

  static ordered_json ScriptLine(const char* command, const ordered_json& paramInput = nullptr) {
    ordered_json line = {{"library", "OrrinSessionServer"}, {"command", command}, {"version", 1}};
    // The parameter travels as JSON text inside a JSON string, hence the dump within the object.
    // With a null input the key is left out, for commands that take none.
    if (!paramInput.is_null()) line["input"] = {{"param_input", paramInput.dump()}};
    return line;
  }
  // Undoes the same nesting: result_output is a string that holds JSON. A command that failed has
  // no such key, and at() then throws, so failures are checked through contains instead.
  static ordered_json ResultOf(const ordered_json& line) {
    return ordered_json::parse(line.at("output").at("result_output").get<std::string>());
  }
};

TEST_F(OrrinSessionLocalSave, ANewSessionsLocalSaveHoldsTheRootsBlock) {
  LoadExtension();
  ConnectTst();
  // Starts the session without reading a save. It comes before the save because a local save is
  // refused until then, and before OpenRoot because a root opened earlier could stand in the way
  // of a start.
  const CommandRun start = Restore(true);
  ASSERT_EQ(start.hr, S_OK) << start.output.ToJSON();
  EXPECT_EQ(start.Result().dump(), R"({"status_restore":true,"bSessionRestored":false})");
  EXPECT_EQ(start.Diagnostic().dump(), R"({"status_operation":"success"})");
  OpenRoot();

  const CommandRun save = LocalSave();
  ASSERT_EQ(save.hr, S_OK) << save.output.ToJSON();
  EXPECT_EQ(save.Result().dump(), R"({"status_local_save":true})");
  EXPECT_EQ(save.Diagnostic().dump(), R"({"status_operation":"success"})");
  const ordered_json saved = Stored();
  ASSERT_FALSE(saved.is_null());
  // The block is compared as a whole string, which fixes its version, its key and the single root
  // id.
  EXPECT_EQ(SessionBlock(saved),
            std::string(R"({"version":1,"rootPhysicalIdList":[")") + ExampleProductStore::kRootId + "\"]}");
  // The loaded objects travel with it.
  std::vector<std::string> ids;
  for (const ordered_json& c : saved.at("components")) ids.push_back(c.at("id"));
  // The frame instance lies below the root, so finding it shows that the save holds loaded objects
  // beyond the root itself.
  EXPECT_NE(std::find(ids.begin(), ids.end(), ExampleProductStore::kFrameInstanceId), ids.end());
  // Nothing of the login is in it.
  const std::string text = StoredText();
  EXPECT_EQ(text.find(ExampleProductStore::kPassword), std::string::npos);
}

// With no root open the save still succeeds and writes a slot, but both lists in it are empty: the
// session's editor contributes a block only when there is a root to name.
TEST_F(OrrinSessionLocalSave, ALocalSaveWithoutRootHasNoSessionBlock) {
  ConnectTst();
  ASSERT_EQ(Restore(true).hr, S_OK);
  const CommandRun save = LocalSave();
  ASSERT_EQ(save.hr, S_OK) << save.output.ToJSON();
  EXPECT_EQ(save.Result().dump(), R"({"status_local_save":true})");
  const ordered_json saved = Stored();
  ASSERT_FALSE(saved.is_null());
  EXPECT_TRUE(saved.at("editors").empty());
  EXPECT_TRUE(saved.at("components").empty());
}

TEST_F(OrrinSessionLocalSave, ALocalSaveBeforeTheSessionStartedFails) {
  ConnectTst();
  const CommandRun save = LocalSave();
  EXPECT_EQ(save.hr, E_FAIL);
  EXPECT_FALSE(save.HasResult());
  EXPECT_EQ(save.Diagnostic().dump(), R"({"status_operation":"failure"})");
  StoreReader reader(store_.path());
  // The count proves that the refused save did not leave even an empty slot behind.
  EXPECT_EQ(reader.Row("SELECT count(*) FROM local_save_slot WHERE slot = ?", kSlot),
            (std::vector<std::string>{"0"}));
}

TEST_F(OrrinSessionLocalSave, ASecondStartInTheSameProcessIsReportedNotRepeated) {
  ConnectTst();
  ASSERT_EQ(Restore(true).Result().dump(), R"({"status_restore":true,"bSessionRestored":false})");
  // Both values of the flag must give the same answer, and repeating the request must not reset
  // the state.
  for (bool newSession : {true, false, true}) {
    SCOPED_TRACE(newSession ? "new session" : "restore");
    ExpectAlreadyDone(Restore(newSession));
  }
}

TEST_F(OrrinSessionLocalSave, ARestoreThatThePlatformRefusesStillRegistersTheEditor) {
  // No connection and no session: the platform cannot restore.
  const CommandRun refused = Restore(false);
  EXPECT_EQ(refused.hr, E_FAIL);
  EXPECT_FALSE(refused.HasResult());
  EXPECT_EQ(refused.Diagnostic().dump(), R"({"status_operation":"failure"})");
  // The refused restore above registered the session's editor, and it is that registration which
  // makes a later start count as done, even one that asks for a new session.
  ExpectAlreadyDone(Restore(true));
}

TEST_F(OrrinSessionLocalSave, ARestoreWithNothingSavedStartsTheSession) {
  LoadExtension();
  ConnectTst();
  const CommandRun restore = Restore(false);
  EXPECT_EQ(restore.hr, S_OK) << restore.output.ToJSON();
  EXPECT_EQ(restore.Status(), "success");
  // Nothing was brought back, so status_restore is false although the command itself succeeds. The
  // session has started all the same, which the successful local save below depends on.
  EXPECT_EQ(restore.Result().dump(), R"({"status_restore":false,"bSessionRestored":false})");
  OpenRoot();
  EXPECT_EQ(LocalSave().Result().dump(), R"({"status_local_save":true})");
  EXPECT_FALSE(SessionBlock(Stored()).empty());
}

// Bringing a save back into a session with an open root would mix two models, so the command fails
// and the open root stays the one and only.
TEST_F(OrrinSessionLocalSave, ARestoreIntoASessionThatHoldsAModelIsRefused) {
  LoadExtension();
  ConnectTst();
  OpenRoot();
  const CommandRun restore = Restore(false);
  EXPECT_EQ(restore.hr, E_FAIL);
  EXPECT_EQ(restore.Status(), "failure");
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
  EXPECT_EQ(RootCount(), 1);
}

TEST_F(OrrinSessionLocalSave, ALocalSaveThatCannotBeReadIsKept) {
  ConnectTst();
  OtherUser other(store_.path());
  ASSERT_TRUE(other.ok());
  // Valid JSON with the expected format and version, but a component that lacks nearly everything.
  // The restore therefore fails on the content and not on the first parse.
  const std::string garbage = R"({"format":"QORPLMLocalSave","version":1,"components":[{"id":"x"}]})";
  ASSERT_EQ(other.Store().PutLocalSave(kSlot, std::vector<uint8_t>(garbage.begin(), garbage.end())), S_OK);
  const CommandRun restore = Restore(false);
  // The specific code must reach the client, and the slot must keep its bytes, so a failed restore
  // does not cost the user the save.
  EXPECT_EQ(restore.hr, QOR_PLM_E_BAD_DATA);
  EXPECT_EQ(restore.Status(), "failure");
  EXPECT_EQ(StoredText(), garbage);
  EXPECT_EQ(RootCount(), 0);
}

TEST_F(OrrinSessionLocalSave, AFailedLocalSaveKeepsThePreviousOne) {
  LoadExtension();
  ConnectTst();
  ASSERT_EQ(Restore(true).hr, S_OK);
  ASSERT_EQ(LocalSave().Result().dump(), R"({"status_local_save":true})");
  const std::string first = StoredText();
  // Opened after the first save, so that the second one would have different content and an
  // overwritten slot could be told from a kept one.
  OpenRoot();
  // The disk is full when the second one is written.
  const HRESULT full = QORPLMSqliteError(SQLITE_FULL);
  QORPLMStoreFaultInjector faults;
  // Makes the first local save write after Install fail with the code SQLite gives for a full
  // disk; the command is expected to return this same code.
  faults.FailOperation(QORPLMStoreOperation::kPutLocalSave, 1, full);
  faults.Install();
  const CommandRun save = LocalSave();
  // Taken out before the checks, so that the fault covers the one command and nothing after it.
  faults.Remove();
  EXPECT_EQ(save.hr, full);
  EXPECT_EQ(save.Status(), "failure");
  EXPECT_EQ(StoredText(), first);
}

TEST_F(OrrinSessionLocalSave, InputWithoutTheNewSessionKeyIsRefused) {
  const struct {
    const char* name;
    ordered_json input;
    // Whether the missing key is reported on the error stream. Input that is not JSON fails as
    // well, but without that line.
    bool consoleLine;
  } rows[] = {
      {"no param_input", nullptr, true},
      {"empty object", ordered_json::object(), true},
      {"other key", {{"bNewSession", true}}, true},
      {"not JSON", "_bNewSession", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStderr();
    const CommandRun run = Run("OrrinSessionRestore", 1, row.input);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.HasResult());
    EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"failure"})");
    EXPECT_EQ(console, row.consoleLine ? "input JSON does not contain key:  _bNewSession\n" : "");
  }
}

TEST_F(OrrinSessionLocalSave, AnEditorThatCannotBeRegisteredIsReportedAndTriedAgain) {
  ConnectTst();
  // Two places where the registration can break: the editor is not created, or the registry
  // refuses it. The assertion text repeats the checked expression literally, so it has to change
  // together with that expression.
  const struct {
    const char* name;
    void (*hook)(HRESULT);
    const char* assertion;
  } rows[] = {
      {"no editor", &QORPLMLocalSaveTestHooks::FailEditorCreation, "AssertionFailed:editor"},
      {"refused registration", &QORPLMLocalSaveTestHooks::FailEditorRegistration,
       "AssertionFailed:SUCCEEDED(edtRegistry.Register((const QOROmyEditor*&)editor))"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.hook(E_OUTOFMEMORY);
    testing::internal::CaptureStderr();
    const CommandRun run = Restore(true);
    const std::string console = testing::internal::GetCapturedStderr();
    // Reset before the checks, so the other row and the final registration run without a forced
    // failure.
    row.hook(S_OK);
    EXPECT_EQ(console, std::string("OrrinSessionLocalSaveServices: ") + row.assertion + "\n");
    // The platform's session started, but nothing of the session's would be
    // saved: the client is told so.
    EXPECT_EQ(run.Result().dump(), R"({"status_restore":false,"bSessionRestored":false})");
    EXPECT_EQ(run.Diagnostic().dump(),
              R"({"status_operation":"success","errorList":[{"severity":2,)"
              R"("msgId":"localSaveEditorNotRegistered",)"
              R"("msgNLS":"the session's roots cannot be kept by a local save"}]})");
  }
  // After two failures the same request succeeds without a message: a failed registration does not
  // count as the one start of the process. The call after it then does meet the answer for a
  // repeated start.
  const CommandRun registered = Restore(true);
  EXPECT_EQ(registered.Diagnostic().dump(), R"({"status_operation":"success"})");
  ExpectAlreadyDone(Restore(true));
}

TEST_F(OrrinSessionLocalSave, TheUnstreamerTakesOneLoadedRootIntoAnEmptyBag) {
  LoadExtension();
  ConnectTst();
  OpenRoot();
  // Another bag keeps the root loaded once the session's bags let it go.
  const QORIPLMComponent_var root = Loaded(ExampleProductStore::kRootId);
  ASSERT_TRUE(root);
  // Closing the model empties the session's bags, and the unstreamer accepts a root only if it is
  // still loaded. This separate bag holds it for the whole test.
  QOROmbLifeCycleRootsBag keeper;
  ASSERT_EQ(keeper.Insert(root.get()), S_OK);
  ASSERT_EQ(Run("OrrinSessionClose").Result().dump(), R"({"status_close":true})");

  QORBaseUnknown_var created;
  created.attach(QORCreateExternalObject("OrrinSessionLocalSaveUnstream"));
  const QORIOmyEditorUnstream_var unstreamer(created.get());
  ASSERT_TRUE(unstreamer);
  QORBaseUnknown_var editor;
  // The editor carries the name under which the session's block is stored. asEditor borrows the
  // object from this variable, which has to stay alive until the last call.
  editor.attach(new QOROmyEditor("OrrinOmyEditor", 1, nullptr));
  auto* asEditor = static_cast<QOROmyEditor*>(editor.get());

  const std::string rootId = ExampleProductStore::kRootId;
  // The block of the first row is the same text that is accepted further down, so its refusal is
  // due to the missing editor alone. The others are refused for their content: no JSON, no list,
  // an empty list, an empty id, two ids, or an id of a component that is not loaded.
  const struct {
    const char* name;
    bool withEditor;
    std::string block;
  } refused[] = {
      {"no editor", false, R"({"version":1,"rootPhysicalIdList":[")" + rootId + "\"]}"},
      {"not JSON", true, "rootPhysicalIdList"},
      {"no list", true, R"({"version":1})"},
      {"no root", true, R"({"version":1,"rootPhysicalIdList":[]})"},
      {"empty id", true, R"({"version":1,"rootPhysicalIdList":[""]})"},
      {"two roots", true,
       R"({"version":1,"rootPhysicalIdList":[")" + rootId + R"(",")" + ExampleProductStore::kFrameId +
           "\"]}"},
      {"root not loaded", true, R"({"version":1,"rootPhysicalIdList":["5E55100000000000000000000000FFFF"]})"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(unstreamer->UnstreamBlock(row.withEditor ? asEditor : nullptr, row.block.data(),
                                        static_cast<uint32_t>(row.block.size())),
              E_FAIL);
    // A refusal must leave the bag empty. This also gives the next row its starting point, as a
    // bag with a root in it is a reason for refusal by itself.
    EXPECT_EQ(RootCount(), 0);
  }
  // A length without bytes to read.
  EXPECT_EQ(unstreamer->UnstreamBlock(asEditor, nullptr, 16), E_FAIL);
  EXPECT_EQ(RootCount(), 0);
  const std::string block = R"({"version":1,"rootPhysicalIdList":[")" + rootId + "\"]}";
  // The block takes effect through the session's own bag: the count goes from zero to one and
  // IsOpened finds the root, though no open command ran.
  EXPECT_EQ(unstreamer->UnstreamBlock(asEditor, block.data(), static_cast<uint32_t>(block.size())), S_OK);
  EXPECT_EQ(RootCount(), 1);
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
  // A bag that holds a root already is left as it is.
  EXPECT_EQ(unstreamer->UnstreamBlock(asEditor, block.data(), static_cast<uint32_t>(block.size())), E_FAIL);
  EXPECT_EQ(RootCount(), 1);
}

TEST_F(OrrinSessionLocalSave, ARestoreInALaterProcessBringsTheModelAndItsChangesBack) {
  LoadExtension();
  ConnectTst();
  ASSERT_EQ(Restore(true).hr, S_OK);
  OpenRoot();
  ASSERT_TRUE(Loaded(ExampleProductStore::kFrameId));
  // The rename is kept out of the store here, since only a local save follows. The later process
  // can know the new name from that save alone.
  ASSERT_EQ(Loaded(ExampleProductStore::kFrameId)->SetDisplayName("Frame assembly (not saved yet)"), S_OK);
  ASSERT_EQ(LocalSave().Result().dump(), R"({"status_local_save":true})");

  // The restore needs a connection, so the connect comes first. IsModified before the save shows
  // that the change came back as unsaved work and not as stored data.
  const std::vector<ordered_json> outputs = RunLaterProcess({
      ScriptLine("OrrinSessionConnect", TstInput(store_.str())),
      ScriptLine("OrrinSessionRestore", {{"_bNewSession", false}}),
      ScriptLine("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}}),
      ScriptLine("OrrinSessionIsModified"),
      ScriptLine("OrrinSessionSave"),
      ScriptLine("OrrinSessionClose"),
      ScriptLine("OrrinSessionDisconnect"),
  });
  // One output per command; this is checked before the indexing below, as the outputs are matched
  // to the script lines by position.
  ASSERT_EQ(outputs.size(), 7u);
  EXPECT_EQ(ResultOf(outputs[0]).dump(), R"({"status_connect":true})");
  EXPECT_EQ(outputs[1].at("hr"), "0x00000000");
  EXPECT_EQ(ResultOf(outputs[1]).dump(), std::string(R"({"status_restore":true,"bSessionRestored":true,)") +
                                             R"("vRootPhysicalIds":[")" + ExampleProductStore::kRootId +
                                             "\"]}");
  EXPECT_EQ(ResultOf(outputs[2]).dump(), R"({"status_isopened":true})");
  EXPECT_EQ(ResultOf(outputs[3]).dump(), R"({"status_isModified":true})");
  EXPECT_EQ(ResultOf(outputs[4]).dump(), R"({"status_save":true})");
  EXPECT_EQ(ResultOf(outputs[5]).dump(), R"({"status_close":true})");

  // The change made before the local save reached the store from the later process.
  StoreReader reader(store_.path());
  EXPECT_EQ(reader.Row("SELECT display_name, revision FROM component WHERE physical_id = ?",
                       ExampleProductStore::kFrameId),
            (std::vector<std::string>{"Frame assembly (not saved yet)", "2"}));
}

// A local save whose instance now instantiates its own ancestor holds a
// structure that the store never holds: the restore refuses it as an open
// does, and brings nothing back.
TEST_F(OrrinSessionLocalSave, ARestoreRefusesAStructureThatHoldsItself) {
  LoadExtension();
  ConnectTst();
  ASSERT_EQ(Restore(true).hr, S_OK);
  OpenRoot();
  ASSERT_EQ(LocalSave().Result().dump(), R"({"status_local_save":true})");
  ordered_json saved = Stored();
  bool changed = false;
  for (ordered_json& component : saved.at("components")) {
    // Looks for the first component of kind 1 owned by the frame and passes over the rest once one
    // has been changed.
    if (changed || component.at("kind") != 1 || component.at("owner") != ExampleProductStore::kFrameId)
      continue;
    // Pointing it at the root closes a loop: the root contains the frame, the frame owns this
    // component, and the component now leads back to the root.
    component["target"] = ExampleProductStore::kRootId;
    changed = true;
  }
  // If the save no longer had such a component, the restore would meet an unchanged save and the
  // test would prove nothing, so it stops here.
  ASSERT_TRUE(changed) << saved.dump();
  const std::string text = saved.dump();
  OtherUser other(store_.path());
  ASSERT_TRUE(other.ok());
  ASSERT_EQ(other.Store().PutLocalSave(kSlot, std::vector<uint8_t>(text.begin(), text.end())), S_OK);

  const std::vector<ordered_json> outputs = RunLaterProcess({
      ScriptLine("OrrinSessionConnect", TstInput(store_.str())),
      ScriptLine("OrrinSessionRestore", {{"_bNewSession", false}}),
      ScriptLine("OrrinSessionIsOpened", {{"_physicalId", ExampleProductStore::kRootId}}),
  });
  ASSERT_EQ(outputs.size(), 3u);
  char code[16];
  // The host prints the code as "0x" and eight upper-case hex digits, as in "0x00000000" for
  // success. The cast to unsigned suits %X, and the 11 characters with the final null fit the
  // buffer.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(QOR_PLM_E_BAD_DATA));
  EXPECT_EQ(outputs[1].at("hr"), code) << outputs[1].dump();
  EXPECT_FALSE(outputs[1].at("output").contains("result_output")) << outputs[1].dump();
  EXPECT_EQ(ResultOf(outputs[2]).dump(), R"({"status_isopened":false})");
  // The refused save keeps its text, just as the unreadable one above does.
  EXPECT_EQ(StoredText(), text);
}

}  // namespace
}  // namespace orrinsessiontest
