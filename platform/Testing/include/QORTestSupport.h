// Helpers the native tests share.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "OvnParameters.h"
#include "OvnSelectionObject.h"
#include "QORIPLMComponent.h"
#include "QORIPLMSpace.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"

namespace qortest {

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix = "qortest") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// A read-only SQLite connection of its own on the store file of a folder, as
// another program would read it.
class StoreReader {
 public:
  explicit StoreReader(const std::filesystem::path& folder) {
    const std::string file = (folder / QORPLMStore::kFileName).string();
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << file;
  }
  ~StoreReader() { sqlite3_close(db_); }
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  // Every row of a query with bound texts, each as its columns' texts ("NULL"
  // for NULL).
  std::vector<std::vector<std::string>> Rows(const char* sql, const std::vector<std::string>& bound) const {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    for (size_t i = 0; i < bound.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), bound[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row.emplace_back(text ? text : "NULL");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  // The first row of a query with one bound text; empty when there is none.
  std::vector<std::string> Row(const char* sql, const std::string& bound) const {
    auto rows = Rows(sql, {bound});
    return rows.empty() ? std::vector<std::string>() : rows.front();
  }

  // The first column of every row of a query with bound texts.
  std::vector<std::string> Column(const char* sql, const std::vector<std::string>& bound) const {
    std::vector<std::string> values;
    for (auto& row : Rows(sql, bound)) values.push_back(row.empty() ? std::string() : row.front());
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

// What one command handed back.
struct CommandRun {
  HRESULT hr = E_UNEXPECTED;
  Ovn::Parameters output;

  bool HasResult() const { return output.Exists("result_output"); }
  nlohmann::ordered_json Result() const { return Json("result_output"); }
  nlohmann::ordered_json Diagnostic() const { return Json("diagnostic"); }
  std::string Status() const { return Diagnostic().value("status_operation", std::string()); }

 private:
  nlohmann::ordered_json Json(const char* name) const {
    QORUnicodeString text;
    if (FAILED(output.ReadString(name, text))) {
      ADD_FAILURE() << "no " << name << " in " << output.ToJSON();
      return nlohmann::ordered_json();
    }
    return nlohmann::ordered_json::parse(text.str());
  }
};

// A client's selection: the ids of its path, top first.
using IdPath = std::vector<std::string>;

// A selection as the client sends it: its id path and a tree key.
inline std::unique_ptr<Ovn::Parameters> SelectionSet(const IdPath& ids) {
  std::string idPath;
  for (const std::string& id : ids) idPath += (idPath.empty() ? "" : "/") + id;
  auto nested = std::make_unique<Ovn::Parameters>();
  EXPECT_EQ(nested->WriteString("idPath", idPath), S_OK);
  EXPECT_EQ(nested->WriteString("treeKey", "client-tree"), S_OK);
  return nested;
}

inline void WriteSelection(Ovn::Parameters& in, const char* name, const IdPath& ids) {
  ASSERT_EQ(in.WriteObjectPrivate(name, OvnSelectionObject::_Type, *SelectionSet(ids)), S_OK);
}

inline void WriteSelections(Ovn::Parameters& in, const char* name, const std::vector<IdPath>& paths) {
  std::vector<std::unique_ptr<Ovn::Parameters>> owned;
  std::vector<Ovn::Parameters*> sets;
  for (const IdPath& ids : paths) {
    owned.push_back(SelectionSet(ids));
    sets.push_back(owned.back().get());
  }
  ASSERT_EQ(in.WriteObjectArrayPrivate(name, OvnSelectionObject::_Type, sets), S_OK);
}

// "a/b/c" as the ids a, b, c.
inline IdPath SplitIdPath(const std::string& text) {
  IdPath ids;
  std::stringstream stream(text);
  for (std::string id; std::getline(stream, id, '/');) ids.push_back(id);
  return ids;
}

// Renames a component loaded in the current session: an unsaved change of
// the open model.
inline void RenameLoaded(const char* physicalId, const char* name) {
  QORIPLMSpace_var space;
  ASSERT_EQ(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()), S_OK);
  QORPLMPhysicalId id;
  ASSERT_EQ(QORPLMPhysicalId::Parse(physicalId, id), S_OK);
  QORIPLMComponent_var component;
  ASSERT_EQ(space->GetLoadedComponent(id, IID_QORIPLMComponent, component.put_void()), S_OK);
  ASSERT_EQ(component->SetDisplayName(name), S_OK);
}

// Saves into store, as user, one instance of target under owner (both
// stored components, by physical id) for each (order, name) given.
inline void AddStoredInstances(QORPLMStore& store, const std::string& user, const std::string& ownerId,
                               const std::string& targetId,
                               const std::vector<std::pair<int64_t, std::string>>& instances) {
  QORPLMComponentRow owner, target;
  QORPLMPhysicalId id;
  ASSERT_EQ(QORPLMPhysicalId::Parse(ownerId, id), S_OK) << ownerId;
  ASSERT_EQ(store.ReadComponent(id, owner), S_OK) << ownerId;
  ASSERT_EQ(QORPLMPhysicalId::Parse(targetId, id), S_OK) << targetId;
  ASSERT_EQ(store.ReadComponent(id, target), S_OK) << targetId;
  QORPLMSaveBatch batch;
  for (const auto& [order, name] : instances)
    batch.created.push_back(QORPLMStoreSeed::Instance(owner, target, order, name));
  std::vector<QORPLMRefusal> refused;
  ASSERT_EQ(store.SaveBatch(batch, user, refused), S_OK) << store.GetLastError().message;
}

}  // namespace qortest
