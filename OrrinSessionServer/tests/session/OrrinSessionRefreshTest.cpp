// Refresh status and refresh of the client's selections while another user
// saves into the same store through a connection of its own.
#include <algorithm>

#include "OrrinSessionOtherUser.h"
#include "OvnTestHooks.h"
#include "PLMIRepresentationLoadMode.h"
#include "QORIPLMNavReference.h"
#include "QORPLMStructureTestHooks.h"
#include "QORRootOccurrenceMgr.h"

namespace orrinsessiontest {
namespace {

// The texts the tests compare with the strings of refreshStatus. The comparison is exact, so a
// change of spelling on either side shows as a failure.
constexpr const char* kUnchanged = "UnchangedInDatabase";
constexpr const char* kModifiedInDatabase = "ModifiedInDatabaseAndNotInSession";
constexpr const char* kModifiedOnBothSides = "ModifiedInDatabaseAndInSession";
constexpr const char* kDeleted = "DeletedInDatabase";

using Texts = std::vector<std::string>;

// Two parties work on one store: the session under test, driven through commands, and other_,
// which writes to the store directly. OpenModel has to come before the other user's change,
// because only then does the session hold a copy older than the database, which is the difference
// Status reports and Refresh takes in.
class OrrinSessionRefresh : public SelectionCommandTest {
 protected:
  void SetUp() override {
    SelectionCommandTest::SetUp();
    // The hooks are set without an object, so a value put in by a test that stopped at an ASSERT
    // would carry over into the next one. They are cleared before and after each test for that
    // reason.
    OvnTestHooks::Reset();
    other_ = std::make_unique<OtherUser>(store_.path());
    front_ = Id("Front wheel");
    rear_ = Id("Rear wheel");
  }
  void TearDown() override {
    OvnTestHooks::Reset();
    // Zero puts the limit out of force, as the limit test does before its second refresh. It is
    // repeated here because an ASSERT in that test returns before its own reset.
    QORPLMStructureTestHooks::SetMaxOccurrences(0);
    SelectionCommandTest::TearDown();
  }

  void OpenModel() {
    LoadExtension();
    ConnectTst();
    OpenRoot();
  }

  // Joins the ids with a slash, outermost first: {root, front} gives "root/front", a single id
  // gives just that id, and no id gives an empty text.
  static std::string Path(std::initializer_list<std::string> ids) {
    std::string path;
    for (const std::string& id : ids) path += (path.empty() ? "" : "/") + id;
    return path;
  }

  // The input is a copy of extra, so the caller's parameters stay as they were. bExpandAll is
  // written only when it is true; false means the key is absent, not that it is present with the
  // value false.
  CommandRun Status(const Texts& idPaths, const Ovn::Parameters* extra = nullptr, bool expandAll = false) {
    Ovn::Parameters in = extra ? *extra : Ovn::Parameters();
    AddSelections(in, idPaths);
    if (expandAll) in.WriteBool("bExpandAll", true);
    return RunInput("OrrinSessionGetRefreshStatus", in);
  }
  // Builds its input as Status does, so a test can give both commands the same paths and compare
  // the answers before and after a refresh.
  CommandRun Refresh(const Texts& idPaths, bool expandAll = false) {
    Ovn::Parameters in;
    AddSelections(in, idPaths);
    if (expandAll) in.WriteBool("bExpandAll", true);
    return RunInput("OrrinSessionRefresh", in);
  }

  // Counts the instances the session holds, not those in the database. The answer is -1 when the
  // reference is not loaded or lacks the interface, which keeps that case apart from a loaded
  // reference with 0 instances. A failed listing is recorded with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  int LoadedInstances(const std::string& referenceId) {
    const QORIPLMNavReference_var reference{Loaded(referenceId).get()};
    if (!reference) return -1;
    QORListPtrQORIPLMComponent instances;
    EXPECT_EQ(reference->ListInstances(instances), S_OK);
    return instances.Size();
  }

