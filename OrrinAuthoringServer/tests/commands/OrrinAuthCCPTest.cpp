// Copy and paste, cut and paste, and delete through the authoring commands on
// the example model; every change is saved and read back from the store file
// through a connection of its own.
#include <functional>

#include "OrrinAuthCCPServices.h"
#include "OrrinAuthTestSupport.h"
#include "OrrinSessionErrorMgr.h"
#include "QORCCP_Actor.h"
#include "QORIPLMNavOccurrence.h"
#include "QORPLMStructureTestHooks.h"
#include "QORPathElement.h"
#include "QORRootOccurrenceMgr.h"

namespace orrinauthtest {
namespace {

class OrrinAuthCCP : public AuthTest {
 protected:
  void TearDown() override {
    QORPLMStructureTestHooks::Reset();
    AuthTest::TearDown();
  }

  CommandRun Paste(const char* command, const std::vector<IdPath>& selections,
                   const std::vector<IdPath>& targets) {
    Ovn::Parameters in;
    WriteSelections(in, "selections", selections);
    WriteSelections(in, "targets", targets);
    return RunAuth(command, in);
  }

  CommandRun Delete(const std::vector<IdPath>& selections) {
    Ovn::Parameters in;
    WriteSelections(in, "selections", selections);
    return RunAuth("OrrinAuthDelete", in);
  }

  static void ExpectDoneWithoutOutput(const CommandRun& run) {
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "success");
    EXPECT_FALSE(run.HasResult());
    EXPECT_FALSE(run.Diagnostic().contains("errorList")) << run.output.ToJSON();
  }
};

TEST_F(OrrinAuthCCP, CopyPastePlacesANewInstanceOfTheSameReferenceUnderTheTarget) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Paste("OrrinAuthCopyPaste", {FrontRim()}, {Frame()});
  ExpectDoneWithoutOutput(run);
  EXPECT_EQ(Synchronizations(), std::vector<std::string>{ExampleProductStore::kRootId});
  Save();

  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kFrameId),
            (std::vector<std::string>{ExampleProductStore::kTubeId, ExampleProductStore::kTubeId,
                                      ExampleProductStore::kRimId}));
  // The copied instance stays, with its name taken by the copy.
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kWheelId),
            (std::vector<std::string>{ExampleProductStore::kRimId, ExampleProductStore::kSpokeId}));
  EXPECT_EQ(reader.Column("SELECT display_name FROM component WHERE owner = ?1 AND target = ?2",
                          {ExampleProductStore::kFrameId, ExampleProductStore::kRimId}),
            std::vector<std::string>{"Rim.1"});
}

// A paste, cut or replace whose occurrences the host cannot hold is taken
// out: it answers the limit's code with "TooManyOccurrences", the session
// shows what it showed before (the model fits in the scene again at exactly
// the occurrences it had), the next save stores nothing of it, and with
// room again the same paste is made.
TEST_F(OrrinAuthCCP, AnEditRefusedAtTheOccurrenceLimitIsTakenOut) {
  OpenExample();
  ASSERT_EQ(RunSession("OrrinSessionAddModelToScene").hr, S_OK);
  const size_t live = QORPLMStructureTestHooks::LiveOccurrences();
  const StoreReader before(StorePath());
  const std::vector<std::string> underRoot = before.TargetsUnder(ExampleProductStore::kRootId);
  const std::vector<std::string> underFrame = before.TargetsUnder(ExampleProductStore::kFrameId);
  const struct {
    const char* name;
    std::function<CommandRun()> run;
  } rows[] = {
      {"copy paste", [&] { return Paste("OrrinAuthCopyPaste", {FrontWheel()}, {Frame()}); }},
      {"cut paste", [&] { return Paste("OrrinAuthCutPaste", {FrontWheel()}, {Frame()}); }},
      {"replace",
       [&] {
         Ovn::Parameters in;
         WriteSelections(in, "replacees", {TopTube()});
         WriteSelections(in, "replacers", {FrontWheel()});
         return RunAuth("OrrinAuthReplace", in);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The wheel brings a rim and spokes: room for its own occurrence only.
    QORPLMStructureTestHooks::SetMaxOccurrences(live + 1);
    const CommandRun run = row.run();
    EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(Errors(run), std::vector<std::string>{"/TooManyOccurrences/0"}) << run.output.ToJSON();
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);
    // The model as it was fits in the scene again, at exactly its occurrences.
    QORPLMStructureTestHooks::SetMaxOccurrences(live);
    EXPECT_EQ(RunSession("OrrinSessionRemoveModelFromScene").hr, S_OK);
    const CommandRun shown = RunSession("OrrinSessionAddModelToScene");
    EXPECT_EQ(shown.hr, S_OK) << shown.output.ToJSON();
  }
  QORPLMStructureTestHooks::SetMaxOccurrences(0);
  Save();
  const StoreReader after(StorePath());
  EXPECT_EQ(after.TargetsUnder(ExampleProductStore::kRootId), underRoot);
  EXPECT_EQ(after.TargetsUnder(ExampleProductStore::kFrameId), underFrame);
  EXPECT_EQ(after.Deleted(frontWheel_), "0");
  EXPECT_EQ(after.Deleted(topTube_), "0");

  // With room, the same paste is made once.
  EXPECT_EQ(Paste("OrrinAuthCopyPaste", {FrontWheel()}, {Frame()}).hr, S_OK);
  EXPECT_GT(QORPLMStructureTestHooks::LiveOccurrences(), live);
  Save();
  std::vector<std::string> pasted = underFrame;
  pasted.push_back(ExampleProductStore::kWheelId);
  EXPECT_EQ(StoreReader(StorePath()).TargetsUnder(ExampleProductStore::kFrameId), pasted);
}

TEST_F(OrrinAuthCCP, CopyPasteUnderSeveralTargetsPastesUnderEach) {
  OpenExample();
  const IdPath downTube{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, downTube_};
  const CommandRun run = Paste("OrrinAuthCopyPaste", {downTube}, {FrontWheel(), Root()});
  ExpectDoneWithoutOutput(run);
  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kWheelId).back(), ExampleProductStore::kTubeId);
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kRootId).back(), ExampleProductStore::kTubeId);
  // The position travels with the copy.
  EXPECT_EQ(reader.Column("SELECT pos10 FROM component WHERE owner = ?1 AND target = ?2",
                          {ExampleProductStore::kRootId, ExampleProductStore::kTubeId}),
            std::vector<std::string>{"-120.0"});
}

