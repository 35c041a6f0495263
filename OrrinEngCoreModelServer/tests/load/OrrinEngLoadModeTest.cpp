// Load modes through the engineering library: reads by selections and by
// component ids, switches with their lifecycle event and what the store
// keeps, the visualization fall-back after a failed change, and the code of
// a switch that had nothing to change.
#include <algorithm>

#include "OrrinEngLoadTestSupport.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinEngStreamServices.h"
#include "PLMIRepresentationLoadMode.h"
#include "QORIPLMNavReference.h"
#include "QORPLMEngTestHooks.h"
#include "QORPLMStoreTestHooks.h"

namespace orrinengloadtest {
namespace {

// A representation of the test's own whose mode can be any number.
class FakeRepresentation : public PLMIRepresentationLoadMode {
 public:
  // The read argument is the code GetLoadMode answers with, so a test can pair a mode number with
  // a failing read.
  explicit FakeRepresentation(int mode, HRESULT read = S_OK) : mode_(mode), read_(read) {}
  HRESULT GetLoadMode(int& loadMode) override {
    // On a failing code the caller's variable is left unwritten, so a reader that ignores the
    // result gets no number from here.
    if (SUCCEEDED(read_)) loadMode = mode_;
    return read_;
  }
  HRESULT SetLoadMode(int loadMode) override {
    mode_ = loadMode;
    return S_OK;
  }

 protected:
  // The service is handed a plain QORBaseUnknown pointer, so the load mode interface has to be
  // reachable through a query. Other interface ids go on to the base class.
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_PLMIRepresentationLoadMode) return static_cast<PLMIRepresentationLoadMode*>(this);
    return PLMIRepresentationLoadMode::QueryOwnInterface(iid);
  }

 private:
  int mode_;
  HRESULT read_;
};

// How many store writes of load modes each shape received.
int LoadModeWrites(const QORPLMStoreFaultInjector& injector, const char* physicalId) {
  // The record also holds writes that the injector refused: a change that fails and whose
  // fall-back fails too counts as 2, although the store never took a value.
  const std::vector<QORPLMStoreFaultInjector::Record> record = injector.GetRecord();
  return static_cast<int>(std::count_if(record.begin(), record.end(), [&](const auto& r) {
    return r.operation == QORPLMStoreOperation::kSetLoadMode && r.physicalId == physicalId;
  }));
}

// Fixture with the plant helpers and the engineering library already loaded. It does not install
// the injector: tests that count or fail writes do so themselves after OpenPlant, so that their
// counting starts with the switch under test.
class OrrinEngLoadModes : public PlantTest {
 protected:
  void SetUp() override {
    PlantTest::SetUp();
    // A fatal failure inside the base SetUp only returns from that function. This check stops here
    // as well, before the library is loaded on a setup that did not succeed.
    ASSERT_FALSE(HasFatalFailure());
    LoadEngineering();
  }
  void TearDown() override {
    // The injector goes first so that none of its rules can act on the clean-up below. The hooks
    // are reset because their state lives outside the fixture and would outlast a test that ended
    // early.
    injector_.Remove();
    QORPLMEngTestHooks::Reset();
    PlantTest::TearDown();
  }

  QORPLMStoreFaultInjector injector_;
};

// Paths run from the plant down. Those ending in a representation can be asked for their mode;
// kConveyorOccurrencePath stops one step earlier, at the occurrence, and serves as the input
// without a mode of its own.
const std::vector<const char*> kRobot1ShapePath = {kPlant, kCell1, kRobot1, kRobotRep};
const std::vector<const char*> kConveyorShapePath = {kPlant, kConveyor1, kConveyorRep};
const std::vector<const char*> kLayoutPath = {kPlant, kLayoutRep};
const std::vector<const char*> kConveyorOccurrencePath = {kPlant, kConveyor1};

// The answer has one entry per selection, in the order sent. An entry that cannot be answered
// takes its place as "inputError" and the command still succeeds.
TEST_F(OrrinEngLoadModes, ReadsBySelectionsAfterAnOpenForVisualization) {
  OpenPlant(false);
  Ovn::Parameters in;
  WriteSelections(in, "selections", {kRobot1ShapePath, kConveyorOccurrencePath, kLayoutPath});
  const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", in);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // A path without representation occurrence is the client's input error.
  EXPECT_EQ(run.Result(), ordered_json({{"loadMode", {"VisuMode", "inputError", "VisuMode"}}}));
  EXPECT_EQ(run.Diagnostic().dump(), R"({"status_operation":"success"})");
}

