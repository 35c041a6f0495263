// Open, save and close commands, and the open and modified state queries,
// against a fresh example store; saves are read back through an SQLite
// connection of the test's own.
#include "OrrinSessionTestSupport.h"
#include "QORIPLMComponent.h"
#include "QORIPLMSpace.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMStoreTestHooks.h"

namespace orrinsessiontest {
namespace {

// Runs the session commands by name and version and checks each answer from several sides: the
// HRESULT, the result and diagnostic JSON, and the roots left open. Tests that need a root to open
// load the extension first, because without it no open filter accepts one, and then connect. Edits
// bypass the commands: Loaded fetches the live component, the test renames it, and IsModified
// shows whether the session noticed. StoredNameAndRevision then reads the store file, so a change
// held only in the session can be told from a saved one.
class OrrinSessionOpenSave : public SessionCommandTest {
 protected:
  // The loaded component of an id, as an editing command would reach it.
  static QORIPLMComponent_var Loaded(const char* physicalId) {
    QORIPLMSpace_var space;
    // EXPECT only records a failure and lets the code go on, so the space may still be empty below
    // and is tested before use. The lookup's own result is not checked; callers assert that the
    // returned component is set.
    EXPECT_EQ(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()), S_OK);
    QORPLMPhysicalId id;
    EXPECT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK);
    QORIPLMComponent_var component;
    if (space) space->GetLoadedComponent(id, IID_QORIPLMComponent, component.put_void());
    return component;
  }

  bool IsModified() {
    const CommandRun run = Run("OrrinSessionIsModified");
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    // A command that fails also yields false, but the expectation above has then already failed
    // the test. HasResult comes first so that Result is read only when there is one.
    return run.HasResult() && run.Result()["status_isModified"] == true;
  }

  // Display name and revision of a stored component, read independently.
  std::vector<std::string> StoredNameAndRevision(const char* physicalId) {
    // The reader is opened anew on each call and looks at the store, not at loaded objects. The
    // row holds the columns in the order of the SELECT, for example {"Bicycle", "1"}, with the
    // revision as text.
    StoreReader reader(store_.path());
    return reader.Row("SELECT display_name, revision FROM component WHERE physical_id = ?", physicalId);
  }
};

TEST_F(OrrinSessionOpenSave, OpensForEditOrVisualizationWithTheirLoadingRules) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  // Only bEditMode true gives load mode 5 and filter edit mode 1. False, an unrelated key and no
  // options at all give 1 and 0, so visualization is the default.
  const struct {
    const char* name;
    ordered_json options;
    int loadMode;
    int filterEditMode;
  } rows[] = {
      {"edit", {{"bEditMode", true}}, 5, 1},
      {"visualization", {{"bEditMode", false}}, 1, 0},
      {"other key", {{"other", 1}}, 1, 0},
      {"no options", nullptr, 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Records of earlier rows would otherwise add to the count, which must be exactly one open per
    // row.
    QORPLMTestHooks::ClearRecords();
    const CommandRun run = Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kRootId, row.options));
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    // Comparing dumped text also fixes the order of the keys, since ordered_json keeps them as
    // inserted.
    EXPECT_EQ(run.Result().dump(),
              ordered_json({{"status_open", true}, {"physical_id", ExampleProductStore::kRootId}}).dump());
    EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"success","bSkipVMUpdate":false})");
    const std::vector<QORPLMOpenRecord> opens = QORPLMTestHooks::GetOpenRecord();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].root.ToString(), ExampleProductStore::kRootId);
    EXPECT_EQ(opens[0].predefinedLoadMode, row.loadMode);
    // Authoring mode is expected even for visualization; the two ways of opening differ in load
    // mode and in what the filter is told.
    EXPECT_TRUE(opens[0].authoringMode);
    EXPECT_EQ(LastFilterEditMode(), row.filterEditMode);
    EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
    // Closing ends the row with no root, so the next row opens into an empty session instead of
    // meeting the same root already open.
    ASSERT_EQ(Run("OrrinSessionClose").Result().dump(), R"({"status_close":true})");
    EXPECT_EQ(RootCount(), 0);
  }
}

