// Pieces of the tests of refresh, attribute and local-save commands: another
// user who saves into the example store through a connection of its own,
// inputs that carry the client's selections, and lookups of stored objects
// through an SQLite connection of the test's own.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OrrinSessionTestSupport.h"
#include "OvnSelectionObject.h"
#include "QORIPLMComponent.h"
#include "QORIPLMSpace.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"

namespace orrinsessiontest {

// Saves into the store as another user does, each call one committed save.
class OtherUser {
 public:
  static constexpr const char* kName = "colleague";

  explicit OtherUser(const std::filesystem::path& folder) {
    QORPLMStoreError error;
    if (FAILED(QORPLMStore::Open(folder, store_, &error))) ADD_FAILURE() << "cannot open: " << error.message;
  }

  // Whether the store opened; nothing below touches it otherwise.
  bool ok() const { return store_ != nullptr; }
  QORPLMStore& Store() { return *store_; }

  QORPLMComponentRow Row(const std::string& id) {
    QORPLMComponentRow row;
    if (!store_) return row;  // the failure was reported when opening
    EXPECT_EQ(store_->ReadComponent(Id(id), row), S_OK) << id;
    return row;
  }

  // Modifies a stored object: its row as edit leaves it, and attributes set.
  template <class Edit>
  HRESULT Modify(const std::string& id, Edit edit,
                 std::vector<std::pair<std::string, QORPLMValue>> attributes = {}) {
    QORPLMSaveBatch batch;
    QORPLMComponentRow row = Row(id);
    edit(row);
    batch.modified.push_back(row);
    for (auto& [name, value] : attributes)
      batch.attributes.push_back({row.physicalId, name, std::move(value)});
    return Save(batch);
  }
  HRESULT Rename(const std::string& id, const std::string& name) {
    return Modify(id, [&](QORPLMComponentRow& row) { row.displayName = name; });
  }
  HRESULT Remove(const std::string& id) {
    QORPLMSaveBatch batch;
    batch.removed.push_back({Id(id), Row(id).revision});
    return Save(batch);
  }
  // A new reference and an instance of it under owner; their ids.
  HRESULT AddInstance(const std::string& ownerId, const std::string& name, std::string& instanceId,
                      std::string& referenceId) {
    const QORPLMComponentRow owner = Row(ownerId);
    const QORPLMComponentRow reference = QORPLMStoreSeed::Reference(name);
    const QORPLMComponentRow instance = QORPLMStoreSeed::Instance(owner, reference, 9, name + ".1");
    QORPLMSaveBatch batch;
    batch.created = {instance, reference};
    instanceId = instance.physicalId.ToString();
    referenceId = reference.physicalId.ToString();
    return Save(batch);
  }

  static QORPLMPhysicalId Id(const std::string& text) {
    QORPLMPhysicalId id;
    EXPECT_EQ(QORPLMPhysicalId::Parse(text, id), S_OK) << text;
    return id;
  }

 private:
  HRESULT Save(const QORPLMSaveBatch& batch) {
    if (!store_) return E_FAIL;  // the failure was reported when opening
    std::vector<QORPLMRefusal> refused;
    const HRESULT hr = store_->SaveBatch(batch, kName, refused);
    EXPECT_EQ(hr, S_OK) << store_->GetLastError().message;
    return hr;
  }

  std::unique_ptr<QORPLMStore> store_;
};

// The physical ids of stored objects by display name and kind, read through
// a connection of the test's own.
inline std::string StoredId(const std::filesystem::path& folder, const std::string& displayName,
                            QORPLMComponentKind kind) {
  std::string id;
  sqlite3* db = nullptr;
  const std::string file = (folder / QORPLMStore::kFileName).string();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT physical_id FROM component WHERE display_name = ?1 AND kind = ?2", -1,
                           &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, displayName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(statement, 2, static_cast<int>(kind));
      if (sqlite3_step(statement) == SQLITE_ROW)
        id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  EXPECT_FALSE(id.empty()) << "no stored " << displayName;
  return id;
}

// A session test whose commands also take typed inputs.
class SelectionCommandTest : public SessionCommandTest {
 protected:
  // Runs the command with the input set as it is.
  CommandRun RunInput(const char* command, const Ovn::Parameters& in, int version = 1) {
    CommandRun run;
    BrelCommand op = library_->CreateCommand(node_, command, version);
    if (!op) {
      ADD_FAILURE() << "no command " << command;
      return run;
    }
    BrelResult result = op->OnCommand(in, channel_);
    run.hr = result.hr;
    run.output = std::move(result.output);
    return run;
  }

  // The typed array "selections": one selection object per id path (ids
  // joined with '/'), as a client sends them.
  static void AddSelections(Ovn::Parameters& in, const std::vector<std::string>& idPaths,
                            const std::string& treeKey = "client-tree") {
    std::vector<std::unique_ptr<Ovn::Parameters>> nested;
    std::vector<Ovn::Parameters*> raw;
    for (const std::string& idPath : idPaths) {
      nested.emplace_back(in.NewEmptyParameters());
      nested.back()->WriteString("idPath", idPath);
      nested.back()->WriteString("treeKey", treeKey);
      raw.push_back(nested.back().get());
    }
    EXPECT_EQ(in.WriteObjectArrayPrivate("selections", OvnSelectionObject::_Type, raw), S_OK);
  }

  // The id paths of a typed array of selection objects in an output set.
  static std::vector<std::string> SelectionIdPaths(const Ovn::Parameters& out, const char* name,
                                                   std::string* treeKey = nullptr) {
    std::vector<std::string> idPaths;
    std::vector<Ovn::Parameters*> raw;
    if (FAILED(out.ReadParametersArray(name, OvnSelectionObject::_Type, raw))) return idPaths;
    std::vector<std::unique_ptr<Ovn::Parameters>> nested(raw.begin(), raw.end());
    for (const auto& set : nested) {
      QORUnicodeString idPath, key;
      EXPECT_EQ(set->ReadString("idPath", idPath), S_OK);
      EXPECT_EQ(set->ReadString("treeKey", key), S_OK);
      idPaths.push_back(idPath.str());
      if (treeKey) *treeKey = key.str();
    }
    return idPaths;
  }

  static std::vector<std::string> Strings(const Ovn::Parameters& out, const char* name) {
    std::vector<QORUnicodeString> values;
    std::vector<std::string> texts;
    if (FAILED(out.ReadStringArray(name, values))) return texts;
    for (const QORUnicodeString& v : values) texts.push_back(v.str());
    return texts;
  }

  // The loaded component of an id, as an editing command reaches it.
  static QORIPLMComponent_var Loaded(const std::string& physicalId) {
    QORIPLMSpace_var space;
    QORIPLMComponent_var component;
    if (FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()))) return component;
    space->GetLoadedComponent(OtherUser::Id(physicalId), IID_QORIPLMComponent, component.put_void());
    return component;
  }

  std::string Id(const std::string& displayName, QORPLMComponentKind kind = QORPLMComponentKind::Instance) {
    return StoredId(store_.path(), displayName, kind);
  }
};

}  // namespace orrinsessiontest