TEST_F(OrrinEngLoadModes, ReadsBySelectionsAfterAnOpenForEdit) {
  OpenPlant(true);  // the edit loading rule loads every shape in "UVMode"
  Ovn::Parameters in;
  // The last path reaches the same robot shape as the second, through the other robot. A shape
  // selected through two occurrences is therefore answered twice, once per selection.
  WriteSelections(in, "selections", {kLayoutPath, kRobot1ShapePath, {kPlant, kCell1, kRobot2, kRobotRep}});
  const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", in);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), ordered_json({{"loadMode", {"UVMode", "UVMode", "UVMode"}}}));
}

TEST_F(OrrinEngLoadModes, SelectionsAreAnsweredAndComponentIdsThenIgnored) {
  OpenPlant(false);
  Ovn::Parameters in;
  WriteSelections(in, "selections", {kConveyorShapePath});
  // The ids name two shapes other than the selected one. Reading them as well would give three
  // answers and reading them instead would give two, so the single answer below shows they played
  // no part.
  in.WriteStringArray("componentIds", {QORUnicodeString(kRobotShape), QORUnicodeString(kLayoutShape)});
  const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", in);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), ordered_json({{"loadMode", {"VisuMode"}}}));
}

TEST_F(OrrinEngLoadModes, ReadsByComponentIdsWithInputErrorForWhatIsNoLoadedRepresentation) {
  OpenPlant(false);
  // Gives the conveyor's shape a mode that the others do not have, so that the answers can be told
  // apart by their place.
  ASSERT_EQ(ChangeById("DMUMode", kConveyorShape).hr, S_OK);
  // Five ids give five answers. The three bad ones in the middle neither fail the command nor
  // shift the layout's answer from the last place.
  const std::vector<std::string> modes = ModesOf({kConveyorShape,
                                                  "10AD0000000000000000000000000FFF",  // not in the store
                                                  kPlant,                              // a reference
                                                  "not a physical id", kLayoutShape});
  EXPECT_EQ(modes,
            (std::vector<std::string>{"DMUMode", "inputError", "inputError", "inputError", "VisuMode"}));
}

// Unlike a path that is found but has no representation, which is answered "inputError" in its
// place, a selection that yields no path fails the whole command. The good selection beside it
// gets no answer, and the component ids are not used instead.
TEST_F(OrrinEngLoadModes, ASelectionThatDesignatesNothingFailsTheInput) {
  OpenPlant(false);
  // Selections as the client sends them; the second names an object that is not loaded.
  Ovn::Parameters good = SelectionSet({kPlant, kConveyor1, kConveyorRep});
  Ovn::Parameters bad = SelectionSet({kPlant, "10AD0000000000000000000000000FFF"});
  Ovn::Parameters in;
  ASSERT_EQ(in.WriteObjectArrayPrivate("selections", OvnSelectionObject::_Type, {&good, &bad}), S_OK);
  in.WriteStringArray("componentIds", {QORUnicodeString(kLayoutShape)});
  const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", in);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Status(), "failure");
}

TEST_F(OrrinEngLoadModes, NeitherSelectionsNorIdsIsAFailure) {
  OpenPlant(false);
  const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", Ovn::Parameters());
  // Any failing code will do here; the fixed part is that there is no result and the status is
  // "failure".
  EXPECT_TRUE(FAILED(run.hr));
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Status(), "failure");
}