TEST_F(OrrinAuthCCP, CutPasteMovesTheInstance) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Paste("OrrinAuthCutPaste", {TopTube()}, {FrontWheel()});
  ExpectDoneWithoutOutput(run);
  EXPECT_EQ(Synchronizations(), std::vector<std::string>{ExampleProductStore::kRootId});
  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.Deleted(topTube_), "1");
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kFrameId),
            std::vector<std::string>{ExampleProductStore::kTubeId});
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kWheelId),
            (std::vector<std::string>{ExampleProductStore::kRimId, ExampleProductStore::kSpokeId,
                                      ExampleProductStore::kTubeId}));
}

TEST_F(OrrinAuthCCP, DeleteRemovesTheInstancesAndSynchronisesTheirRoot) {
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Delete({RearWheel(), TopTube()});
  ExpectDoneWithoutOutput(run);
  // Both paths lead to the same root, which is synchronised once.
  EXPECT_EQ(Synchronizations(), std::vector<std::string>{ExampleProductStore::kRootId});
  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.Deleted(rearWheel_), "1");
  EXPECT_EQ(reader.Deleted(topTube_), "1");
  EXPECT_EQ(reader.Deleted(frontWheel_), "0");
}

TEST_F(OrrinAuthCCP, AnObjectSelectedTwiceIsDeletedOnce) {
  OpenExample();
  const CommandRun run = Delete({RearWheel(), RearWheel()});
  ExpectDoneWithoutOutput(run);
  Save();
  EXPECT_EQ(StoreReader(StorePath()).Deleted(rearWheel_), "1");
}

TEST_F(OrrinAuthCCP, ARefusedDeleteIsASuccessWithTheRefusalRecorded) {
  ChangeStore([](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kRootId, false); });
  OpenExample();
  QORPLMEngTestHooks::SetRecording(true);
  const CommandRun run = Delete({RearWheel()});
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.Status(), "success");
  EXPECT_EQ(Errors(run), std::vector<std::string>{"QORCCPMessages/CutRefused/1"});
  EXPECT_TRUE(Synchronizations().empty());
  const CommandRun save = RunSession("OrrinSessionSave");
  EXPECT_EQ(StoreReader(StorePath()).Deleted(rearWheel_), "0");
}

TEST_F(OrrinAuthCCP, ARefusedPasteIsASuccessWithTheRefusalRecorded) {
  ChangeStore([](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kFrameId, false); });
  OpenExample();
  for (const char* command : {"OrrinAuthCopyPaste", "OrrinAuthCutPaste"}) {
    SCOPED_TRACE(command);
    const CommandRun run = Paste(command, {FrontRim()}, {Frame()});
    EXPECT_EQ(run.hr, S_OK);
    EXPECT_EQ(run.Status(), "success");
    EXPECT_EQ(Errors(run), std::vector<std::string>{"QORCCPMessages/PasteRefused/1"});
  }
  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kFrameId).size(), 2u);
  EXPECT_EQ(reader.Deleted(rim_), "0");
}

