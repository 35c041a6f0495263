// The PLM store beside bare SQLite, in one run: reading a product structure
// of 10,000 instances (the store's subtree read against the same query read
// column by column through sqlite3), and saving 10,000 modified instances
// (the store's save against the same UPDATEs in one transaction).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QORPLMSqlite.h"
#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"

namespace {

constexpr int kSubAssemblies = 100;
constexpr int kInstancesPerSubAssembly = 99;  // 100 + 100 * 99 = 10,000 instances
constexpr int kParts = 50;

// The store's subtree query, written out for the bare reader.
constexpr const char* kSubtreeSql =
    "WITH RECURSIVE sub(id) AS ("
    " VALUES (?1)"
    " UNION SELECT c.physical_id FROM component c JOIN sub ON c.owner = sub.id WHERE c.deleted = 0"
    " UNION SELECT c.target FROM component c JOIN sub ON c.physical_id = sub.id WHERE c.target IS NOT NULL) "
    "SELECT physical_id, kind, knowledge_type, late_type, display_name, revision, deleted, owner, target, "
    "sibling_order, pos0, pos1, pos2, pos3, pos4, pos5, pos6, pos7, pos8, pos9, pos10, pos11, frozen, "
    "rigidity, repositionability, load_mode, cad_identifier, embedded, once_instantiable, editable, "
    "lock_holder, created, modified FROM component WHERE physical_id IN (SELECT id FROM sub)"
    " ORDER BY physical_id <> ?1, owner, sibling_order, physical_id";

constexpr const char* kUpdateSql =
    "UPDATE component SET knowledge_type = ?3, late_type = ?4, display_name = ?5, owner = ?6, target = ?7,"
    " sibling_order = ?8, pos0 = ?9, pos1 = ?10, pos2 = ?11, pos3 = ?12, pos4 = ?13, pos5 = ?14,"
    " pos6 = ?15, pos7 = ?16, pos8 = ?17, pos9 = ?18, pos10 = ?19, pos11 = ?20, frozen = ?21,"
    " rigidity = ?22, repositionability = ?23, load_mode = ?24, cad_identifier = ?25, embedded = ?26,"
    " once_instantiable = ?27, revision = revision + 1, modified = ?28 WHERE physical_id = ?1";

struct Fixture {
  std::filesystem::path folder;
  std::unique_ptr<QORPLMStore> store;
  QORPLMPhysicalId root;
  std::string error;

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorplm-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error = "no temporary folder";
      return;
    }
    folder = pattern;
    if (FAILED(QORPLMStore::Open(folder, store)) || FAILED(QORPLMStoreSeed::DefineStandardTypes(*store))) {
      error = "cannot create the store";
      return;
    }
    using S = QORPLMStoreSeed;
    QORPLMSaveBatch batch;
    QORPLMComponentRow top = S::Reference("Root");
    root = top.physicalId;
    batch.created.push_back(top);
    std::vector<QORPLMComponentRow> parts;
    for (int p = 0; p < kParts; ++p) {
      QORPLMComponentRow part = S::Reference("Part" + std::to_string(p), "3DPart");
      QORPLMComponentRow shape = S::RepReference(part, "Shape" + std::to_string(p));
      batch.created.push_back(S::RepInstance(part, shape, 0));
      batch.created.push_back(shape);
      parts.push_back(part);
    }
    for (int a = 0; a < kSubAssemblies; ++a) {
      QORPLMComponentRow sub = S::Reference("Sub" + std::to_string(a));
      batch.created.push_back(S::Instance(top, sub, a, "InstSub" + std::to_string(a)));
      for (int i = 0; i < kInstancesPerSubAssembly; ++i) {
        QORPLMComponentRow inst =
            S::Instance(sub, parts[static_cast<size_t>((a + i) % kParts)], i, "Inst" + std::to_string(i));
        inst.position[9] = i;
        batch.created.push_back(std::move(inst));
      }
      batch.created.push_back(sub);
    }
    batch.created.insert(batch.created.end(), parts.begin(), parts.end());
    std::vector<QORPLMRefusal> refused;
    if (FAILED(store->SaveBatch(batch, "bench", refused))) error = store->GetLastError().message;
  }
  ~Fixture() {
    store.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  // The instances as stored now.
  std::vector<QORPLMComponentRow> Instances() {
    std::vector<QORPLMComponentRow> rows, instances;
    if (FAILED(store->ReadSubtree(root, rows))) return instances;
    for (auto& row : rows) {
      if (row.kind == QORPLMComponentKind::Instance) instances.push_back(std::move(row));
    }
    return instances;
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

bool Ready(benchmark::State& state) {
  if (!TheFixture().error.empty()) {
    state.SkipWithError(TheFixture().error.c_str());
    return false;
  }
  return true;
}

QORPLMSqliteConnection OpenBare(benchmark::State& state) {
  QORPLMSqliteConnection db;
  const auto file = TheFixture().store->GetFilePath();
  if (sqlite3_open_v2(file.c_str(), db.put(), SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the store file");
    db.reset();
  }
  return db;
}

void BM_StoreReadSubtree(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<QORPLMComponentRow> rows;
  for (auto _ : state) {
    if (FAILED(TheFixture().store->ReadSubtree(TheFixture().root, rows))) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_BareSqliteReadSubtree(benchmark::State& state) {
  if (!Ready(state)) return;
  QORPLMSqliteConnection db = OpenBare(state);
  if (!db) return;
  QORPLMSqliteStatement statement;
  if (sqlite3_prepare_v2(db.get(), kSubtreeSql, -1, statement.put(), nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db.get()));
    return;
  }
  char root[QORPLMPhysicalId::kTextLength + 1];
  TheFixture().root.ToChars(root);
  size_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_text(s, 1, root, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
    rows = 0;
    int64_t sum = 0;
    double positions = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      ++rows;
      // Every column, in its type, as the store reads them.
      for (int c : {0, 2, 3, 4, 7, 8, 26, 30}) {
        benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        sum += sqlite3_column_bytes(s, c);
      }
      for (int c : {1, 5, 6, 9, 22, 23, 24, 25, 27, 28, 29, 31, 32}) sum += sqlite3_column_int64(s, c);
      for (int c = 10; c < 22; ++c) positions += sqlite3_column_double(s, c);
    }
    sqlite3_reset(s);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(positions);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_StoreSaveModifiedInstances(benchmark::State& state) {
  if (!Ready(state)) return;
  QORPLMSaveBatch batch;
  batch.modified = TheFixture().Instances();
  std::vector<QORPLMRefusal> refused;
  double step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    step += 1;
    for (auto& row : batch.modified) row.position[10] = step;
    state.ResumeTiming();
    if (FAILED(TheFixture().store->SaveBatch(batch, "bench", refused))) {
      state.SkipWithError(TheFixture().store->GetLastError().message.c_str());
      break;
    }
    state.PauseTiming();
    for (auto& row : batch.modified) ++row.revision;  // the revision now stored
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(batch.modified.size());
}

void BM_BareSqliteWriteModifiedInstances(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<QORPLMComponentRow> rows = TheFixture().Instances();
  QORPLMSqliteConnection db = OpenBare(state);
  if (!db) return;
  QORPLMSqliteStatement update;
  if (sqlite3_prepare_v2(db.get(), kUpdateSql, -1, update.put(), nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db.get()));
    return;
  }
  double step = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    step += 1;
    for (auto& row : rows) row.position[10] = step;
    state.ResumeTiming();
    sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = update.get();
    for (const QORPLMComponentRow& row : rows) {
      char id[QORPLMPhysicalId::kTextLength + 1], owner[QORPLMPhysicalId::kTextLength + 1],
          target[QORPLMPhysicalId::kTextLength + 1];
      row.physicalId.ToChars(id);
      row.owner.ToChars(owner);
      row.target.ToChars(target);
      sqlite3_bind_text(s, 1, id, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      sqlite3_bind_text(s, 3, row.knowledgeType.data(), static_cast<int>(row.knowledgeType.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(s, 4, row.lateType.data(), static_cast<int>(row.lateType.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 5, row.displayName.data(), static_cast<int>(row.displayName.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(s, 6, owner, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      sqlite3_bind_text(s, 7, target, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      sqlite3_bind_int64(s, 8, row.order);
      for (int i = 0; i < 12; ++i) sqlite3_bind_double(s, 9 + i, row.position[static_cast<size_t>(i)]);
      sqlite3_bind_int(s, 21, row.frozen);
      sqlite3_bind_int(s, 22, row.rigidity);
      sqlite3_bind_int(s, 23, row.repositionability);
      sqlite3_bind_int(s, 24, row.loadMode);
      sqlite3_bind_null(s, 25);
      sqlite3_bind_int(s, 26, row.embedded);
      sqlite3_bind_int(s, 27, row.onceInstantiable);
      sqlite3_bind_int64(s, 28, 0);
      if (sqlite3_step(s) != SQLITE_DONE) {
        state.SkipWithError(sqlite3_errmsg(db.get()));
        break;
      }
      sqlite3_reset(s);
    }
    if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db.get()));
      break;
    }
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

}  // namespace

BENCHMARK(BM_StoreReadSubtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteReadSubtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSaveModifiedInstances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteWriteModifiedInstances)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