// Calls the service directly on a fake, without a plant, since a number outside the known modes is
// needed. The known range is 0 to 5; 6 and -1 lie just beyond its two ends and still answer S_OK,
// with "unknownMode" as the name.
TEST(OrrinEngLoadModeNames, EveryNumberHasItsName) {
  struct Row {
    int mode;
    const char* name;
  };
  const Row rows[] = {{0, "PLMMode"}, {1, "VisuMode"}, {2, "LinkableMode"}, {3, "EditMode"},
                      {4, "DMUMode"}, {5, "UVMode"},   {6, "unknownMode"},  {-1, "unknownMode"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    QORBaseUnknown_var representation;
    representation.attach(new FakeRepresentation(row.mode));
    QORUnicodeString mode;
    EXPECT_EQ(OrrinEngStreamServices::GetLoadMode(representation.get(), mode), S_OK);
    EXPECT_EQ(mode.str(), row.name);
  }
}

// A null object and one without the load mode interface both answer E_FAIL, while a failing read
// passes its own code on, here E_UNEXPECTED. The name is "inputError" in all three cases.
TEST(OrrinEngLoadModeNames, WhatCannotBeReadStaysAnInputError) {
  QORBaseUnknown_var failing;
  // The mode 3 would read as "EditMode", but the failing code keeps it from being handed out.
  failing.attach(new FakeRepresentation(3, E_UNEXPECTED));
  QORBaseUnknown_var plain;
  plain.attach(new QORBaseUnknown());
  struct Row {
    const char* name;
    QORBaseUnknown* object;
    HRESULT expected;
  };
  const Row rows[] = {{"null", nullptr, E_FAIL},
                      {"no load mode", plain.get(), E_FAIL},
                      {"failed read", failing.get(), E_UNEXPECTED}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts with a different text, so "inputError" must have been written by the call itself,
    // even on its early failures.
    QORUnicodeString mode("untouched");
    EXPECT_EQ(OrrinEngStreamServices::GetLoadMode(row.object, mode), row.expected);
    EXPECT_EQ(mode.str(), "inputError");
  }
}

TEST_F(OrrinEngLoadModes, SwitchByComponentIdWritesTheStoreAndRaisesTheLifecycleEvent) {
  OpenPlant(false);
  QOROmxEventController::SetTestRecording(true);
  const CommandRun run = ChangeById("EditMode", kConveyorShape);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), ordered_json({{"status_switch_to_target_mode", true}}));
  // Compares the whole list, so a second event for the same switch would fail the test too.
  EXPECT_EQ(RecordedLifecycleEvents(),
            std::vector<std::string>{"orrin_lifecycle/representation_switched/2/1"});
  EXPECT_EQ(ModesOf({kLayoutShape, kRobotShape, kConveyorShape}),
            (std::vector<std::string>{"VisuMode", "VisuMode", "EditMode"}));
  // StoredModes lists the layout, the robot's shape and the conveyor's shape in that order. The 3
  // in last place is therefore the conveyor in "EditMode", with the other two still at 1.
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 1, 3}));
}

// Names are compared with case and blanks intact: "visumode" and "VisuMode " with a trailing blank
// are both unknown, so they end in "EditMode", stored as 3, and the command still succeeds.
TEST_F(OrrinEngLoadModes, TargetNamesAreExactAndAnyOtherMeansEditMode) {
  OpenPlant(false);
  struct Row {
    const char* target;
    const char* expected;
    int stored;
  };
  const Row rows[] = {{"PLMMode", "PLMMode", 0},    {"LinkableMode", "LinkableMode", 2},
                      {"DMUMode", "DMUMode", 4},    {"UVMode", "UVMode", 5},
                      {"VisuMode", "VisuMode", 1},  {"visumode", "EditMode", 3},
                      {"VisuMode ", "EditMode", 3}, {"", "EditMode", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("'") + row.target + "'");
    // The last three rows all end in "EditMode". Without going back to "PLMMode" first, the second
    // and third of them would pass even if their switch did nothing.
    ASSERT_EQ(ChangeById("PLMMode", kRobotShape).hr, S_OK);  // a known start
    const CommandRun run = ChangeById(row.target, kRobotShape);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(ModesOf({kRobotShape}), std::vector<std::string>{row.expected});
    EXPECT_EQ(StoredModes()[1], row.stored);
  }
}

// From the cell only the robot's shape is reached, hence 1, 4, 1; from the plant all three shapes
// are, hence 2, 2, 2.
TEST_F(OrrinEngLoadModes, SwitchOfAnOccurrenceReachesEveryRepresentationBelowIt) {
  OpenPlant(false);
  QOROmxEventController::SetTestRecording(true);
  CommandRun run = ChangeBySelection("DMUMode", {kPlant, kCell1});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), ordered_json({{"status_switch_to_target_mode", true}}));
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 4, 1}));

  run = ChangeBySelection("LinkableMode", {kPlant});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(StoredModes(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(ModesOf({kLayoutShape, kRobotShape, kConveyorShape}),
            (std::vector<std::string>{"LinkableMode", "LinkableMode", "LinkableMode"}));
  // Two commands give two events, although the second one switched three shapes: the event belongs
  // to the command, not to each representation.
  EXPECT_EQ(RecordedLifecycleEvents().size(), 2u);
}

// The id given is that of the cell's reference, not of its occurrence kCell1. The walk goes down
// through the robots to their shape and leaves the layout and the conveyor at 1.
TEST_F(OrrinEngLoadModes, SwitchOfAReferenceReachesItsWholeSubtree) {
  OpenPlant(false);
  const CommandRun run = ChangeById("EditMode", kCell);  // a reference, not a representation
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 3, 1}));
}