  // Made in SetUp, since it needs the path of the store. As a member of the derived class it is
  // destroyed before the members of the base, store_ among them.
  std::unique_ptr<OtherUser> other_;
  // Ids of the two instances under the root that share one wheel reference. That sharing is why
  // selecting one of them also brings the other into the answers below.
  std::string front_, rear_;
};

TEST_F(OrrinSessionRefresh, ASelectionReportsItsInstanceThenItsReference) {
  OpenModel();
  // The rename touches the row of the reference and leaves the instance that points to it alone.
  // The selection therefore answers with two different statuses, the instance first.
  ASSERT_EQ(other_->Rename(ExampleProductStore::kFrameId, "Frame assembly B"), S_OK);
  const CommandRun run =
      Status({Path({ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId})});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // The whole text of the object is compared, so an extra key in the result would fail here as
  // well as a wrong value.
  EXPECT_EQ(run.Result().dump(), R"({"status_get_refresh_status":true})");
  EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"success"})");
  EXPECT_EQ(Strings(run.output, "refreshStatus"), (Texts{kUnchanged, kModifiedInDatabase}));
  // No scene: the occurrences have no view tree to be written in.
  EXPECT_FALSE(run.output.Exists("objectsToRefresh"));
  EXPECT_FALSE(run.output.Exists("physicalIDExistinDBNotInSession"));
}

// The selection names only the front wheel, yet the answer has 1 + 2 = 3 entries: one for the
// front instance, and one for each of the two places where the shared wheel reference occurs.
TEST_F(OrrinSessionRefresh, AReferenceChangedOnBothSidesMarksEachOfItsOccurrences) {
  OpenModel();
  ASSERT_EQ(other_->Rename(ExampleProductStore::kWheelId, "Wheel B"), S_OK);
  ASSERT_TRUE(Loaded(ExampleProductStore::kWheelId));
  // This change stays unsaved in the session, while the other user's rename is already in the
  // store. Both are needed for the status that names both sides.
  ASSERT_EQ(Loaded(ExampleProductStore::kWheelId)->SetDisplayName("Wheel C"), S_OK);
  const CommandRun run = Status({Path({ExampleProductStore::kRootId, front_})});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // The front wheel's instance, then the wheel's two occurrences.
  EXPECT_EQ(Strings(run.output, "refreshStatus"),
            (Texts{kUnchanged, kModifiedOnBothSides, kModifiedOnBothSides}));
}

// The session still holds the removed instance, so its path can still be selected and the wheel
// still counts two occurrences. Only the instance is gone from the database; the wheel reference
// is untouched, hence one deleted entry followed by two unchanged ones.
TEST_F(OrrinSessionRefresh, AnInstanceRemovedFromTheDatabaseIsReportedDeleted) {
  OpenModel();
  ASSERT_EQ(other_->Remove(rear_), S_OK);
  const CommandRun run = Status({Path({ExampleProductStore::kRootId, rear_})});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(Strings(run.output, "refreshStatus"), (Texts{kDeleted, kUnchanged, kUnchanged}));
}

TEST_F(OrrinSessionRefresh, ObjectsOnlyInTheDatabaseAreNamedWhenExpanded) {
  OpenModel();
  std::string bellInstance, bellReference;
  // Creates two objects, the instance under the root and the reference it points to, and hands
  // back both ids. The session has loaded neither.
  ASSERT_EQ(other_->AddInstance(ExampleProductStore::kRootId, "Bell", bellInstance, bellReference), S_OK);

  // Without expansion the root answers for itself alone: one status, and no word of the bell
  // although it is already in the database.
  const CommandRun alone = Status({ExampleProductStore::kRootId});
  ASSERT_EQ(alone.hr, S_OK) << alone.output.ToJSON();
  EXPECT_EQ(Strings(alone.output, "refreshStatus"), (Texts{kUnchanged}));
  EXPECT_FALSE(alone.output.Exists("physicalIDExistinDBNotInSession"));

  const CommandRun expanded = Status({ExampleProductStore::kRootId}, nullptr, true);
  ASSERT_EQ(expanded.hr, S_OK) << expanded.output.ToJSON();
  Texts ids = Strings(expanded.output, "physicalIDExistinDBNotInSession");
  // Both lists are sorted because the test fixes which ids are named, not the order they come in.
  std::sort(ids.begin(), ids.end());
  Texts expected{bellInstance, bellReference};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  // Every loaded object below the root is reported, once per occurrence: the
  // root, two sub-assemblies (the wheel twice), their five part occurrences
  // with their references, and the parts' representations.
  const Texts statuses = Strings(expanded.output, "refreshStatus");
  // This check also gives the next one its meaning, since all_of is true for an empty list.
  EXPECT_GT(statuses.size(), 10u);
  EXPECT_TRUE(
      std::all_of(statuses.begin(), statuses.end(), [](const std::string& s) { return s == kUnchanged; }));
}

