// Engineering items, instances and representations made and removed through
// the commands, on the example model opened through the session's commands;
// every change is saved and read back from the store file through a
// connection of its own.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "OrrinEngEngItemServices.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinEngTestSupport.h"
#include "OvnSelectionObject.h"
#include "QORIPLMNavRepReference.h"
#include "QOROmxEventController.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStoreTestHooks.h"
#include "QORPLMStructureTestHooks.h"
#include "QORRootOccurrenceMgr.h"

namespace orrinengtest {
namespace {

using qortest::IdPath;
using qortest::SelectionSet;
using qortest::WriteSelection;
using qortest::WriteSelections;

constexpr const char* kCountLiveInstances = "SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0";

class OrrinEngItems : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    QORPLMStructureTestHooks::Reset();
    LoadLibraries();
    const StoreReader reader(StorePath());
    frontWheel_ = reader.IdOf("Front wheel", 1);
    rearWheel_ = reader.IdOf("Rear wheel", 1);
    topTube_ = reader.IdOf("Top tube", 1);
    tubeShapeInstance_ = reader.IdOf("Tube shape", 3);
  }

  void TearDown() override {
    QORPLMStructureTestHooks::Reset();
    QOROmxEventController::SetTestRecording(false);
    QOROmxEventController::ClearTestRecord();
    EngTest::TearDown();
  }

  // The id path of the selection object name of an output; empty when absent.
  static IdPath IdPathOf(const CommandRun& run, const char* name) {
    Ovn::Parameters nested;
    if (FAILED(run.output.ReadParameters(name, OvnSelectionObject::_Type, nested))) return {};
    QORUnicodeString idPath;
    EXPECT_EQ(nested.ReadString("idPath", idPath), S_OK);
    return qortest::SplitIdPath(idPath.str());
  }

  static std::vector<IdPath> IdPathsOf(const CommandRun& run, const char* name) {
    std::vector<Ovn::Parameters*> nested;
    std::vector<IdPath> paths;
    if (FAILED(run.output.ReadParametersArray(name, OvnSelectionObject::_Type, nested))) return paths;
    for (Ovn::Parameters* set : nested) {
      QORUnicodeString idPath;
      EXPECT_EQ(set->ReadString("idPath", idPath), S_OK);
      paths.push_back(qortest::SplitIdPath(idPath.str()));
      delete set;
    }
    return paths;
  }

  CommandRun RunEng(const char* command, const Ovn::Parameters& in, int version = 1) {
    return Run(engineering_, command, in, version);
  }

  // OrrinEngCreateEngItem named name; no owner makes a root.
  CommandRun CreateItem(const std::string& name, const std::string& options, const IdPath& owner, int version,
                        int designRange = 1) {
    Ovn::Parameters in;
    in.WriteString("names", ordered_json{{"engItemVersionName", name}}.dump());
    in.WriteString("options", options);
    if (!owner.empty()) WriteSelection(in, "owner", owner);
    in.WriteInt32("designRange", designRange);
    return RunEng("OrrinEngCreateEngItem", in, version);
  }

  CommandRun CreateInstances(const IdPath& owner, const IdPath& selection, const std::string& itemId,
                             const std::string& options, int version = 2) {
    Ovn::Parameters in;
    if (!owner.empty()) WriteSelection(in, "owner", owner);
    if (!selection.empty()) WriteSelection(in, "selection", selection);
    if (!itemId.empty()) in.WriteString("engItemVersion", itemId);
    in.WriteString("options", options);
    return RunEng("OrrinEngCreateEngInstance", in, version);
  }

  CommandRun Delete(const char* command, const std::vector<IdPath>& paths) {
    Ovn::Parameters in;
    WriteSelections(in, "selections", paths);
    return RunEng(command, in);
  }

  void AddToScene() {
    const CommandRun run = RunSession("OrrinSessionAddModelToScene");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  }

  void Save() {
    const CommandRun run = RunSession("OrrinSessionSave");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
  }

  int Count(const char* sql, const std::vector<std::string>& bound = {}) const {
    const auto values = StoreReader(StorePath()).Column(sql, bound);
    return values.empty() ? -1 : std::stoi(values.front());
  }

  // knowledge type, display name, owner, target and deleted flag of a stored component.
  std::vector<std::string> Stored(const std::string& id) const {
    return StoreReader(StorePath())
        .Row(
            "SELECT knowledge_type, display_name, owner, target, deleted FROM component WHERE physical_id = "
            "?1",
            id);
  }

  std::string Attribute(const std::string& id, const char* name) const {
    return StoreReader(StorePath()).Attribute(id, name);
  }

  // The one live component of that kind owned by owner; empty when none or several.
  std::string OwnedBy(const std::string& owner, int kind) const {
    const auto ids =
        StoreReader(StorePath())
            .Column("SELECT physical_id FROM component WHERE owner = ?1 AND kind = ?2 AND deleted = 0",
                    {owner, std::to_string(kind)});
    EXPECT_EQ(ids.size(), 1u) << owner << " kind " << kind;
    return ids.size() == 1 ? ids.front() : std::string();
  }

  static std::vector<std::string> RecordedCreations() {
    std::vector<std::string> events;
    for (const QOREventRecordEntry& e : QOROmxEventController::GetTestRecord()) {
      if (e.kind == QOREventArgument::Kind::Object && e.object)
        events.push_back(e.key.str() + "/" + e.eventName.str() + "/" + std::to_string(e.number));
    }
    return events;
  }

  const IdPath root_{ExampleProductStore::kRootId};
  const IdPath frame_{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId};
  std::string frontWheel_, rearWheel_, topTube_, tubeShapeInstance_;
};

// --- Items ---------------------------------------------------------------------

TEST_F(OrrinEngItems, ARootItemIsMadeOnlyInAnEmptySession) {
  Connect();
  CommandRun run = CreateItem("Scooter", "", {}, 3, 2);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  const std::string id = run.Result().value("physical_id", std::string());
  EXPECT_EQ(run.Result(), (ordered_json{{"status_create_eng_item", true}, {"physical_id", id}}));
  EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], true);
  EXPECT_FALSE(run.output.Exists("engItem"));

  // The session has its root now.
  run = CreateItem("Second", "", {}, 3);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  EXPECT_FALSE(run.HasResult());

  Save();
  EXPECT_EQ(Stored(id), (std::vector<std::string>{"ZorpReference", "Scooter", "NULL", "NULL", "0"}));
  EXPECT_EQ(Attribute(id, "V_Name"), "Scooter");
  EXPECT_EQ(Attribute(id, "V_Scale"), "LargeScale");
  EXPECT_EQ(Count("SELECT count(*) FROM component WHERE display_name = 'Second'"), 0);
}

TEST_F(OrrinEngItems, AnOpenModelRefusesARootItem) {
  OpenExample();
  const CommandRun run = CreateItem("Loose", "", {}, 2);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_FALSE(run.HasResult());
  Save();
  EXPECT_EQ(Count("SELECT count(*) FROM component WHERE display_name = 'Loose'"), 0);
}

