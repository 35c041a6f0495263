/*
 * Keeps product structure, type definitions, accounts, login tickets and local saves in one SQLite
 * file. Public methods run their work through Impl::Guarded, which turns exceptions into recorded
 * errors, and call Enter so that a test hook can fail the operation. A statement is compiled once
 * by Prepare, bound through Binder, stepped, then reset when its QORPLMStatementUse ends. Work
 * that needs several statements to agree runs inside a Transaction, which rolls back on any exit
 * before Commit. Component writes put their conditions in the SQL itself and read the stored row
 * only when nothing changed, to tell why. Failures share one lastError record, which success does
 * not clear.
 */
#include "QORPLMStore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "QORPLMHash.h"
#include "QORPLMSqlite.h"
#include "QORPLMStoreLocation.h"
#include "QORPLMStoreSchema.h"
#include "QORPLMStoreTestHooks.h"

namespace fs = std::filesystem;
namespace Op = QORPLMStoreOperation;

namespace {

// Password hashing strength for new and changed passwords; each account row
// keeps its own salt and count, so accounts hashed with an earlier count keep
// verifying until their next password change.
constexpr uint32_t kPasswordIterations = 10000;
// The size of salts made from now on. Stored salts are read back with their own length, so
// changing this leaves existing accounts verifiable.
constexpr size_t kSaltSize = 16;
// CheckPassword derives this many bytes and compares the length with the stored hash first, so
// changing the value would make it refuse accounts hashed at the old size until their password is
// set again.
constexpr size_t kPasswordHashSize = 32;

// The order here is a contract: ReadComponentRow reads by position, from physical_id at 0 to
// modified at 32, and the SELECT list of CreateComponent supplies its values in the same order.
// The joined list below repeats it with the c prefix, so a new column goes into both lists, the
// insert and the reader, and it also moves the attribute columns that start at 33.
#define QOR_COMPONENT_COLUMNS                                                                         \
  "physical_id, kind, knowledge_type, late_type, display_name, revision, deleted, owner, target, "    \
  "sibling_order, pos0, pos1, pos2, pos3, pos4, pos5, pos6, pos7, pos8, pos9, pos10, pos11, frozen, " \
  "rigidity, repositionability, load_mode, cad_identifier, embedded, once_instantiable, editable, "   \
  "lock_holder, created, modified"

// The component columns of c, then the name, kind, value and enumeration of
// one of its attributes (NULL name when it has none): a component with several
// attributes comes on consecutive rows.
#define QOR_COMPONENT_WITH_ATTRIBUTES                                                                     \
  "SELECT c.physical_id, c.kind, c.knowledge_type, c.late_type, c.display_name, c.revision, c.deleted, "  \
  "c.owner, c.target, c.sibling_order, c.pos0, c.pos1, c.pos2, c.pos3, c.pos4, c.pos5, c.pos6, c.pos7, "  \
  "c.pos8, c.pos9, c.pos10, c.pos11, c.frozen, c.rigidity, c.repositionability, c.load_mode, "            \
  "c.cad_identifier, c.embedded, c.once_instantiable, c.editable, c.lock_holder, c.created, c.modified, " \
  "a.name, a.value_kind, a.value, a.enum_type FROM component c "                                          \
  "LEFT JOIN attribute a ON a.physical_id = c.physical_id "

// A parent that refuses a new child: removed, not editable, or locked by
// another user than ?29.
#define QOR_REFUSING_OWNER(param)                                  \
  "EXISTS (SELECT 1 FROM component o WHERE o.physical_id = " param \
  " AND (o.deleted = 1 OR o.editable = 0 OR (o.lock_holder IS NOT NULL AND o.lock_holder <> ?29)))"
// A NULL parameter matches no row in either of these two tests, because a comparison with NULL is
// not true in SQL. A row without an owner or target therefore passes them, and so does one whose
// parent is not stored yet.
#define QOR_REMOVED_TARGET(param) \
  "EXISTS (SELECT 1 FROM component t WHERE t.physical_id = " param " AND t.deleted = 1)"

// Each value is an index, both into kSql and into Impl::statements. A new statement needs an
// enumerator before Count and its text at the same position in kSql; the two static_asserts below
// stop the build otherwise.
enum class Sql : size_t {
  BeginWrite,
  BeginRead,
  Commit,
  Rollback,
  ReadComponent,
  ReadWithAttributes,
  ReadState,
  ReadAttributes,
  ReadChildrenWithAttributes,
  CreateComponent,
  ModifyComponent,
  ModifyComponentInPlace,
  RemoveComponent,
  FindUser,
  SetAttribute,
  RemoveAttribute,
  Lock,
  Unlock,
  SetEditability,
  SetLoadMode,
  UpsertKnowledgeType,
  KnowledgeTypeCycle,
  DeleteAggregates,
  InsertAggregate,
  DeleteAttributeDefs,
  InsertAttributeDef,
  ReadKnowledgeType,
  ReadAggregates,
  ReadAttributeDefs,
  UpsertEnumType,
  EnumTypeCycle,
  DeleteEnumValues,
  InsertEnumValue,
  ReadEnumType,
  ReadEnumValues,
  UpsertAccount,
  ReadAccount,
  InsertTicket,
  ReadTicket,
  PutLocalSave,
  GetLocalSave,
  SiblingOrdersBetween,
  LastSiblingOrder,
  SetSiblingOrder,
  LastComponentRowid,
  Count
};

// The id is there for the compile-time order check; at run time the text is found by position
// alone.
struct SqlText {
  Sql id;
  const char* text;
};

// Parameters of the component writes: ?1 id, ?2 kind, ?3..?27 the row's
// values (see BindComponentValues), ?28 now, ?29 user, ?30 loaded revision.
constexpr SqlText kSql[] = {
    {Sql::BeginWrite, "BEGIN IMMEDIATE"},
    {Sql::BeginRead, "BEGIN"},
    {Sql::Commit, "COMMIT"},
    {Sql::Rollback, "ROLLBACK"},
    {Sql::ReadComponent, "SELECT " QOR_COMPONENT_COLUMNS " FROM component WHERE physical_id = ?1"},
    {Sql::ReadWithAttributes, QOR_COMPONENT_WITH_ATTRIBUTES "WHERE c.physical_id = ?1"},
    {Sql::ReadState,
     "SELECT kind, revision, deleted, editable, lock_holder, owner, target FROM component"
     " WHERE physical_id = ?1"},
    {Sql::ReadAttributes,
     "SELECT physical_id, name, value_kind, value, enum_type FROM attribute"
     " WHERE physical_id = ?1 ORDER BY name"},
    {Sql::ReadChildrenWithAttributes,
     QOR_COMPONENT_WITH_ATTRIBUTES "WHERE c.owner = ?1 AND c.deleted = 0 ORDER BY c.sibling_order"},
    {Sql::CreateComponent,
     "INSERT INTO component (" QOR_COMPONENT_COLUMNS ")"
     " SELECT ?1, ?2, ?3, ?4, ?5, 1, 0, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19,"
     " ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, 1, NULL, ?28, ?28"
     " WHERE NOT " QOR_REFUSING_OWNER("?6")  //
     " AND NOT " QOR_REMOVED_TARGET("?7")    //
     " ON CONFLICT (physical_id) DO NOTHING"},
    {Sql::ModifyComponent,
     "UPDATE component SET knowledge_type = ?3, late_type = ?4, display_name = ?5, owner = ?6, target = ?7,"
     " sibling_order = ?8, pos0 = ?9, pos1 = ?10, pos2 = ?11, pos3 = ?12, pos4 = ?13, pos5 = ?14,"
     " pos6 = ?15, pos7 = ?16, pos8 = ?17, pos9 = ?18, pos10 = ?19, pos11 = ?20, frozen = ?21,"
     " rigidity = ?22, repositionability = ?23, load_mode = ?24, cad_identifier = ?25, embedded = ?26,"
     " once_instantiable = ?27, revision = revision + 1, modified = ?28"
     " WHERE physical_id = ?1 AND kind = ?2 AND revision = ?30 AND deleted = 0 AND editable = 1"
     " AND (lock_holder IS NULL OR lock_holder = ?29)"
     " AND (owner IS ?6 OR NOT " QOR_REFUSING_OWNER("?6") ")"
                                                          " AND (target IS ?7 OR NOT " QOR_REMOVED_TARGET(
                                                              "?7") ")"},
    // The same when the row keeps its owner, target and type, as most saved
    // rows do: these columns are left out, and with them the checks of the
    // rows they refer to.
    {Sql::ModifyComponentInPlace,
     "UPDATE component SET late_type = ?4, display_name = ?5,"
     " sibling_order = ?8, pos0 = ?9, pos1 = ?10, pos2 = ?11, pos3 = ?12, pos4 = ?13, pos5 = ?14,"
     " pos6 = ?15, pos7 = ?16, pos8 = ?17, pos9 = ?18, pos10 = ?19, pos11 = ?20, frozen = ?21,"
     " rigidity = ?22, repositionability = ?23, load_mode = ?24, cad_identifier = ?25, embedded = ?26,"
     " once_instantiable = ?27, revision = revision + 1, modified = ?28"
     " WHERE physical_id = ?1 AND kind = ?2 AND revision = ?30 AND deleted = 0 AND editable = 1"
     " AND (lock_holder IS NULL OR lock_holder = ?29)"
     " AND knowledge_type = ?3 AND owner IS ?6 AND target IS ?7"},
    {Sql::RemoveComponent,
     "UPDATE component SET deleted = 1, revision = revision + 1, modified = ?28"
     " WHERE physical_id = ?1 AND revision = ?30 AND deleted = 0 AND editable = 1"
     " AND (lock_holder IS NULL OR lock_holder = ?29)"},
    {Sql::FindUser,
     "SELECT physical_id FROM component WHERE owner = ?1 AND deleted = 0"
     " UNION ALL SELECT physical_id FROM component WHERE target = ?1 AND deleted = 0 LIMIT 1"},
    {Sql::SetAttribute,
     "INSERT INTO attribute (physical_id, name, value_kind, value, enum_type) VALUES (?1, ?2, ?3, ?4, ?5)"
     " ON CONFLICT (physical_id, name) DO UPDATE SET value_kind = excluded.value_kind,"
     " value = excluded.value, enum_type = excluded.enum_type"},
    {Sql::RemoveAttribute, "DELETE FROM attribute WHERE physical_id = ?1 AND name = ?2"},
    {Sql::Lock,
     "UPDATE component SET lock_holder = ?2 WHERE physical_id = ?1 AND deleted = 0 AND editable = 1"
     " AND lock_holder IS NULL"},
    {Sql::Unlock, "UPDATE component SET lock_holder = NULL WHERE physical_id = ?1 AND lock_holder = ?2"},
    {Sql::SetEditability, "UPDATE component SET editable = ?2, lock_holder = ?3 WHERE physical_id = ?1"},
    {Sql::SetLoadMode,
     "UPDATE component SET load_mode = ?2 WHERE physical_id = ?1 AND kind = 2 AND deleted = 0"},
    {Sql::UpsertKnowledgeType,
     "INSERT INTO knowledge_type (name, super_type, component_kind) VALUES (?1, ?2, ?3)"
     " ON CONFLICT (name) DO UPDATE SET super_type = excluded.super_type,"
     " component_kind = excluded.component_kind"},
    {Sql::KnowledgeTypeCycle,
     "WITH RECURSIVE up(n) AS (VALUES (?1) UNION SELECT k.super_type FROM knowledge_type k JOIN up"
     " ON k.name = up.n WHERE k.super_type IS NOT NULL) SELECT 1 FROM up WHERE n = ?2 LIMIT 1"},
    {Sql::DeleteAggregates, "DELETE FROM knowledge_type_aggregate WHERE type = ?1"},
    {Sql::InsertAggregate,
     "INSERT INTO knowledge_type_aggregate (type, position, aggregated_type) VALUES (?1, ?2, ?3)"},
    {Sql::DeleteAttributeDefs, "DELETE FROM attribute_def WHERE type = ?1"},
    {Sql::InsertAttributeDef,
     "INSERT INTO attribute_def (type, name, value_kind, enum_type, position) VALUES (?1, ?2, ?3, ?4, ?5)"},
    {Sql::ReadKnowledgeType, "SELECT super_type, component_kind FROM knowledge_type WHERE name = ?1"},
    {Sql::ReadAggregates,
     "SELECT aggregated_type FROM knowledge_type_aggregate WHERE type = ?1 ORDER BY position"},
    {Sql::ReadAttributeDefs,
     "SELECT name, value_kind, enum_type FROM attribute_def WHERE type = ?1 ORDER BY position"},
    {Sql::UpsertEnumType,
     "INSERT INTO enum_type (name, super_type) VALUES (?1, ?2)"
     " ON CONFLICT (name) DO UPDATE SET super_type = excluded.super_type"},
    {Sql::EnumTypeCycle,
     "WITH RECURSIVE up(n) AS (VALUES (?1) UNION SELECT e.super_type FROM enum_type e JOIN up"
     " ON e.name = up.n WHERE e.super_type IS NOT NULL) SELECT 1 FROM up WHERE n = ?2 LIMIT 1"},
    {Sql::DeleteEnumValues, "DELETE FROM enum_value WHERE enum_type = ?1"},
    {Sql::InsertEnumValue, "INSERT INTO enum_value (enum_type, value_name, position) VALUES (?1, ?2, ?3)"},
    {Sql::ReadEnumType, "SELECT super_type FROM enum_type WHERE name = ?1"},
    {Sql::ReadEnumValues, "SELECT value_name FROM enum_value WHERE enum_type = ?1 ORDER BY position"},
    {Sql::UpsertAccount,
     "INSERT INTO account (user, salt, iterations, password_hash, created) VALUES (?1, ?2, ?3, ?4, ?5)"
     " ON CONFLICT (user) DO UPDATE SET salt = excluded.salt, iterations = excluded.iterations,"
     " password_hash = excluded.password_hash"},
    {Sql::ReadAccount, "SELECT salt, iterations, password_hash FROM account WHERE user = ?1"},
    {Sql::InsertTicket,
     "INSERT INTO login_ticket (ticket_hash, user, created) SELECT ?1, user, ?3 FROM account WHERE user = ?2"
     " ON CONFLICT (ticket_hash) DO UPDATE SET user = excluded.user, created = excluded.created"},
    {Sql::ReadTicket, "SELECT user FROM login_ticket WHERE ticket_hash = ?1"},
    {Sql::PutLocalSave,
     "INSERT INTO local_save_slot (slot, data, modified) VALUES (?1, ?2, ?3)"
     " ON CONFLICT (slot) DO UPDATE SET data = excluded.data, modified = excluded.modified"},
    {Sql::GetLocalSave, "SELECT data FROM local_save_slot WHERE slot = ?1"},
    {Sql::SiblingOrdersBetween,
     "SELECT sibling_order, physical_id FROM component WHERE owner = ?1 AND sibling_order BETWEEN ?3 AND ?4"
     " AND kind = ?2 AND deleted = 0"},
    {Sql::LastSiblingOrder,
     "SELECT coalesce(max(sibling_order), 0) FROM component WHERE owner = ?1 AND kind = ?2 AND deleted = 0"},
    {Sql::SetSiblingOrder, "UPDATE component SET sibling_order = ?2 WHERE physical_id = ?1"},
    {Sql::LastComponentRowid, "SELECT coalesce(max(rowid), 0) FROM component"},
};

// Compares each entry's id with its index. Two swapped entries would keep the count right but make
// Prepare run the wrong SQL under a valid name, which the size check alone cannot notice.
constexpr bool SqlTableInOrder() {
  for (size_t i = 0; i < std::size(kSql); ++i) {
    if (static_cast<size_t>(kSql[i].id) != i) return false;
  }
  return true;
}
// The array takes its size from its initializers, so a forgotten text shows up here as a size one
// short of Sql::Count.
static_assert(std::size(kSql) == static_cast<size_t>(Sql::Count), "one text per statement");
static_assert(SqlTableInOrder(), "statement texts in the order of Sql");

// Milliseconds of wall-clock time since the Unix epoch. The clock can be set back, so these stamps
// are for information: conflicts between sessions are decided by the revision, not by the time.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Binds parameters and keeps the first failure, so a chain of binds is
// checked once.
class Binder {
 public:
  // Borrows the statement and neither resets nor finalizes it. A Binder is made after the
  // QORPLMStatementUse of the same statement, which clears the bindings once the use ends.
  explicit Binder(sqlite3_stmt* statement) : statement_(statement) {}

