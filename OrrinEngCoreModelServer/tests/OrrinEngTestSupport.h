// Shared pieces of the engineering library's tests: the example store seeded
// into a fresh folder per test (with changes of the test's own), the command
// libraries loaded by name through the host's loader, commands run as the
// host runs them, navigation of the opened model's occurrences, and an
// independent reader of the store file.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BrelHostLoader.h"
#include "ExampleProductStore.h"
#include "OvnTestHooks.h"
#include "QORIObjectIdentity.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavRepInstance.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMEngTestHooks.h"
#include "QORPLMStore.h"
#include "QORSession.h"
#include "QORTestSupport.h"

namespace orrinengtest {

using ordered_json = nlohmann::ordered_json;

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder : public qortest::TempFolder {
 public:
  TempFolder() : qortest::TempFolder("orrineng") {}
};

// A read-only SQLite connection of its own on a store file.
class StoreReader : public qortest::StoreReader {
 public:
  using qortest::StoreReader::StoreReader;

  // The physical id of the one live component of that display name and kind
  // (0 reference, 1 instance, 2 representation reference, 3 representation
  // instance); empty when none or several.
  std::string IdOf(const std::string& displayName, int kind) const {
    const auto ids =
        Column("SELECT physical_id FROM component WHERE display_name = ?1 AND kind = ?2 AND deleted = 0",
               {displayName, std::to_string(kind)});
    EXPECT_EQ(ids.size(), 1u) << displayName;
    return ids.size() == 1 ? ids.front() : std::string();
  }

  // The stored value of an attribute, as text; empty when there is none.
  std::string Attribute(const std::string& physicalId, const std::string& name) const {
    const auto values =
        Column("SELECT value FROM attribute WHERE physical_id = ?1 AND name = ?2", {physicalId, name});
    return values.empty() ? std::string() : values.front();
  }
};

// Changes the seeded store through the store's own interface, before the
// libraries open anything from it.
inline void ChangeStore(const std::filesystem::path& folder,
                        const std::function<void(QORPLMStore&)>& change) {
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(QORPLMStore::Open(folder, store), S_OK);
  change(*store);
}

// Saves a stored component's row as change leaves it.
inline void ChangeStoredRow(QORPLMStore& store, const std::string& physicalId,
                            const std::function<void(QORPLMComponentRow&)>& change) {
  QORPLMPhysicalId id;
  ASSERT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK) << physicalId;
  QORPLMComponentRow row;
  ASSERT_EQ(store.ReadComponent(id, row), S_OK);
  change(row);
  QORPLMSaveBatch batch;
  batch.modified.push_back(row);
  std::vector<QORPLMRefusal> refused;
  ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK);
}

// Marks a stored component as one of another CAD system.
inline void MarkForeign(QORPLMStore& store, const std::string& physicalId, const char* cadIdentifier) {
  ChangeStoredRow(store, physicalId,
                  [cadIdentifier](QORPLMComponentRow& row) { row.cadIdentifier = cadIdentifier; });
}

using qortest::CommandRun;

inline std::string ObjectId(QORBaseUnknown* object) {
  const QORIObjectIdentity_var identity(object);
  QORUnicodeString id;
  if (!identity || FAILED(identity->GetObjectId(id))) return "<none>";
  return id.str();
}

// The object ids of a path's elements, top first.
inline std::vector<std::string> IdsOf(QORPathElement* path) {
  std::vector<std::string> ids;
  for (int i = 1; path && i <= path->GetSize(); ++i) ids.push_back(ObjectId(path->GetElement(i).get()));
  return ids;
}

// The child occurrence of occurrence whose instance has that display name.
inline QORIPLMNavOccurrence_var Child(QORIPLMNavOccurrence* occurrence, const char* instanceName) {
  std::vector<QORIPLMNavOccurrence_var> children;
  if (occurrence) {
    EXPECT_EQ(occurrence->ListChildOccurrences(children), S_OK);
  }
  for (QORIPLMNavOccurrence_var& child : children) {
    QORIPLMNavInstance_var instance;
    if (child->GetInstance(*instance.put()) == S_OK && instance->GetDisplayName().str() == instanceName)
      return child;
  }
  ADD_FAILURE() << "no child occurrence " << instanceName;
  return nullptr;
}

