// The peer of opening a store as a whole process: a program that reads the
// structure under a root through sqlite3 alone, as the store walks it (the
// root by its key, the children of each reference through the owner index,
// what each instance instantiates by its key, once), every column in its
// type, and ends. Writes how many rows it read on its standard output.
//   bare_store_reader STORE-FILE ROOT-ID
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

#define QOR_BARE_COLUMNS                                                                              \
  "physical_id, kind, knowledge_type, late_type, display_name, revision, deleted, owner, target, "    \
  "sibling_order, pos0, pos1, pos2, pos3, pos4, pos5, pos6, pos7, pos8, pos9, pos10, pos11, frozen, " \
  "rigidity, repositionability, load_mode, cad_identifier, embedded, once_instantiable, editable, "   \
  "lock_holder, created, modified"

// What the walk needs of a row; every other column is read in its type
// and let go, as the in-process bare reader of bench_plm_store does.
struct Row {
  char id[33] = {};
  char target[33] = {};
  int64_t kind = 0;
};

void CopyId(sqlite3_stmt* s, int column, char (&out)[33]) {
  const unsigned char* text = sqlite3_column_text(s, column);
  const int size = sqlite3_column_bytes(s, column);
  if (!text || size != 32) return;
  std::memcpy(out, text, 32);
}

int64_t ReadRows(sqlite3_stmt* s, std::vector<Row>& rows) {
  int64_t sum = 0;
  double positions = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    Row& row = rows.emplace_back();
    CopyId(s, 0, row.id);
    CopyId(s, 8, row.target);
    row.kind = sqlite3_column_int64(s, 1);
    for (int c : {2, 3, 4, 7, 26, 30}) {
      sqlite3_column_text(s, c);
      sum += sqlite3_column_bytes(s, c);
    }
    for (int c : {5, 6, 9, 22, 23, 24, 25, 27, 28, 29, 31, 32}) sum += sqlite3_column_int64(s, c);
    for (int c = 10; c < 22; ++c) positions += sqlite3_column_double(s, c);
  }
  sqlite3_reset(s);
  return sum + static_cast<int64_t>(positions);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  sqlite3_stmt* byId = nullptr;
  sqlite3_stmt* byOwner = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT " QOR_BARE_COLUMNS " FROM component WHERE physical_id = ?1", -1, &byId,
                         nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "SELECT " QOR_BARE_COLUMNS
                         " FROM component WHERE owner = ?1 AND deleted = 0 ORDER BY sibling_order",
                         -1, &byOwner, nullptr) != SQLITE_OK)
    return 1;
  std::vector<Row> rows;
  std::unordered_set<std::string> seen{argv[2]};
  int64_t sum = 0;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_bind_text(byId, 1, argv[2], -1, SQLITE_TRANSIENT);
  sum += ReadRows(byId, rows);
  for (size_t next = 0; next < rows.size(); ++next) {
    const Row row = rows[next];
    if (row.target[0] && seen.emplace(row.target, 32).second) {
      sqlite3_bind_text(byId, 1, row.target, 32, SQLITE_STATIC);
      sum += ReadRows(byId, rows);
    }
    if (row.kind == 0 || row.kind == 2) {
      sqlite3_bind_text(byOwner, 1, row.id, 32, SQLITE_STATIC);
      sum += ReadRows(byOwner, rows);
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(byId);
  sqlite3_finalize(byOwner);
  sqlite3_close(db);
  std::printf("%zu\n", rows.size());
  std::fprintf(stderr, "%lld\n", static_cast<long long>(sum));
  return rows.empty() ? 1 : 0;
}