  // Text that lives until the statement is reset.
  Binder& Text(int index, std::string_view text) {
    // SQLite takes the length as an int here. A longer text is refused before the cast, which
    // could otherwise wrap to a negative length, and SQLite reads that as text up to the first
    // zero byte.
    if (text.size() > static_cast<size_t>(INT_MAX)) return Keep(SQLITE_TOOBIG);
    // A null data pointer would bind NULL: empty text stays text.
    const char* data = text.data() ? text.data() : "";
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy. The caller's string must stay
    // unchanged until the statement is reset, so never pass a temporary that dies before the step.
    return Keep(sqlite3_bind_text(statement_, index, data, static_cast<int>(text.size()), SQLITE_STATIC));
  }
  // Empty text is stored as NULL.
  Binder& OptionalText(int index, std::string_view text) {
    // ColumnText turns NULL back into empty text, so an empty value survives the round trip
    // although the column holds NULL. Use it where SQL tests IS NULL, as for the lock holder and
    // the super type.
    return text.empty() ? Null(index) : Text(index, text);
  }
  Binder& Int(int index, int64_t value) { return Keep(sqlite3_bind_int64(statement_, index, value)); }
  Binder& Real(int index, double value) { return Keep(sqlite3_bind_double(statement_, index, value)); }
  Binder& Null(int index) { return Keep(sqlite3_bind_null(statement_, index)); }
  // The null id is stored as NULL.
  Binder& Id(int index, const QORPLMPhysicalId& id) {
    // This pairs with ColumnId, which reads NULL as the null id, and lets SQL compare owners and
    // targets with IS, where two NULLs count as equal.
    if (id.IsNull()) return Null(index);
    char text[QORPLMPhysicalId::kTextLength + 1];
    id.ToChars(text);
    // The text is in a local buffer that is gone when this method returns, so SQLite must take its
    // own copy: SQLITE_TRANSIENT, unlike the other text binds.
    return Keep(sqlite3_bind_text(statement_, index, text, QORPLMPhysicalId::kTextLength, SQLITE_TRANSIENT));
  }
  Binder& Blob(int index, const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) return Keep(SQLITE_TOOBIG);
    // A null pointer would bind NULL: an empty blob stays a blob.
    static const uint8_t kEmpty = 0;
    return Keep(
        sqlite3_bind_blob(statement_, index, size ? data : &kEmpty, static_cast<int>(size), SQLITE_STATIC));
  }
  int Result() const { return rc_; }

 private:
  Binder& Keep(int rc) {
    // Later binds in a chain still run after a failure but cannot replace its code. Bound then
    // reports the first one, and the callers do not step a statement whose binds failed.
    if (rc_ == SQLITE_OK) rc_ = rc;
    return *this;
  }
  sqlite3_stmt* statement_;
  int rc_ = SQLITE_OK;
};

// ?3..?27 of the component writes.
void BindComponentValues(Binder& b, const QORPLMComponentRow& row) {
  // The indexes follow the parameters of CreateComponent and the two modify statements. Revision,
  // deleted, editable and lock holder are left out on purpose: the SQL sets or tests those itself,
  // so values in the caller's row cannot overwrite them.
  b.Text(3, row.knowledgeType).Text(4, row.lateType).Text(5, row.displayName);
  b.Id(6, row.owner).Id(7, row.target).Int(8, row.order);
  // Twelve values fill ?9 to ?20: position[0] goes to ?9 and position[11] to ?20, which is why
  // frozen follows at ?21.
  for (int i = 0; i < 12; ++i) b.Real(9 + i, row.position[static_cast<size_t>(i)]);
  b.Int(21, row.frozen ? 1 : 0).Int(22, row.rigidity).Int(23, row.repositionability).Int(24, row.loadMode);
  b.OptionalText(25, row.cadIdentifier).Int(26, row.embedded ? 1 : 0).Int(27, row.onceInstantiable ? 1 : 0);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  // The text is fetched before its byte count, as SQLite asks: fetching may convert the value, and
  // the count then describes the converted text. The pointer lasts only until the next step or
  // reset, hence the copy into a string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (!text) return std::string();
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

std::vector<uint8_t> ColumnBlob(sqlite3_stmt* s, int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, column));
  const int size = sqlite3_column_bytes(s, column);
  // NULL and a zero-length blob both come back as an empty vector. A caller that must tell a
  // missing row from empty data has to look at the result of Step.
  if (!bytes || size <= 0) return {};
  return std::vector<uint8_t>(bytes, bytes + size);
}

// NULL gives the null id; false for text that is not an id.
bool ColumnId(sqlite3_stmt* s, int column, QORPLMPhysicalId& id) {
  // The type is asked before the text is fetched, because a conversion may change what SQLite
  // reports as the type.
  if (sqlite3_column_type(s, column) == SQLITE_NULL) {
    id = QORPLMPhysicalId();
    return true;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (!text) return false;
  const std::string_view view(text, static_cast<size_t>(sqlite3_column_bytes(s, column)));
  // A text that parses to the null id is refused as well, so in the file only NULL can stand for
  // no id.
  return SUCCEEDED(QORPLMPhysicalId::Parse(view, id)) && !id.IsNull();
}

// Reads a row of QOR_COMPONENT_COLUMNS; false when the stored row is malformed.
bool ReadComponentRow(sqlite3_stmt* s, QORPLMComponentRow& row) {
  // ColumnId accepts NULL, which suits owner and target but not a row's own id, so that is tested
  // separately.
  if (!ColumnId(s, 0, row.physicalId) || row.physicalId.IsNull()) return false;
  const int64_t kind = sqlite3_column_int64(s, 1);
  // The range is checked on the full 64-bit value before the cast to the enumeration, so a large
  // number cannot be cut down to a valid kind.
  if (kind < 0 || kind > 3) return false;
  row.kind = static_cast<QORPLMComponentKind>(kind);
  row.knowledgeType = ColumnText(s, 2);
  row.lateType = ColumnText(s, 3);
  row.displayName = ColumnText(s, 4);
  row.revision = sqlite3_column_int64(s, 5);
  row.deleted = sqlite3_column_int(s, 6) != 0;
  if (!ColumnId(s, 7, row.owner) || !ColumnId(s, 8, row.target)) return false;
  row.order = sqlite3_column_int64(s, 9);
  // The position fills columns 10 to 21, so position[0] is column 10 and the next field, frozen,
  // is column 22.
  for (int i = 0; i < 12; ++i) row.position[static_cast<size_t>(i)] = sqlite3_column_double(s, 10 + i);
  row.frozen = sqlite3_column_int(s, 22) != 0;
  row.rigidity = sqlite3_column_int(s, 23);
  row.repositionability = sqlite3_column_int(s, 24);
  row.loadMode = sqlite3_column_int(s, 25);
  row.cadIdentifier = ColumnText(s, 26);
  row.embedded = sqlite3_column_int(s, 27) != 0;
  row.onceInstantiable = sqlite3_column_int(s, 28) != 0;
  row.editable = sqlite3_column_int(s, 29) != 0;
  row.lockHolder = ColumnText(s, 30);
  row.createdTime = sqlite3_column_int64(s, 31);
  row.modifiedTime = sqlite3_column_int64(s, 32);
  return true;
}

// Reads physical_id, name, value_kind, value, enum_type; with first, the
// columns from name on start there and the id is the component's (column 0).
bool ReadAttributeRow(sqlite3_stmt* s, QORPLMAttributeRow& row, int first = 1) {
  // With first = 1 the name, kind, value and enumeration type are columns 1, 2, 3 and 4; with
  // first = 33, for the joined query, they are 33 to 36. Column 0 is the component id in both
  // layouts.
  if (!ColumnId(s, 0, row.physicalId) || row.physicalId.IsNull()) return false;
  row.name = ColumnText(s, first);
  const int64_t kind = sqlite3_column_int64(s, first + 1);
  const int v = first + 2;
  // The stored type is taken before any accessor runs and must fit the declared kind. SQLite
  // converts silently otherwise: the text 12abc read as an integer gives 12, and a damaged row
  // would pass for a valid one.
  const int type = sqlite3_column_type(s, v);
  QORPLMValue value;
  switch (kind) {
    case static_cast<int64_t>(QORPLMValueKind::String):
      if (type != SQLITE_TEXT) return false;
      value = QORPLMValue::String(ColumnText(s, v));
      break;
    case static_cast<int64_t>(QORPLMValueKind::Real):
      if (type != SQLITE_FLOAT) return false;
      value = QORPLMValue::Real(sqlite3_column_double(s, v));
      break;
    case static_cast<int64_t>(QORPLMValueKind::Integer):
      if (type != SQLITE_INTEGER) return false;
      value = QORPLMValue::Integer(sqlite3_column_int64(s, v));
      break;
    case static_cast<int64_t>(QORPLMValueKind::Boolean):
      if (type != SQLITE_INTEGER) return false;
      value = QORPLMValue::Boolean(sqlite3_column_int64(s, v) != 0);
      break;
    case static_cast<int64_t>(QORPLMValueKind::Enumeration):
      if (type != SQLITE_TEXT) return false;
      value = QORPLMValue::Enumeration(ColumnText(s, v + 1), ColumnText(s, v));
      break;
    default:
      return false;
  }
  // row.value is set only after the type checks have passed; on false the caller's row may already
  // hold the id and name, so it must be dropped.
  row.value = std::move(value);
  return true;
}

// An enumeration object can hold a number outside its named values, so rows handed in by callers
// are checked before the number reaches the file, where ReadComponentRow would refuse it.
bool IsValidKind(QORPLMComponentKind kind) {
  const auto k = static_cast<int32_t>(kind);
  return k >= 0 && k <= 3;
}

// The five kinds 0 to 4 are those that SetAttribute can bind and ReadAttributeRow can read. A new
// kind has to be added to both and to this range.
bool IsValidValueKind(QORPLMValueKind kind) {
  const auto k = static_cast<int32_t>(kind);
  return k >= 0 && k <= 4;
}

bool IsInstanceKind(QORPLMComponentKind kind) {
  return kind == QORPLMComponentKind::Instance || kind == QORPLMComponentKind::RepInstance;
}

// Why a row cannot go into the store, or null when it can.
const char* RowProblem(const QORPLMComponentRow& row) {
  // The later comparisons of owner and target with the row's own id rely on this test coming
  // first: once the id is not null, a null owner or target cannot equal it.
  if (row.physicalId.IsNull()) return "a row has the null physical id";
  if (!IsValidKind(row.kind)) return "a row has an unknown kind";
  if (row.knowledgeType.empty()) return "a row has no knowledge type";
  // Taken together, the next tests mean that both instance kinds need an owner and a target, a
  // reference has neither, and a representation reference has no target but may have an owner or
  // none.
  if (IsInstanceKind(row.kind) && (row.owner.IsNull() || row.target.IsNull())) {
    return "an instance needs an owner and a target";
  }
  if (!IsInstanceKind(row.kind) && !row.target.IsNull()) return "only instances have a target";
  if (row.kind == QORPLMComponentKind::Reference && !row.owner.IsNull()) return "a reference has no owner";
  if (row.owner == row.physicalId || row.target == row.physicalId)
    return "a row cannot own or instantiate itself";
  if (row.loadMode < 0 || row.loadMode > 5) return "a load mode is out of range";
  if (row.rigidity != 0 && row.rigidity != 1) return "a rigidity is neither 0 nor 1";
  if (row.repositionability != 0 && row.repositionability != 1)
    return "a repositionability is neither 0 nor 1";
  for (double v : row.position) {
    // SQLite stores a NaN as NULL, which reads back as 0.0, so a bad matrix would silently become
    // another one. Infinities are refused by the same test.
    if (!std::isfinite(v)) return "a position is not finite";
  }
  return nullptr;
}

const char* ValueProblem(const QORPLMValue& value) {
  if (!IsValidValueKind(value.kind)) return "an attribute has an unknown value kind";
  // A NaN would be stored as NULL, and ReadAttributeRow then rejects the row because its type is
  // not a float. Refusing it here keeps one bad value from making the whole component unreadable.
  if (value.kind == QORPLMValueKind::Real && !std::isfinite(value.real))
    return "a real attribute is not finite";
  // The reader turns any nonzero integer into true, so a value such as 2 would not come back as it
  // was written.
  if (value.kind == QORPLMValueKind::Boolean && value.integer != 0 && value.integer != 1) {
    return "a boolean attribute is neither 0 nor 1";
  }
  if (value.kind == QORPLMValueKind::Enumeration && (value.enumType.empty() || value.text.empty())) {
    return "an enumeration attribute needs its type and value";
  }
  return nullptr;
}

// The state of a stored component that decides refusals.
struct StoredState {
  QORPLMComponentKind kind = QORPLMComponentKind::Reference;
  int64_t revision = 0;
  bool deleted = false;
  bool editable = true;
  // Empty when nobody holds the lock, since the column is NULL then; OwnRefusal and ParentRefusal
  // rely on that.
  std::string lockHolder;
  QORPLMPhysicalId owner;
  QORPLMPhysicalId target;
};

}  // namespace