TEST_F(OrrinSessionRefresh, WithTheSceneShownEveryStatusGetsItsSelectionObject) {
  OpenModel();
  const CommandRun add = Run("OrrinSessionAddModelToScene", 1, ordered_json::object());
  ASSERT_EQ(add.hr, S_OK) << add.output.ToJSON();
  Ovn::Parameters root;
  ASSERT_EQ(add.output.ReadParameters("root", OvnSelectionObject::_Type, root), S_OK);
  QORUnicodeString sceneKey;
  // The key of the tree the scene was added under. The selection objects of the status must carry
  // the same key, or they would point into another tree.
  ASSERT_EQ(root.ReadString("treeKey", sceneKey), S_OK);

  const CommandRun run = Status({Path({ExampleProductStore::kRootId, front_})});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(Strings(run.output, "refreshStatus"), (Texts{kUnchanged, kUnchanged, kUnchanged}));
  std::string treeKey;
  const std::string frontPath = Path({ExampleProductStore::kRootId, front_});
  const std::string rearPath = Path({ExampleProductStore::kRootId, rear_});
  // The objects run parallel to the statuses. An instance and the reference it places share one
  // path, so the three statuses, front instance, wheel at the front and wheel at the rear, give
  // front, front, rear.
  EXPECT_EQ(SelectionIdPaths(run.output, "objectsToRefresh", &treeKey),
            (Texts{frontPath, frontPath, rearPath}));
  EXPECT_EQ(treeKey, sceneKey.str());

  // A conversion that makes more than one object: its first stands for the occurrence.
  OvnTestHooks::SetSelectionConversionCount(2);
  // The expected paths are the same three as before. Writing every object the conversion makes
  // would lengthen the list and break its pairing with the statuses.
  const CommandRun decoys = Status({Path({ExampleProductStore::kRootId, front_})});
  ASSERT_EQ(decoys.hr, S_OK) << decoys.output.ToJSON();
  EXPECT_EQ(SelectionIdPaths(decoys.output, "objectsToRefresh"), (Texts{frontPath, frontPath, rearPath}));
  OvnTestHooks::SetSelectionConversionCount(0);
  EXPECT_EQ(Run("OrrinSessionRemoveModelFromScene").hr, S_OK);
}

TEST_F(OrrinSessionRefresh, AFailedConversionWritesNoObjectsRatherThanTooFew) {
  OpenModel();
  // The scene is added before the hook is set, so the forced result meets the conversions of the
  // status command and not those of adding the model.
  ASSERT_EQ(Run("OrrinSessionAddModelToScene", 1, ordered_json::object()).hr, S_OK);
  // An error code is to come out of the command unchanged. S_FALSE counts as success for the
  // SUCCEEDED macro, so it cannot be passed on as it is: the caller would take the command for
  // done. It has to turn into E_FAIL.
  const struct {
    const char* name;
    HRESULT conversion;
    HRESULT expected;
  } rows[] = {
      {"failure", E_OUTOFMEMORY, E_OUTOFMEMORY},
      {"success other than S_OK", S_FALSE, E_FAIL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OvnTestHooks::SetSelectionConversionResult(row.conversion);
    const CommandRun run = Status({Path({ExampleProductStore::kRootId, front_})});
    EXPECT_EQ(run.hr, row.expected);
    EXPECT_EQ(run.Status(), "failure");
    // A failed command hands out no part of an answer.
    EXPECT_FALSE(run.HasResult());
    EXPECT_FALSE(run.output.Exists("refreshStatus"));
    EXPECT_FALSE(run.output.Exists("objectsToRefresh"));
  }
  // Put back before the model is taken out of the scene, so that the removal runs under ordinary
  // conditions.
  OvnTestHooks::SetSelectionConversionResult(S_OK);
  EXPECT_EQ(Run("OrrinSessionRemoveModelFromScene").hr, S_OK);
}

// The bell exists only in the database, so an expanded status has a list of ids to write besides
// the objects. If a later successful write replaced the earlier error, the command would answer
// S_OK with its objects missing; the error code must survive to the end.
TEST_F(OrrinSessionRefresh, AFailedConversionIsNotHiddenByTheIdsWrittenAfterIt) {
  OpenModel();
  std::string bellInstance, bellReference;
  ASSERT_EQ(other_->AddInstance(ExampleProductStore::kRootId, "Bell", bellInstance, bellReference), S_OK);
  ASSERT_EQ(Run("OrrinSessionAddModelToScene", 1, ordered_json::object()).hr, S_OK);
  OvnTestHooks::SetSelectionConversionResult(E_OUTOFMEMORY);
  const CommandRun run = Status({ExampleProductStore::kRootId}, nullptr, true);
  OvnTestHooks::SetSelectionConversionResult(S_OK);
  EXPECT_EQ(run.hr, E_OUTOFMEMORY);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());
  EXPECT_FALSE(run.output.Exists("objectsToRefresh"));
  EXPECT_FALSE(run.output.Exists("refreshStatus"));
  EXPECT_FALSE(run.output.Exists("physicalIDExistinDBNotInSession"));
  EXPECT_EQ(Run("OrrinSessionRemoveModelFromScene").hr, S_OK);
}