TEST_F(OrrinEngItems, AThreeDPartUnderAnOwnerGetsItsShapeScaleNameAndPosition) {
  OpenExample();
  AddToScene();
  const ordered_json options = {{"create3DPart", true},
                                {"representationName", "Body"},
                                {"position", {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30}}};
  const CommandRun run = CreateItem("Bell", options.dump(), frame_, 3, 5);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  const std::string id = run.Result().value("physical_id", std::string());
  EXPECT_EQ(run.Result()["status_create_eng_item"], true);
  EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], false);
  const IdPath item = IdPathOf(run, "engItem");
  ASSERT_EQ(item.size(), 3u) << run.output.ToJSON();
  EXPECT_EQ(IdPath(item.begin(), item.begin() + 2), frame_);

  Save();
  EXPECT_EQ(Stored(id), (std::vector<std::string>{"3DPart", "Bell", "NULL", "NULL", "0"}));
  EXPECT_EQ(Attribute(id, "V_Scale"), "ExtraSmallScale");
  EXPECT_EQ(Attribute(id, "V_usage"), "3DPart");
  const std::string shape = OwnedBy(id, 2);
  EXPECT_EQ(Stored(shape), (std::vector<std::string>{"3DShape", "Body", id, "NULL", "0"}));
  EXPECT_EQ(Attribute(shape, "V_Name"), "Body");
  EXPECT_EQ(Attribute(shape, "V_Scale"), "ExtraSmallScale");
  EXPECT_EQ(Stored(OwnedBy(id, 3)).at(3), shape);
  // The new occurrence is the new instance, placed under the frame.
  const auto instance = StoreReader(StorePath())
                            .Row(
                                "SELECT owner, target, pos0, pos1, pos3, pos9, pos10, pos11 FROM component "
                                "WHERE physical_id = ?1",
                                item.back());
  EXPECT_EQ(instance, (std::vector<std::string>{ExampleProductStore::kFrameId, id, "0.0", "1.0", "-1.0",
                                                "10.0", "20.0", "30.0"}));
}

TEST_F(OrrinEngItems, TheDesignRangeNamesTheScaleOfTheItemAndOfItsRepresentation) {
  OpenExample();
  QOROmxEventController::SetTestRecording(true);
  const struct {
    int version;
    int designRange;
    const char* scale;  // empty: none written
  } cases[] = {{3, 0, ""},
               {3, 1, "NormalScale"},
               {3, 3, "ExtraLargeScale"},
               {3, 6, "NanometricScale"},
               {3, 7, "NormalScale"},
               {3, -1, "NormalScale"},
               {2, 0, "NormalScale"}};  // read from version 3 only
  std::vector<std::pair<std::string, const char*>> made;
  for (const auto& c : cases) {
    const std::string name = "Range " + std::to_string(c.version) + "/" + std::to_string(c.designRange);
    SCOPED_TRACE(name);
    const CommandRun run =
        CreateItem(name, R"({"createRepresentation": true})", root_, c.version, c.designRange);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    made.emplace_back(run.Result().value("physical_id", std::string()), c.scale);
  }
  EXPECT_EQ(RecordedCreations(),
            std::vector<std::string>(std::size(cases), "orrin_lifecycle/representation_created/1"));

  Save();
  for (const auto& [id, scale] : made) {
    SCOPED_TRACE(Stored(id).at(1));
    EXPECT_EQ(Attribute(id, "V_Scale"), scale);
    const std::string shape = OwnedBy(id, 2);
    EXPECT_EQ(Attribute(shape, "V_Scale"), scale);
    EXPECT_EQ(Attribute(shape, "V_usage"), "Internal3DShape");
    EXPECT_EQ(Attribute(shape, "V_nature"), "Definition");
    EXPECT_EQ(Stored(OwnedBy(id, 3)).at(3), shape);
  }
}

TEST_F(OrrinEngItems, ItemOptionsThatCannotBeUsedMakeNothing) {
  OpenExample();
  const struct {
    const char* name;
    std::string options;
    HRESULT hr;
  } cases[] = {{"NotJson", "create3DPart", E_INVALIDARG},
               {"ElevenNumbers", R"({"position": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0]})", E_INVALIDARG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = CreateItem(c.name, c.options, frame_, 2);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_FALSE(run.HasResult());
  }
  // Names that are not JSON.
  Ovn::Parameters in;
  in.WriteString("names", "Bell");
  WriteSelection(in, "owner", frame_);
  EXPECT_EQ(RunEng("OrrinEngCreateEngItem", in, 2).hr, E_FAIL);
  // An owner that designates nothing does not make a root.
  const CommandRun noOwner = CreateItem("Nowhere", "", {ExampleProductStore::kRootId, "00"}, 2);
  EXPECT_EQ(noOwner.hr, E_FAIL);

  Save();
  EXPECT_EQ(Count("SELECT count(*) FROM component WHERE revision > 1 OR display_name IN "
                  "('NotJson', 'ElevenNumbers', 'Bell', 'Nowhere')"),
            0);
}

TEST_F(OrrinEngItems, AnOwnerThatRefusesLeavesNothingAndIsReportedFromVersionTwo) {
  ChangeStore(StorePath(), [](QORPLMStore& store) {
    QORPLMPhysicalId frame;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kFrameId, frame), S_OK);
    ASSERT_EQ(store.SetEditability(frame, false, ""), S_OK);
  });
  OpenExample();
  const struct {
    int version;
    HRESULT hr;
    bool listed;
  } cases[] = {{2, S_OK, true}, {1, E_FAIL, false}};  // done with errors: the command succeeds
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const CommandRun run = CreateItem("Bell", R"({"create3DPart": true})", frame_, c.version);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    const ordered_json diagnostic = run.Diagnostic();
    EXPECT_EQ(diagnostic.contains("errorList"), c.listed);
    if (c.listed) {
      EXPECT_EQ(run.Status(), "success");
      EXPECT_EQ(run.Result(), (ordered_json{{"status_create_eng_item", false}}));
      EXPECT_EQ(diagnostic["bSkipVMUpdate"], true);
      EXPECT_EQ(diagnostic["errorList"],
                (ordered_json::array({{{"severity", 0}, {"msgNLS", "Frame assembly is not editable."}}})));
    }
  }
  // The reference made before the owner refused left the session with its shape.
  Save();
  EXPECT_EQ(Count("SELECT count(*) FROM component WHERE display_name = 'Bell'"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM component"), 19);
}

// --- Instances -----------------------------------------------------------------

TEST_F(OrrinEngItems, InstancesOfASelectedItemAreMadeAtTheirPositions) {
  OpenExample();
  AddToScene();
  const ordered_json options = {{"nbInstances", 2},
                                {"position",
                                 {{{"value", {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0}}},
                                  {{"value", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 0}}}}}};
  const CommandRun run = CreateInstances(root_, frame_, "", options.dump());
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_create_eng_instance", true}}));
  EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], false);
  const std::vector<IdPath> made = IdPathsOf(run, "engInstances");
  ASSERT_EQ(made.size(), 2u) << run.output.ToJSON();

  Save();
  const StoreReader reader(StorePath());
  const char* sql = "SELECT owner, target, pos9, pos10, deleted FROM component WHERE physical_id = ?1";
  ASSERT_EQ(made[0].size(), 2u);
  EXPECT_EQ(made[0].front(), ExampleProductStore::kRootId);
  EXPECT_EQ(reader.Row(sql, made[0].back()),
            (std::vector<std::string>{ExampleProductStore::kRootId, ExampleProductStore::kFrameId, "5.0",
                                      "0.0", "0"}));
  EXPECT_EQ(reader.Row(sql, made[1].back()),
            (std::vector<std::string>{ExampleProductStore::kRootId, ExampleProductStore::kFrameId, "0.0",
                                      "7.0", "0"}));
}