// The connection and everything cached on it. The database is opened without SQLite's own mutexes,
// and the statements and lastError are shared by all operations, so callers must keep to one
// thread at a time.
class QORPLMStore::Impl {
 public:
  QORPLMSqliteConnection db;
  // Indexed by Sql and filled on first use. There is one statement per id, so one use must end
  // before the same id is used again: an overlap would share cursor and bindings.
  std::array<QORPLMSqliteStatement, static_cast<size_t>(Sql::Count)> statements;
  // Describes the latest failure. A successful call leaves it alone, so it means something only
  // right after a call has returned a failure.
  QORPLMStoreError lastError;
  fs::path filePath;

  // Finalize statements before the connection goes.
  ~Impl() {
    for (auto& s : statements) s.reset();
  }

  // The seam of the test hooks, called before each operation.
  HRESULT Enter(std::string_view operation, const QORPLMPhysicalId* id = nullptr) {
    // The hook's result becomes the operation's result, recorded as a real failure would be.
    // Inside a transaction this lets a test fail one chosen step and see the rollback.
    const HRESULT hr = QORPLMStoreTestHooks::Call(operation, id);
    if (SUCCEEDED(hr)) return S_OK;
    return Record(hr, QORPLMSqliteCodeOf(hr), operation, "failed by the store's test hook");
  }

  // Returns hr unchanged, so that a failing path can record and return in one statement.
  HRESULT Record(HRESULT hr, int sqliteCode, std::string_view operation, std::string message) {
    lastError.code = hr;
    lastError.sqliteCode = sqliteCode;
    lastError.operation = std::string(operation);
    lastError.message = std::move(message);
    return hr;
  }

  // An SQLite failure of this connection: keeps SQLite's extended code and message.
  HRESULT SqliteFailure(std::string_view operation, int rc) {
    int code = rc;
    std::string message;
    // The connection's code and message describe rc unless rc came from
    // elsewhere (a bind refused before SQLite ran anything).
    if (db && (sqlite3_extended_errcode(db.get()) & 0xFF) == (rc & 0xFF)) {
      // The low byte of an extended code is its primary code. A foreign key failure is 787, and
      // 787 & 0xFF is 19, the constraint error. When the low bytes agree, the connection's code
      // and message belong to this failure and say more than rc alone.
      code = sqlite3_extended_errcode(db.get());
      message = sqlite3_errmsg(db.get());
    } else {
      // Reached for failures the connection knows nothing about, such as the SQLITE_TOOBIG that
      // Binder reports itself. Asking the connection then would give the message of some other
      // call.
      message = sqlite3_errstr(rc);
    }
    return Record(QORPLMSqliteError(code), code, operation, std::move(message));
  }

  // Hands out a borrowed pointer: the slot keeps ownership until Impl goes. The caller wraps the
  // statement in a QORPLMStatementUse at once, so that it goes back reset and without bindings.
  HRESULT Prepare(Sql id, std::string_view operation, sqlite3_stmt*& statement) {
    QORPLMSqliteStatement& slot = statements[static_cast<size_t>(id)];
    if (!slot) {
      // The persistent flag tells SQLite that the statement will be kept for long and reused many
      // times, so that it does not hold the small fast memory meant for short-lived ones.
      const int rc = sqlite3_prepare_v3(db.get(), kSql[static_cast<size_t>(id)].text, -1,
                                        SQLITE_PREPARE_PERSISTENT, slot.put(), nullptr);
      if (rc != SQLITE_OK) {
        // The slot stays empty after a failure, so a later call tries to compile again.
        slot.reset();
        return SqliteFailure(operation, rc);
      }
    }
    statement = slot.get();
    return S_OK;
  }

  // Steps a statement that returns no row.
  HRESULT StepDone(sqlite3_stmt* s, std::string_view operation) {
    const int rc = sqlite3_step(s);
    // A write is complete after its first step. A row counts as success too, and is dropped by the
    // reset that follows.
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return S_OK;
    return SqliteFailure(operation, rc);
  }

  // One step: S_OK with a row, S_FALSE at the end.
  HRESULT Step(sqlite3_stmt* s, std::string_view operation) {
    // S_FALSE is a success code, so RETURN_IF_FAILED lets it through. Every caller has to test for
    // the end itself before it reads a column.
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return S_OK;
    if (rc == SQLITE_DONE) return S_FALSE;
    return SqliteFailure(operation, rc);
  }

  HRESULT Bound(const Binder& b, std::string_view operation) {
    return b.Result() == SQLITE_OK ? S_OK : SqliteFailure(operation, b.Result());
  }

  HRESULT Malformed(std::string_view operation) {
    // Reported with SQLite's own code for a corrupt file, so callers handle rows that break the
    // store's rules like damage that SQLite finds.
    return Record(QORPLMSqliteError(SQLITE_CORRUPT), SQLITE_CORRUPT, operation, "a stored row is malformed");
  }

