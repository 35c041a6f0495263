// The peer of opening a store as a whole process: a program that reads the
// structure under a root through sqlite3 alone, as the store walks it (the
// root by its key, the children of each reference through the owner index,
// what each instance instantiates by its key, once), every column in its
// type, and ends. Writes how many rows it read on its standard output.
//   bare_store_reader STORE-FILE ROOT-ID
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

#define QOR_BARE_COLUMNS                                                                              \
  "physical_id, kind, knowledge_type, late_type, display_name, revision, deleted, owner, target, "    \
  "sibling_order, pos0, pos1, pos2, pos3, pos4, pos5, pos6, pos7, pos8, pos9, pos10, pos11, frozen, " \
  "rigidity, repositionability, load_mode, cad_identifier, embedded, once_instantiable, editable, "   \
  "lock_holder, created, modified"

struct Row {
  std::string id, knowledgeType, lateType, displayName, owner, target, cadIdentifier, lockHolder;
  int64_t kind = 0, numbers[12] = {};
  double position[12] = {};
};

std::string Text(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(s, column)))
              : std::string();
}

void ReadRows(sqlite3_stmt* s, std::vector<Row>& rows) {
  while (sqlite3_step(s) == SQLITE_ROW) {
    Row& row = rows.emplace_back();
    row.id = Text(s, 0);
    row.kind = sqlite3_column_int64(s, 1);
    row.knowledgeType = Text(s, 2);
    row.lateType = Text(s, 3);
    row.displayName = Text(s, 4);
    row.owner = Text(s, 7);
    row.target = Text(s, 8);
    row.cadIdentifier = Text(s, 26);
    row.lockHolder = Text(s, 30);
    int n = 0;
    for (int c : {5, 6, 9, 22, 23, 24, 25, 27, 28, 29, 31, 32}) row.numbers[n++] = sqlite3_column_int64(s, c);
    for (int c = 10; c < 22; ++c) row.position[c - 10] = sqlite3_column_double(s, c);
  }
  sqlite3_reset(s);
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
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_bind_text(byId, 1, argv[2], -1, SQLITE_TRANSIENT);
  ReadRows(byId, rows);
  for (size_t next = 0; next < rows.size(); ++next) {
    const std::string id = rows[next].id;
    const std::string target = rows[next].target;
    if (!target.empty() && seen.insert(target).second) {
      sqlite3_bind_text(byId, 1, target.data(), static_cast<int>(target.size()), SQLITE_TRANSIENT);
      ReadRows(byId, rows);
    }
    if (rows[next].kind == 0 || rows[next].kind == 2) {
      sqlite3_bind_text(byOwner, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
      ReadRows(byOwner, rows);
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(byId);
  sqlite3_finalize(byOwner);
  sqlite3_close(db);
  std::printf("%zu\n", rows.size());
  return rows.empty() ? 1 : 0;
}
