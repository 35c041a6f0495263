// Shared helpers of the PLM store tests: a temporary folder, an independent
// reader of the store file (its own SQLite connection), and a small seeded
// product structure.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QORPLMSqlite.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"
#include "QORTestSupport.h"

namespace qorplmtest {

// A fresh folder under the system's temporary directory, removed afterwards.
class TempFolder : public qortest::TempFolder {
 public:
  TempFolder() : qortest::TempFolder("qorplm") {}
};

// A read-only connection of its own on a store file, as another program
// would read it.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& file) {
    rc_ = sqlite3_open_v2(file.c_str(), db_.put(), SQLITE_OPEN_READONLY, nullptr);
  }
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3* get() const { return db_.get(); }

  // Every row of a query, each as its columns' texts ("NULL" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> rows;
    QORPLMSqliteStatement statement;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, statement.put(), nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(db_.get());
      return rows;
    }
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
        row.push_back(sqlite3_column_type(statement.get(), i) == SQLITE_NULL
                          ? "NULL"
                          : std::string(text ? text : "",
                                        static_cast<size_t>(sqlite3_column_bytes(statement.get(), i))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // The first column of the first row, or "<none>".
  std::string Value(const std::string& sql) const {
    const auto rows = Rows(sql);
    return rows.empty() || rows.front().empty() ? "<none>" : rows.front().front();
  }

  std::string IntegrityCheck() const { return Value("PRAGMA integrity_check"); }
  // Rows that break a foreign key, as "table:rowid" texts.
  size_t ForeignKeyViolations() const { return Rows("PRAGMA foreign_key_check").size(); }

  int ColumnCount(const std::string& sql) const {
    QORPLMSqliteStatement statement;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, statement.put(), nullptr) != SQLITE_OK) return 0;
    return sqlite3_column_count(statement.get());
  }

  // The whole content of the store's tables, in a stable order, as one text.
  std::string Snapshot() const {
    static const char* const kTables[] = {"knowledge_type", "knowledge_type_aggregate",
                                          "enum_type",      "enum_value",
                                          "attribute_def",  "component",
                                          "attribute",      "account",
                                          "login_ticket",   "local_save_slot"};
    std::string text;
    for (const char* table : kTables) {
      const int columns = ColumnCount(std::string("SELECT * FROM ") + table);
      std::string order = " ORDER BY 1";
      for (int i = 2; i <= columns; ++i) order += ", " + std::to_string(i);
      text += std::string("[") + table + "]\n";
      for (const auto& row : Rows(std::string("SELECT * FROM ") + table + order)) {
        for (const auto& value : row) text += value + "|";
        text += "\n";
      }
    }
    return text;
  }

 private:
  QORPLMSqliteConnection db_;
  int rc_ = SQLITE_ERROR;
};

// A small product structure:
//   Root -> InstA (SubA), InstB (SubB)
//   SubA -> InstA1 (Part1), InstA2 (Part2)
//   SubB -> InstB1 (Part1)                 Part1 is shared
//   Part1 aggregates Shape1, shown by RepInst1; Part2 aggregates Shape2, RepInst2
//   Other -> InstO (Part2)                 another root
struct SeededStructure {
  QORPLMComponentRow root, subA, subB, part1, part2, shape1, shape2, other;
  QORPLMComponentRow instA, instB, instA1, instA2, instB1, repInst1, repInst2, instO;

  SeededStructure() {
    using S = QORPLMStoreSeed;
    root = S::Reference("Root");
    subA = S::Reference("SubA");
    subB = S::Reference("SubB");
    part1 = S::Reference("Part1", "3DPart");
    part2 = S::Reference("Part2", "3DPart");
    shape1 = S::RepReference(part1, "Shape1");
    shape2 = S::RepReference(part2, "Shape2");
    other = S::Reference("Other");
    instA = S::Instance(root, subA, 0, "InstA");
    instB = S::Instance(root, subB, 1, "InstB");
    instA1 = S::Instance(subA, part1, 0, "InstA1");
    instA2 = S::Instance(subA, part2, 1, "InstA2");
    instB1 = S::Instance(subB, part1, 0, "InstB1");
    repInst1 = S::RepInstance(part1, shape1, 0);
    repInst2 = S::RepInstance(part2, shape2, 0);
    instO = S::Instance(other, part2, 0, "InstO");
    instA1.position = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10.5, -2.25, 3e-3};
  }

  std::vector<QORPLMComponentRow> All() const {
    return {root,  subA,  subB,   part1,  part2,  shape1,   shape2,   other,
            instA, instB, instA1, instA2, instB1, repInst1, repInst2, instO};
  }

  QORPLMSaveBatch Batch() const {
    QORPLMSaveBatch batch;
    // Instances first: their owners and targets come later in the same batch.
    for (const auto& row : All()) {
      if (row.kind == QORPLMComponentKind::Instance) batch.created.push_back(row);
    }
    for (const auto& row : All()) {
      if (row.kind != QORPLMComponentKind::Instance) batch.created.push_back(row);
    }
    batch.attributes.push_back({root.physicalId, "V_Name", QORPLMValue::String("Root")});
    batch.attributes.push_back(
        {part1.physicalId, "V_Scale", QORPLMValue::Enumeration("V_ScaleEnum", "LargeScale")});
    batch.attributes.push_back({part1.physicalId, "V_usage", QORPLMValue::String("3DPart")});
    batch.attributes.push_back({instA1.physicalId, "Mass", QORPLMValue::Real(2.5)});
    batch.attributes.push_back({instA1.physicalId, "Count", QORPLMValue::Integer(7)});
    batch.attributes.push_back({instA1.physicalId, "Flag", QORPLMValue::Boolean(true)});
    batch.attributes.push_back({other.physicalId, "V_Name", QORPLMValue::String("Other")});
    return batch;
  }
};

// A store in a temporary folder with the standard types and the structure.
class SeededStore {
 public:
  SeededStore() {
    if (folder_.path().empty()) return;
    if (FAILED(QORPLMStore::Open(folder_.path(), store_))) return;
    if (FAILED(QORPLMStoreSeed::DefineStandardTypes(*store_))) return;
    std::vector<QORPLMRefusal> refused;
    seeded_ = SUCCEEDED(store_->SaveBatch(s.Batch(), "seed", refused));
  }
  bool ok() const { return seeded_; }
  QORPLMStore& store() { return *store_; }
  std::filesystem::path File() const { return folder_.path() / QORPLMStore::kFileName; }
  const std::filesystem::path& Folder() const { return folder_.path(); }

  // The row as stored now (revision and times included).
  QORPLMComponentRow Stored(const QORPLMComponentRow& row) {
    QORPLMComponentRow stored;
    EXPECT_EQ(S_OK, store_->ReadComponent(row.physicalId, stored));
    return stored;
  }

  SeededStructure s;

 private:
  TempFolder folder_;
  std::unique_ptr<QORPLMStore> store_;
  bool seeded_ = false;
};

class QORPLMSeededStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(seeded_.ok()); }
  QORPLMStore& store() { return seeded_.store(); }
  const SeededStructure& s() const { return seeded_.s; }
  std::filesystem::path File() const { return seeded_.File(); }
  QORPLMComponentRow Stored(const QORPLMComponentRow& row) { return seeded_.Stored(row); }

  SeededStore seeded_;
};

}  // namespace qorplmtest