  HRESULT Run(Sql id, std::string_view operation) {
    // For statements without parameters or results, which here are those that begin, commit and
    // roll back.
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(id, operation, s));
    QORPLMStatementUse use(s);
    return StepDone(s, operation);
  }

  HRESULT ExecScript(std::string_view operation, const char* script) {
    // sqlite3_exec runs each statement of the script in turn and stops at the first failure. What
    // ran before stays done unless a surrounding transaction is rolled back, as it is when the
    // schema is created.
    const int rc = sqlite3_exec(db.get(), script, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? S_OK : SqliteFailure(operation, rc);
  }

  // Counts the rows of the last INSERT, UPDATE or DELETE completed on this connection. Read it
  // straight after StepDone, before another write. A row that an UPDATE matched counts even if its
  // values did not change.
  int Changes() const { return sqlite3_changes(db.get()); }

  // --- opening -------------------------------------------------------------

  HRESULT ReadHeader(std::string_view operation, int64_t& applicationId, int64_t& version, int64_t& objects) {
    // queries and outs run in parallel: the result of queries[i] goes to *outs[i]. The statements
    // are compiled for one use and not cached, since only opening needs them.
    const char* const queries[] = {"PRAGMA application_id", "PRAGMA user_version",
                                   "SELECT count(*) FROM sqlite_schema"};
    int64_t* const outs[] = {&applicationId, &version, &objects};
    for (size_t i = 0; i < std::size(queries); ++i) {
      QORPLMSqliteStatement statement;
      const int rc = sqlite3_prepare_v2(db.get(), queries[i], -1, statement.put(), nullptr);
      if (rc != SQLITE_OK) return SqliteFailure(operation, rc);
      HRESULT hr = Step(statement.get(), operation);
      if (FAILED(hr)) return hr;
      *outs[i] = hr == S_OK ? sqlite3_column_int64(statement.get(), 0) : 0;
    }
    return S_OK;
  }

  HRESULT OpenFile(const fs::path& folder);

  // --- product structure ---------------------------------------------------

  HRESULT ReadState(const QORPLMPhysicalId& id, std::string_view operation,
                    std::optional<StoredState>& state) {
    // An id that is not stored is no error: state comes back empty with S_OK. A removed row does
    // come back, with deleted set, which lets callers tell the two apart.
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::ReadState, operation, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, id);
    RETURN_IF_FAILED(Bound(b, operation));
    const HRESULT hr = Step(s, operation);
    RETURN_IF_FAILED(hr);
    state.reset();
    if (hr == S_FALSE) return S_OK;
    StoredState st;
    const int64_t kind = sqlite3_column_int64(s, 0);
    if (kind < 0 || kind > 3) return Malformed(operation);
    st.kind = static_cast<QORPLMComponentKind>(kind);
    st.revision = sqlite3_column_int64(s, 1);
    st.deleted = sqlite3_column_int(s, 2) != 0;
    st.editable = sqlite3_column_int(s, 3) != 0;
    st.lockHolder = ColumnText(s, 4);
    if (!ColumnId(s, 5, st.owner) || !ColumnId(s, 6, st.target)) return Malformed(operation);
    state = std::move(st);
    return S_OK;
  }

  // Why the object itself refuses a change by user, if it does.
  static std::optional<QORPLMRefusal> OwnRefusal(const QORPLMPhysicalId& id,
                                                 const std::optional<StoredState>& st,
                                                 std::string_view user) {
    // The order decides which reason is told when several hold: removed before not editable,
    // before locked. A lock held by user is no refusal. Callers also rely on the first test: when
    // this returns nothing, st holds a value and may be dereferenced.
    if (!st || st->deleted) return QORPLMRefusal{id, QORPLMRefusalReason::NotFound, {}, {}};
    if (!st->editable) return QORPLMRefusal{id, QORPLMRefusalReason::NotEditable, {}, {}};
    if (!st->lockHolder.empty() && st->lockHolder != user) {
      return QORPLMRefusal{id, QORPLMRefusalReason::LockedByOther, {}, st->lockHolder};
    }
    return std::nullopt;
  }

  // Why the parent (owner or target) of row refuses it, if it does.
  HRESULT ParentRefusal(const QORPLMPhysicalId& rowId, const QORPLMPhysicalId& parent, bool mustBeEditable,
                        std::string_view user, std::string_view operation,
                        std::optional<QORPLMRefusal>& refusal) {
    refusal.reset();
    // An owner gains or loses a child, so it must be editable and not locked by somebody else. A
    // target is merely pointed at, so with mustBeEditable false only its removal counts. The
    // refusal names the row as the refused object and the parent as the cause.
    if (parent.IsNull()) return S_OK;
    std::optional<StoredState> st;
    RETURN_IF_FAILED(ReadState(parent, operation, st));
    if (!st) return S_OK;  // new in this batch, or unknown: the link is checked at commit
    if (st->deleted) {
      refusal = QORPLMRefusal{rowId, QORPLMRefusalReason::NotFound, parent, {}};
    } else if (mustBeEditable && !st->editable) {
      refusal = QORPLMRefusal{rowId, QORPLMRefusalReason::NotEditable, parent, {}};
    } else if (mustBeEditable && !st->lockHolder.empty() && st->lockHolder != user) {
      refusal = QORPLMRefusal{rowId, QORPLMRefusalReason::LockedByOther, parent, st->lockHolder};
    }
    return S_OK;
  }

  HRESULT Unexplained(std::string_view operation) {
    // A guard against the conditions in the SQL and the checks that explain them drifting apart. A
    // condition added to a write statement needs its matching reason in the method that runs it,
    // or refusals end here.
    return Record(E_UNEXPECTED, 0, operation, "a write changed nothing and no reason was found");
  }

  // Tries the insert first and looks for a reason only when no row was written. Both happen inside
  // the caller's write transaction, so no other session can change the answer in between. A
  // refusal is appended and S_OK returned, which lets SaveBatch go on and gather further refusals.
  HRESULT CreateRow(const QORPLMComponentRow& row, std::string_view user, int64_t now,
                    std::vector<QORPLMRefusal>& refused) {
    const std::string_view op = Op::kSaveCreate;
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::CreateComponent, op, s));
    {
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Id(1, row.physicalId).Int(2, static_cast<int64_t>(row.kind));
      BindComponentValues(b, row);
      b.Int(28, now).Text(29, user);
      RETURN_IF_FAILED(Bound(b, op));
      RETURN_IF_FAILED(StepDone(s, op));
      // The statement inserts one row or none: an id already stored, a refusing owner or a removed
      // target leaves the count at 0 without an SQLite error.
      if (Changes() == 1) return S_OK;
    }
    std::optional<StoredState> st;
    RETURN_IF_FAILED(ReadState(row.physicalId, op, st));
    // Removed objects keep their row, so the id of a removed object counts as existing and cannot
    // be created again.
    if (st) {
      refused.push_back(QORPLMRefusal{row.physicalId, QORPLMRefusalReason::AlreadyExists, {}, {}});
      return S_OK;
    }
    std::optional<QORPLMRefusal> refusal;
    RETURN_IF_FAILED(ParentRefusal(row.physicalId, row.owner, true, user, op, refusal));
    if (!refusal) RETURN_IF_FAILED(ParentRefusal(row.physicalId, row.target, false, user, op, refusal));
    if (!refusal) return Unexplained(op);
    refused.push_back(std::move(*refusal));
    return S_OK;
  }

  // Works on the revision the caller loaded. Suppose two sessions loaded revision 4: the first
  // save matches it and leaves 5, then the second, still giving 4, changes nothing and is told
  // RevisionChanged.
  HRESULT ModifyRow(const QORPLMComponentRow& row, std::string_view user, int64_t now,
                    std::vector<QORPLMRefusal>& refused) {
    const std::string_view op = Op::kSaveModify;
    // In place first; a row that moves to another owner or target, or that
    // is refused, goes through the whole statement, which tells why.
    for (const Sql statement : {Sql::ModifyComponentInPlace, Sql::ModifyComponent}) {
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(Prepare(statement, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Id(1, row.physicalId).Int(2, static_cast<int64_t>(row.kind));
      BindComponentValues(b, row);
      b.Int(28, now).Text(29, user).Int(30, row.revision);
      RETURN_IF_FAILED(Bound(b, op));
      RETURN_IF_FAILED(StepDone(s, op));
      // No change on the first pass may mean that the owner, target or type differs, so the loop
      // goes on to the full statement. No change on the second pass is a true refusal.
      if (Changes() == 1) return S_OK;
    }
    std::optional<StoredState> st;
    RETURN_IF_FAILED(ReadState(row.physicalId, op, st));
    if (auto own = OwnRefusal(row.physicalId, st, user)) {
      refused.push_back(std::move(*own));
      return S_OK;
    }
    // Both statements require the stored kind to match. This is an invalid call rather than a
    // refusal, so it ends the save at once instead of joining the list.
    if (st->kind != row.kind) return Record(E_INVALIDARG, 0, op, "the kind of a saved object cannot change");
    // Checked after OwnRefusal, so an object that somebody else removed is told as not found,
    // although its removal raised the revision too.
    if (st->revision != row.revision) {
      refused.push_back(QORPLMRefusal{row.physicalId, QORPLMRefusalReason::RevisionChanged, {}, {}});
      return S_OK;
    }
    std::optional<QORPLMRefusal> refusal;
    // A parent is asked only when the row moves to it. A row that keeps its owner may be saved
    // even while that owner is locked by another user, just as the SQL allows.
    if (st->owner != row.owner)
      RETURN_IF_FAILED(ParentRefusal(row.physicalId, row.owner, true, user, op, refusal));
    if (!refusal && st->target != row.target) {
      RETURN_IF_FAILED(ParentRefusal(row.physicalId, row.target, false, user, op, refusal));
    }
    if (!refusal) return Unexplained(op);
    refused.push_back(std::move(*refusal));
    return S_OK;
  }

  // Removal marks the row and keeps it, raising its revision so that other sessions holding the
  // old one are refused on their next write. Whether something live still needs the object is left
  // to CheckUse, once the batch's other removals are done.
  HRESULT RemoveRow(const QORPLMRemovedRow& row, std::string_view user, int64_t now,
                    std::vector<QORPLMRefusal>& refused) {
    const std::string_view op = Op::kSaveRemove;
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::RemoveComponent, op, s));
    {
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Id(1, row.physicalId).Int(28, now).Text(29, user).Int(30, row.revision);
      RETURN_IF_FAILED(Bound(b, op));
      RETURN_IF_FAILED(StepDone(s, op));
      if (Changes() == 1) return S_OK;
    }
    std::optional<StoredState> st;
    RETURN_IF_FAILED(ReadState(row.physicalId, op, st));
    if (auto own = OwnRefusal(row.physicalId, st, user)) {
      refused.push_back(std::move(*own));
      return S_OK;
    }
    // Somebody saved the object after it was loaded, so the caller would be removing a state it
    // has not seen.
    if (st->revision != row.revision) {
      refused.push_back(QORPLMRefusal{row.physicalId, QORPLMRefusalReason::RevisionChanged, {}, {}});
      return S_OK;
    }
    return Unexplained(op);
  }

  // After every removal of the batch: a removed object that a live object
  // still owns or instantiates would leave that object dangling.
  // Another session may have saved siblings under the same owner since the
  // batch's objects were given their orders: each written instance or
  // representation instance whose order a live sibling holds already, or
  // that would no longer follow the one before it in the batch, goes after
  // every live sibling. Only rows of the batch move; each one moved is
  // appended to renumbered.
  HRESULT KeepSiblingOrdersUnique(const QORPLMSaveBatch& batch, std::vector<QORPLMOrderChange>& renumbered) {
    // Pointers into the batch, which outlives this call. Representation references are left out
    // even when they have an owner, because only the two instance kinds are kept in sibling order
    // here.
    std::vector<const QORPLMComponentRow*> rows;
    for (const auto* list : {&batch.created, &batch.modified}) {
      for (const QORPLMComponentRow& row : *list) {
        const bool sibling =
            row.kind == QORPLMComponentKind::Instance || row.kind == QORPLMComponentKind::RepInstance;
        if (sibling && !row.owner.IsNull()) rows.push_back(&row);
      }
    }
    // Sorting by owner, then kind, then order puts each group of siblings side by side, already in
    // the order that KeepGroupOrdersUnique expects.
    std::sort(rows.begin(), rows.end(), [](const QORPLMComponentRow* a, const QORPLMComponentRow* b) {
      return std::tie(a->owner, a->kind, a->order) < std::tie(b->owner, b->kind, b->order);
    });
    // One read of the orders that the group's rows span per owner and kind,
    // rather than one per row: a batch holds many siblings of few owners.
    for (size_t first = 0; first < rows.size();) {
      // Finds the end of the run with the same owner and kind; end is one past its last row, and
      // the next group starts there. Instances and representation instances of one owner are
      // numbered independently.
      size_t end = first + 1;
      while (end < rows.size() && rows[end]->owner == rows[first]->owner &&
             rows[end]->kind == rows[first]->kind)
        ++end;
      RETURN_IF_FAILED(KeepGroupOrdersUnique(rows.data() + first, rows.data() + end, renumbered));
      first = end;
    }
    return S_OK;
  }

  // The same for the rows of one owner and kind, in order.
  HRESULT KeepGroupOrdersUnique(const QORPLMComponentRow* const* begin, const QORPLMComponentRow* const* end,
                                std::vector<QORPLMOrderChange>& renumbered) {
    // The range begin to end is never empty, since the caller makes groups of at least one row;
    // the first row can therefore stand for the owner and kind of them all. The batch's rows are
    // already stored at this point, so the queries see them too.
    const std::string_view op = Op::kSaveSiblingOrders;
    const QORPLMComponentRow& top = **begin;
    RETURN_IF_FAILED(Enter(op, &top.owner));
    // The live siblings, batch rows as written included, by order: between
    // the group's first and last orders, as stored now.
    std::unordered_multimap<int64_t, QORPLMPhysicalId> held;
    {
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(Prepare(Sql::SiblingOrdersBetween, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      // The rows are sorted, so the first and the last give the lowest and highest order to look
      // at. Siblings outside that span cannot collide with a row of the batch.
      b.Id(1, top.owner).Int(2, static_cast<int64_t>(top.kind)).Int(3, top.order).Int(4, (*(end - 1))->order);
      RETURN_IF_FAILED(Bound(b, op));
      for (;;) {
        const HRESULT hr = Step(s, op);
        RETURN_IF_FAILED(hr);
        if (hr != S_OK) break;
        QORPLMPhysicalId id;
        if (!ColumnId(s, 1, id)) return Malformed(op);
        // A multimap, because two siblings may hold the same order at this moment, which is the
        // very case being looked for.
        held.emplace(sqlite3_column_int64(s, 0), id);
      }
    }
    // The row itself is in the map under its own order, so only an entry with another id counts as
    // a clash.
    const auto takenByAnother = [&held](const QORPLMComponentRow& row) {
      const auto [from, to] = held.equal_range(row.order);
      return std::any_of(from, to, [&row](const auto& entry) { return entry.second != row.physicalId; });
    };
    // The highest order is read only when a first row has to move, so a group without a clash
    // costs one query. After that it is counted on in memory.
    bool lastKnown = false;
    int64_t lastOfGroup = 0;  // the highest order of a live sibling, moves included
    int64_t last = 0;
    for (const QORPLMComponentRow* const* it = begin; it != end; ++it) {
      const QORPLMComponentRow& row = **it;
      // Example: the batch holds A at 3, B at 4 and C at 5, and another session's X is at 4. A
      // stays. B clashes with X, the highest order is 5, so B becomes 6. C at 5 no longer follows
      // 6 and becomes 7. The result is A 3, X 4, B 6, C 7, with the batch's own sequence kept.
      const bool move = (it != begin && row.order <= last) || takenByAnother(row);
      last = row.order;
      if (!move) continue;
      if (!lastKnown) {
        sqlite3_stmt* s = nullptr;
        RETURN_IF_FAILED(Prepare(Sql::LastSiblingOrder, op, s));
        QORPLMStatementUse use(s);
        Binder b(s);
        b.Id(1, row.owner).Int(2, static_cast<int64_t>(row.kind));
        RETURN_IF_FAILED(Bound(b, op));
        // An aggregate query returns one row even when nothing matches, with 0 through coalesce,
        // so the end of the results is not expected here.
        if (Step(s, op) != S_OK) return Malformed(op);
        lastOfGroup = sqlite3_column_int64(s, 0);
        lastKnown = true;
      }
      // last takes the new order, not the old one, so the next row is compared with where this one
      // really went. As the highest order included the group's own rows, those after the first
      // move have to move as well.
      last = ++lastOfGroup;
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(Prepare(Sql::SetSiblingOrder, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      // Only the order is written. The revision stays as the batch's own write left it, so the
      // caller learns of the move through renumbered alone.
      b.Id(1, row.physicalId).Int(2, last);
      RETURN_IF_FAILED(Bound(b, op));
      RETURN_IF_FAILED(StepDone(s, op));
      // The order it leaves is free for the rows after it.
      const auto [from, to] = held.equal_range(row.order);
      for (auto entry = from; entry != to; ++entry) {
        if (entry->second == row.physicalId) {
          held.erase(entry);
          break;
        }
      }
      renumbered.push_back({row.physicalId, last});
    }
    return S_OK;
  }

  // Must run after every removal of the batch. An assembly removed together with its instances
  // then finds them already marked and is accepted; checked one by one, it would still appear to
  // be in use. One live owner or target link is enough to refuse, and only the first found is
  // named.
  HRESULT CheckUse(const QORPLMPhysicalId& id, std::vector<QORPLMRefusal>& refused) {
    const std::string_view op = Op::kSaveCheckUse;
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::FindUser, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, id);
    RETURN_IF_FAILED(Bound(b, op));
    const HRESULT hr = Step(s, op);
    RETURN_IF_FAILED(hr);
    if (hr == S_FALSE) return S_OK;
    QORPLMPhysicalId user;
    if (!ColumnId(s, 0, user)) return Malformed(op);
    refused.push_back(QORPLMRefusal{id, QORPLMRefusalReason::StillUsed, user, {}});
    return S_OK;
  }

  // Inserts the attribute or replaces the one of that name, including its kind, so an attribute
  // may change from text to number in a save.
  HRESULT SetAttribute(const QORPLMAttributeRow& row) {
    const std::string_view op = Op::kSaveSetAttribute;
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::SetAttribute, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, row.physicalId).Text(2, row.name).Int(3, static_cast<int64_t>(row.value.kind));
    // The value goes into one column with the SQLite type that ReadAttributeRow demands for the
    // kind. Only an enumeration fills the type column; the others write NULL there, which also
    // clears what an earlier enumeration value left. ValidateBatch has already refused unknown
    // kinds, so one of the cases applies.
    switch (row.value.kind) {
      case QORPLMValueKind::String:
        b.Text(4, row.value.text).Null(5);
        break;
      case QORPLMValueKind::Real:
        b.Real(4, row.value.real).Null(5);
        break;
      case QORPLMValueKind::Integer:
      case QORPLMValueKind::Boolean:
        b.Int(4, row.value.integer).Null(5);
        break;
      case QORPLMValueKind::Enumeration:
        b.Text(4, row.value.text).Text(5, row.value.enumType);
        break;
    }
    RETURN_IF_FAILED(Bound(b, op));
    return StepDone(s, op);
  }

  HRESULT RemoveAttribute(const QORPLMAttributeKey& key) {
    const std::string_view op = Op::kSaveRemoveAttribute;
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::RemoveAttribute, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, key.physicalId).Text(2, key.name);
    RETURN_IF_FAILED(Bound(b, op));
    // Removing an attribute that is not stored is no error, because the change count is not looked
    // at.
    return StepDone(s, op);
  }

  // Room in list for every component of the store, the most a subtree can
  // hold: a list that grows by doubling moves its entries again and again
  // and faults in twice the memory it keeps, most of what a large open
  // costs. The last rowid bounds the count (rowids are distinct and
  // positive) and is read from the end of the table, where a count would
  // read all of it. The rowid is the file's word, not a count: a store whose
  // rowids jump reserves no more than kMaxReservedRows, and a larger subtree
  // grows from there. When even that is refused, the list grows as before.
  static constexpr int64_t kMaxReservedRows = int64_t{1} << 16;
  // Template because WalkSubtree reserves both its own short entries and the caller's full rows.
  // Capacity is all that changes, so the list remains empty.
  template <class T>
  HRESULT ReserveForSubtree(std::string_view op, std::vector<T>& list) {
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(Sql::LastComponentRowid, op, s));
    QORPLMStatementUse use(s);
    const HRESULT hr = Step(s, op);
    RETURN_IF_FAILED(hr);
    if (hr != S_OK) return Malformed(op);
    // A last rowid of 900 reserves 900 entries; one of 5,000,000 reserves 65,536, which is 1 <<
    // 16. An empty store gives 0 and reserves nothing.
    const int64_t count = std::min<int64_t>(sqlite3_column_int64(s, 0), kMaxReservedRows);
    if (count <= 0) return S_OK;
    try {
      list.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
    }
    return S_OK;
  }

  // The subtree of root: what it owns, what its instances instantiate, and
  // so on down, each component once (which also ends the walk on shared or
  // cyclic structures); removed components are left out unless an instance
  // instantiates them. One indexed read per owner, in one read transaction.
  // rows (when given): the root first, then by owner, order and id;
  // attributes (when given): by component, then name. QOR_PLM_E_NOT_FOUND
  // when the root does not exist or was removed.
  // sorted false leaves rows and attributes in read order: the root, then
  // each owner's children by order, owners breadth first.
  HRESULT ReadSubtree(const QORPLMPhysicalId& root, std::string_view op,
                      std::vector<QORPLMComponentRow>* rows, std::vector<QORPLMAttributeRow>* attributes,
                      bool sorted = true) {
    // Gathers into local lists and moves them out after the walk has succeeded, so a failure
    // halfway leaves the caller's vectors as they were.
    std::vector<QORPLMComponentRow> found;
    std::vector<QORPLMAttributeRow> foundAttributes;
    const QORPLMSubtreeRowSink takeRow = [&](QORPLMComponentRow& row) -> HRESULT {
      found.push_back(std::move(row));
      return S_OK;
    };
    const QORPLMSubtreeAttributeSink takeAttribute = [&](QORPLMAttributeRow& attribute) -> HRESULT {
      foundAttributes.push_back(std::move(attribute));
      return S_OK;
    };
    // A null sink tells the walk that this part is not wanted, so the rows or attributes are not
    // handed on and their list stays empty.
    RETURN_IF_FAILED(WalkSubtree(root, op, rows ? &takeRow : nullptr, attributes ? &takeAttribute : nullptr,
                                 rows ? &found : nullptr));
    if (rows) {
      const auto byOwner = [](const QORPLMComponentRow& a, const QORPLMComponentRow& b) {
        // No owner first, as the store has always listed them.
        if (a.owner.IsNull() != b.owner.IsNull()) return a.owner.IsNull();
        // Owner first keeps siblings together. The physical id settles equal orders, so that the
        // listing is the same from one read to the next.
        if (a.owner != b.owner) return a.owner < b.owner;
        if (a.order != b.order) return a.order < b.order;
        return a.physicalId < b.physicalId;
      };
      // The root was read first and is left in place. Skipping one element is valid because a
      // successful walk has found at least the root; otherwise it ended with QOR_PLM_E_NOT_FOUND.
      if (sorted) std::sort(found.begin() + 1, found.end(), byOwner);
      *rows = std::move(found);
    }
    if (attributes && sorted) {
      std::sort(foundAttributes.begin(), foundAttributes.end(),
                [](const QORPLMAttributeRow& a, const QORPLMAttributeRow& b) {
                  if (a.physicalId != b.physicalId) return a.physicalId < b.physicalId;
                  return a.name < b.name;
                });
    }
    if (attributes) *attributes = std::move(foundAttributes);
    return S_OK;
  }

  // The walk of ReadSubtree, each row and attribute handed to its sink as it
  // is read (in read order), the row's own memory for the sink to take.
  // reserved (when given) gets room for the rows first.
  HRESULT WalkSubtree(const QORPLMPhysicalId& root, std::string_view op, const QORPLMSubtreeRowSink* onRow,
                      const QORPLMSubtreeAttributeSink* onAttribute,
                      std::vector<QORPLMComponentRow>* reserved = nullptr) {
    // Rows reach the sinks before the walk is known to succeed. When it fails later, or the root
    // turns out to be removed, some have been handed over already, so a sink's owner must be ready
    // to discard them. A failure returned by a sink stops the walk and becomes its result.
    Transaction tx(*this);
    // Each level takes further queries. The read transaction makes them see one state of the
    // store, so a save by another session cannot show up halfway down.
    RETURN_IF_FAILED(tx.Begin(Sql::BeginRead, op));
    // What the walk needs of each row read.
    struct Walked {
      // Kept apart from the full row because the sink may move the row away, while the walk still
      // needs the id, target and kind to go further down.
      QORPLMPhysicalId id;
      QORPLMPhysicalId target;
      QORPLMComponentKind kind;
      bool deleted;
    };
    std::vector<Walked> walked;
    std::unordered_set<QORPLMPhysicalId> seen;
    RETURN_IF_FAILED(ReserveForSubtree(op, walked));
    if (reserved) RETURN_IF_FAILED(ReserveForSubtree(op, *reserved));
    QORPLMComponentRow row;
    // Reads the rows of one statement, already bound; a component repeated for
    // its further attributes is taken once.
    const auto take = [&](sqlite3_stmt* s) -> HRESULT {
      while (true) {
        const HRESULT hr = Step(s, op);
        RETURN_IF_FAILED(hr);
        if (hr == S_FALSE) return S_OK;
        QORPLMPhysicalId id;
        if (!ColumnId(s, 0, id) || id.IsNull()) return Malformed(op);
        // The join repeats a component once per attribute on consecutive rows, so comparing with
        // the last one walked is enough to recognize a repeat.
        const bool known = !walked.empty() && walked.back().id == id;
        if (!known) {
          // An instance has one owner, read once: only what instances
          // instantiate can come again.
          const int64_t kind = sqlite3_column_int64(s, 1);
          const bool instance = kind == static_cast<int64_t>(QORPLMComponentKind::Instance) ||
                                kind == static_cast<int64_t>(QORPLMComponentKind::RepInstance);
          // When a component met before is skipped, walked.back() is still another one, so its
          // further attribute rows arrive here too and are skipped in the same way.
          if (!instance && !seen.insert(id).second) continue;
          row = QORPLMComponentRow();
          if (!ReadComponentRow(s, row)) return Malformed(op);
          // Must come before onRow: the sink may move out of row, and its fields could not be
          // trusted afterwards.
          walked.push_back({row.physicalId, row.target, row.kind, row.deleted});
          if (onRow) RETURN_IF_FAILED((*onRow)(row));
        }
        // Columns 0 to 32 belong to the component, so 33 is the attribute's name. The left join
        // gives NULL there for a component without attributes.
        if (onAttribute && sqlite3_column_type(s, 33) != SQLITE_NULL) {
          QORPLMAttributeRow attribute;
          if (!ReadAttributeRow(s, attribute, 33)) return Malformed(op);
          RETURN_IF_FAILED((*onAttribute)(attribute));
        }
      }
    };
    // The statement is reset when this lambda returns, so the same Sql id can be used again for
    // the next component of the walk.
    const auto read = [&](Sql sql, const QORPLMPhysicalId& id) -> HRESULT {
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(Prepare(sql, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Id(1, id);
      RETURN_IF_FAILED(Bound(b, op));
      return take(s);
    };
    RETURN_IF_FAILED(read(Sql::ReadWithAttributes, root));
    // The root is the one component whose removal ends the walk. Further down the children query
    // leaves removed ones out, and targets are taken either way.
    if (walked.empty() || walked.front().deleted)
      return Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such object: " + root.ToString());
    // Breadth first: the rows read so far are walked while reads append more.
    for (size_t next = 0; next < walked.size(); ++next) {
      // Copied, not referenced: the reads below append to walked and may move its storage, which
      // would leave a reference dangling.
      const QORPLMPhysicalId id = walked[next].id;
      const QORPLMPhysicalId target = walked[next].target;
      const QORPLMComponentKind kind = walked[next].kind;
      // What an instance instantiates comes with it, removed or not.
      if (!target.IsNull() && !seen.count(target)) RETURN_IF_FAILED(read(Sql::ReadWithAttributes, target));
      // Only references and representation references own anything.
      if (kind == QORPLMComponentKind::Reference || kind == QORPLMComponentKind::RepReference)
        RETURN_IF_FAILED(read(Sql::ReadChildrenWithAttributes, id));
    }
    RETURN_IF_FAILED(tx.Commit(op));
    return S_OK;
  }

  // A transaction that rolls back unless committed.
  class Transaction {
   public:
    // Holds a reference to Impl, so it must be a local inside the body that Guarded runs: it then
    // rolls back while the connection is still there, also when an exception passes through.
    explicit Transaction(Impl& impl) : impl_(impl) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() { Rollback(); }

    HRESULT Begin(Sql kind, std::string_view operation) {
      RETURN_IF_FAILED(impl_.Run(kind, operation));
      // Set only after SQLite has begun, so a failed Begin, for instance because another writer
      // kept the lock, leaves nothing for the destructor to roll back.
      active_ = true;
      return S_OK;
    }
    HRESULT Commit(std::string_view operation) {
      // A COMMIT can fail and leave the transaction open, as with a broken deferred link or a busy
      // file. active_ then stays true and the destructor rolls back.
      RETURN_IF_FAILED(impl_.Run(Sql::Commit, operation));
      active_ = false;
      return S_OK;
    }
    void Rollback() {
      if (!active_) return;
      // Cleared first, so that the destructor does nothing after an explicit call.
      active_ = false;
      // SQLite may already have rolled back after some failures.
      if (!sqlite3_get_autocommit(impl_.db.get())) {
        const QORPLMStoreError kept = impl_.lastError;
        impl_.Run(Sql::Rollback, "Rollback");
        impl_.lastError = kept;  // the failure that led here is the one to report
      }
    }

   private:
    Impl& impl_;
    bool active_ = false;
  };

  // Ends an exported entry point: no exception leaves the store.
  template <class F>
  static HRESULT Guarded(Impl& impl, std::string_view operation, F&& body) {
    // Locals of body, among them any Transaction and statement use, are destroyed before a handler
    // runs, so the store is already rolled back when the error is recorded.
    try {
      return body();
    } catch (const std::bad_alloc&) {
      return impl.Record(E_OUTOFMEMORY, 0, operation, "out of memory");
    } catch (const std::exception& e) {
      return impl.Record(E_UNEXPECTED, 0, operation, e.what());
    } catch (...) {
      return impl.Record(E_UNEXPECTED, 0, operation, "unhandled exception");
    }
  }

  // S_OK when making superType the super type of name would close a cycle.
  HRESULT FindSuperCycle(Sql query, std::string_view name, std::string_view superType, std::string_view op) {
    // The result reads the other way round from most methods here: S_OK means a cycle, S_FALSE
    // none, so callers must compare with S_OK and not just test for success. An empty super type
    // cannot close one.
    if (superType.empty()) return S_FALSE;
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(Prepare(query, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    // The walk starts at the proposed super type and climbs, looking for name. If A has super type
    // B and B is now given A, it goes from A to B, finds B and reports the cycle. A type named as
    // its own super type is found at the first step.
    b.Text(1, superType).Text(2, name);
    RETURN_IF_FAILED(Bound(b, op));
    return Step(s, op);
  }

  // Looks only at the batch, without reading the store, so a malformed one is refused before the
  // write lock is taken. The write methods count on these rules and do not test them again.
  HRESULT ValidateBatch(const QORPLMSaveBatch& batch) {
    const std::string_view op = Op::kSaveBegin;
    std::unordered_set<QORPLMPhysicalId> written;
    written.reserve(batch.created.size() + batch.modified.size() + batch.removed.size());
    auto invalid = [&](const char* why) { return Record(E_INVALIDARG, 0, op, why); };
    for (const auto* rows : {&batch.created, &batch.modified}) {
      for (const QORPLMComponentRow& row : *rows) {
        if (const char* problem = RowProblem(row)) return invalid(problem);
        // insert reports false for an id already there. An object may stand once in created,
        // modified and removed together; otherwise its second write would meet the revision raised
        // by its first.
        if (!written.insert(row.physicalId).second) return invalid("an object appears twice in the batch");
      }
    }
    for (const QORPLMComponentRow& row : batch.modified) {
      // CreateComponent stores revision 1 and later writes only raise it, so anything below 1 was
      // not loaded from the store.
      if (row.revision < 1) return invalid("a modified row has no loaded revision");
    }
    for (const QORPLMRemovedRow& row : batch.removed) {
      if (row.physicalId.IsNull()) return invalid("a removed row has the null physical id");
      if (row.revision < 1) return invalid("a removed row has no loaded revision");
      if (!written.insert(row.physicalId).second) return invalid("an object appears twice in the batch");
    }
    // The removed ids were added to catch duplicates and are taken out again here, so the checks
    // below refuse attributes for an object that the same batch removes.
    for (const QORPLMRemovedRow& row : batch.removed) written.erase(row.physicalId);
    std::unordered_set<std::string> attributeKeys;
    for (const QORPLMAttributeRow& row : batch.attributes) {
      if (!written.count(row.physicalId))
        return invalid("an attribute of an object the batch does not write");
      if (row.name.empty()) return invalid("an attribute has no name");
      if (const char* problem = ValueProblem(row.value)) return invalid(problem);
      // The same name may occur on different objects, so the key joins the object's id and the
      // name.
      if (!attributeKeys.insert(row.physicalId.ToString() + row.name).second) {
        return invalid("an attribute appears twice in the batch");
      }
    }
    for (const QORPLMAttributeKey& key : batch.removedAttributes) {
      if (!written.count(key.physicalId))
        return invalid("an attribute of an object the batch does not write");
      if (key.name.empty()) return invalid("an attribute has no name");
      // Sets are written before removals, so an attribute in both lists would end up deleted. The
      // same key listed twice for removal is accepted, since the second delete finds nothing.
      if (attributeKeys.count(key.physicalId.ToString() + key.name)) {
        return invalid("an attribute is both set and removed");
      }
    }
    return S_OK;
  }
};

HRESULT QORPLMStore::Impl::OpenFile(const fs::path& folder) {
  // Brings the file to one of three ends: a current store is used as it is, an empty file gets the
  // schema, and anything else is refused without being written to.
  RETURN_IF_FAILED(Enter(Op::kOpen));
  fs::path checked;
  if (FAILED(QORPLMStoreLocation::CheckFolder(folder.native(), checked))) {
    return Record(QOR_PLM_E_BAD_FOLDER, 0, Op::kOpen, "the store folder cannot be used");
  }
  std::error_code ec;
  // An existing folder is no error for this call. The error_code forms are used so that failures
  // become QOR_PLM_E_BAD_FOLDER rather than exceptions.
  fs::create_directories(checked, ec);
  if (ec)
    return Record(QOR_PLM_E_BAD_FOLDER, 0, Op::kOpen, "cannot create the store folder: " + ec.message());
  // An absolute path is never taken for an SQLite URI.
  const fs::path absolute = fs::absolute(checked, ec);
  if (ec)
    return Record(QOR_PLM_E_BAD_FOLDER, 0, Op::kOpen, "cannot resolve the store folder: " + ec.message());
  filePath = absolute / QORPLMStore::kFileName;

  // Creates the file when it is missing, so a wrong folder gives a new empty store rather than an
  // error. Extended codes are asked for at once so that a failed open is already told in detail.
  const int rc = sqlite3_open_v2(filePath.c_str(), db.put(),
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE |
                                     // One thread at a time: SQLite need not lock for us.
                                     SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, to carry the message. That
    // message is read before db.reset() closes the connection.
    std::string message = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    db.reset();
    return Record(QORPLMSqliteError(rc), rc, Op::kOpen, std::move(message));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  // While another connection holds the lock, SQLite keeps trying for up to 5000 ms before a
  // statement fails as busy.
  sqlite3_busy_timeout(db.get(), 5000);
  // SQLite enforces foreign keys per connection and ignores this setting inside a transaction, so
  // it has to be made at each open and before the first Begin. The check of links at commit
  // depends on it.
  RETURN_IF_FAILED(ExecScript(Op::kOpen, "PRAGMA foreign_keys = ON"));

  int64_t applicationId = 0, version = 0, objects = 0;
  RETURN_IF_FAILED(ReadHeader(Op::kOpen, applicationId, version, objects));
  // These lambdas capture by reference, so the same calls judge the new values after the second
  // ReadHeader.
  auto isCurrent = [&] { return applicationId == kQORPLMStoreApplicationId && version == kSchemaVersion; };
  auto isEmpty = [&] { return applicationId == 0 && version == 0 && objects == 0; };
  auto notAStore = [&] {
    return Record(QOR_PLM_E_NOT_A_STORE, 0, Op::kOpen,
                  applicationId == kQORPLMStoreApplicationId ? "the store was written by a newer schema"
                                                             : "the file is not a PLM store");
  };
  if (isCurrent()) return S_OK;
  if (!isEmpty()) return notAStore();

  // A new file: create the schema under the write lock, after looking again
  // in case another process created it meanwhile.
  RETURN_IF_FAILED(Enter(Op::kCreateSchema));
  Transaction tx(*this);
  // BEGIN IMMEDIATE takes the write lock at once. Two processes opening a new file therefore take
  // turns, and the second finds the finished schema in the read that follows.
  RETURN_IF_FAILED(tx.Begin(Sql::BeginWrite, Op::kCreateSchema));
  RETURN_IF_FAILED(ReadHeader(Op::kCreateSchema, applicationId, version, objects));
  // Another process created the schema while this one waited, so there is nothing to write and the
  // commit just ends the transaction.
  if (isCurrent()) return tx.Commit(Op::kCreateSchema);
  if (!isEmpty()) return notAStore();
  RETURN_IF_FAILED(ExecScript(Op::kCreateSchema, kQORPLMStoreSchema));
  const std::string pragmas = "PRAGMA application_id = " + std::to_string(kQORPLMStoreApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  RETURN_IF_FAILED(ExecScript(Op::kCreateSchema, pragmas.c_str()));
  return tx.Commit(Op::kCreateSchema);
}

// --- QORPLMStore ------------------------------------------------------------

QORPLMStore::QORPLMStore(std::unique_ptr<Impl> impl, fs::path filePath)
    : impl_(std::move(impl)), filePath_(std::move(filePath)) {}

// Defined here because destroying impl_ needs the complete Impl, which only this source file
// knows.
QORPLMStore::~QORPLMStore() = default;

// Refers to the live record, which the next failure overwrites; copy it to keep it.
const QORPLMStoreError& QORPLMStore::GetLastError() const { return impl_->lastError; }

// On failure store is left as it was. Since there is then no object to ask, the details are copied
// to lastError when the caller gave one.
HRESULT QORPLMStore::Open(const fs::path& folder, std::unique_ptr<QORPLMStore>& store,
                          QORPLMStoreError* lastError) {
  std::unique_ptr<Impl> impl;
  try {
    impl = std::make_unique<Impl>();
  } catch (...) {
    // Without an Impl there is nowhere to record an error, so lastError is not touched on this
    // path.
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = Impl::Guarded(*impl, Op::kOpen, [&]() -> HRESULT {
    RETURN_IF_FAILED(impl->OpenFile(folder));
    // Copied before impl is moved from, since the pointer is null afterwards. Guarded keeps its
    // own reference to the object, which lives on inside the new store.
    fs::path filePath = impl->filePath;
    store.reset(new QORPLMStore(std::move(impl), std::move(filePath)));
    return S_OK;
  });
  if (FAILED(hr) && lastError && impl) *lastError = impl->lastError;
  return hr;
}

// Finds removed objects too, with row.deleted set; callers that want live ones must test it. row
// is assigned only on success.
HRESULT QORPLMStore::ReadComponent(const QORPLMPhysicalId& id, QORPLMComponentRow& row) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadComponent, [&]() -> HRESULT {
    const std::string_view op = Op::kReadComponent;
    RETURN_IF_FAILED(impl.Enter(op, &id));
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::ReadComponent, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, id);
    RETURN_IF_FAILED(impl.Bound(b, op));
    const HRESULT hr = impl.Step(s, op);
    RETURN_IF_FAILED(hr);
    if (hr == S_FALSE) return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such object: " + id.ToString());
    QORPLMComponentRow result;
    if (!ReadComponentRow(s, result)) return impl.Malformed(op);
    row = std::move(result);
    return S_OK;
  });
}

// Rows without their attributes, in the sorted order: the root, then by owner, order and id.
HRESULT QORPLMStore::ReadSubtree(const QORPLMPhysicalId& root, std::vector<QORPLMComponentRow>& rows) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadSubtree, [&]() -> HRESULT {
    RETURN_IF_FAILED(impl.Enter(Op::kReadSubtree, &root));
    std::vector<QORPLMComponentRow> result;
    RETURN_IF_FAILED(impl.ReadSubtree(root, Op::kReadSubtree, &result, nullptr));
    rows = std::move(result);
    return S_OK;
  });
}

// An id without attributes and an id that is not stored both give an empty list and S_OK; use
// ReadComponent to tell them apart.
HRESULT QORPLMStore::ReadAttributes(const QORPLMPhysicalId& id, std::vector<QORPLMAttributeRow>& attributes) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadAttributes, [&]() -> HRESULT {
    const std::string_view op = Op::kReadAttributes;
    RETURN_IF_FAILED(impl.Enter(op, &id));
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::ReadAttributes, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, id);
    RETURN_IF_FAILED(impl.Bound(b, op));
    std::vector<QORPLMAttributeRow> result;
    while (true) {
      const HRESULT hr = impl.Step(s, op);
      RETURN_IF_FAILED(hr);
      if (hr == S_FALSE) break;
      // The row is read straight into the new last element. On failure the half-filled one goes
      // away with the local list.
      if (!ReadAttributeRow(s, result.emplace_back())) return impl.Malformed(op);
    }
    attributes = std::move(result);
    return S_OK;
  });
}