TEST_F(OrrinSessionOpenSave, AcceptsTheIdInAnyCaseAndAnswersWithItAsGiven) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  const std::string lower = "5e55100000000000000000000000a001";
  const CommandRun run = Run("OrrinSessionOpen", 1, {{"_physicalId", lower}});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // The answer repeats the caller's spelling, while the query below uses the constant's spelling
  // and must find the same object.
  EXPECT_EQ(run.Result()["physical_id"], lower);
  EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
}

TEST_F(OrrinSessionOpenSave, OpenOfANewObjectClosesTheOthers) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  const CommandRun run = Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kFrameId));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_TRUE(IsOpened(ExampleProductStore::kFrameId));
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
  // Together with the two checks above, a count of one shows that the frame replaced the root and
  // was not added beside it.
  EXPECT_EQ(RootCount(), 1);
}

TEST_F(OrrinSessionOpenSave, RootWithoutOpenFilterIsRefused) {
  // The extension is not loaded here, so no open filter exists. Version 2 reports the refusal as a
  // successful command with status_open false and an error entry; version 1 fails with E_FAIL and
  // gives no result.
  ConnectTst();
  const CommandRun v2 = Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kRootId));
  EXPECT_EQ(v2.hr, S_OK);
  EXPECT_EQ(v2.Result().dump(), R"({"status_open":false,"status_isOpened":false})");
  EXPECT_EQ(v2.Diagnostic().dump(),
            R"({"status_operation":"success","bSkipVMUpdate":false,"errorList":[{"severity":0,)"
            R"("msgId":"RootNotSupported","msgNLS":"Root is not supported"}]})");
  EXPECT_EQ(RootCount(), 0);

  const CommandRun v1 = Run("OrrinSessionOpen", 1, OpenInput(ExampleProductStore::kRootId));
  EXPECT_EQ(v1.hr, E_FAIL);
  EXPECT_FALSE(v1.HasResult());
  EXPECT_EQ(v1.Diagnostic().dump(), R"({"status_operation":"failure","bSkipVMUpdate":false})");
  EXPECT_EQ(RootCount(), 0);
}

TEST_F(OrrinSessionOpenSave, RootRefusedByItsFilterIsNotKept) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  // A refusal becomes an S_OK answer only in version 2 and only if the filter recorded a reason.
  // In the last row the filter accepts but returns E_UNEXPECTED, and the failure code outweighs
  // the acceptance.
  const struct {
    const char* name;
    HRESULT code;
    bool accepted;
    bool recordRefusal;
    int version;
    HRESULT hr;
    const char* errorId;
  } rows[] = {
      {"not accepted, reason recorded", S_OK, false, true, 2, S_OK, "TestRootRefused"},
      {"not accepted, version 1", S_OK, false, true, 1, E_FAIL, nullptr},
      {"not accepted, no reason", S_OK, false, false, 2, E_FAIL, nullptr},
      {"filter failed", E_UNEXPECTED, true, false, 2, E_FAIL, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetFilter(row.code, row.accepted, row.recordRefusal);
    const CommandRun run = Run("OrrinSessionOpen", row.version, OpenInput(ExampleProductStore::kRootId));
    EXPECT_EQ(run.hr, row.hr) << run.output.ToJSON();
    EXPECT_EQ(RootCount(), 0);
    const ordered_json diagnostic = run.Diagnostic();
    // A null errorId means that the errorList key must be absent, not merely empty.
    if (row.errorId) {
      ASSERT_TRUE(diagnostic.contains("errorList"));
      EXPECT_EQ(diagnostic["errorList"][0]["msgId"], row.errorId);
    } else {
      EXPECT_FALSE(diagnostic.contains("errorList"));
    }
  }
}