// With room for only part of what a new item or instance brings, the owner's
// tree would stay half made: the command answers the limit's code and
// "TooManyOccurrences", and nothing of it stays in the model, saved or shown.
TEST_F(OrrinEngItems, PastTheOccurrenceLimitNothingIsMadeAndTheLimitIsReported) {
  OpenExample();
  AddToScene();
  const int stored = Count(kCountLiveInstances);
  const size_t live = QORPLMStructureTestHooks::LiveOccurrences();
  // The frame brings several occurrences; a new item one: room for one fewer.
  struct Case {
    const char* name;
    size_t room;
    std::function<CommandRun()> run;
  };
  const Case cases[] = {
      {"instance of the frame", 1, [&] { return CreateInstances(root_, frame_, "", "{}"); }},
      {"item under the root", 0, [&] { return CreateItem("Bracket", "{}", root_, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QORPLMStructureTestHooks::SetMaxOccurrences(live + c.room);
    const CommandRun run = c.run();
    EXPECT_EQ(run.hr, QOR_E_PLM_TOO_MANY_OCCURRENCES) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    const auto diagnostic = run.Diagnostic();
    ASSERT_TRUE(diagnostic.contains("errorList")) << diagnostic.dump();
    EXPECT_EQ(diagnostic["errorList"][0]["msgId"], "TooManyOccurrences");
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);
  }
  // Answered by their paths under the frame (three elements each), these
  // tubes would pass as many path elements as the host may hold occurrences.
  QORPLMStructureTestHooks::SetMaxOccurrences(live + 90);
  const IdPath tube{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_};
  const ordered_json many = {{"nbInstances", (live + 90) / 3 + 1}};
  const CommandRun wide = CreateInstances(frame_, tube, "", many.dump());
  EXPECT_EQ(wide.hr, E_OUTOFMEMORY) << wide.output.ToJSON();
  ASSERT_TRUE(wide.Diagnostic().contains("errorList")) << wide.output.ToJSON();
  EXPECT_EQ(wide.Diagnostic()["errorList"][0]["msgId"], "AnswerTooLarge");
  EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);

  QORPLMStructureTestHooks::SetMaxOccurrences(0);
  Save();
  EXPECT_EQ(Count(kCountLiveInstances), stored);
  // The owner's tree is whole: the next instance is made and shown.
  const CommandRun run = CreateInstances(root_, frame_, "", "{}");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(IdPathsOf(run, "engInstances").size(), 1u) << run.output.ToJSON();
}

// A synchronisation of the owner that fails after the instances were made
// (out of memory, or any other failure of the occurrence services) ends the
// creation with its code: the answer is that failure, the instances are
// taken out (the next save stores none), and the owner's tree is as before.
TEST_F(OrrinEngItems, AFailedSynchronisationEndsTheCreationAndTakesItOut) {
  OpenExample();
  AddToScene();
  const int stored = Count(kCountLiveInstances);
  const size_t live = QORPLMStructureTestHooks::LiveOccurrences();
  for (const HRESULT fault : {E_OUTOFMEMORY, E_FAIL}) {
    SCOPED_TRACE(fault);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(fault);
    const CommandRun run = CreateInstances(root_, frame_, "", R"({"nbInstances": 40})");
    QORPLMEngTestHooks::FailOccurrenceSynchronization(S_OK);
    EXPECT_EQ(run.hr, fault) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_TRUE(IdPathsOf(run, "engInstances").empty());
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);
    Save();
    EXPECT_EQ(Count(kCountLiveInstances), stored);
  }
  // With the services back, the same creation is made and shown.
  const CommandRun run = CreateInstances(root_, frame_, "", R"({"nbInstances": 40})");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(IdPathsOf(run, "engInstances").size(), 40u);
  Save();
  EXPECT_EQ(Count(kCountLiveInstances), stored + 40);
}

// A creation that opened its item beside the model (the item shares the
// model's tube, and its open for edit switched the tube's shape) and then
// fails takes the instance out and gives the model's shape the load mode it
// had; the store keeps its mode and stores no instance. Done without a
// failure, the same creation keeps the mode its open gave.
TEST_F(OrrinEngItems, ACreationThatFailsGivesTheModelTheLoadModesItsOpenChanged) {
  QORPLMPhysicalId kit;
  ChangeStore(StorePath(), [&kit](QORPLMStore& store) {
    QORPLMPhysicalId tubeId;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kTubeId, tubeId), S_OK);
    QORPLMComponentRow tube;
    ASSERT_EQ(store.ReadComponent(tubeId, tube), S_OK);
    QORPLMSaveBatch batch;
    batch.created.push_back(QORPLMStoreSeed::Reference("Kit"));
    batch.created.push_back(QORPLMStoreSeed::Instance(batch.created.back(), tube, 1, "Kit tube"));
    kit = batch.created.front().physicalId;
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
  OpenExample(/*editMode=*/false);
  AddToScene();
  const auto sessionMode = [&] {
    Ovn::Parameters in;
    in.WriteStringArray("componentIds", {QORUnicodeString(ExampleProductStore::kTubeShapeId)});
    const CommandRun run = RunEng("OrrinEngGetLoadMode", in);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run.Result()["loadMode"].dump();
  };
  const char* storedMode = "SELECT load_mode FROM component WHERE physical_id = ?1";
  const char* kitInstances = "SELECT count(*) FROM component WHERE kind = 1 AND target = ?1 AND deleted = 0";
  const std::string modeBefore = sessionMode();
  const int storedBefore = Count(storedMode, {ExampleProductStore::kTubeShapeId});
  const char* editOpen = R"({"openOptions": {"bEditMode": true}})";

  const struct {
    const char* name;
    HRESULT syncFault;  // S_OK: none
    int failingNote;    // 0: none
  } cases[] = {
      {"the synchronisation fails after the instance was made", E_FAIL, 0},
      // The open's note of the shape's mode is the command's first: the open
      // changes no mode and fails.
      {"the open cannot note the mode it changes", S_OK, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(c.syncFault);
    QORPLMStructureTestHooks::FailEditNote(c.failingNote);
    const CommandRun failed = CreateInstances(frame_, {}, kit.ToString(), editOpen);
    QORPLMEngTestHooks::FailOccurrenceSynchronization(S_OK);
    QORPLMStructureTestHooks::FailEditNote(0);
    // A refused open is answered as the lookup's refusal (S_FALSE with its
    // errors listed): nothing was made either way.
    EXPECT_NE(failed.hr, S_OK) << failed.output.ToJSON();
    EXPECT_FALSE(failed.output.Exists("engInstances"));
    EXPECT_EQ(sessionMode(), modeBefore);
    Save();
    EXPECT_EQ(Count(kitInstances, {kit.ToString()}), 0);
    EXPECT_EQ(Count(storedMode, {ExampleProductStore::kTubeShapeId}), storedBefore);
  }

  const CommandRun made = CreateInstances(frame_, {}, kit.ToString(), editOpen);
  ASSERT_EQ(made.hr, S_OK) << made.output.ToJSON();
  EXPECT_NE(sessionMode(), modeBefore);  // the shape is shared: the open for edit switched it
  Save();
  EXPECT_EQ(Count(kitInstances, {kit.ToString()}), 1);
}

// Another host loaded the same owner and saved instances of its own at the
// orders the session also gave its new ones: every save keeps the owner's
// sibling orders unique, the session's instances after the other host's in
// the order they were made, and the next one made after them all.
TEST_F(OrrinEngItems, SiblingOrdersStayUniqueWhenAnotherHostSavedUnderTheSameOwner) {
  OpenExample();
  AddToScene();
  const char* orders =
      "SELECT sibling_order FROM component WHERE owner = ?1 AND kind = 1 AND deleted = 0 ORDER BY "
      "sibling_order";
  const char* byOrder =
      "SELECT physical_id FROM component WHERE owner = ?1 AND kind = 1 AND deleted = 0 ORDER BY "
      "sibling_order";
  const std::vector<std::string> before =
      StoreReader(StorePath()).Column(orders, {ExampleProductStore::kRootId});
  ASSERT_FALSE(before.empty());
  const int next = std::stoi(before.back()) + 1;
  const CommandRun run = CreateInstances(root_, frame_, "", R"({"nbInstances":2})");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  const std::vector<IdPath> ours = IdPathsOf(run, "engInstances");
  ASSERT_EQ(ours.size(), 2u);

  std::vector<std::string> theirs;
  ChangeStore(StorePath(), [&](QORPLMStore& store) {
    QORPLMComponentRow root, frame;
    QORPLMPhysicalId rootId, frameId;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRootId, rootId), S_OK);
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kFrameId, frameId), S_OK);
    ASSERT_EQ(store.ReadComponent(rootId, root), S_OK);
    ASSERT_EQ(store.ReadComponent(frameId, frame), S_OK);
    QORPLMSaveBatch batch;
    for (int k = 0; k < 2; ++k) {
      batch.created.push_back(QORPLMStoreSeed::Instance(root, frame, next + k, "Other." + std::to_string(k)));
      theirs.push_back(batch.created.back().physicalId.ToString());
    }
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });

  Save();
  const auto unique = [](std::vector<std::string> values) {
    return std::adjacent_find(values.begin(), values.end()) == values.end();
  };
  EXPECT_TRUE(unique(StoreReader(StorePath()).Column(orders, {ExampleProductStore::kRootId})));
  std::vector<std::string> stored = StoreReader(StorePath()).Column(byOrder, {ExampleProductStore::kRootId});
  ASSERT_EQ(stored.size(), before.size() + 4);
  EXPECT_EQ(std::vector<std::string>(stored.end() - 4, stored.end()),
            (std::vector<std::string>{theirs[0], theirs[1], ours[0].back(), ours[1].back()}));

  // The session knows its instances' new orders: the next one follows them.
  const CommandRun more = CreateInstances(root_, frame_, "", "{}");
  ASSERT_EQ(more.hr, S_OK) << more.output.ToJSON();
  const std::vector<IdPath> last = IdPathsOf(more, "engInstances");
  ASSERT_EQ(last.size(), 1u);
  Save();
  EXPECT_TRUE(unique(StoreReader(StorePath()).Column(orders, {ExampleProductStore::kRootId})));
  stored = StoreReader(StorePath()).Column(byOrder, {ExampleProductStore::kRootId});
  EXPECT_EQ(stored.back(), last[0].back());
}