// Walks the same subtree as ReadSubtree but hands on only the attributes. As it is a call of its
// own, the store may have changed since an earlier ReadSubtree; ReadSubtreeWithAttributes gives
// both from one state.
HRESULT QORPLMStore::ReadSubtreeAttributes(const QORPLMPhysicalId& root,
                                           std::vector<QORPLMAttributeRow>& attributes) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadSubtreeAttributes, [&]() -> HRESULT {
    RETURN_IF_FAILED(impl.Enter(Op::kReadSubtreeAttributes, &root));
    std::vector<QORPLMAttributeRow> result;
    RETURN_IF_FAILED(impl.ReadSubtree(root, Op::kReadSubtreeAttributes, nullptr, &result));
    attributes = std::move(result);
    return S_OK;
  });
}

// One walk for both lists, left in read order: a component's owner or the instance that led to it
// comes earlier in rows, and sorting is saved.
HRESULT QORPLMStore::ReadSubtreeWithAttributes(const QORPLMPhysicalId& root,
                                               std::vector<QORPLMComponentRow>& rows,
                                               std::vector<QORPLMAttributeRow>& attributes) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadSubtree, [&]() -> HRESULT {
    RETURN_IF_FAILED(impl.Enter(Op::kReadSubtree, &root));
    // The call does the work of two operations, so the hooks of both get their chance to fail it.
    RETURN_IF_FAILED(impl.Enter(Op::kReadSubtreeAttributes, &root));
    std::vector<QORPLMComponentRow> readRows;
    std::vector<QORPLMAttributeRow> readAttributes;
    RETURN_IF_FAILED(impl.ReadSubtree(root, Op::kReadSubtree, &readRows, &readAttributes, false));
    rows = std::move(readRows);
    attributes = std::move(readAttributes);
    return S_OK;
  });
}