TEST_F(OrrinAuthCCP, CutPasteWhoseFirstCutIsRefusedRecordsItAndPastesNothing) {
  ChangeStore([](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kFrameId, false); });
  OpenExample();
  const CommandRun run = Paste("OrrinAuthCutPaste", {TopTube()}, {FrontWheel()});
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(Errors(run), std::vector<std::string>{"QORCCPMessages/CutRefused/1"});
  Save();
  EXPECT_EQ(StoreReader(StorePath()).TargetsUnder(ExampleProductStore::kWheelId).size(), 2u);
}

// The command fails whole: the copy pasted before the refused cut is taken
// out again, and the selection stays where it was.
TEST_F(OrrinAuthCCP, ARefusedFinalCutFailsWithoutRecordAndTakesThePasteOut) {
  OpenExample();
  const std::vector<std::string> underWheel =
      StoreReader(StorePath()).TargetsUnder(ExampleProductStore::kWheelId);
  QORCCPTestHooks::RefuseCut(2);  // the check before the copy passes, the one before the cut not
  const CommandRun run = Paste("OrrinAuthCutPaste", {TopTube()}, {FrontWheel()});
  EXPECT_EQ(run.hr, E_INVALIDARG);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.Diagnostic().contains("errorList"));
  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.Deleted(topTube_), "0");
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kWheelId), underWheel);
}

TEST_F(OrrinAuthCCP, PastingAnAssemblyIntoItselfIsRefused) {
  OpenExample();
  const IdPath frontSpoke{ExampleProductStore::kRootId, frontWheel_,
                          StoreReader(StorePath()).IdOf("Spoke.1", 1)};
  // The wheel under its own spoke would contain itself.
  const CommandRun run = Paste("OrrinAuthCopyPaste", {FrontWheel()}, {frontSpoke});
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(Errors(run), std::vector<std::string>{"QORCCPMessages/PasteRefused/1"});
}

TEST_F(OrrinAuthCCP, InputRules) {
  OpenExample();
  const IdPath nowhere{ExampleProductStore::kRootId, "0123456789ABCDEF0123456789ABCDEF"};
  const struct {
    const char* name;
    const char* command;
    std::vector<IdPath> selections;  // empty: not written
    std::vector<IdPath> targets;     // empty: not written
    HRESULT hr;
  } cases[] = {
      // Without selections the input passes and the actor stops at once.
      {"copy without selections", "OrrinAuthCopyPaste", {}, {Frame()}, E_INVALIDARG},
      {"cut without selections", "OrrinAuthCutPaste", {}, {Frame()}, E_INVALIDARG},
      {"copy without targets", "OrrinAuthCopyPaste", {FrontRim()}, {}, E_FAIL},
      {"a target without path", "OrrinAuthCopyPaste", {FrontRim()}, {nowhere}, E_FAIL},
      {"a selection without path is left out", "OrrinAuthCopyPaste", {nowhere, FrontRim()}, {Frame()}, S_OK},
      {"delete without selections", "OrrinAuthDelete", {}, {}, E_FAIL},
      {"delete of a selection without path", "OrrinAuthDelete", {nowhere, RearWheel()}, {}, E_FAIL},
      // The root occurrence stands for no instance: a refusal, recorded.
      {"delete of the root", "OrrinAuthDelete", {Root()}, {}, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ovn::Parameters in;
    if (!c.selections.empty()) WriteSelections(in, "selections", c.selections);
    if (!c.targets.empty()) WriteSelections(in, "targets", c.targets);
    const CommandRun run = RunAuth(c.command, in);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), SUCCEEDED(c.hr) ? "success" : "failure");
    EXPECT_FALSE(run.HasResult());
  }
  Save();
  // Only the copy with one good selection changed the model.
  const StoreReader reader(StorePath());
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kFrameId).back(), ExampleProductStore::kRimId);
  EXPECT_EQ(reader.Deleted(rearWheel_), "0");
}