TEST_F(OrrinEngItems, AnItemIsFoundInTheSessionOrOpenedByItsId) {
  QORPLMPhysicalId bell;
  ChangeStore(StorePath(), [&bell](QORPLMStore& store) {
    QORPLMSaveBatch batch;
    batch.created.push_back(QORPLMStoreSeed::Reference("Bell"));
    bell = batch.created.back().physicalId;
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
  OpenExample();
  // No scene: the new occurrences are not handed out.
  CommandRun run = CreateInstances(frame_, {}, ExampleProductStore::kTubeId, "");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], true);
  EXPECT_FALSE(run.output.Exists("engInstances"));
  run = CreateInstances(frame_, {}, bell.ToString(), R"({"openOptions": {"bEditMode": true}})");
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();

  Save();
  EXPECT_EQ(
      Count("SELECT count(*) FROM component WHERE kind = 1 AND owner = ?1 AND target = ?2 AND deleted = 0",
            {ExampleProductStore::kFrameId, ExampleProductStore::kTubeId}),
      3);
  EXPECT_EQ(Count("SELECT count(*) FROM component WHERE kind = 1 AND owner = ?1 AND target = ?2",
                  {ExampleProductStore::kFrameId, bell.ToString()}),
            1);
  // The model opened is still the session's only root.
  EXPECT_EQ(Open(ExampleProductStore::kRootId, true).Result()["status_open"], false);
}

TEST_F(OrrinEngItems, InstanceRequestsThatCannotBeServedMakeNothing) {
  ChangeStore(StorePath(), [](QORPLMStore& store) {
    QORPLMPhysicalId rim;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kRimId, rim), S_OK);
    QORPLMComponentRow row;
    ASSERT_EQ(store.ReadComponent(rim, row), S_OK);
    row.embedded = true;
    QORPLMSaveBatch batch;
    batch.modified.push_back(row);
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
  OpenExample();
  const IdPath nowhere{ExampleProductStore::kRootId, "00"};
  const ordered_json embedded =
      ordered_json::array({{{"severity", 0},
                            {"msgId", "ECInsertNotSupported"},
                            {"msgNLS", "Inserting an Embedded Component is not allowed."}}});
  // The root holds three instances: one more than it can take is refused
  // before any is made, as is the largest count a client can ask for.
  const int oneTooMany = QORPLMMaxInstancesPerReference - 2;
  const auto tooMany = [](long long asked, long long room) {
    return ordered_json::array(
        {{{"severity", 0},
          {"msgId", "TooManyInstances"},
          {"msgNLS", "nbInstances asks for " + std::to_string(asked) + " instances; the owner can hold " +
                         std::to_string(room) + " more."}}});
  };
  const std::string oneTooManyOptions = R"({"nbInstances": )" + std::to_string(oneTooMany) + "}";
  const struct {
    const char* name;
    IdPath owner;
    IdPath selection;
    std::string itemId;
    std::string options;
    int version;
    HRESULT hr;
    ordered_json errorList;  // null: none
  } cases[] = {
      {"OneTooMany", root_, frame_, "", oneTooManyOptions, 2, E_INVALIDARG,
       tooMany(oneTooMany, oneTooMany - 1)},
      {"LargestCount", root_, frame_, "", R"({"nbInstances": 2147483647})", 2, E_INVALIDARG,
       tooMany(2147483647, oneTooMany - 1)},
      {"TooManyVersion1", root_, frame_, "", oneTooManyOptions, 1, E_INVALIDARG, nullptr},
      {"NoOwner", {}, frame_, "", "", 2, E_FAIL, nullptr},
      // A selection without path does not fall back on the id.
      {"SelectionWithoutPath", root_, nowhere, ExampleProductStore::kTubeId, "", 2, E_INVALIDARG, nullptr},
      {"NeitherItem", root_, {}, "", "", 2, E_INVALIDARG, nullptr},
      {"NoInstance", root_, frame_, "", R"({"nbInstances": 0})", 2, E_FAIL, nullptr},
      {"OptionsNotJson", root_, frame_, "", "nbInstances=2", 2, E_INVALIDARG, nullptr},
      {"TooFewPositions", root_, frame_, "",
       R"({"nbInstances": 2, "position": [{"value": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]}]})", 2,
       E_INVALIDARG, nullptr},
      {"ElevenNumbers", root_, frame_, "", R"({"position": [{"value": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0]}]})",
       2, E_INVALIDARG, nullptr},
      {"UnknownId", root_, {}, "5E55100000000000000000000000FFFF", "", 2, E_FAIL, nullptr},
      {"EmbeddedVersion2", frame_, {}, ExampleProductStore::kRimId, "", 2, E_FAIL, embedded},
      {"EmbeddedVersion1", frame_, {}, ExampleProductStore::kRimId, "", 1, E_FAIL, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = CreateInstances(c.owner, c.selection, c.itemId, c.options, c.version);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_FALSE(run.HasResult());
    const ordered_json diagnostic = run.Diagnostic();
    EXPECT_EQ(diagnostic.contains("errorList") ? diagnostic["errorList"] : ordered_json(), c.errorList);
  }
  // Both an id and a selection: the commands never pass both, the service refuses them.
  QORPathElement_var owner, selection;
  ASSERT_EQ(
      QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(ExampleProductStore::kRootId)}, *owner.put()),
      S_OK);
  ASSERT_EQ(QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(ExampleProductStore::kRootId),
                                                 QORUnicodeString(ExampleProductStore::kFrameInstanceId)},
                                                *selection.put()),
            S_OK);
  std::vector<QORPathElement*> made;
  EXPECT_EQ(OrrinEngEngItemServices::CreateEngInstance(owner.get(), "", ExampleProductStore::kTubeId,
                                                       selection.get(), made, nullptr),
            E_INVALIDARG);
  EXPECT_TRUE(made.empty());

  Save();
  EXPECT_EQ(Count(kCountLiveInstances), 7);
}