// Streams the subtree without building lists of rows or attributes. The sinks run while a read
// statement is open on this connection, so they must not call back into the store. An exception
// from a sink is caught by Guarded and returned as an error.
HRESULT QORPLMStore::ReadSubtreeEach(const QORPLMPhysicalId& root, const QORPLMSubtreeRowSink& onRow,
                                     const QORPLMSubtreeAttributeSink& onAttribute) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadSubtree, [&]() -> HRESULT {
    RETURN_IF_FAILED(impl.Enter(Op::kReadSubtree, &root));
    RETURN_IF_FAILED(impl.Enter(Op::kReadSubtreeAttributes, &root));
    return impl.WalkSubtree(root, Op::kReadSubtree, &onRow, &onAttribute);
  });
}

// All or nothing: a refusal, a failure or an exception leaves the file as it was. Refusals from
// all the writes are gathered first, so the user sees every reason found and not just the first.
HRESULT QORPLMStore::SaveBatch(const QORPLMSaveBatch& batch, std::string_view user,
                               std::vector<QORPLMRefusal>& refused,
                               std::vector<QORPLMOrderChange>* renumbered) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kSaveBegin, [&]() -> HRESULT {
    // Cleared before anything can fail, so results of an earlier call are not taken for this
    // one's.
    refused.clear();
    if (renumbered) renumbered->clear();
    RETURN_IF_FAILED(impl.ValidateBatch(batch));
    RETURN_IF_FAILED(impl.Enter(Op::kSaveBegin));
    // Validation has refused attributes of objects that the batch does not write, so without rows
    // there are none to save either.
    if (batch.created.empty() && batch.modified.empty() && batch.removed.empty()) return S_OK;
    // One time for the whole batch, so that the objects saved together carry the same stamp.
    const int64_t now = NowMs();
    std::vector<QORPLMRefusal> found;
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginWrite, Op::kSaveBegin));
    // Creations go first, so a modified row can move under an owner made in the same batch;
    // removals go last, so children moved away no longer count as using what is removed. Within
    // the creations a child may precede its owner, because the link is checked at commit.
    for (const QORPLMComponentRow& row : batch.created) {
      RETURN_IF_FAILED(impl.Enter(Op::kSaveCreate, &row.physicalId));
      RETURN_IF_FAILED(impl.CreateRow(row, user, now, found));
    }
    for (const QORPLMComponentRow& row : batch.modified) {
      RETURN_IF_FAILED(impl.Enter(Op::kSaveModify, &row.physicalId));
      RETURN_IF_FAILED(impl.ModifyRow(row, user, now, found));
    }
    for (const QORPLMRemovedRow& row : batch.removed) {
      RETURN_IF_FAILED(impl.Enter(Op::kSaveRemove, &row.physicalId));
      RETURN_IF_FAILED(impl.RemoveRow(row, user, now, found));
    }
    for (const QORPLMRemovedRow& row : batch.removed) {
      RETURN_IF_FAILED(impl.Enter(Op::kSaveCheckUse, &row.physicalId));
      RETURN_IF_FAILED(impl.CheckUse(row.physicalId, found));
    }
    // Tested before orders and attributes are written: those steps assume that each row of the
    // batch is really in the store.
    if (!found.empty()) {
      tx.Rollback();
      const size_t count = found.size();
      refused = std::move(found);
      // The result is a failure code although refused explains it, so callers should look for
      // QOR_PLM_E_SAVE_REFUSED before treating the call as a store error.
      return impl.Record(QOR_PLM_E_SAVE_REFUSED, 0, Op::kSaveCommit,
                         std::to_string(count) + " object(s) refused; nothing was saved");
    }
    std::vector<QORPLMOrderChange> moved;
    // Runs whether or not the caller asked for the list. A caller that passes no renumbered will
    // not hear that an order it holds has changed.
    RETURN_IF_FAILED(impl.KeepSiblingOrdersUnique(batch, moved));
    for (const QORPLMAttributeRow& row : batch.attributes) {
      RETURN_IF_FAILED(impl.Enter(Op::kSaveSetAttribute, &row.physicalId));
      RETURN_IF_FAILED(impl.SetAttribute(row));
    }
    for (const QORPLMAttributeKey& key : batch.removedAttributes) {
      RETURN_IF_FAILED(impl.Enter(Op::kSaveRemoveAttribute, &key.physicalId));
      RETURN_IF_FAILED(impl.RemoveAttribute(key));
    }
    RETURN_IF_FAILED(impl.Enter(Op::kSaveCommit));
    RETURN_IF_FAILED(tx.Commit(Op::kSaveCommit));
    // Told only after the commit, so the caller never applies orders that were rolled back. The
    // swap allocates nothing and cannot fail once the data is stored.
    if (renumbered) renumbered->swap(moved);
    return S_OK;
  });
}