TEST_F(OrrinSessionOpenSave, BadInputOpensNothing) {
  ConnectTst();
  // Capture has to start before the command runs. Reading the captured text ends it, so the rows
  // below run with normal stderr.
  testing::internal::CaptureStderr();
  const CommandRun noId = Run("OrrinSessionOpen", 2, {{"_openOptions", {{"bEditMode", true}}}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "input JSON does not contain neither key:  _physicalId nor _externalId\n");
  EXPECT_EQ(noId.hr, E_FAIL);
  EXPECT_FALSE(noId.HasResult());

  // A value that is present but malformed gives E_INVALIDARG, such as the id "xyz" or options that
  // are an empty object. A well-formed id that the store does not hold gives E_FAIL. Although no
  // filter is loaded, version 2 must fail here and not answer S_OK as it does for an unsupported
  // root.
  const struct {
    const char* name;
    ordered_json input;
    HRESULT hr;
  } rows[] = {
      {"external id only", {{"_externalId", "x"}}, E_FAIL},
      {"not JSON", "{\"_physicalId\":", E_FAIL},
      {"not an id", {{"_physicalId", "xyz"}}, E_INVALIDARG},
      {"unknown id", {{"_physicalId", "00000000000000000000000000000042"}}, E_FAIL},
      {"empty options", OpenInput(ExampleProductStore::kRootId, ordered_json::object()), E_INVALIDARG},
      {"options as text", OpenInput(ExampleProductStore::kRootId, "EditMode"), E_INVALIDARG},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandRun run = Run("OrrinSessionOpen", 2, row.input);
    EXPECT_EQ(run.hr, row.hr) << run.output.ToJSON();
    EXPECT_FALSE(run.HasResult());
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(RootCount(), 0);
  }
}

TEST_F(OrrinSessionOpenSave, FailedOpenKeepsTheOpenModel) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  // The rows with bad options aim at the frame, not the open root, so a replacement made too early
  // would show in the checks below.
  const struct {
    const char* name;
    ordered_json input;
  } rows[] = {
      {"empty options", OpenInput(ExampleProductStore::kFrameId, ordered_json::object())},
      {"options as text", OpenInput(ExampleProductStore::kFrameId, "EditMode")},
      {"unknown id", OpenInput("00000000000000000000000000000042")},
      {"external id only", {{"_externalId", "x"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandRun run = Run("OrrinSessionOpen", 2, row.input);
    // Any failure code will do here; BadInputOpensNothing checks the exact codes.
    EXPECT_TRUE(FAILED(run.hr));
    EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
    EXPECT_EQ(RootCount(), 1);
  }
}

// An object the store will not open (an instance, a representation) or a
// root its filter refuses leaves the open model and its unsaved change as
// they were; the change is still saved afterwards.
TEST_F(OrrinSessionOpenSave, RefusedOpenKeepsTheOpenModelAndItsChanges) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  // Held through all rows so that the component found after each refusal can be compared with this
  // one.
  const QORIPLMComponent_var root = Loaded(ExampleProductStore::kRootId);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->SetDisplayName("Bicycle Mk II"), S_OK);
  const struct {
    const char* name;
    const char* physicalId;
    bool filterAccepts;
    int version;
    const char* errorId;
  } rows[] = {
      {"instance, version 2", ExampleProductStore::kFrameInstanceId, true, 2, "NotAReference"},
      {"instance, version 1", ExampleProductStore::kFrameInstanceId, true, 1, nullptr},
      {"representation, version 2", ExampleProductStore::kTubeShapeId, true, 2, "NotAReference"},
      {"refused by the filter, version 2", ExampleProductStore::kFrameId, false, 2, "TestRootRefused"},
      {"refused by the filter, version 1", ExampleProductStore::kFrameId, false, 1, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // For the instance and representation rows the filter would accept, so their refusal cannot
    // come from it. The filter rows record a reason, which version 2 reports as TestRootRefused.
    SetFilter(S_OK, row.filterAccepts, true);
    const CommandRun run = Run("OrrinSessionOpen", row.version, OpenInput(row.physicalId, {{"bEditMode", true}}));
    // Accepting again at once keeps one row's refusal out of whatever runs next.
    SetFilter(S_OK, true, false);
    if (row.errorId) {
      EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
      EXPECT_EQ(run.Result().dump(), R"({"status_open":false,"status_isOpened":false})");
      const ordered_json diagnostic = run.Diagnostic();
      ASSERT_TRUE(diagnostic.contains("errorList")) << run.output.ToJSON();
      EXPECT_EQ(diagnostic["errorList"][0]["msgId"], row.errorId);
    } else {
      EXPECT_TRUE(FAILED(run.hr)) << run.output.ToJSON();
      EXPECT_FALSE(run.HasResult());
    }
    EXPECT_TRUE(IsOpened(ExampleProductStore::kRootId));
    EXPECT_FALSE(IsOpened(ExampleProductStore::kFrameId));
    EXPECT_EQ(RootCount(), 1);
    EXPECT_TRUE(IsModified());
    const QORIPLMComponent_var kept = Loaded(ExampleProductStore::kRootId);
    ASSERT_TRUE(kept);
    // Comparing pointers shows that the model was never closed and reloaded; a reloaded component
    // would have lost the new name.
    EXPECT_EQ(kept.get(), root.get());
  }
  EXPECT_EQ(Run("OrrinSessionSave").Result().dump(), R"({"status_save":true})");
  // Revision 2 means one save since the seeded 1: the five refused opens wrote nothing on their
  // way.
  EXPECT_EQ(StoredNameAndRevision(ExampleProductStore::kRootId),
            (std::vector<std::string>{"Bicycle Mk II", "2"}));
}

// An accepted open still replaces the open model, whose unsaved change is
// dropped, not carried into the new one.
TEST_F(OrrinSessionOpenSave, AcceptedOpenDropsTheClosedModelsChanges) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  // The change is made on the frame while it is loaded under the root. The frame is then opened
  // itself, so a change carried over would appear in the new model.
  const QORIPLMComponent_var frame = Loaded(ExampleProductStore::kFrameId);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->SetDisplayName("Frame Mk II"), S_OK);
  const CommandRun run =
      Run("OrrinSessionOpen", 2, OpenInput(ExampleProductStore::kFrameId, {{"bEditMode", true}}));
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result()["status_open"], true);
  EXPECT_TRUE(IsOpened(ExampleProductStore::kFrameId));
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
  EXPECT_FALSE(IsModified());
  // The old name at revision 1 shows that replacing the model did not save the change silently.
  EXPECT_EQ(StoredNameAndRevision(ExampleProductStore::kFrameId),
            (std::vector<std::string>{"Frame assembly", "1"}));
}