TEST_F(OrrinEngLoadModes, AShapeShownTwiceIsSwitchedOnceFromTheOccurrenceAndVisitedTwiceFromTheReference) {
  OpenPlant(false);
  injector_.Install();
  // Every write of the robot's shape fails, its fall-back too: each visit shows in the record.
  injector_.FailObject(Pid(kRobotShape), E_FAIL, QORPLMStoreOperation::kSetLoadMode);
  const QORPathElement_var cell = PathOf({kPlant, kCell1});
  ASSERT_TRUE(cell);
  // Elements are counted from 1: the plant is the first and the cell's occurrence the second. The
  // service is called directly, so the record holds this one walk.
  EXPECT_TRUE(FAILED(OrrinEngStreamServices::SwitchToTargetModeFromOccurrence(cell->GetElement(2).get(),
                                                                              QORUnicodeString("EditMode"))));
  EXPECT_EQ(LoadModeWrites(injector_, kRobotShape), 2);  // the change and its fall-back

  // Drops the counted writes but keeps the failing rule, so the walk from the reference meets the
  // same refusals and starts from zero.
  injector_.ClearRecord();
  QORIPLMNavReference_var cellReference;
  ASSERT_EQ(OrrinEngOpenSaveServices::SearchComponentInSession(kCell, IID_QORIPLMNavReference,
                                                               cellReference.put_void()),
            S_OK);
  EXPECT_TRUE(FAILED(OrrinEngStreamServices::SwitchToTargetModeFromReference(cellReference.get(),
                                                                             QORUnicodeString("EditMode"))));
  // The failing rule is what makes both visits countable: a shape already switched by the first
  // visit would give the second nothing to write.
  EXPECT_EQ(LoadModeWrites(injector_, kRobotShape), 4);  // two visits, each with its fall-back
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 1, 1}));
}

// S_FALSE is a success code, so a SUCCEEDED check could not tell it from S_OK; the service calls
// are compared exactly. The command reports both alike, as S_OK with the status true.
TEST_F(OrrinEngLoadModes, NothingToChangeIsSFalseAlsoThroughAnOccurrencePath) {
  OpenPlant(false);
  // By component id: the representation is already in that mode.
  EXPECT_EQ(OrrinEngStreamServices::SwitchToTargetMode(nullptr, QORUnicodeString(kConveyorShape),
                                                       QORUnicodeString("VisuMode")),
            S_FALSE);
  const CommandRun run = ChangeById("VisuMode", kConveyorShape);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), ordered_json({{"status_switch_to_target_mode", true}}));

  // Through a path whose top is an occurrence: the synchronisation that
  // follows must not turn "nothing to change" into a plain success.
  const QORPathElement_var path = PathOf(kConveyorShapePath);
  ASSERT_TRUE(path);
  EXPECT_EQ(OrrinEngStreamServices::SwitchToTargetMode(path.get(), QORUnicodeString(),
                                                       QORUnicodeString("VisuMode")),
            S_FALSE);
  // The same path with a mode that does differ answers S_OK, so the S_FALSE above comes from the
  // unchanged mode and not from the kind of path.
  EXPECT_EQ(OrrinEngStreamServices::SwitchToTargetMode(path.get(), QORUnicodeString(),
                                                       QORUnicodeString("EditMode")),
            S_OK);
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 1, 3}));
}

// The event does not depend on success: with a session open it is raised even when the id matches
// nothing. Compare WithoutSessionNothingIsFoundAndNoEventRaised, where it is not.
TEST_F(OrrinEngLoadModes, ASwitchThatFindsNothingFailsAndStillRaisesTheEvent) {
  OpenPlant(false);
  QOROmxEventController::SetTestRecording(true);
  const CommandRun run = ChangeById("EditMode", "10AD0000000000000000000000000FFF");
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_EQ(RecordedLifecycleEvents(),
            std::vector<std::string>{"orrin_lifecycle/representation_switched/2/1"});
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 1, 1}));
}