// Takes all the locks or none. taken lists just those this call added, so a caller that gives up
// can release them without dropping locks the user held before.
HRESULT QORPLMStore::LockComponents(const std::vector<QORPLMPhysicalId>& ids, std::string_view user,
                                    std::vector<QORPLMRefusal>& refused,
                                    std::vector<QORPLMPhysicalId>* taken) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kLock, [&]() -> HRESULT {
    const std::string_view op = Op::kLock;
    refused.clear();
    if (taken) taken->clear();
    // An empty holder reads the same as no lock, so a lock under an empty name would protect
    // nothing.
    if (user.empty()) return impl.Record(E_INVALIDARG, 0, op, "a lock needs a user");
    // Room before anything is written: the locks taken are all told.
    std::vector<QORPLMPhysicalId> locked;
    if (taken) locked.reserve(ids.size());
    RETURN_IF_FAILED(impl.Enter(op));
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginWrite, op));
    std::vector<QORPLMRefusal> found;
    for (const QORPLMPhysicalId& id : ids) {
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(impl.Prepare(Sql::Lock, op, s));
      {
        QORPLMStatementUse use(s);
        Binder b(s);
        b.Id(1, id).Text(2, user);
        RETURN_IF_FAILED(impl.Bound(b, op));
        RETURN_IF_FAILED(impl.StepDone(s, op));
        // The statement takes only a lock that is free, on a live and editable row, so one changed
        // row means that this call got it.
        if (impl.Changes() == 1) {
          if (taken) locked.push_back(id);
          continue;
        }
      }
      std::optional<StoredState> st;
      RETURN_IF_FAILED(impl.ReadState(id, op, st));
      // For an id listed twice, the second pass changes nothing, finds the user as holder and goes
      // on: ids A, A give taken = A.
      auto own = Impl::OwnRefusal(id, st, user);
      if (!own) {
        if (st && st->lockHolder == user) continue;  // the user's already: not taken here
        return impl.Unexplained(op);
      }
      found.push_back(std::move(*own));
    }
    if (!found.empty()) {
      // Gives back the locks already taken in this loop, before the refusals are handed out.
      tx.Rollback();
      refused = std::move(found);
      return impl.Record(QOR_PLM_E_LOCK_REFUSED, 0, op, "lock refused; nothing was locked");
    }
    RETURN_IF_FAILED(tx.Commit(op));
    if (taken) taken->swap(locked);
    return S_OK;
  });
}

HRESULT QORPLMStore::UnlockComponents(const std::vector<QORPLMPhysicalId>& ids, std::string_view user) {
  return Unlock(ids.data(), ids.size(), user);
}

HRESULT QORPLMStore::UnlockComponent(const QORPLMPhysicalId& id, std::string_view user) {
  // Treats the single id as an array of one, so no vector has to be built.
  return Unlock(&id, 1, user);
}

// Releases only locks held by user. An id that is unknown, unlocked or locked by somebody else is
// passed over without an error, so unlocking twice does no harm.
HRESULT QORPLMStore::Unlock(const QORPLMPhysicalId* ids, size_t count, std::string_view user) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kUnlock, [&]() -> HRESULT {
    const std::string_view op = Op::kUnlock;
    RETURN_IF_FAILED(impl.Enter(op));
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginWrite, op));
    for (const QORPLMPhysicalId& id : std::span<const QORPLMPhysicalId>(ids, count)) {
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(impl.Prepare(Sql::Unlock, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Id(1, id).Text(2, user);
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    return tx.Commit(op);
  });
}

// Sets the flag and the lock holder together. It asks neither for the present holder nor for the
// revision, and an empty lockHolder clears any lock.
HRESULT QORPLMStore::SetEditability(const QORPLMPhysicalId& id, bool editable, std::string_view lockHolder) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kSetEditability, [&]() -> HRESULT {
    const std::string_view op = Op::kSetEditability;
    RETURN_IF_FAILED(impl.Enter(op, &id));
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::SetEditability, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, id).Int(2, editable ? 1 : 0).OptionalText(3, lockHolder);
    RETURN_IF_FAILED(impl.Bound(b, op));
    RETURN_IF_FAILED(impl.StepDone(s, op));
    // Setting the values that are already there still counts as one change, so 0 can only mean
    // that the id is not stored.
    if (impl.Changes() != 1)
      return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such object: " + id.ToString());
    return S_OK;
  });
}

// Writes the mode directly, without a lock or revision test and without raising the revision, so
// objects loaded elsewhere can still be saved.
HRESULT QORPLMStore::SetLoadMode(const QORPLMPhysicalId& id, int32_t loadMode) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kSetLoadMode, [&]() -> HRESULT {
    const std::string_view op = Op::kSetLoadMode;
    if (loadMode < 0 || loadMode > 5) return impl.Record(E_INVALIDARG, 0, op, "a load mode is out of range");
    RETURN_IF_FAILED(impl.Enter(op, &id));
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::SetLoadMode, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Id(1, id).Int(2, loadMode);
    RETURN_IF_FAILED(impl.Bound(b, op));
    RETURN_IF_FAILED(impl.StepDone(s, op));
    // The statement also tests the kind and the removed flag, so an object of another kind or a
    // removed one is reported as not found too.
    if (impl.Changes() != 1)
      return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such representation: " + id.ToString());
    return S_OK;
  });
}

// Defines the type or replaces its whole definition: aggregates and attributes missing from type
// are gone afterwards. Nothing of the old definition is merged.
HRESULT QORPLMStore::DefineKnowledgeType(const QORPLMKnowledgeType& type) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kDefineKnowledgeType, [&]() -> HRESULT {
    const std::string_view op = Op::kDefineKnowledgeType;
    if (type.name.empty()) return impl.Record(E_INVALIDARG, 0, op, "a knowledge type needs a name");
    if (type.componentKind && !IsValidKind(*type.componentKind)) {
      return impl.Record(E_INVALIDARG, 0, op, "a knowledge type has an unknown component kind");
    }
    for (const QORPLMAttributeDefinition& def : type.attributes) {
      // The comparison is true when an enumeration attribute lacks its type, and equally when an
      // attribute of another kind names one; both are malformed.
      if (def.name.empty() || !IsValidValueKind(def.kind) ||
          (def.kind == QORPLMValueKind::Enumeration) == def.enumType.empty()) {
        return impl.Record(E_INVALIDARG, 0, op, "an attribute definition is malformed");
      }
    }
    RETURN_IF_FAILED(impl.Enter(op));
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginWrite, op));
    // Asked inside the write transaction, so another session cannot change the chain of super
    // types between this check and the write.
    const HRESULT cycle = impl.FindSuperCycle(Sql::KnowledgeTypeCycle, type.name, type.superType, op);
    RETURN_IF_FAILED(cycle);
    if (cycle == S_OK)
      return impl.Record(E_INVALIDARG, 0, op, "a knowledge type cannot be its own super type");
    sqlite3_stmt* s = nullptr;
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::UpsertKnowledgeType, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, type.name).OptionalText(2, type.superType);
      if (type.componentKind) {
        b.Int(3, static_cast<int64_t>(*type.componentKind));
      } else {
        b.Null(3);
      }
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    // The old entries go before the new ones are inserted. Otherwise a type defined again with
    // fewer attributes would keep the surplus ones.
    for (Sql clear : {Sql::DeleteAggregates, Sql::DeleteAttributeDefs}) {
      RETURN_IF_FAILED(impl.Prepare(clear, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, type.name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    for (size_t i = 0; i < type.aggregatedTypes.size(); ++i) {
      RETURN_IF_FAILED(impl.Prepare(Sql::InsertAggregate, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      // The index is stored as the position, and ReadKnowledgeType sorts by it, so the order of
      // the caller's list is kept.
      b.Text(1, type.name).Int(2, static_cast<int64_t>(i)).Text(3, type.aggregatedTypes[i]);
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    for (size_t i = 0; i < type.attributes.size(); ++i) {
      const QORPLMAttributeDefinition& def = type.attributes[i];
      RETURN_IF_FAILED(impl.Prepare(Sql::InsertAttributeDef, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, type.name).Text(2, def.name).Int(3, static_cast<int64_t>(def.kind));
      b.OptionalText(4, def.enumType).Int(5, static_cast<int64_t>(i));
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    return tx.Commit(op);
  });
}

// Reads three tables in one transaction, so a redefinition by another session cannot mix an old
// type row with new attributes. Only what the type declares itself is returned: super types are
// named, not followed.
HRESULT QORPLMStore::ReadKnowledgeType(std::string_view name, QORPLMKnowledgeType& type) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadKnowledgeType, [&]() -> HRESULT {
    const std::string_view op = Op::kReadKnowledgeType;
    RETURN_IF_FAILED(impl.Enter(op));
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginRead, op));
    QORPLMKnowledgeType result;
    result.name = std::string(name);
    sqlite3_stmt* s = nullptr;
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::ReadKnowledgeType, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      const HRESULT hr = impl.Step(s, op);
      RETURN_IF_FAILED(hr);
      if (hr == S_FALSE) {
        // Leaving here lets tx roll back. That runs another statement, but Rollback puts this
        // error back as the last one.
        return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such knowledge type: " + std::string(name));
      }
      result.superType = ColumnText(s, 0);
      // NULL means that the type sets no component kind, and the optional stays empty. Reading the
      // number without this test would give 0, which is a valid kind.
      if (sqlite3_column_type(s, 1) != SQLITE_NULL) {
        const int64_t kind = sqlite3_column_int64(s, 1);
        if (kind < 0 || kind > 3) return impl.Malformed(op);
        result.componentKind = static_cast<QORPLMComponentKind>(kind);
      }
    }
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::ReadAggregates, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      while (true) {
        const HRESULT hr = impl.Step(s, op);
        RETURN_IF_FAILED(hr);
        if (hr == S_FALSE) break;
        result.aggregatedTypes.push_back(ColumnText(s, 0));
      }
    }
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::ReadAttributeDefs, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      while (true) {
        const HRESULT hr = impl.Step(s, op);
        RETURN_IF_FAILED(hr);
        if (hr == S_FALSE) break;
        QORPLMAttributeDefinition def;
        def.name = ColumnText(s, 0);
        const int64_t kind = sqlite3_column_int64(s, 1);
        // A definition with an unknown kind fails the whole read, instead of returning a type that
        // silently lacks an attribute.
        if (kind < 0 || kind > 4) return impl.Malformed(op);
        def.kind = static_cast<QORPLMValueKind>(kind);
        def.enumType = ColumnText(s, 2);
        result.attributes.push_back(std::move(def));
      }
    }
    RETURN_IF_FAILED(tx.Commit(op));
    type = std::move(result);
    return S_OK;
  });
}