TEST_F(OrrinSessionRefresh, InputsThatAreAbsentOrUnreadableSelectNothing) {
  OpenModel();
  // Holds a text under a key that is otherwise written as a boolean, so a reader that expects a
  // boolean cannot take it.
  Ovn::Parameters wrongFlag;
  wrongFlag.WriteString("bExpandAll", "yes");
  const struct {
    const char* name;
    Ovn::Parameters in;
  } rows[] = {
      {"no input", Ovn::Parameters()},
      {"unreadable bExpandAll", wrongFlag},
  };
  // Two inputs with two commands make four runs. RunInput is called directly because Status and
  // Refresh would add a selection list, and here there must be none.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char* command : {"OrrinSessionGetRefreshStatus", "OrrinSessionRefresh"}) {
      SCOPED_TRACE(command);
      const CommandRun run = RunInput(command, row.in);
      EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
      EXPECT_EQ(run.Status(), "success");
      EXPECT_TRUE(run.HasResult());
      EXPECT_FALSE(run.output.Exists("refreshStatus"));
    }
  }
  // A selection that designates nothing loaded is left out.
  const CommandRun unknown = Status({"5E55100000000000000000000000FFFF"});
  EXPECT_EQ(unknown.hr, S_OK);
  EXPECT_EQ(unknown.Result().dump(), R"({"status_get_refresh_status":true})");
  EXPECT_FALSE(unknown.output.Exists("refreshStatus"));
}

TEST_F(OrrinSessionRefresh, RefreshTakesWhatAnotherUserSaved) {
  OpenModel();
  // One save changes both a field of the row and an attribute, so the refresh has to bring in the
  // two kinds of value together.
  ASSERT_EQ(other_->Modify(ExampleProductStore::kFrameId,
                           [](QORPLMComponentRow& row) { row.displayName = "Frame assembly B"; },
                           {{"V_usage", QORPLMValue::String("Bolted")}}),
            S_OK);
  const CommandRun run =
      Refresh({Path({ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId})});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result().dump(), R"({"status_refresh":true})");

  const QORIPLMComponent_var frame = Loaded(ExampleProductStore::kFrameId);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetDisplayName().str(), "Frame assembly B");
  // The same revision is read from the store at the end of the test, so session and database agree
  // on which one is current.
  EXPECT_EQ(frame->GetLoadedRevision(), 2);
  QORPLMValue usage;
  ASSERT_EQ(frame->GetAttribute("V_usage", usage), S_OK);
  EXPECT_EQ(usage, QORPLMValue::String("Bolted"));
  // Values taken from the database must not count as a change made by the session. Otherwise the
  // session would report itself modified below and the next save would write them back.
  EXPECT_EQ(frame->GetState(), QORPLMComponentState::Unchanged);

  const CommandRun after =
      Status({Path({ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId})});
  EXPECT_EQ(Strings(after.output, "refreshStatus"), (Texts{kUnchanged, kUnchanged}));
  // Nothing of the session is left to save, and the store keeps the other user's revision.
  EXPECT_EQ(Run("OrrinSessionIsModified").Result().dump(), R"({"status_isModified":false})");
  // A save with nothing to write still answers true. The row read next shows that it left the name
  // and revision 2 alone.
  EXPECT_EQ(Run("OrrinSessionSave").Result().dump(), R"({"status_save":true})");
  StoreReader reader(store_.path());
  EXPECT_EQ(reader.Row("SELECT display_name, revision FROM component WHERE physical_id = ?",
                       ExampleProductStore::kFrameId),
            (Texts{"Frame assembly B", "2"}));
}