TEST_F(OrrinEngItems, AFailedInsertionIsRecordedAndTheNextOnesAreStillTried) {
  OpenExample();
  AddToScene();
  const ordered_json refused =
      ordered_json::array({{{"severity", 0}, {"msgNLS", "The insertion was refused."}}});
  const struct {
    const char* name;
    int failing;  // which of the three insertions fails
    int version;
    HRESULT hr;
    bool status;
    size_t handedOut;
    int made;
  } cases[] = {
      // The third insertion's success is the call's code: both made are handed out.
      {"SecondFails", 2, 2, S_OK, true, 2, 2},
      // The last one failed: nothing is handed out, even what was made.
      {"LastFails", 3, 2, S_OK, false, 0, 2},
      // Without collector the first failure ends the loop, and the command
      // fails whole: the instance made before it is taken out again.
      {"SecondFailsVersion1", 2, 1, E_FAIL, false, 0, 0},
  };
  int live = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QORPLMStructureTestHooks::FailInsertion(c.failing);
    const CommandRun run = CreateInstances(root_, frame_, "", R"({"nbInstances": 3})", c.version);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_EQ(IdPathsOf(run, "engInstances").size(), c.handedOut);
    if (c.version == 2) {
      EXPECT_EQ(run.Result(), (ordered_json{{"status_create_eng_instance", c.status}}));
      EXPECT_EQ(run.Diagnostic()["errorList"], refused);
      EXPECT_EQ(run.Diagnostic()["bSkipVMUpdate"], c.handedOut == 0);
    } else {
      EXPECT_FALSE(run.Diagnostic().contains("errorList"));
    }
    Save();
    live += c.made;
    EXPECT_EQ(Count(kCountLiveInstances), live);
  }
}