// The counterpart of DefineKnowledgeType for enumerations: the row is updated in place, and its
// values are deleted and inserted again, so the new list replaces the old one entirely.
HRESULT QORPLMStore::DefineEnumeration(const QORPLMEnumeration& enumeration) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kDefineEnumeration, [&]() -> HRESULT {
    const std::string_view op = Op::kDefineEnumeration;
    if (enumeration.name.empty()) return impl.Record(E_INVALIDARG, 0, op, "an enumeration needs a name");
    RETURN_IF_FAILED(impl.Enter(op));
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginWrite, op));
    const HRESULT cycle =
        impl.FindSuperCycle(Sql::EnumTypeCycle, enumeration.name, enumeration.superType, op);
    RETURN_IF_FAILED(cycle);
    // Returning here drops the transaction before anything was written.
    if (cycle == S_OK) return impl.Record(E_INVALIDARG, 0, op, "an enumeration cannot be its own super type");
    sqlite3_stmt* s = nullptr;
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::UpsertEnumType, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, enumeration.name).OptionalText(2, enumeration.superType);
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::DeleteEnumValues, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, enumeration.name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    for (size_t i = 0; i < enumeration.values.size(); ++i) {
      RETURN_IF_FAILED(impl.Prepare(Sql::InsertEnumValue, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      // Positions count from 0 in the order of the list, which is the order ReadEnumeration
      // returns.
      b.Text(1, enumeration.name).Text(2, enumeration.values[i]).Int(3, static_cast<int64_t>(i));
      RETURN_IF_FAILED(impl.Bound(b, op));
      RETURN_IF_FAILED(impl.StepDone(s, op));
    }
    return tx.Commit(op);
  });
}

// The type row is read first, so an unknown name is told as not found, while a known enumeration
// without values gives an empty list and S_OK.
HRESULT QORPLMStore::ReadEnumeration(std::string_view name, QORPLMEnumeration& enumeration) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kReadEnumeration, [&]() -> HRESULT {
    const std::string_view op = Op::kReadEnumeration;
    RETURN_IF_FAILED(impl.Enter(op));
    Impl::Transaction tx(impl);
    RETURN_IF_FAILED(tx.Begin(Sql::BeginRead, op));
    QORPLMEnumeration result;
    result.name = std::string(name);
    sqlite3_stmt* s = nullptr;
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::ReadEnumType, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      const HRESULT hr = impl.Step(s, op);
      RETURN_IF_FAILED(hr);
      if (hr == S_FALSE)
        return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such enumeration: " + std::string(name));
      result.superType = ColumnText(s, 0);
    }
    {
      RETURN_IF_FAILED(impl.Prepare(Sql::ReadEnumValues, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, name);
      RETURN_IF_FAILED(impl.Bound(b, op));
      while (true) {
        const HRESULT hr = impl.Step(s, op);
        RETURN_IF_FAILED(hr);
        if (hr == S_FALSE) break;
        result.values.push_back(ColumnText(s, 0));
      }
    }
    RETURN_IF_FAILED(tx.Commit(op));
    enumeration = std::move(result);
    return S_OK;
  });
}

// Also serves to change a password: for an existing user the salt, count and hash are replaced,
// and the creation time is kept.
HRESULT QORPLMStore::AddAccount(std::string_view user, std::string_view password) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kAddAccount, [&]() -> HRESULT {
    const std::string_view op = Op::kAddAccount;
    if (user.empty()) return impl.Record(E_INVALIDARG, 0, op, "an account needs a user name");
    RETURN_IF_FAILED(impl.Enter(op));
    // A fresh salt at every call, so equal passwords give different hashes, even for one user over
    // time.
    const std::vector<uint8_t> salt = QORPLMHash::RandomBytes(kSaltSize);
    const std::vector<uint8_t> hash =
        QORPLMHash::Pbkdf2Sha256(password, salt.data(), salt.size(), kPasswordIterations, kPasswordHashSize);
    // A salt or hash of the wrong size means that hashing failed, and nothing is written then, so
    // an account never holds an incomplete hash.
    if (salt.size() != kSaltSize || hash.size() != kPasswordHashSize)
      return impl.Record(E_FAIL, 0, op, "the password cannot be hashed");
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::UpsertAccount, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Text(1, user).Blob(2, salt.data(), salt.size()).Int(3, kPasswordIterations);
    b.Blob(4, hash.data(), hash.size()).Int(5, NowMs());
    RETURN_IF_FAILED(impl.Bound(b, op));
    return impl.StepDone(s, op);
  });
}

// S_OK when the password fits. An unknown user and a wrong password get the same code and message,
// so the caller cannot tell which it was.
HRESULT QORPLMStore::CheckPassword(std::string_view user, std::string_view password) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kCheckPassword, [&]() -> HRESULT {
    const std::string_view op = Op::kCheckPassword;
    RETURN_IF_FAILED(impl.Enter(op));
    std::vector<uint8_t> salt;
    std::vector<uint8_t> stored;
    int64_t iterations = 0;
    {
      sqlite3_stmt* s = nullptr;
      RETURN_IF_FAILED(impl.Prepare(Sql::ReadAccount, op, s));
      QORPLMStatementUse use(s);
      Binder b(s);
      b.Text(1, user);
      RETURN_IF_FAILED(impl.Bound(b, op));
      const HRESULT hr = impl.Step(s, op);
      RETURN_IF_FAILED(hr);
      // When there is no such account the vectors stay empty, which is how the code after this
      // block recognizes it.
      if (hr == S_OK) {
        salt = ColumnBlob(s, 0);
        iterations = sqlite3_column_int64(s, 1);
        stored = ColumnBlob(s, 2);
      }
    }
    // The read statement is already reset here, so no read lock on the file is held during the
    // slow hashing.
    const bool known = !stored.empty();
    // The count comes from the file as 64 bits and is cast to 32 below, so values outside 1 to
    // UINT32_MAX are replaced before the cast could cut them down.
    if (!known || iterations < 1 || iterations > UINT32_MAX) {
      // Spend the same time on an unknown user as on a known one.
      iterations = kPasswordIterations;
      salt.assign(kSaltSize, 0);
    }
    const std::vector<uint8_t> hash = QORPLMHash::Pbkdf2Sha256(
        password, salt.data(), salt.size(), static_cast<uint32_t>(iterations), kPasswordHashSize);
    // known is tested again because the hash was computed for an unknown user as well, and that
    // result must not log anybody in. The lengths are compared first since the byte comparison
    // reads hash.size() bytes from both.
    if (known && stored.size() == hash.size() &&
        QORPLMHash::EqualInConstantTime(stored.data(), hash.data(), hash.size())) {
      return S_OK;
    }
    return impl.Record(QOR_PLM_E_LOGIN_REFUSED, 0, op, "login refused");
  });
}

// Stores the SHA-256 digest and not the ticket, so the file alone does not reveal a usable ticket.
HRESULT QORPLMStore::AddLoginTicket(std::string_view user, std::string_view ticket) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kAddLoginTicket, [&]() -> HRESULT {
    const std::string_view op = Op::kAddLoginTicket;
    if (ticket.empty()) return impl.Record(E_INVALIDARG, 0, op, "a login ticket cannot be empty");
    RETURN_IF_FAILED(impl.Enter(op));
    const QORPLMHash::Digest hash = QORPLMHash::Sha256(ticket);
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::InsertTicket, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Blob(1, hash.data(), hash.size()).Text(2, user).Int(3, NowMs());
    RETURN_IF_FAILED(impl.Bound(b, op));
    RETURN_IF_FAILED(impl.StepDone(s, op));
    // The insert selects its user from the account table, so without that account it adds no row
    // and the count is 0.
    if (impl.Changes() != 1) return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "no such account");
    return S_OK;
  });
}

HRESULT QORPLMStore::CheckLoginTicket(std::string_view ticket, std::string& user) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kCheckLoginTicket, [&]() -> HRESULT {
    const std::string_view op = Op::kCheckLoginTicket;
    RETURN_IF_FAILED(impl.Enter(op));
    if (ticket.empty()) return impl.Record(QOR_PLM_E_LOGIN_REFUSED, 0, op, "login refused");
    // The same digest as in AddLoginTicket, so the lookup is an exact match on the stored key.
    const QORPLMHash::Digest hash = QORPLMHash::Sha256(ticket);
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::ReadTicket, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Blob(1, hash.data(), hash.size());
    RETURN_IF_FAILED(impl.Bound(b, op));
    const HRESULT hr = impl.Step(s, op);
    RETURN_IF_FAILED(hr);
    if (hr == S_FALSE) return impl.Record(QOR_PLM_E_LOGIN_REFUSED, 0, op, "login refused");
    // user is written only for a ticket that was found; on a refusal the caller's string is
    // unchanged.
    user = ColumnText(s, 0);
    return S_OK;
  });
}

// One entry per slot name: a second save under the same name replaces the data and the time. Empty
// data is allowed and is stored as an empty blob, which keeps the slot in existence.
HRESULT QORPLMStore::PutLocalSave(std::string_view slot, const std::vector<uint8_t>& data) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kPutLocalSave, [&]() -> HRESULT {
    const std::string_view op = Op::kPutLocalSave;
    if (slot.empty()) return impl.Record(E_INVALIDARG, 0, op, "a local-save slot needs a name");
    RETURN_IF_FAILED(impl.Enter(op));
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::PutLocalSave, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Text(1, slot).Blob(2, data.data(), data.size()).Int(3, NowMs());
    RETURN_IF_FAILED(impl.Bound(b, op));
    return impl.StepDone(s, op);
  });
}

// A slot never written gives QOR_PLM_E_NOT_FOUND and leaves data alone; a slot saved with no bytes
// gives S_OK and an empty vector.
HRESULT QORPLMStore::GetLocalSave(std::string_view slot, std::vector<uint8_t>& data) {
  Impl& impl = *impl_;
  return Impl::Guarded(impl, Op::kGetLocalSave, [&]() -> HRESULT {
    const std::string_view op = Op::kGetLocalSave;
    RETURN_IF_FAILED(impl.Enter(op));
    sqlite3_stmt* s = nullptr;
    RETURN_IF_FAILED(impl.Prepare(Sql::GetLocalSave, op, s));
    QORPLMStatementUse use(s);
    Binder b(s);
    b.Text(1, slot);
    RETURN_IF_FAILED(impl.Bound(b, op));
    const HRESULT hr = impl.Step(s, op);
    RETURN_IF_FAILED(hr);
    if (hr == S_FALSE) return impl.Record(QOR_PLM_E_NOT_FOUND, 0, op, "the local-save slot is empty");
    data = ColumnBlob(s, 0);
    return S_OK;
  });
}
