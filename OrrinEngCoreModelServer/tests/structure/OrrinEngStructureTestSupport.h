// Shared pieces of the flexibility and reorder tests: the example model
// opened through the session's commands, selections written as the client
// sends them, the session's occurrences, and the store read back through a
// connection of its own.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngTestSupport.h"
#include "OvnSelectionObject.h"

namespace orrinengtest {

using qortest::IdPath;
using qortest::SelectionSet;
using qortest::WriteSelection;
using qortest::WriteSelections;

// Changes one stored component through the store's own interface, before the
// libraries open anything from it.
inline void ChangeRow(const std::filesystem::path& folder, const std::string& physicalId,
                      const std::function<void(QORPLMComponentRow&)>& change) {
  ChangeStore(folder, [&](QORPLMStore& store) {
    QORPLMPhysicalId id;
    ASSERT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK) << physicalId;
    QORPLMComponentRow row;
    ASSERT_EQ(store.ReadComponent(id, row), S_OK);
    change(row);
    QORPLMSaveBatch batch;
    batch.modified.push_back(row);
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
  });
}

class StructureTest : public EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    LoadLibraries();
    const StoreReader reader(StorePath());
    for (const char* name :
         {"Frame.1", "Front wheel", "Rear wheel", "Top tube", "Down tube", "Rim.1", "Spoke.1"})
      ids_[name] = reader.IdOf(name, 1);
  }

  // The id of the instance of that display name (the object id of its occurrences).
  std::string Id(const std::string& instanceName) const { return ids_.at(instanceName); }

  // The id path from the root down through these instances.
  IdPath PathTo(const std::vector<std::string>& instanceNames) const {
    IdPath ids{ExampleProductStore::kRootId};
    for (const std::string& name : instanceNames) ids.push_back(Id(name));
    return ids;
  }

  // The id paths of the selection array name of an output; empty when absent.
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

  CommandRun RunEng(const char* command, const Ovn::Parameters& in) { return Run(engineering_, command, in); }

  void AddToScene() {
    const CommandRun run = RunSession("OrrinSessionAddModelToScene");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  }

  void Save() {
    const CommandRun run = RunSession("OrrinSessionSave");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
  }

  // The session's root occurrence.
  static QORIPLMNavOccurrence_var RootOccurrence() {
    QORIPLMNavOccurrence* found = nullptr;
    OrrinEngCoreModelHelper helper;
    EXPECT_EQ(helper.GetRootOccurrence(found), S_OK);
    QORIPLMNavOccurrence_var root;
    root.attach(found);
    return root;
  }

  // The display names of the instances of occurrence's children, in order.
  static std::vector<std::string> ChildNames(QORIPLMNavOccurrence* occurrence) {
    std::vector<QORIPLMNavOccurrence_var> children;
    std::vector<std::string> names;
    if (!occurrence || FAILED(occurrence->ListChildOccurrences(children))) return names;
    for (const QORIPLMNavOccurrence_var& child : children) {
      QORIPLMNavInstance_var instance;
      names.push_back(child->GetInstance(*instance.put()) == S_OK ? instance->GetDisplayName().str() : "?");
    }
    return names;
  }

  // One stored column of the component of that id; empty when there is none.
  std::string StoredColumn(const char* column, const std::string& id) const {
    const std::string sql = std::string("SELECT ") + column + " FROM component WHERE physical_id = ?1";
    const auto row = StoreReader(StorePath()).Row(sql.c_str(), id);
    return row.empty() ? std::string() : row.front();
  }

  // The object ids of the occurrences synchronised since recording began.
  static std::vector<std::string> Synchronised() {
    std::vector<std::string> ids;
    for (const QORPLMEngCall& call :
         QORPLMEngTestHooks::GetCalls(QORPLMEngCallKind::OccurrenceSynchronization))
      ids.push_back(call.objectId.str());
    return ids;
  }

 private:
  std::map<std::string, std::string> ids_;
};

}  // namespace orrinengtest