// The component id alone would be a valid request, as other tests switch that very shape by it.
// The stored modes staying at 1, 1, 1 show that a bad selection is not replaced by the id.
TEST_F(OrrinEngLoadModes, ASelectionWithoutPathFailsTheSwitchInput) {
  OpenPlant(false);
  Ovn::Parameters in;
  in.WriteString("targetmode", "EditMode");
  in.WriteString("componentId", kConveyorShape);  // not read: a selection object was
  ASSERT_EQ(in.WriteObjectPrivate("selection", OvnSelectionObject::_Type,
                                  SelectionSet({kPlant, "10AD0000000000000000000000000FFF"})),
            S_OK);
  const CommandRun run = Run(engineering_, "OrrinEngChangeLoadMode", in);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 1, 1}));
}

// A failed change falls back to the visualization mode, and the result still
// says that the change asked for failed; the other representations are
// switched all the same.
TEST_F(OrrinEngLoadModes, AFailedChangeFallsBackToVisualizationAndStillFails) {
  OpenPlant(true);  // every shape in "UVMode"
  ASSERT_EQ(SessionModes(), (std::vector<std::string>{"UVMode", "UVMode", "UVMode"}));
  injector_.Install();
  // The rule refuses just the first write counted since Install. The fall-back is the second write
  // and goes through, as do the changes of the other two shapes.
  injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 1,
                          E_FAIL);  // the layout's change, first in the walk
  QOROmxEventController::SetTestRecording(true);

  const CommandRun run = ChangeBySelection("EditMode", {kPlant});
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_EQ(RecordedLifecycleEvents().size(), 1u);
  EXPECT_EQ(StoredModes(), (std::vector<int>{1, 3, 3}));
  // The fall-back shows in the session, not in the store: opening for edit had left the store at 1
  // while the session was in "UVMode", so the layout's stored 1 alone would look the same without
  // a fall-back.
  EXPECT_EQ(SessionModes(), (std::vector<std::string>{"VisuMode", "EditMode", "EditMode"}));
  EXPECT_EQ(LoadModeWrites(injector_, kLayoutShape), 2);  // the change and its fall-back
}