// A path that does not start at an occurrence: the services called directly.
TEST_F(OrrinAuthCCP, APathNotStartingAtAnOccurrenceIsSynchronisedAfterADeleteOnly) {
  OpenExample();
  const auto pathOf = [](const IdPath& ids) {
    std::vector<QORUnicodeString> idPath(ids.begin(), ids.end());
    QORPathElement_var path;
    EXPECT_EQ(QORRootOccurrenceMgr::ResolveIdPath(idPath, *path.put()), S_OK);
    return path;
  };
  // The rear wheel's instance itself, then an occurrence below the front wheel.
  const QORPathElement_var wheelInstance = pathOf({rearWheel_});
  const auto mixed = [&](const IdPath& leafPath) {
    const QORPathElement_var leaf = pathOf(leafPath);
    QORPathElement_var path;
    path.attach(new QORPathElement());
    EXPECT_EQ(path->AddChildElement(wheelInstance->GetElement(1).get()), S_OK);
    EXPECT_EQ(path->AddChildElement(leaf->GetElement(leaf->GetSize()).get()), S_OK);
    return path;
  };
  const IdPath frontSpoke{ExampleProductStore::kRootId, frontWheel_,
                          StoreReader(StorePath()).IdOf("Spoke.1", 1)};
  const QORPathElement_var frame = pathOf(Frame());

  QORPLMEngTestHooks::SetRecording(true);
  OrrinSessionErrorMgr errors;
  EXPECT_EQ(OrrinAuthCCPServices::CopyPaste({mixed(FrontRim()).get()}, {frame.get()}, &errors, false), S_OK);
  EXPECT_EQ(OrrinAuthCCPServices::CutPaste({mixed(frontSpoke).get()}, {frame.get()}, &errors, false), S_OK);
  EXPECT_TRUE(Synchronizations().empty());
  EXPECT_EQ(OrrinAuthCCPServices::Delete({mixed(FrontRim()).get()}, &errors, false), S_OK);
  EXPECT_EQ(Synchronizations(), std::vector<std::string>{ExampleProductStore::kRootId});
  EXPECT_FALSE(errors.HasErrors());
  Save();
  // The wheel lost both parts; the frame got a copy of each.
  const StoreReader reader(StorePath());
  EXPECT_TRUE(reader.TargetsUnder(ExampleProductStore::kWheelId).empty());
  EXPECT_EQ(reader.TargetsUnder(ExampleProductStore::kFrameId),
            (std::vector<std::string>{ExampleProductStore::kTubeId, ExampleProductStore::kTubeId,
                                      ExampleProductStore::kRimId, ExampleProductStore::kSpokeId}));
}

TEST_F(OrrinAuthCCP, WithoutCollectorARefusalIsStillNoFailure) {
  ChangeStore([](QORPLMStore& store) { SetEditable(store, ExampleProductStore::kRootId, false); });
  OpenExample();
  const IdPath ids = RearWheel();
  const std::vector<QORUnicodeString> idPath(ids.begin(), ids.end());
  QORPathElement_var path;
  ASSERT_EQ(QORRootOccurrenceMgr::ResolveIdPath(idPath, *path.put()), S_OK);
  EXPECT_EQ(OrrinAuthCCPServices::Delete({path.get()}, nullptr, false), S_OK);
  EXPECT_EQ(OrrinAuthCCPServices::Delete({}, nullptr, false), E_INVALIDARG);
}

// The platform's actor on its own: the steps that have nothing to work on.
TEST_F(OrrinAuthCCP, TheActorAnswersNothingDoneWithoutSelectionOrClipboard) {
  OpenExample();
  const IdPath ids = Frame();
  const std::vector<QORUnicodeString> idPath(ids.begin(), ids.end());
  QORPathElement_var frame;
  ASSERT_EQ(QORRootOccurrenceMgr::ResolveIdPath(idPath, *frame.put()), S_OK);

  QORCCP_Actor_var actor;
  actor.attach(new QORCCP_Actor(0, nullptr));
  EXPECT_EQ(actor->setSelection({}), 0);
  EXPECT_EQ(actor->setSelection({QORBaseUnknown_var()}), 0);
  EXPECT_EQ(actor->CanCopy(), 0);  // not initialised
  EXPECT_EQ(actor->setSelection({QORBaseUnknown_var(frame.get())}), 1);
  EXPECT_EQ(actor->Initialization(), 1);
  EXPECT_EQ(actor->CanPaste(), 0);
  QORError_var error;
  error.attach(QORError::QORGetLastError(E_FAIL));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->GetMsgId().str(), "ClipboardEmpty");
  EXPECT_EQ(actor->Paste({QORBaseUnknown_var(frame.get())}), 0);
  // The frame occurrence shows an instance: it can be copied, then pasted.
  EXPECT_EQ(actor->CanCopy(), 1);
  EXPECT_EQ(actor->Copy(), 1);
  EXPECT_EQ(actor->CanPaste(), 0);  // the frame would contain itself
}

}  // namespace
}  // namespace orrinauthtest