// With both sides changed, the session's value wins and nothing is overwritten. The command itself
// still succeeds with S_OK; only the false in status_refresh tells the caller that not everything
// was taken over.
TEST_F(OrrinSessionRefresh, RefreshKeepsWhatTheSessionChangedItself) {
  OpenModel();
  ASSERT_EQ(other_->Rename(ExampleProductStore::kFrameId, "Frame assembly B"), S_OK);
  ASSERT_TRUE(Loaded(ExampleProductStore::kFrameId));
  ASSERT_EQ(Loaded(ExampleProductStore::kFrameId)->SetDisplayName("Frame assembly C"), S_OK);
  const CommandRun run =
      Refresh({Path({ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId})});
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "success");
  EXPECT_EQ(run.Result().dump(), R"({"status_refresh":false})");
  // Checked again before use, because a refresh can unload components and the next line would then
  // call through an empty pointer.
  ASSERT_TRUE(Loaded(ExampleProductStore::kFrameId));
  EXPECT_EQ(Loaded(ExampleProductStore::kFrameId)->GetDisplayName().str(), "Frame assembly C");
  EXPECT_EQ(Run("OrrinSessionIsModified").Result().dump(), R"({"status_isModified":true})");
}

TEST_F(OrrinSessionRefresh, RefreshLetsGoWhatTheDatabaseDeletedAndLoadsWhatItAdded) {
  OpenModel();
  ASSERT_EQ(other_->Remove(rear_), S_OK);
  std::string bellInstance, bellReference;
  ASSERT_EQ(other_->AddInstance(ExampleProductStore::kRootId, "Bell", bellInstance, bellReference), S_OK);
  // Still the count from before the other user's changes, since nothing has been refreshed yet.
  ASSERT_EQ(LoadedInstances(ExampleProductStore::kRootId), 3);

  const CommandRun run = Refresh({ExampleProductStore::kRootId}, true);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result().dump(), R"({"status_refresh":true})");
  // One instance went and one came, 3 - 1 + 1 = 3, so the count alone would also fit a refresh
  // that did nothing. The three checks that follow tell the two apart.
  EXPECT_EQ(LoadedInstances(ExampleProductStore::kRootId), 3);
  EXPECT_FALSE(Loaded(rear_));
  EXPECT_TRUE(Loaded(bellInstance));
  EXPECT_TRUE(Loaded(bellReference));

  // The session now matches the database: nothing differs, nothing is new.
  const CommandRun after = Status({ExampleProductStore::kRootId}, nullptr, true);
  ASSERT_EQ(after.hr, S_OK) << after.output.ToJSON();
  const Texts statuses = Strings(after.output, "refreshStatus");
  EXPECT_TRUE(
      std::all_of(statuses.begin(), statuses.end(), [](const std::string& s) { return s == kUnchanged; }));
  EXPECT_FALSE(after.output.Exists("physicalIDExistinDBNotInSession"));
  // The bell is an occurrence of the root now.
  const CommandRun bell = Status({Path({ExampleProductStore::kRootId, bellInstance})});
  EXPECT_EQ(Strings(bell.output, "refreshStatus"), (Texts{kUnchanged, kUnchanged}));
}