// A switch that went through but whose synchronisation fails is taken back:
// the command answers the failure, and the store and the session keep the
// modes they had. A write back the store refuses leaves that shape in the
// mode the store holds, in the session too. Without the fault the same
// switch is made.
TEST_F(OrrinEngLoadModes, ASwitchWhoseSynchronisationFailsIsTakenBack) {
  OpenPlant(true);  // every shape in "UVMode" in the session
  // The two differ from the start: the store holds 1 for each shape while the session is in
  // "UVMode". Taking a switch back must restore each to its own value, not copy one to the other.
  const std::vector<int> stored = StoredModes();
  const std::vector<std::string> session = SessionModes();
  ASSERT_EQ(session, (std::vector<std::string>{"UVMode", "UVMode", "UVMode"}));
  injector_.Install();
  struct Row {
    const char* name;
    bool failWriteBack;
  };
  // The rows share one plant. The second can start from the same modes only because the first
  // row's switch was fully taken back.
  for (const Row& row : {Row{"written back", false}, Row{"the first write back refused", true}}) {
    SCOPED_TRACE(row.name);
    injector_.ClearRules();
    injector_.ClearRecord();  // operations counted from here
    // The three switches, then the write back of the last switched first.
    if (row.failWriteBack) injector_.FailOperation(QORPLMStoreOperation::kSetLoadMode, 4, E_FAIL);
    // Set for this one command and cleared straight after it, so the readings below and the last
    // switch of the test run without the fault.
    QORPLMEngTestHooks::FailOccurrenceSynchronization(E_FAIL);
    const CommandRun run = ChangeBySelection("EditMode", {kPlant});
    QORPLMEngTestHooks::FailOccurrenceSynchronization(S_OK);
    EXPECT_EQ(run.hr, E_FAIL) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    const std::vector<int> nowStored = StoredModes();
    const std::vector<std::string> nowSession = SessionModes();
    // The loop below uses one index for all four lists, so their sizes have to agree before it
    // starts.
    ASSERT_EQ(nowStored.size(), stored.size());
    ASSERT_EQ(nowSession.size(), session.size());
    // Counts the shapes that kept the new mode. A shape back at its stored 1 must be back in
    // "UVMode" in the session as well; any other must be at 3 and "EditMode" on both sides. Which
    // shape is refused is left open.
    int kept = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
      if (nowStored[i] == stored[i]) {
        EXPECT_EQ(nowSession[i], session[i]) << i;
        continue;
      }
      ++kept;
      EXPECT_EQ(nowStored[i], 3) << i;
      EXPECT_EQ(nowSession[i], "EditMode") << i;
    }
    EXPECT_EQ(kept, row.failWriteBack ? 1 : 0);
  }
  // Drops the rules too. One shape is still in "EditMode" from the second row, but the other two
  // have something to change, so the switch answers S_OK and all three end at 3.
  injector_.Remove();
  const CommandRun run = ChangeBySelection("EditMode", {kPlant});
  EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(StoredModes(), (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(SessionModes(), (std::vector<std::string>{"EditMode", "EditMode", "EditMode"}));
}

TEST_F(OrrinEngLoadModes, AFailedFallBackLeavesTheRepresentationAsItWas) {
  OpenPlant(true);
  injector_.Install();
  // This rule is bound to the layout, not to a count, so it refuses the change and the fall-back
  // alike, in both rows.
  injector_.FailObject(Pid(kLayoutShape), E_FAIL, QORPLMStoreOperation::kSetLoadMode);
  struct Row {
    const char* name;
    bool fromReference;
  };
  // In the second row the robot's and the conveyor's shapes are already in "DMUMode" from the
  // first. The layout is still in "UVMode", so it is tried again, and its failure alone makes the
  // command fail.
  for (const Row& row : {Row{"from the occurrence", false}, Row{"from the reference", true}}) {
    SCOPED_TRACE(row.name);
    const CommandRun run =
        row.fromReference ? ChangeById("DMUMode", kPlant) : ChangeBySelection("DMUMode", {kPlant});
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(SessionModes(), (std::vector<std::string>{"UVMode", "DMUMode", "DMUMode"}));
    EXPECT_EQ(StoredModes(), (std::vector<int>{1, 4, 4}));  // the layout's row was never written
    EXPECT_EQ(LoadModeWrites(injector_, kLayoutShape), 2);  // the change and its fall-back
    // Clears the count but not the rule, so each row sees its own two attempts on the layout.
    injector_.ClearRecord();
  }
}

// OpenPlant is left out on purpose: the library is loaded by SetUp, but no session exists. The id
// is valid in the other tests, so the failure comes from the missing session.
TEST_F(OrrinEngLoadModes, WithoutSessionNothingIsFoundAndNoEventRaised) {
  ASSERT_EQ(QORSession::GetPtrSession(), nullptr);
  QOROmxEventController::SetTestRecording(true);
  const CommandRun run = ChangeById("EditMode", kConveyorShape);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_TRUE(RecordedLifecycleEvents().empty());
}

TEST_F(OrrinEngLoadModes, ChildReferencesAndTheRepresentationsOfTheirSubtrees) {
  OpenPlant(false);
  QORIPLMNavReference_var plant;
  ASSERT_EQ(
      OrrinEngOpenSaveServices::SearchComponentInSession(kPlant, IID_QORIPLMNavReference, plant.put_void()),
      S_OK);
  QORListPtrQORIPLMComponent references, repReferences;
  ASSERT_EQ(
      OrrinEngStreamServices::GetAllChildrenReferencesAndRepReferences(plant, references, repReferences),
      S_OK);
  // Turns a list into physical ids so that order and repeats can be compared; these lists are
  // counted from 1.
  auto ids = [](const QORListPtrQORIPLMComponent& list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.Size(); ++i) out.push_back(list[i]->GetPhysicalId().ToString());
    return out;
  };
  // Only the direct children; the robot's shape once per instance; the plant's own last.
  EXPECT_EQ(ids(references), (std::vector<std::string>{kCell, kConveyor}));
  // The representations reach further down than the references: the robot's shape lies below the
  // cell, yet the robots are not among the references. It appears twice because the cell holds two
  // robots that share it.
  EXPECT_EQ(ids(repReferences),
            (std::vector<std::string>{kRobotShape, kRobotShape, kConveyorShape, kLayoutShape}));

  QORListPtrQORIPLMComponent none, noReps;
  // Without a parent the call fails and both lists stay empty.
  EXPECT_EQ(OrrinEngStreamServices::GetAllChildrenReferencesAndRepReferences(nullptr, none, noReps), E_FAIL);
  EXPECT_EQ(none.Size() + noReps.Size(), 0);
}

}  // namespace
}  // namespace orrinengloadtest