// The representation occurrences of occurrence, in order.
inline std::vector<QORIPLMNavRepOccurrence_var> Reps(QORIPLMNavOccurrence* occurrence) {
  std::vector<QORIPLMNavRepOccurrence_var> reps;
  if (occurrence) {
    EXPECT_EQ(occurrence->ListRepOccurrences(reps), S_OK);
  }
  return reps;
}

inline QORPathElement_var PathOf(QORIBuildPath* object) {
  QORPathElement_var path;
  if (object) {
    EXPECT_EQ(object->BuildPathElement(nullptr, *path.put()), S_OK);
  }
  return path;
}

// The example store, the command libraries loaded by name, and the example
// model opened through the session's commands.
class EngTest : public testing::Test {
 protected:
  void SetUp() override {
    QORPLMEngTestHooks::Reset();
    OvnTestHooks::Reset();
    FreshStore();
  }

  void TearDown() override {
    QORPLMEngTestHooks::Reset();
    OvnTestHooks::Reset();
    EndSession();
  }

  // A new example store in a new folder; the next connection goes there.
  void FreshStore() {
    store_ = std::make_unique<TempFolder>();
    ASSERT_FALSE(store_->path().empty());
    std::string error;
    ASSERT_EQ(ExampleProductStore::Seed(store_->path(), error), S_OK) << error;
  }

  // Deletes the session and ends the test provider's connection.
  static void EndSession() {
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    if (QORSession* session = QORSession::GetPtrSession())
      QORSession::DeleteSession(session->GetName().ConvertToChar());
  }

  const std::filesystem::path& StorePath() const { return store_->path(); }

  // Loads the engineering library by name, as the host does (it brings the
  // session and authoring libraries), and the session library's factory.
  void LoadLibraries() {
    std::string error;
    engineering_ = loader_.Load("OrrinEngCoreModelServer", error);
    ASSERT_NE(engineering_, nullptr) << error;
    session_ = loader_.Load("OrrinSessionServer", error);
    ASSERT_NE(session_, nullptr) << error;
  }

  // Creates the command, runs it through OnCommand and deletes it.
  CommandRun Run(const BrelLoadedLibrary* library, const char* command, const Ovn::Parameters& in,
                 int version = 1) {
    CommandRun run;
    BrelCommand op = library ? library->CreateCommand(node_, command, version) : BrelCommand();
    if (!op) {
      ADD_FAILURE() << "no command " << command;
      return run;
    }
    BrelResult result = op->OnCommand(in, channel_);
    run.hr = result.hr;
    run.output = std::move(result.output);
    return run;
  }

  CommandRun RunSession(const char* command, const ordered_json& paramInput = nullptr, int version = 1) {
    Ovn::Parameters in;
    if (!paramInput.is_null()) in.WriteString("param_input", paramInput.dump());
    return Run(session_, command, in, version);
  }

  void Connect() {
    const CommandRun run = RunSession(
        "OrrinSessionConnect",
        {{"_urlVaultra", store_->str()},
         {"_loginTicket", std::string(ExampleProductStore::kUser) + "|" + ExampleProductStore::kPassword},
         {"_tenant", "TST"}});
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
  }

  CommandRun Open(const std::string& physicalId, bool editMode, int version = 2) {
    return RunSession("OrrinSessionOpen",
                      {{"_physicalId", physicalId}, {"_openOptions", {{"bEditMode", editMode}}}}, version);
  }

  // Connects and opens the example model, which must be kept.
  void OpenExample(bool editMode = true) {
    Connect();
    const CommandRun run = Open(ExampleProductStore::kRootId, editMode);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    ASSERT_EQ(run.Result()["status_open"], true) << run.output.ToJSON();
  }

  BrelHostLoader loader_;
  const BrelLoadedLibrary* engineering_ = nullptr;
  const BrelLoadedLibrary* session_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
  std::unique_ptr<TempFolder> store_;
};

}  // namespace orrinengtest