TEST_F(OrrinSessionOpenSave, OpenRefusedByTheStoreReportsItsErrorsFromVersionTwo) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  for (int version : {2, 1}) {
    SCOPED_TRACE(version);
    // A new injector for each version, removed before the checks, keeps the fault to this one
    // open.
    QORPLMStoreFaultInjector faults;
    faults.Install();
    faults.FailOperation(QORPLMStoreOperation::kReadSubtree, 1, E_FAIL);
    const CommandRun run = Run("OrrinSessionOpen", version, OpenInput(ExampleProductStore::kRootId));
    faults.Remove();
    EXPECT_EQ(RootCount(), 0);
    if (version == 2) {
      EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
      EXPECT_EQ(run.Result().dump(), R"({"status_open":false,"status_isOpened":false})");
      const ordered_json errors = run.Diagnostic()["errorList"];
      ASSERT_FALSE(errors.empty()) << run.output.ToJSON();
      // additionalData is JSON text inside a JSON string, so it needs a second parse before its
      // keys can be read.
      const ordered_json additional = ordered_json::parse(errors[0]["additionalData"].get<std::string>());
      EXPECT_TRUE(additional.contains("displayId"));
      EXPECT_EQ(additional["pid"], ExampleProductStore::kRootId);
    } else {
      EXPECT_TRUE(FAILED(run.hr));
      EXPECT_FALSE(run.HasResult());
      EXPECT_FALSE(run.Diagnostic().contains("errorList"));
    }
  }
}