TEST_F(OrrinEngItems, AnInsertionRefusedByThePlatformIsRecordedWithItsError) {
  ChangeStore(StorePath(), [](QORPLMStore& store) {
    QORPLMPhysicalId wheel;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kWheelId, wheel), S_OK);
    ASSERT_EQ(store.SetEditability(wheel, false, ""), S_OK);
  });
  OpenExample();
  const IdPath front{ExampleProductStore::kRootId, frontWheel_};
  const struct {
    const char* name;
    IdPath owner;
    std::string item;
    ordered_json error;
  } cases[] = {
      // The frame would contain itself: the message only.
      {"Cycle",
       frame_,
       ExampleProductStore::kRootId,
       {{"severity", 0}, {"msgNLS", "Bicycle cannot be placed under Frame assembly."}}},
      // The platform's error, level 3.
      {"NotEditable",
       front,
       ExampleProductStore::kTubeId,
       {{"severity", 1},
        {"msgCatalog", "QORPLMAccess"},
        {"msgId", "OwnerNotEditable"},
        {"msgNLS", "Wheel assembly is not editable."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = CreateInstances(c.owner, {}, c.item, "");
    // Done with errors: the command succeeds and says false.
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result(), (ordered_json{{"status_create_eng_instance", false}}));
    EXPECT_EQ(run.Diagnostic()["errorList"], ordered_json::array({c.error}));
  }
  Save();
  EXPECT_EQ(Count(kCountLiveInstances), 7);
}

// --- Representations -------------------------------------------------------------

TEST_F(OrrinEngItems, ARepresentationIsAddedToAReferenceButNotToAThreeDPart) {
  OpenExample();
  AddToScene();
  QOROmxEventController::SetTestRecording(true);
  const IdPath front{ExampleProductStore::kRootId, frontWheel_};
  Ovn::Parameters in;
  WriteSelection(in, "selection", front);
  in.WriteInt32("designRange", 4);
  in.WriteString("representationName", "Hub");
  CommandRun run = RunEng("OrrinEngCreateRepresentation", in, 2);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  // The second write replaces the first.
  EXPECT_EQ(run.Result(), (ordered_json{{"status", "success"}}));
  EXPECT_EQ(RecordedCreations(), std::vector<std::string>{"orrin_lifecycle/representation_created/1"});
  // Version 1 reads neither range nor name.
  run = RunEng("OrrinEngCreateRepresentation", in, 1);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();

  // A 3D part made here has its shape already.
  const CommandRun part = CreateItem("Bell", R"({"create3DPart": true})", frame_, 2);
  ASSERT_EQ(part.hr, S_OK) << part.output.ToJSON();
  Ovn::Parameters onPart;
  WriteSelection(onPart, "selection", IdPathOf(part, "engItem"));
  run = RunEng("OrrinEngCreateRepresentation", onPart, 2);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  // So has a 3D part of the example store.
  Ovn::Parameters onTube;
  WriteSelection(onTube, "selection",
                 {ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_});
  run = RunEng("OrrinEngCreateRepresentation", onTube, 2);
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(run.Status(), "failure");
  // No selection.
  run = RunEng("OrrinEngCreateRepresentation", Ovn::Parameters(), 2);
  EXPECT_EQ(run.hr, E_INVALIDARG);

  Save();
  const std::vector<std::string> shapes = StoreReader(StorePath())
                                              .Column(
                                                  "SELECT display_name || ':' || ifnull((SELECT value FROM "
                                                  "attribute a WHERE a.physical_id = c.physical_id"
                                                  " AND a.name = 'V_Scale'), '') FROM component c WHERE "
                                                  "owner = ?1 AND kind = 2 ORDER BY display_name",
                                                  {ExampleProductStore::kWheelId});
  EXPECT_EQ(shapes, (std::vector<std::string>{"Hub:SmallScale", "Wheel assembly:NormalScale"}));
  const std::string bell = part.Result().value("physical_id", std::string());
  EXPECT_EQ(Count("SELECT count(*) FROM component WHERE owner = ?1 AND kind = 2", {bell}), 1);
  EXPECT_EQ(
      Count("SELECT count(*) FROM component WHERE owner = ?1 AND kind = 2", {ExampleProductStore::kTubeId}),
      1);
}

// --- Deletions -------------------------------------------------------------------

TEST_F(OrrinEngItems, DeletedInstancesAreMarkedDeletedWhenSaved) {
  ChangeStore(StorePath(), [this](QORPLMStore& store) {
    QORPLMPhysicalId rear;
    ASSERT_EQ(QORPLMPhysicalId::Parse(rearWheel_, rear), S_OK);
    ASSERT_EQ(store.SetEditability(rear, false, ""), S_OK);
  });
  OpenExample();
  const IdPath front{ExampleProductStore::kRootId, frontWheel_};
  const IdPath rear{ExampleProductStore::kRootId, rearWheel_};
  const IdPath tube{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_};
  const struct {
    const char* name;
    std::vector<IdPath> paths;
    HRESULT hr;
  } cases[] = {
      {"Empty", {}, E_INVALIDARG},
      {"Root", {root_}, E_FAIL},
      {"NotEditable", {rear}, E_FAIL},
      // Stops at the root; the command fails whole: the front wheel is kept too.
      {"StopsAtTheFirstFailure", {front, root_, tube}, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = Delete("OrrinEngDeleteEngInstance", c.paths);
    EXPECT_EQ(run.hr, c.hr) << run.output.ToJSON();
    EXPECT_FALSE(run.HasResult());
  }
  // A selection that designates nothing fails the input; the others are not deleted.
  CommandRun run = Delete("OrrinEngDeleteEngInstance", {tube, {ExampleProductStore::kRootId, "00"}});
  EXPECT_EQ(run.hr, E_FAIL);
  run = Delete("OrrinEngDeleteEngInstance", {tube});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status_delete_eng_instance", true}}));

  Save();
  const StoreReader reader(StorePath());
  EXPECT_EQ(Stored(frontWheel_).at(4), "0");
  EXPECT_EQ(Stored(topTube_).at(4), "1");
  EXPECT_EQ(Stored(rearWheel_).at(4), "0");
  EXPECT_EQ(Count(kCountLiveInstances), 6);
  // The references stay.
  EXPECT_EQ(Stored(ExampleProductStore::kWheelId).at(4), "0");
  EXPECT_EQ(Stored(ExampleProductStore::kTubeId).at(4), "0");
}

// A deletion answered as a failure removes nothing, whichever of its paths
// failed: one instance or representation selected twice (the second removal
// finds it gone), or a path that cannot be deleted after one that could. The
// session still holds each one (a deletion of it alone works afterwards), and
// the save in between stores none of them deleted.
TEST_F(OrrinEngItems, ADeletionThatFailsRemovesNothing) {
  OpenExample();
  AddToScene();
  const IdPath front{ExampleProductStore::kRootId, frontWheel_};
  const IdPath tube{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_};
  const IdPath shape{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_,
                     tubeShapeInstance_};
  const size_t live = QORPLMStructureTestHooks::LiveOccurrences();
  const struct {
    const char* name;
    const char* command;
    std::vector<IdPath> paths;
  } rows[] = {
      {"instance twice", "OrrinEngDeleteEngInstance", {tube, tube}},
      {"then the root", "OrrinEngDeleteEngInstance", {front, tube, root_}},
      {"representation twice", "OrrinEngDeleteRepresentation", {shape, shape}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandRun run = Delete(row.command, row.paths);
    EXPECT_EQ(run.hr, E_FAIL) << run.output.ToJSON();
    EXPECT_EQ(run.Status(), "failure");
    EXPECT_EQ(QORPLMStructureTestHooks::LiveOccurrences(), live);
  }
  Save();
  EXPECT_EQ(Stored(topTube_).at(4), "0");
  EXPECT_EQ(Stored(frontWheel_).at(4), "0");
  EXPECT_EQ(Stored(tubeShapeInstance_).at(4), "0");

  for (const auto& [command, path] :
       {std::pair{"OrrinEngDeleteRepresentation", shape}, std::pair{"OrrinEngDeleteEngInstance", tube},
        std::pair{"OrrinEngDeleteEngInstance", front}}) {
    const CommandRun run = Delete(command, {path});
    EXPECT_EQ(run.hr, S_OK) << command << " " << run.output.ToJSON();
  }
  Save();
  EXPECT_EQ(Stored(topTube_).at(4), "1");
  EXPECT_EQ(Stored(frontWheel_).at(4), "1");
  EXPECT_EQ(Stored(tubeShapeInstance_).at(4), "1");
}

TEST_F(OrrinEngItems, AnInstanceMadeAndDeletedBeforeASaveLeavesNoRow) {
  OpenExample();
  AddToScene();
  const CommandRun made = CreateInstances(root_, frame_, "", "");
  ASSERT_EQ(made.hr, S_OK) << made.output.ToJSON();
  const std::vector<IdPath> paths = IdPathsOf(made, "engInstances");
  ASSERT_EQ(paths.size(), 1u);
  const CommandRun run = Delete("OrrinEngDeleteEngInstance", paths);
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  Save();
  EXPECT_TRUE(Stored(paths[0].back()).empty());
  EXPECT_EQ(Count(kCountLiveInstances), 7);
}

TEST_F(OrrinEngItems, DeletedRepresentationsStayDeletedOverLaterSaves) {
  OpenExample();
  const IdPath shape{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_,
                     tubeShapeInstance_};
  // A product occurrence is no representation occurrence.
  CommandRun run = Delete("OrrinEngDeleteRepresentation", {frame_});
  EXPECT_EQ(run.hr, E_FAIL);
  run = Delete("OrrinEngDeleteRepresentation", {});
  EXPECT_EQ(run.hr, E_INVALIDARG);

  run = Delete("OrrinEngDeleteRepresentation", {shape});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  EXPECT_EQ(run.Result(), (ordered_json{{"status", "success"}}));
  Save();
  EXPECT_EQ(Stored(tubeShapeInstance_).at(4), "1");
  // The shape itself stays.
  EXPECT_EQ(Stored(ExampleProductStore::kTubeShapeId).at(4), "0");

  // A later save does not write the removal again.
  run = Delete("OrrinEngDeleteEngInstance", {{ExampleProductStore::kRootId, rearWheel_}});
  ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  Save();
  EXPECT_EQ(Stored(rearWheel_).at(4), "1");
  EXPECT_EQ(Count("SELECT revision FROM component WHERE physical_id = ?1", {tubeShapeInstance_}), 2);
  const auto integrity = StoreReader(StorePath()).Column("PRAGMA integrity_check", {});
  EXPECT_EQ(integrity, std::vector<std::string>{"ok"});
}

// A command given many selections under one owner walks the owner's children
// no more often than with one selection, whether it reads or removes them;
// its answers are those of the selections taken one at a time, and what it
// removed is no longer found.
TEST_F(OrrinEngItems, ManySelectionsUnderOneOwnerCostNoMoreWalksOfItsChildrenThanOne) {
  OpenExample();
  AddToScene();
  const CommandRun made = CreateInstances(root_, frame_, "", R"({"nbInstances": 41})");
  ASSERT_EQ(made.hr, S_OK) << made.output.ToJSON();
  const std::vector<IdPath> paths = IdPathsOf(made, "engInstances");
  ASSERT_EQ(paths.size(), 41u);
  const std::vector<IdPath> first(paths.begin(), paths.begin() + 1);
  const std::vector<IdPath> kept(paths.begin(), paths.begin() + 21);
  const std::vector<IdPath> removedAlone(paths.begin() + 21, paths.begin() + 22);
  const std::vector<IdPath> removed(paths.begin() + 22, paths.end());

  const auto getAttributes = [this](const std::vector<IdPath>& selections,
                                    std::vector<QORUnicodeString>& answers) {
    Ovn::Parameters in;
    in.WriteString("attributes", R"({"engineeringVersion":["V_Name"],"engineeringInstance":["V_Name"]})");
    WriteSelections(in, "selections", selections);
    const CommandRun run = Run(session_, "OrrinSessionGetAttributes", in);
    answers.clear();
    if (run.hr == S_OK) {
      EXPECT_EQ(run.output.ReadStringArray("attributes", answers), S_OK);
    }
    return run.hr;
  };
  // The walks of every owner's children that a command makes.
  const auto walks = [](const std::function<void()>& command) {
    QORPLMStructureTestHooks::Reset();
    command();
    return QORPLMStructureTestHooks::OccurrenceChildPasses();
  };

  std::vector<QORUnicodeString> one, many;
  const struct {
    const char* name;
    std::function<void()> alone, together;
  } cases[] = {
      {"OrrinSessionGetAttributes", [&] { EXPECT_EQ(getAttributes(first, one), S_OK); },
       [&] { EXPECT_EQ(getAttributes(kept, many), S_OK); }},
      {"OrrinEngDeleteEngInstance",
       [&] { EXPECT_EQ(Delete("OrrinEngDeleteEngInstance", removedAlone).hr, S_OK); },
       [&] { EXPECT_EQ(Delete("OrrinEngDeleteEngInstance", removed).hr, S_OK); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t alone = walks(c.alone);
    EXPECT_EQ(walks(c.together), alone);
  }

  // The answers of the list are those of each selection alone, in order.
  ASSERT_EQ(many.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(getAttributes({kept[i]}, one), S_OK);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], many[i]);
  }
  // Removed instances are no longer found, alone or among kept ones.
  for (const std::vector<IdPath>& selections :
       {removedAlone, removed, std::vector<IdPath>{kept[0], removed[3]}}) {
    EXPECT_EQ(getAttributes(selections, many), E_FAIL);
  }
  Save();
  EXPECT_EQ(
      Count("SELECT count(*) FROM component WHERE kind = 1 AND owner = ?1 AND target = ?2 AND deleted = 0",
            {ExampleProductStore::kRootId, ExampleProductStore::kFrameId}),
      1 + static_cast<int>(kept.size()));
  for (const IdPath& path : removed) EXPECT_TRUE(Stored(path.back()).empty()) << path.back();
}

// A session of single edits: making or removing one instance looks at as
// many children among 48 siblings as among 8 (the synchronisation after it
// follows what changed, the command finds the new instance by itself), and
// what the edits leave is saved.
TEST_F(OrrinEngItems, SingleEditsLookAtAsManyChildrenAmongManySiblingsAsAmongFew) {
  OpenExample();
  AddToScene();
  std::vector<IdPath> made;
  const struct {
    const char* name;
    std::function<void()> edit;
  } edits[] = {
      {"OrrinEngCreateEngInstance",
       [&] {
         const CommandRun run = CreateInstances(root_, frame_, "", "");
         ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
         const std::vector<IdPath> one = IdPathsOf(run, "engInstances");
         ASSERT_EQ(one.size(), 1u);
         made.push_back(one.front());
       }},
      {"OrrinEngDeleteEngInstance",
       [&] {
         ASSERT_FALSE(made.empty());
         EXPECT_EQ(Delete("OrrinEngDeleteEngInstance", {made.front()}).hr, S_OK);
         made.erase(made.begin());
       }},
  };
  constexpr int kEdits = 3;
  int64_t looked[2][2] = {};  // per number of siblings, per edit
  const char* const siblings[] = {R"({"nbInstances": 8})", R"({"nbInstances": 40})"};
  for (int round = 0; round < 2; ++round) {
    const CommandRun more = CreateInstances(root_, frame_, "", siblings[round]);
    ASSERT_EQ(more.hr, S_OK) << more.output.ToJSON();
    const std::vector<IdPath> paths = IdPathsOf(more, "engInstances");
    made.insert(made.end(), paths.begin(), paths.end());
    for (int e = 0; e < 2; ++e) {
      SCOPED_TRACE(edits[e].name);
      QORPLMStructureTestHooks::Reset();
      for (int i = 0; i < kEdits; ++i) edits[e].edit();
      looked[round][e] = QORPLMStructureTestHooks::ChildrenVisited();
    }
  }
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(edits[e].name);
    EXPECT_GT(looked[0][e], 0);
    EXPECT_EQ(looked[1][e], looked[0][e]);
  }
  Save();
  EXPECT_EQ(
      Count("SELECT count(*) FROM component WHERE kind = 1 AND owner = ?1 AND target = ?2 AND deleted = 0",
            {ExampleProductStore::kRootId, ExampleProductStore::kFrameId}),
      1 + static_cast<int>(made.size()));
  for (const IdPath& path : made) EXPECT_FALSE(Stored(path.back()).empty()) << path.back();
}

// Removals and creations in turn: each new instance is placed after every
// sibling made before it, removed ones whatever their place, and the orders
// are found once for them all, not again after each removal.
TEST_F(OrrinEngItems, InstancesMadeBetweenRemovalsFollowEverySiblingAndTheOrdersAreFoundOnce) {
  OpenExample();
  AddToScene();
  const auto makeOne = [this] {
    const CommandRun run = CreateInstances(root_, frame_, "", "");
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    const std::vector<IdPath> made = IdPathsOf(run, "engInstances");
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? IdPath() : made.front();
  };
  std::vector<std::string> made;  // instance ids in the order they were made
  made.push_back(makeOne().back());
  made.push_back(makeOne().back());
  QORPLMStructureTestHooks::Reset();
  const IdPath front{ExampleProductStore::kRootId, frontWheel_};
  const struct {
    const char* name;
    std::function<IdPath()> removed;
  } rounds[] = {
      {"TheLastMade",
       [&] {
         return IdPath{ExampleProductStore::kRootId, made.back()};
       }},
      {"TheLastMadeAgain",
       [&] {
         return IdPath{ExampleProductStore::kRootId, made.back()};
       }},
      {"AnEarlierOne",
       [&] {
         return IdPath{ExampleProductStore::kRootId, made.front()};
       }},
      {"AStoredOne", [&] { return front; }},
      {"TheLastMadeOnceMore",
       [&] {
         return IdPath{ExampleProductStore::kRootId, made.back()};
       }},
  };
  std::vector<std::string> removed;
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.name);
    const IdPath gone = round.removed();
    const CommandRun run = Delete("OrrinEngDeleteEngInstance", {gone});
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    removed.push_back(gone.back());
    made.erase(std::remove(made.begin(), made.end(), gone.back()), made.end());
    made.push_back(makeOne().back());
  }
  EXPECT_LE(QORPLMStructureTestHooks::InstanceOrderPasses(), 1);

  Save();
  // The live instances of the root by their stored order: the seeded ones,
  // then the ones made, in the order they were made; no order twice.
  const auto ordered =
      StoreReader(StorePath())
          .Column(
              "SELECT physical_id FROM component WHERE owner = ?1 AND kind = 1 AND deleted = 0 "
              "ORDER BY sibling_order",
              {ExampleProductStore::kRootId});
  ASSERT_EQ(ordered.size(), 2 + made.size());
  EXPECT_EQ(std::vector<std::string>(ordered.end() - static_cast<std::ptrdiff_t>(made.size()), ordered.end()),
            made);
  EXPECT_EQ(Count("SELECT count(DISTINCT sibling_order) FROM component WHERE owner = ?1 AND kind = 1 AND "
                  "deleted = 0",
                  {ExampleProductStore::kRootId}),
            static_cast<int>(ordered.size()));
  for (const std::string& id : removed) {
    SCOPED_TRACE(id);
    EXPECT_EQ(std::find(ordered.begin(), ordered.end(), id), ordered.end());
  }
}

