// Shared pieces of the load-mode and selection tests: a small plant seeded
// into a fresh store per test, the command libraries loaded by name through
// the host's loader, commands run as the host runs them, selection objects
// made from id paths, and an independent reader of the store file.
//
// The plant (ids below):
//   Plant (root, with its own shape "Layout")
//   +- Cell.1 -> Cell (flexible where the test asks for it)
//   |  +- Robot.1 -> Robot (shape "Robot shape")
//   |  |  +- Gripper.1 -> Gripper
//   |  +- Robot.2 -> Robot (marked as not repositionable)
//   +- Conveyor.1 -> Conveyor (shape "Conveyor shape")
// So the robot's shape is shown twice under the cell.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"
#include "QORListPtrOvnSelectionObject.h"
#include "QOROmxEventController.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"
#include "QORRootOccurrenceMgr.h"
#include "QORSession.h"
#include "QORTestSupport.h"

namespace orrinengloadtest {

using ordered_json = nlohmann::ordered_json;

// References.
inline constexpr const char* kPlant = "10AD000000000000000000000000A001";
inline constexpr const char* kCell = "10AD000000000000000000000000A002";
inline constexpr const char* kRobot = "10AD000000000000000000000000A003";
inline constexpr const char* kConveyor = "10AD000000000000000000000000A004";
inline constexpr const char* kGripper = "10AD000000000000000000000000A005";
// Instances (the object ids of their occurrences).
inline constexpr const char* kCell1 = "10AD000000000000000000000000B001";
inline constexpr const char* kConveyor1 = "10AD000000000000000000000000B002";
inline constexpr const char* kRobot1 = "10AD000000000000000000000000B003";
inline constexpr const char* kRobot2 = "10AD000000000000000000000000B004";
inline constexpr const char* kGripper1 = "10AD000000000000000000000000B005";
// Representation references (shapes).
inline constexpr const char* kLayoutShape = "10AD000000000000000000000000C001";
inline constexpr const char* kRobotShape = "10AD000000000000000000000000C003";
inline constexpr const char* kConveyorShape = "10AD000000000000000000000000C004";
// Representation instances (the object ids of their representation occurrences).
inline constexpr const char* kLayoutRep = "10AD000000000000000000000000D001";
inline constexpr const char* kRobotRep = "10AD000000000000000000000000D003";
inline constexpr const char* kConveyorRep = "10AD000000000000000000000000D004";

inline constexpr const char* kUser = "planner";
inline constexpr const char* kPassword = "planner-pw";

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder : public qortest::TempFolder {
 public:
  TempFolder() : qortest::TempFolder("orrinengload") {}
};

inline QORPLMPhysicalId Pid(const char* text) {
  QORPLMPhysicalId id;
  EXPECT_EQ(QORPLMPhysicalId::Parse(text, id), S_OK) << text;
  return id;
}

inline QORPLMComponentRow WithId(QORPLMComponentRow row, const char* id) {
  EXPECT_EQ(QORPLMPhysicalId::Parse(id, row.physicalId), S_OK) << id;
  return row;
}

// Seeds the plant. cellFlexible makes Cell.1 flexible, so that the robots
// under it can be repositioned (Robot.2 never can).
inline HRESULT SeedPlant(const std::filesystem::path& folder, bool cellFlexible, std::string& error) {
  std::unique_ptr<QORPLMStore> store;
  QORPLMStoreError openError;
  if (const HRESULT hr = QORPLMStore::Open(folder, store, &openError); FAILED(hr)) {
    error = "cannot open the store: " + openError.message;
    return hr;
  }
  RETURN_IF_FAILED(QORPLMStoreSeed::DefineStandardTypes(*store));
  using Seed = QORPLMStoreSeed;
  const QORPLMComponentRow plant = WithId(Seed::Reference("Plant"), kPlant);
  const QORPLMComponentRow cell = WithId(Seed::Reference("Cell"), kCell);
  const QORPLMComponentRow robot = WithId(Seed::Reference("Robot", "3DPart"), kRobot);
  const QORPLMComponentRow conveyor = WithId(Seed::Reference("Conveyor", "3DPart"), kConveyor);
  const QORPLMComponentRow gripper = WithId(Seed::Reference("Gripper", "3DPart"), kGripper);

  QORPLMComponentRow cell1 = WithId(Seed::Instance(plant, cell, 1, "Cell.1"), kCell1);
  cell1.rigidity = cellFlexible ? 0 : 1;
  QORPLMComponentRow robot2 = WithId(Seed::Instance(cell, robot, 2, "Robot.2"), kRobot2);
  robot2.repositionability = 1;
  const QORPLMComponentRow layout = WithId(Seed::RepReference(plant, "Layout"), kLayoutShape);
  const QORPLMComponentRow robotShape = WithId(Seed::RepReference(robot, "Robot shape"), kRobotShape);
  const QORPLMComponentRow conveyorShape =
      WithId(Seed::RepReference(conveyor, "Conveyor shape"), kConveyorShape);

  QORPLMSaveBatch batch;
  batch.created = {plant,
                   cell,
                   robot,
                   conveyor,
                   gripper,
                   cell1,
                   WithId(Seed::Instance(plant, conveyor, 2, "Conveyor.1"), kConveyor1),
                   WithId(Seed::Instance(cell, robot, 1, "Robot.1"), kRobot1),
                   robot2,
                   WithId(Seed::Instance(robot, gripper, 1, "Gripper.1"), kGripper1),
                   layout,
                   robotShape,
                   conveyorShape,
                   WithId(Seed::RepInstance(plant, layout, 1), kLayoutRep),
                   WithId(Seed::RepInstance(robot, robotShape, 1), kRobotRep),
                   WithId(Seed::RepInstance(conveyor, conveyorShape, 1), kConveyorRep)};
  std::vector<QORPLMRefusal> refused;
  if (const HRESULT hr = store->SaveBatch(batch, kUser, refused); FAILED(hr)) {
    error = "cannot write the plant: " + store->GetLastError().message;
    return hr;
  }
  RETURN_IF_FAILED(store->AddAccount(kUser, kPassword));
  return S_OK;
}

// A read-only SQLite connection of its own on a store file.
class StoreReader : public qortest::StoreReader {
 public:
  using qortest::StoreReader::StoreReader;