TEST_F(OrrinSessionOpenSave, IsOpenedNeedsAnId) {
  ConnectTst();
  testing::internal::CaptureStderr();
  // Only _physicalId counts for this query. An external id is treated as if no id had been given,
  // and the message names just the one key.
  const CommandRun run = Run("OrrinSessionIsOpened", 1, {{"_externalId", "x"}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "input JSON does not contain neither key:  _physicalId\n");
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  // A valid id that is not open is an ordinary false, unlike the missing id above.
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
}

TEST_F(OrrinSessionOpenSave, SaveWritesTheChangesForAnIndependentReader) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  EXPECT_EQ(Run("OrrinSessionSave").Result().dump(), R"({"status_save":true})");  // nothing open
  OpenRoot();
  // Opening alone must not mark the session as modified.
  EXPECT_FALSE(IsModified());
  const QORIPLMComponent_var root = Loaded(ExampleProductStore::kRootId);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->SetDisplayName("Bicycle Mk II"), S_OK);
  EXPECT_TRUE(IsModified());

  const CommandRun save = Run("OrrinSessionSave");
  EXPECT_EQ(save.hr, S_OK) << save.output.ToJSON();
  EXPECT_EQ(save.Result().dump(), R"({"status_save":true})");
  EXPECT_EQ(save.Diagnostic().dump(), R"({"status_operation":"success","bSkipVMUpdate":false})");
  EXPECT_FALSE(IsModified());
  EXPECT_EQ(StoredNameAndRevision(ExampleProductStore::kRootId),
            (std::vector<std::string>{"Bicycle Mk II", "2"}));
  // The frame was loaded with the root but not changed, so the save leaves its revision at 1.
  EXPECT_EQ(StoredNameAndRevision(ExampleProductStore::kFrameId),
            (std::vector<std::string>{"Frame assembly", "1"}));
}

TEST_F(OrrinSessionOpenSave, RefusedSaveChangesNothingAndReportsEachObject) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  OpenRoot();
  // Stops the test here if nothing is loaded, because the next line calls through the pointer
  // without a check.
  ASSERT_TRUE(Loaded(ExampleProductStore::kRootId));
  ASSERT_EQ(Loaded(ExampleProductStore::kRootId)->SetDisplayName("Bicycle Mk II"), S_OK);
  {
    // Another user locks the root meanwhile.
    std::unique_ptr<QORPLMStore> store;
    // This second connection is released at the end of the block, before the save runs. The
    // refusal therefore shows that the lock lives in the store and outlasts the connection that
    // set it.
    ASSERT_EQ(QORPLMStore::Open(store_.path(), store), S_OK);
    QORPLMPhysicalId id;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRootId, id), S_OK);
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store->LockComponents({id}, "someone-else", refused), S_OK);
  }
  const CommandRun save = Run("OrrinSessionSave");
  // A refused save is still a command that ran: S_OK and "success", with the refusal told only by
  // status_save false and the error list.
  EXPECT_EQ(save.hr, S_OK) << save.output.ToJSON();
  EXPECT_EQ(save.Status(), "success");
  EXPECT_EQ(save.Result().dump(), R"({"status_save":false})");
  const ordered_json errors = save.Diagnostic()["errorList"];
  ASSERT_EQ(errors.size(), 1u) << save.output.ToJSON();
  const ordered_json additional = ordered_json::parse(errors[0]["additionalData"].get<std::string>());
  EXPECT_EQ(additional["pid"], ExampleProductStore::kRootId);
  // The error names the object as the session shows it, with the unsaved name, while the store
  // still holds "Bicycle" at revision 1.
  EXPECT_EQ(additional["displayId"], "Bicycle Mk II");
  EXPECT_EQ(StoredNameAndRevision(ExampleProductStore::kRootId), (std::vector<std::string>{"Bicycle", "1"}));
  // The change stays pending in the session after the refusal.
  EXPECT_TRUE(IsModified());
}

TEST_F(OrrinSessionOpenSave, CloseEmptiesTheSession) {
  ASSERT_NO_FATAL_FAILURE(LoadExtension());
  ConnectTst();
  EXPECT_EQ(Run("OrrinSessionClose").Result().dump(), R"({"status_close":true})");  // nothing open
  OpenRoot();
  const CommandRun close = Run("OrrinSessionClose");
  EXPECT_EQ(close.hr, S_OK);
  EXPECT_EQ(close.Result().dump(), R"({"status_close":true})");
  EXPECT_FALSE(IsOpened(ExampleProductStore::kRootId));
  EXPECT_EQ(RootCount(), 0);
}

TEST_F(OrrinSessionOpenSave, StateQueriesFailWithoutASession) {
  // Nothing has connected, so there is no session. This differs from a session with nothing open,
  // where save and close succeed and answer true.
  for (const char* command : {"OrrinSessionIsModified", "OrrinSessionSave", "OrrinSessionClose"}) {
    SCOPED_TRACE(command);
    const CommandRun run = Run(command);
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_FALSE(run.HasResult());
  }
}

}  // namespace
}  // namespace orrinsessiontest