// The same for representations: each new one follows every representation
// made before it, whichever were removed between, and the orders are found
// once for them all.
TEST_F(OrrinEngItems, RepresentationsMadeBetweenRemovalsFollowEverySiblingAndTheOrdersAreFoundOnce) {
  OpenExample();
  AddToScene();
  const IdPath front{ExampleProductStore::kRootId, frontWheel_};
  const auto make = [&](const char* name) {
    Ovn::Parameters in;
    WriteSelection(in, "selection", front);
    in.WriteString("representationName", name);
    const CommandRun run = RunEng("OrrinEngCreateRepresentation", in, 2);
    EXPECT_EQ(run.hr, S_OK) << name << ' ' << run.output.ToJSON();
  };
  // The selection of the representation of that name under the front wheel.
  const auto selectionOf = [&](const std::string& name) {
    QORPathElement_var path;
    EXPECT_EQ(QORRootOccurrenceMgr::ResolveIdPath({QORUnicodeString(front[0]), QORUnicodeString(front[1])},
                                                  *path.put()),
              S_OK);
    const QORIPLMNavOccurrence_var wheel(path ? path->GetElement(path->GetSize()).get() : nullptr);
    for (const QORIPLMNavRepOccurrence_var& rep : Reps(wheel.get())) {
      QORIPLMNavRepReference_var shape;
      if (SUCCEEDED(rep->GetRepReference(*shape.put())) && shape->GetDisplayName().str() == name)
        return IdPath{front[0], front[1], ObjectId(rep.get())};
    }
    ADD_FAILURE() << "no representation " << name;
    return IdPath{};
  };
  QORPLMStructureTestHooks::Reset();
  for (const char* name : {"R1", "R2", "R3"}) make(name);
  for (const char* name : {"R3", "R1"}) {
    SCOPED_TRACE(name);
    const CommandRun run = Delete("OrrinEngDeleteRepresentation", {selectionOf(name)});
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  }
  for (const char* name : {"R4", "R5"}) make(name);
  EXPECT_LE(QORPLMStructureTestHooks::InstanceOrderPasses(), 1);

  Save();
  const char* sql =
      "SELECT r.display_name FROM component i JOIN component r ON r.physical_id = i.target "
      "WHERE i.owner = ?1 AND i.kind = 3 AND i.deleted = 0 ORDER BY i.sibling_order";
  EXPECT_EQ(StoreReader(StorePath()).Column(sql, {ExampleProductStore::kWheelId}),
            (std::vector<std::string>{"R2", "R4", "R5"}));
  EXPECT_EQ(Count("SELECT count(DISTINCT sibling_order) FROM component WHERE owner = ?1 AND kind = 3 AND "
                  "deleted = 0",
                  {ExampleProductStore::kWheelId}),
            3);
}