// What a refresh brings in is loaded for visualization; shapes the model had
// loaded already, which the new objects share, keep their mode.
TEST_F(OrrinSessionRefresh, WhatARefreshLoadsLeavesTheModesOfTheModelsShapes) {
  OpenModel();
  const Texts shapes{ExampleProductStore::kTubeShapeId, ExampleProductStore::kRimShapeId,
                     ExampleProductStore::kSpokeShapeId};
  // Reads the modes in the order of shapes. A shape that is not loaded, or lacks the interface, is
  // entered as -1 so that the list keeps its length and the comparison shows which one is missing.
  const auto modes = [&shapes] {
    std::vector<int> read;
    for (const std::string& shape : shapes) {
      const PLMIRepresentationLoadMode_var rep{Loaded(shape).get()};
      int mode = -1;
      if (rep) {
        EXPECT_EQ(rep->GetLoadMode(mode), S_OK) << shape;
      }
      read.push_back(mode);
    }
    return read;
  };
  const std::vector<int> before = modes();
  // Fixes the starting point. Without it, two lists of -1 would compare equal at the end and the
  // test would pass with no shape loaded.
  ASSERT_EQ(before, (std::vector<int>{5, 5, 5}));
  // A new tandem under the root, holding a wheel and a tube of the model.
  std::string tandemInstance, tandem;
  ASSERT_EQ(other_->AddInstance(ExampleProductStore::kRootId, "Tandem", tandemInstance, tandem), S_OK);
  QORPLMSaveBatch batch;
  // The tandem's own row is the parent of both new instances, so it can be read only after
  // AddInstance has stored it. The wheel and tube rows belong to references the session has loaded
  // already, which is how the new branch comes to share their shapes.
  const QORPLMComponentRow tandemRow = other_->Row(tandem);
  batch.created.push_back(
      QORPLMStoreSeed::Instance(tandemRow, other_->Row(ExampleProductStore::kWheelId), 1, "Tandem wheel"));
  batch.created.push_back(
      QORPLMStoreSeed::Instance(tandemRow, other_->Row(ExampleProductStore::kTubeId), 2, "Tandem tube"));
  std::vector<QORPLMRefusal> refused;
  // Both instances go into the store in one save under the other user's name, so the session
  // learns of them only through the refresh.
  ASSERT_EQ(other_->Store().SaveBatch(batch, OtherUser::kName, refused), S_OK);

  const CommandRun run = Refresh({ExampleProductStore::kRootId}, true);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result().dump(), R"({"status_refresh":true})");
  ASSERT_TRUE(Loaded(tandemInstance));
  // Shows that the refresh went below the tandem and loaded its children. Without this, unchanged
  // modes would prove little.
  EXPECT_EQ(LoadedInstances(tandem), 2);
  EXPECT_EQ(modes(), before);
}

// With nothing to take in, the refresh still answers true, so true means that nothing was held
// back, not that something changed.
TEST_F(OrrinSessionRefresh, RefreshOfAnUnchangedSessionSucceeds) {
  OpenModel();
  const CommandRun run = Refresh({ExampleProductStore::kRootId}, true);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result().dump(), R"({"status_refresh":true})");
  EXPECT_EQ(LoadedInstances(ExampleProductStore::kRootId), 3);
}

// What another host saved brings more occurrences than the host may hold:
// the refresh answers the limit's code with "TooManyOccurrences", as every
// command that meets the limit does, and makes no occurrence.
TEST_F(OrrinSessionRefresh, ARefreshPastTheOccurrenceLimitAnswersTheLimitsDiagnostic) {
  OpenModel();
  ASSERT_EQ(Run("OrrinSessionAddModelToScene", 1, ordered_json::object()).hr, S_OK);
  const size_t live = QORPLMStructureTestHooks::LiveOccurrences();
  std::string bellInstance, bellReference;
  ASSERT_EQ(other_->AddInstance(ExampleProductStore::kRootId, "Bell", bellInstance, bellReference), S_OK);
  // The limit equals the number of occurrences alive now, so a single further one, the bell's, is
  // already too many.
  QORPLMStructureTestHooks::SetMaxOccurrences(live);
  CommandRun run = Refresh({ExampleProductStore::kRootId}, true);
  EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
  EXPECT_EQ(run.Status(), "failure");
  const ordered_json diagnostic = run.Diagnostic();
  // This has to stop the test, since the next line indexes into errorList and may not do so when
  // the key is absent.
  ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
  EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "TooManyOccurrences");
  // The same number as before the attempt: the refused refresh leaves no partly built occurrences
  // behind.
  EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);

  QORPLMStructureTestHooks::SetMaxOccurrences(0);
  // The same refresh again, now without the limit, takes in the bell: 3 + 1 = 4 instances. The
  // refusal has not spoiled the session for a later attempt.
  run = Refresh({ExampleProductStore::kRootId}, true);
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(LoadedInstances(ExampleProductStore::kRootId), 4);
}

}  // namespace
}  // namespace orrinsessiontest