  // The stored load mode of a representation; -1 when there is no such row.
  int LoadMode(const char* physicalId) const {
    const auto values = Column("SELECT load_mode FROM component WHERE physical_id = ?1", {physicalId});
    return values.empty() || values.front() == "NULL" ? -1 : std::stoi(values.front());
  }
};

using qortest::CommandRun;

// The path an id path designates in the session (reference for the caller
// through the handle); null when it designates nothing.
inline QORPathElement_var PathOf(const std::vector<const char*>& ids) {
  std::vector<QORUnicodeString> idPath(ids.begin(), ids.end());
  QORPathElement_var path;
  if (FAILED(QORRootOccurrenceMgr::ResolveIdPath(idPath, *path.put()))) return nullptr;
  return path;
}

// The objects of a path, top first, for identity checks.
inline std::vector<QORBaseUnknown*> ElementsOf(QORPathElement* path) {
  std::vector<QORBaseUnknown*> elements;
  if (!path) return elements;
  for (int i = 1; i <= path->GetSize(); ++i) elements.push_back(path->GetElement(i).get());
  return elements;
}

inline std::vector<std::string> IdsOf(const OvnSelectionObject& selection) {
  std::vector<std::string> ids;
  for (const QORUnicodeString& id : selection.GetIdPath()) ids.push_back(id.str());
  return ids;
}

// The lifecycle events recorded so far, as "key/name/number/argument".
inline std::vector<std::string> RecordedLifecycleEvents() {
  std::vector<std::string> events;
  for (const QOREventRecordEntry& e : QOROmxEventController::GetTestRecord()) {
    std::string argument = e.kind == QOREventArgument::Kind::Integer ? std::to_string(e.integer) : "-";
    events.push_back(e.key.str() + "/" + e.eventName.str() + "/" + std::to_string(e.number) + "/" + argument);
  }
  return events;
}

// A fixture with the plant's store, the session library loaded by name, a
// connection of the test provider and the plant open.
class PlantTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session_ = loader_.Load("OrrinSessionServer", error);
    ASSERT_NE(session_, nullptr) << error;
    ASSERT_FALSE(store_.path().empty());
    ASSERT_EQ(SeedPlant(store_.path(), CellFlexible(), error), S_OK) << error;
  }

  void TearDown() override {
    QOROmxEventController::SetTestRecording(false);
    QOROmxEventController::ClearTestRecord();
    if (QORSession* session = QORSession::GetPtrSession())
      QORSession::DeleteSession(session->GetName().ConvertToChar());
  }

  virtual bool CellFlexible() const { return false; }

  // Loads the engineering library by name, as the host does.
  void LoadEngineering() {
    std::string error;
    engineering_ = loader_.Load("OrrinEngCoreModelServer", error);
    ASSERT_NE(engineering_, nullptr) << error;
  }

  // Creates the command in library, runs it through OnCommand and deletes it.
  CommandRun Run(const BrelLoadedLibrary* library, const char* command, const Ovn::Parameters& in,
                 int version = 1) {
    CommandRun run;
    if (!library) {
      ADD_FAILURE() << "library not loaded for " << command;
      return run;
    }
    BrelCommand op = library->CreateCommand(node_, command, version);
    if (!op) {
      ADD_FAILURE() << "no command " << command;
      return run;
    }
    BrelResult result = op->OnCommand(in, channel_);
    run.hr = result.hr;
    run.output = std::move(result.output);
    return run;
  }

  CommandRun RunSession(const char* command, const ordered_json& paramInput, int version = 1) {
    Ovn::Parameters in;
    in.WriteString("param_input", paramInput.dump());
    return Run(session_, command, in, version);
  }

  // Connects the test provider to the plant's store and opens the plant.
  void OpenPlant(bool editMode) {
    CommandRun run =
        RunSession("OrrinSessionConnect", {{"_urlVaultra", store_.str()},
                                           {"_loginTicket", std::string(kUser) + "|" + kPassword},
                                           {"_tenant", "TST"}});
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    run = RunSession("OrrinSessionOpen",
                     {{"_physicalId", kPlant}, {"_openOptions", {{"bEditMode", editMode}}}}, 2);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    ASSERT_EQ(run.Result()["status_open"], true) << run.output.ToJSON();
  }

  // A selection object of the path that ids designate, in a view tree of the test's own.
  std::unique_ptr<OvnSelectionObject> Selection(const std::vector<const char*>& ids) {
    const QORPathElement_var path = PathOf(ids);
    EXPECT_TRUE(path) << "nothing at " << ids.back();
    if (!path) return nullptr;
    QORListPtrOvnSelectionObject made;
    EXPECT_EQ(OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(path.get(), *key_.get(), made),
              S_OK);
    return made.Size() > 0 ? made.Detach(1) : nullptr;
  }

  // Writes the selections of these id paths as the object array name.
  void WriteSelections(Ovn::Parameters& in, const char* name,
                       const std::vector<std::vector<const char*>>& paths) {
    std::vector<std::unique_ptr<OvnSelectionObject>> owned;
    std::vector<OvnSelectionObject*> selections;
    for (const auto& ids : paths) {
      owned.push_back(Selection(ids));
      selections.push_back(owned.back().get());
    }
    ASSERT_EQ(OrrinTypedObjectServices::WriteObjectArray(in, name, OvnSelectionObject::_Type, selections),
              S_OK);
  }

  // A selection as the client sends it: the nested set of its id path and tree key.
  Ovn::Parameters SelectionSet(const std::vector<const char*>& ids) const {
    std::string idPath;
    for (const char* id : ids) idPath += (idPath.empty() ? "" : "/") + std::string(id);
    Ovn::Parameters nested;
    EXPECT_EQ(nested.WriteString("idPath", idPath), S_OK);
    EXPECT_EQ(nested.WriteString("treeKey", key_->GetKeyId()), S_OK);
    return nested;
  }

  void WriteSelection(Ovn::Parameters& in, const char* name, const std::vector<const char*>& ids) {
    const std::unique_ptr<OvnSelectionObject> selection = Selection(ids);
    ASSERT_TRUE(selection);
    ASSERT_EQ(OrrinTypedObjectServices::WriteObject(in, name, OvnSelectionObject::_Type, *selection), S_OK);
  }

  // "loadMode" of OrrinEngGetLoadMode for these component ids; empty on failure.
  std::vector<std::string> ModesOf(const std::vector<const char*>& componentIds) {
    Ovn::Parameters in;
    in.WriteStringArray("componentIds",
                        std::vector<QORUnicodeString>(componentIds.begin(), componentIds.end()));
    const CommandRun run = Run(engineering_, "OrrinEngGetLoadMode", in);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    if (!run.HasResult()) return {};
    return run.Result()["loadMode"].get<std::vector<std::string>>();
  }

  // OrrinEngChangeLoadMode by component id.
  CommandRun ChangeById(const char* targetMode, const char* componentId) {
    Ovn::Parameters in;
    in.WriteString("targetmode", targetMode);
    in.WriteString("componentId", componentId);
    return Run(engineering_, "OrrinEngChangeLoadMode", in);
  }

  // OrrinEngChangeLoadMode by a selection of the path of ids.
  CommandRun ChangeBySelection(const char* targetMode, const std::vector<const char*>& ids) {
    Ovn::Parameters in;
    in.WriteString("targetmode", targetMode);
    WriteSelection(in, "selection", ids);
    return Run(engineering_, "OrrinEngChangeLoadMode", in);
  }

  // The session's load modes of the three shapes: layout, robot, conveyor.
  std::vector<std::string> SessionModes() { return ModesOf({kLayoutShape, kRobotShape, kConveyorShape}); }

  // The stored load modes of the three shapes, as the last switch of each
  // wrote them (an open applies its loading rule in the session only).
  std::vector<int> StoredModes() const {
    const StoreReader reader(store_.path());
    return {reader.LoadMode(kLayoutShape), reader.LoadMode(kRobotShape), reader.LoadMode(kConveyorShape)};
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* session_ = nullptr;
  const BrelLoadedLibrary* engineering_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
  TempFolder store_;
  OvnSharableVar<OvnViewTreeKey> key_ = [] {
    OvnSharableVar<OvnViewTreeKey> key;
    key.attach(new OvnViewTreeKey());
    return key;
  }();
};

}  // namespace orrinengloadtest