TEST_F(OrrinEngItems, ASaveThatFailsAtAnyStepWritesNothingAndTheNextWritesEverything) {
  OpenExample();
  AddToScene();
  const CommandRun item = CreateItem("Bell", R"({"createRepresentation": true})", frame_, 3, 2);
  ASSERT_EQ(item.hr, S_OK) << item.output.ToJSON();
  ASSERT_EQ(CreateInstances(root_, frame_, "", "").hr, S_OK);
  ASSERT_EQ(Delete("OrrinEngDeleteEngInstance", {{ExampleProductStore::kRootId, frontWheel_}}).hr, S_OK);
  ASSERT_EQ(Delete("OrrinEngDeleteRepresentation",
                   {{ExampleProductStore::kRootId, ExampleProductStore::kFrameInstanceId, topTube_,
                     tubeShapeInstance_}})
                .hr,
            S_OK);
  const char* snapshot =
      "SELECT (SELECT group_concat(physical_id || ':' || revision || ':' || deleted, ',') FROM"
      " (SELECT * FROM component ORDER BY physical_id)) || '|' || (SELECT count(*) FROM attribute)";
  const std::string before = StoreReader(StorePath()).Column(snapshot, {}).at(0);
  uint64_t n = 1;
  for (; n < 100; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    QORPLMStoreFaultInjector injector;
    injector.FailNthCall(n, E_FAIL);
    injector.Install();
    const CommandRun run = RunSession("OrrinSessionSave");
    injector.Remove();
    if (injector.GetFailureCount() == 0) {
      EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
      break;
    }
    EXPECT_EQ(run.Result()["status_save"], false) << run.output.ToJSON();
    const StoreReader reader(StorePath());
    ASSERT_EQ(reader.Column("PRAGMA integrity_check", {}), std::vector<std::string>{"ok"});
    ASSERT_EQ(reader.Column(snapshot, {}).at(0), before);
  }
  EXPECT_GT(n, 1u);
  const std::string bell = item.Result().value("physical_id", std::string());
  EXPECT_EQ(Stored(bell).at(1), "Bell");
  EXPECT_EQ(Attribute(OwnedBy(bell, 2), "V_Scale"), "LargeScale");
  EXPECT_EQ(Stored(frontWheel_).at(4), "1");
  EXPECT_EQ(Stored(tubeShapeInstance_).at(4), "1");
  // Bell's instance and a second frame in, the front wheel out.
  EXPECT_EQ(Count(kCountLiveInstances), 8);
}

TEST_F(OrrinEngItems, AnObjectIsEditableUnlessTheStoreSaysOtherwise) {
  ChangeStore(StorePath(), [](QORPLMStore& store) {
    QORPLMPhysicalId wheel;
    ASSERT_EQ(QORPLMPhysicalId::Parse(ExampleProductStore::kWheelId, wheel), S_OK);
    ASSERT_EQ(store.SetEditability(wheel, true, "someone-else"), S_OK);
  });
  OpenExample();
  bool editable = true;
  EXPECT_EQ(OrrinEngEngItemServices::IsEditable(nullptr, editable), E_FAIL);
  for (const auto& [id, expected] :
       {std::pair{ExampleProductStore::kFrameId, true}, std::pair{ExampleProductStore::kWheelId, false}}) {
    SCOPED_TRACE(id);
    QORBaseUnknown_var object;
    ASSERT_EQ(OrrinEngOpenSaveServices::SearchComponentInSession(id, IID_QORBaseUnknown, object.put_void()),
              S_OK);
    editable = !expected;
    EXPECT_EQ(OrrinEngEngItemServices::IsEditable(object.get(), editable), S_OK);
    EXPECT_EQ(editable, expected);
  }
}

// A new instance or item is placed only by a rotation and a translation:
// anything else is refused, with the reason from version 2, before anything
// is made, and the store keeps what it had.
TEST_F(OrrinEngItems, AnInstanceOrItemIsNotMadeWithAPlacementThatIsNoRotationAndTranslation) {
  OpenExample();
  const int before = Count("SELECT count(*) FROM component");
  const ordered_json refusal = ordered_json::array(
      {{{"severity", 0},
        {"msgId", "InvalidPosition"},
        {"msgNLS",
         "The position is not a rotation and a translation: its three vectors must be of unit length, "
         "perpendicular and right-handed, and each coordinate of its translation finite and within 1e12."}}});
  const auto instanceOptions = [](const std::vector<std::vector<double>>& positions) {
    ordered_json entries = ordered_json::array();
    for (const auto& p : positions) entries.push_back({{"value", p}});
    return ordered_json{{"nbInstances", positions.size()}, {"position", entries}}.dump();
  };
  const std::vector<double> good = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
  const struct {
    const char* name;
    std::vector<double> position;
    int version;
  } cases[] = {
      {"Flattened", {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0}, 2},
      {"ScaledToOverflow", {1e308, 0, 0, 0, 1e308, 0, 0, 0, 1e308, 0, 0, 0}, 2},
      {"OffsetToOverflow", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1e308, 0, 0}, 2},
      {"Mirrored", {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0}, 2},
      {"FlattenedVersion1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ordered_json expected = c.version > 1 ? refusal : ordered_json();
    // The bad placement second: the first instance is not made either.
    const CommandRun instances =
        CreateInstances(root_, frame_, "", instanceOptions({good, c.position}), c.version);
    EXPECT_EQ(instances.hr, E_INVALIDARG) << instances.output.ToJSON();
    EXPECT_FALSE(instances.HasResult());
    ordered_json diagnostic = instances.Diagnostic();
    EXPECT_EQ(diagnostic.contains("errorList") ? diagnostic["errorList"] : ordered_json(), expected);

    const CommandRun item =
        CreateItem("Bell", ordered_json{{"position", c.position}}.dump(), frame_, c.version);
    EXPECT_EQ(item.hr, E_INVALIDARG) << item.output.ToJSON();
    EXPECT_FALSE(item.HasResult());
    diagnostic = item.Diagnostic();
    EXPECT_EQ(diagnostic.contains("errorList") ? diagnostic["errorList"] : ordered_json(), expected);
  }
  EXPECT_EQ(RunSession("OrrinSessionIsModified").Result().dump(), R"({"status_isModified":false})");
  Save();
  EXPECT_EQ(Count("SELECT count(*) FROM component"), before);

  // The same request placed by rotations is made.
  const CommandRun made = CreateInstances(root_, frame_, "", instanceOptions({good, good}), 2);
  EXPECT_EQ(made.hr, S_OK) << made.output.ToJSON();
}

}  // namespace
}  // namespace orrinengtest
