// The PLM store: schema, subtree reads, saves and their refusals, locks,
// knowledge types, local-save slots, and SQLite failures kept in the codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"
#include "QORPLMStoreTestHooks.h"
#include "QORPLMTestSupport.h"

using namespace qorplmtest;

namespace {

// Runs the store through opening, reading, saving, locking, type definitions and local saves, and
// checks results from two sides: through the store's own calls, and through a separate Reader
// connection that queries the database file. Many tests start from a seeded structure with a Root,
// two subassemblies, parts and shapes, plus an Other reference outside Root's subtree. Saves go in
// as one batch that is written whole or not at all, so the failure tests compare the file's
// content before and after. Failures come in three forms: a malformed batch, a list of refused
// rows, or an SQLite code carried in the HRESULT.
std::string Quoted(const QORPLMPhysicalId& id) { return "'" + id.ToString() + "'"; }

// A set drops duplicates and order, so a test that cares about a component coming twice has to
// compare the vector's size as well.
std::set<QORPLMPhysicalId> Ids(const std::vector<QORPLMComponentRow>& rows) {
  std::set<QORPLMPhysicalId> ids;
  for (const auto& row : rows) ids.insert(row.physicalId);
  return ids;
}

}  // namespace

TEST(QORPLMStoreSchema, FreshFolderGetsTheSchema) {
  TempFolder temp;
  const auto folder = temp.path() / "not" / "yet";
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(S_OK, QORPLMStore::Open(folder, store));
  ASSERT_TRUE(store);
  EXPECT_EQ(std::filesystem::absolute(folder / QORPLMStore::kFileName), store->GetFilePath());
  // Written before the store is closed and opened again, so that the password check at the end
  // shows the second open kept the data and did not build the schema anew.
  ASSERT_EQ(S_OK, store->AddAccount("alice", "secret"));

  Reader reader(folder / QORPLMStore::kFileName);
  ASSERT_TRUE(reader.ok());
  std::set<std::string> tables;
  for (const auto& row : reader.Rows("SELECT name FROM sqlite_schema WHERE type = 'table'"))
    tables.insert(row[0]);
  const std::set<std::string> expected = {"knowledge_type", "knowledge_type_aggregate",
                                          "enum_type",      "enum_value",
                                          "attribute_def",  "component",
                                          "attribute",      "account",
                                          "login_ticket",   "local_save_slot"};
  EXPECT_EQ(expected, tables);
  EXPECT_EQ("1", reader.Value("PRAGMA user_version"));
  // SQLite gives a new database an application_id of 0, so any other value shows that the store
  // has marked the file as its own.
  EXPECT_NE("0", reader.Value("PRAGMA application_id"));
  EXPECT_EQ("ok", reader.IntegrityCheck());

  // A second open finds the same store, data kept.
  store.reset();
  ASSERT_EQ(S_OK, QORPLMStore::Open(folder, store));
  EXPECT_EQ(S_OK, store->CheckPassword("alice", "secret"));
}

TEST(QORPLMStoreSchema, RefusesFilesThatAreNotItsStores) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    HRESULT expected;
  };
  // Returns a maker that keeps just the pointer to the SQL text, which is enough for the string
  // literals passed here. The inner lambda returns nothing because the ASSERT macros need a void
  // function; a failed one leaves the lambda, not the test.
  auto withSql = [](const char* sql) {
    return [sql](const std::filesystem::path& file) {
      QORPLMSqliteConnection db;
      ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), db.put()));
      ASSERT_EQ(SQLITE_OK, sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr));
    };
  };
  // The first database holds a foreign table and no application id. The second has user_version 2,
  // where a fresh store has 1. The text file is turned down by SQLite itself, so its code comes
  // through instead of QOR_PLM_E_NOT_A_STORE.
  const Case cases[] = {
      {"another program's database",
       withSql("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep')"), QOR_PLM_E_NOT_A_STORE},
      {"a store of a newer schema", withSql("PRAGMA application_id = 1364216909; PRAGMA user_version = 2"),
       QOR_PLM_E_NOT_A_STORE},
      {"a text file",
       [](const std::filesystem::path& file) {
         std::ofstream(file) << "this is not a database, but long enough to look at its header......";
       },
       QORPLMSqliteError(SQLITE_NOTADB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const auto file = temp.path() / QORPLMStore::kFileName;
    c.make(file);
    // Measured after the case has made its file and before Open sees it, so a schema written into
    // a foreign file would show as a change in size.
    const auto sizeBefore = std::filesystem::file_size(file);
    std::unique_ptr<QORPLMStore> store;
    // A failed Open hands back no store, so there is no GetLastError to ask; the reason has to
    // come out through this argument.
    QORPLMStoreError error;
    EXPECT_EQ(c.expected, QORPLMStore::Open(temp.path(), store, &error));
    EXPECT_FALSE(store);
    EXPECT_EQ(c.expected, error.code);
    EXPECT_EQ("Open", error.operation);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(sizeBefore, std::filesystem::file_size(file));  // not touched
  }
}

TEST(QORPLMStoreSchema, SqliteFailureKeepsItsCodeAndWritesNothing) {
  TempFolder temp;
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(S_OK, QORPLMStore::Open(temp.path(), store));
  // Without the standard types both rows would already break the foreign key on the knowledge
  // type, and the failure below would no longer show that the missing reference was noticed.
  ASSERT_EQ(S_OK, QORPLMStoreSeed::DefineStandardTypes(*store));
  // An instance of a reference that exists nowhere: the link is checked at commit.
  QORPLMComponentRow owner = QORPLMStoreSeed::Reference("Owner");
  QORPLMComponentRow ghost = QORPLMStoreSeed::Reference("Ghost");
  QORPLMSaveBatch batch;
  // The ghost row itself stays out of the batch; the instance carries just its id as target. The
  // owner is valid alone, so finding no component afterwards shows that it was rolled back
  // together with the instance.
  batch.created = {owner, QORPLMStoreSeed::Instance(owner, ghost, 0, "Dangling")};
  std::vector<QORPLMRefusal> refused;
  const HRESULT hr = store->SaveBatch(batch, "alice", refused);
  EXPECT_TRUE(QORPLMIsSqliteError(hr));
  // The HRESULT keeps SQLite's extended code, not just the general constraint code:
  // SQLITE_CONSTRAINT is 19, and the foreign key variant is 19 + 3 * 256 = 787.
  EXPECT_EQ(SQLITE_CONSTRAINT_FOREIGNKEY, QORPLMSqliteCodeOf(hr));
  EXPECT_EQ(SQLITE_CONSTRAINT_FOREIGNKEY, store->GetLastError().sqliteCode);
  EXPECT_NE(std::string::npos, store->GetLastError().message.find("FOREIGN KEY"));
  // A failure inside SQLite is not tied to a row, so the list of refusals stays empty and the
  // details are in GetLastError.
  EXPECT_TRUE(refused.empty());

  // A knowledge type the store does not know is refused by SQLite too.
  QORPLMComponentRow untyped = QORPLMStoreSeed::Reference("Untyped", "NoSuchType");
  batch.created = {untyped};
  EXPECT_EQ(SQLITE_CONSTRAINT_FOREIGNKEY, QORPLMSqliteCodeOf(store->SaveBatch(batch, "alice", refused)));

  Reader reader(store->GetFilePath());
  EXPECT_EQ("0", reader.Value("SELECT count(*) FROM component"));
  EXPECT_EQ("ok", reader.IntegrityCheck());
}

TEST_F(QORPLMSeededStoreTest, SubtreeReadsEachComponentOnceRootFirst) {
  std::vector<QORPLMComponentRow> rows;
  ASSERT_EQ(S_OK, store().ReadSubtree(s().root.physicalId, rows));
  // Seven references, five instances and two representation instances, 14 rows in all. Other and
  // its instance are absent because Root does not lead to them.
  const std::set<QORPLMPhysicalId> expected = {
      s().root.physicalId,     s().subA.physicalId,    s().subB.physicalId,   s().part1.physicalId,
      s().part2.physicalId,    s().shape1.physicalId,  s().shape2.physicalId, s().instA.physicalId,
      s().instB.physicalId,    s().instA1.physicalId,  s().instA2.physicalId, s().instB1.physicalId,
      s().repInst1.physicalId, s().repInst2.physicalId};
  EXPECT_EQ(expected.size(), rows.size());  // the shared part comes once
  EXPECT_EQ(expected, Ids(rows));
  // The root's place at the front is the one position checked here; the remaining rows are
  // compared as a set or looked up by id.
  EXPECT_EQ(s().root.physicalId, rows.front().physicalId);

  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const auto& r) { return r.physicalId == s().instA1.physicalId; });
  ASSERT_NE(rows.end(), found);
  EXPECT_EQ(QORPLMComponentKind::Instance, found->kind);
  EXPECT_EQ(s().subA.physicalId, found->owner);
  EXPECT_EQ(s().part1.physicalId, found->target);
  EXPECT_EQ(s().instA1.position, found->position);
  EXPECT_EQ("InstA1", found->displayName);
  EXPECT_EQ(QORPLMStoreSeed::kInstanceLateType, found->lateType);
  EXPECT_EQ(1, found->revision);
  EXPECT_FALSE(found->deleted);
  EXPECT_TRUE(found->editable);
  EXPECT_GT(found->createdTime, 0);

  // A part's subtree is the part with its shape and the shape's instance.
  ASSERT_EQ(S_OK, store().ReadSubtree(s().part1.physicalId, rows));
  // The vector still held Root's 14 rows before this read, so the three ids also show that a read
  // replaces the content and does not append to it.
  EXPECT_EQ(
      (std::set<QORPLMPhysicalId>{s().part1.physicalId, s().shape1.physicalId, s().repInst1.physicalId}),
      Ids(rows));
}

// What an open reads at once: the same rows and attributes as the two reads
// apart, the root first and each owner's children in their order.
TEST_F(QORPLMSeededStoreTest, SubtreeWithAttributesReadsWhatBothReadsGive) {
  std::vector<QORPLMComponentRow> rows, together;
  std::vector<QORPLMAttributeRow> attributes, togetherAttributes;
  ASSERT_EQ(S_OK, store().ReadSubtree(s().root.physicalId, rows));
  ASSERT_EQ(S_OK, store().ReadSubtreeAttributes(s().root.physicalId, attributes));
  ASSERT_EQ(S_OK, store().ReadSubtreeWithAttributes(s().root.physicalId, together, togetherAttributes));
  ASSERT_EQ(rows.size(), together.size());
  EXPECT_EQ(Ids(rows), Ids(together));
  EXPECT_EQ(s().root.physicalId, together.front().physicalId);
  // Remembers the last order seen for each owner, because the children of different owners may be
  // mixed. Orders 0, 1 under one owner followed by 0 under another pass; 1 followed by 0 under the
  // same owner fails. Equal orders are allowed, since siblings of different kinds are numbered
  // separately.
  std::map<QORPLMPhysicalId, int64_t> lastOrder;
  for (const QORPLMComponentRow& row : together) {
    // Rows without an owner, such as references, have no siblings to be ordered among.
    if (row.owner.IsNull()) continue;
    const auto last = lastOrder.find(row.owner);
    if (last != lastOrder.end()) {
      EXPECT_LE(last->second, row.order) << row.displayName;
    }
    lastOrder[row.owner] = row.order;
  }
  // Reduces a list to id and name pairs. The multiset ignores the order of the two reads but still
  // counts an attribute that came twice.
  const auto text = [](const std::vector<QORPLMAttributeRow>& list) {
    std::multiset<std::string> out;
    for (const QORPLMAttributeRow& a : list) out.insert(a.physicalId.ToString() + "/" + a.name);
    return out;
  };
  EXPECT_EQ(text(attributes), text(togetherAttributes));
  EXPECT_EQ(6u, togetherAttributes.size());

  // An unknown root leaves both vectors as they were.
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND,
            store().ReadSubtreeWithAttributes(QORPLMPhysicalId::Generate(), together, togetherAttributes));
  EXPECT_EQ(rows.size(), together.size());
  EXPECT_EQ(6u, togetherAttributes.size());
}

TEST_F(QORPLMSeededStoreTest, SubtreeOfUnknownRootIsNotFound) {
  // One row with a known name goes in, so the checks below can tell an untouched vector from one
  // that was cleared or refilled.
  std::vector<QORPLMComponentRow> rows(1);
  rows[0].displayName = "kept";
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, store().ReadSubtree(QORPLMPhysicalId::Generate(), rows));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("kept", rows[0].displayName);
  EXPECT_EQ("ReadSubtree", store().GetLastError().operation);
  QORPLMComponentRow row;
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, store().ReadComponent(QORPLMPhysicalId::Generate(), row));
}

TEST_F(QORPLMSeededStoreTest, AttributesReadBackWithTheirKinds) {
  std::vector<QORPLMAttributeRow> attributes;
  ASSERT_EQ(S_OK, store().ReadAttributes(s().instA1.physicalId, attributes));
  ASSERT_EQ(3u, attributes.size());  // by name
  EXPECT_EQ("Count", attributes[0].name);
  EXPECT_EQ(QORPLMValue::Integer(7), attributes[0].value);
  EXPECT_EQ("Flag", attributes[1].name);
  EXPECT_EQ(QORPLMValue::Boolean(true), attributes[1].value);
  EXPECT_EQ("Mass", attributes[2].name);
  EXPECT_EQ(QORPLMValue::Real(2.5), attributes[2].value);

  ASSERT_EQ(S_OK, store().ReadSubtreeAttributes(s().root.physicalId, attributes));
  EXPECT_EQ(6u, attributes.size());  // Other's name is not below Root
  // Looked up by name because the order of attributes across different components is not something
  // this test relies on.
  const auto scale =
      std::find_if(attributes.begin(), attributes.end(), [](const auto& a) { return a.name == "V_Scale"; });
  ASSERT_NE(attributes.end(), scale);
  EXPECT_EQ(s().part1.physicalId, scale->physicalId);
  EXPECT_EQ(QORPLMValue::Enumeration("V_ScaleEnum", "LargeScale"), scale->value);

  ASSERT_EQ(S_OK, store().ReadAttributes(s().subA.physicalId, attributes));
  // The vector still held six attributes from the subtree read. A component that exists but has no
  // attributes is a success with an empty result, not QOR_PLM_E_NOT_FOUND.
  EXPECT_TRUE(attributes.empty());
}

TEST_F(QORPLMSeededStoreTest, SaveWritesNewModifiedAndRemovedRows) {
  QORPLMSaveBatch batch;
  // Order 1 is the next free one, as the seeded child of SubB holds 0. The save therefore has no
  // reason to renumber the row, and the query below expects the 1 unchanged.
  QORPLMComponentRow added = QORPLMStoreSeed::Instance(s().subB, s().part2, 1, "InstB2");
  batch.created.push_back(added);
  // Starts from the row as stored, because a modified row has to bring the revision it was loaded
  // with; a different number is refused as RevisionChanged.
  QORPLMComponentRow moved = Stored(s().instA1);
  // These numbers have exact binary representations, so the SQL comparison below can use plain
  // equality without a tolerance.
  moved.position = {1, 0, 0, 0, 0, -1, 0, 1, 0, 7.125, -0.5, 1e10};
  moved.displayName = "InstA1 renamed";
  moved.frozen = true;
  moved.loadMode = 3;
  moved.cadIdentifier = "CAD:42";
  batch.modified.push_back(moved);
  // The 1 is the revision this session loaded. Removing does not delete the row: it sets the
  // deleted flag and raises the revision, which is why the query below expects "2|1".
  batch.removed.push_back({s().instB1.physicalId, 1});
  // An attribute may belong to a component created in the same batch. Its owner has to be in the
  // batch one way or another, or the whole batch is malformed.
  batch.attributes.push_back({added.physicalId, "V_Name", QORPLMValue::String("added")});
  batch.attributes.push_back({moved.physicalId, "Mass", QORPLMValue::Real(3.75)});
  batch.removedAttributes.push_back({moved.physicalId, "Count"});
  std::vector<QORPLMRefusal> refused;
  ASSERT_EQ(S_OK, store().SaveBatch(batch, "alice", refused)) << store().GetLastError().message;
  EXPECT_TRUE(refused.empty());

  Reader reader(File());
  ASSERT_TRUE(reader.ok());
  const std::string where = " FROM component WHERE physical_id = ";
  // A new row starts at revision 1, while the modified one goes from 1 to 2.
  EXPECT_EQ("1|0|" + s().subB.physicalId.ToString() + "|" + s().part2.physicalId.ToString() + "|1",
            reader.Value(
                "SELECT revision || '|' || deleted || '|' || owner || '|' || target || '|' || sibling_order" +
                where + Quoted(added.physicalId)));
  EXPECT_EQ(
      "2|0|InstA1 renamed|1|3|CAD:42",
      reader.Value("SELECT revision || '|' || deleted || '|' || display_name || '|' || frozen || '|' || "
                   "load_mode || '|' || cad_identifier" +
                   where + Quoted(moved.physicalId)));
  // Positions come back bit for bit.
  EXPECT_EQ("1",
            reader.Value("SELECT pos0 = 1.0 AND pos5 = -1.0 AND pos7 = 1.0 AND pos9 = 7.125 AND pos10 = -0.5 "
                         "AND pos11 = 1e10" +
                         where + Quoted(moved.physicalId)));
  EXPECT_EQ("2|1", reader.Value("SELECT revision || '|' || deleted" + where + Quoted(s().instB1.physicalId)));
  EXPECT_EQ("1", reader.Value("SELECT revision" + where + Quoted(s().instA2.physicalId)));  // untouched
  // Asks for the storage type as well as the value, so a number that was saved as text would not
  // pass.
  EXPECT_EQ("real|3.75",
            reader.Value("SELECT typeof(value) || '|' || value FROM attribute WHERE physical_id = " +
                         Quoted(moved.physicalId) + " AND name = 'Mass'"));
  EXPECT_EQ("0", reader.Value("SELECT count(*) FROM attribute WHERE physical_id = " +
                              Quoted(moved.physicalId) + " AND name = 'Count'"));
  EXPECT_EQ("added",
            reader.Value("SELECT value FROM attribute WHERE physical_id = " + Quoted(added.physicalId)));
  EXPECT_EQ("ok", reader.IntegrityCheck());
  // SQLite's integrity check does not look at foreign keys, so violations are counted separately.
  EXPECT_EQ(0u, reader.ForeignKeyViolations());

  // The removed instance has left the structure, the new one has joined it.
  std::vector<QORPLMComponentRow> rows;
  ASSERT_EQ(S_OK, store().ReadSubtree(s().root.physicalId, rows));
  const auto ids = Ids(rows);
  EXPECT_EQ(0u, ids.count(s().instB1.physicalId));
  EXPECT_EQ(1u, ids.count(added.physicalId));
  QORPLMComponentRow removed;
  // A removed component has left the subtree but can still be read by its id, with the deleted
  // flag set.
  ASSERT_EQ(S_OK, store().ReadComponent(s().instB1.physicalId, removed));
  EXPECT_TRUE(removed.deleted);
}

// Two sessions loaded the same owner and each made children at the orders
// after those it saw: the second save keeps every order unique, its own
// children after the first session's in the order it gave them, and says
// which orders it gave.
TEST_F(QORPLMSeededStoreTest, SiblingOrdersStayUniqueWhenTwoSessionsAddUnderOneOwner) {
  struct Case {
    const char* name;
    std::function<QORPLMComponentRow(int64_t order)> child;
    QORPLMComponentRow owner;
  };
  // Both cases run on the same store. They do not disturb each other because each adds under its
  // own owner and with its own kind.
  const Case cases[] = {
      {"instances",
       [&](int64_t order) { return QORPLMStoreSeed::Instance(s().subB, s().part2, order, "New"); }, s().subB},
      {"representation instances",
       [&](int64_t order) { return QORPLMStoreSeed::RepInstance(s().part1, s().shape1, order); }, s().part1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sessions saw one child at order 0.
    QORPLMSaveBatch first, second;
    for (int64_t order : {1, 2}) first.created.push_back(c.child(order));
    // The same orders as the first session on purpose: neither session has seen the other's
    // children, so the second save finds 1 and 2 already taken.
    for (int64_t order : {1, 2}) second.created.push_back(c.child(order));
    std::vector<QORPLMRefusal> refused;
    // Filled with a meaningless entry, so that a save which moves nothing has to clear the list
    // and not just leave it alone.
    std::vector<QORPLMOrderChange> renumbered = {{QORPLMPhysicalId(), 9}};
    ASSERT_EQ(S_OK, store().SaveBatch(first, "alice", refused, &renumbered))
        << store().GetLastError().message;
    EXPECT_TRUE(renumbered.empty());
    ASSERT_EQ(S_OK, store().SaveBatch(second, "bob", refused, &renumbered)) << store().GetLastError().message;
    ASSERT_EQ(2u, renumbered.size());
    EXPECT_EQ(second.created[0].physicalId, renumbered[0].physicalId);
    // After the first save the highest order is 2, so the second session's 1 and 2 become 3 and 4.
    // The changes are reported in the sequence of the created rows, which lets the caller match
    // them by id.
    EXPECT_EQ(3, renumbered[0].order);
    EXPECT_EQ(second.created[1].physicalId, renumbered[1].physicalId);
    EXPECT_EQ(4, renumbered[1].order);

    Reader reader(File());
    ASSERT_TRUE(reader.ok());
    std::vector<std::string> ids;
    // Filtered by kind because orders are unique per owner and kind, not across the kinds under
    // one owner.
    for (const auto& row : reader.Rows(
             "SELECT physical_id, sibling_order FROM component WHERE owner = " + Quoted(c.owner.physicalId) +
             " AND kind = " + std::to_string(static_cast<int>(first.created[0].kind)) +
             " AND deleted = 0 ORDER BY sibling_order"))
      ids.push_back(row[1] + " " + row[0]);
    // One seeded child at order 0 and two from each session; ids[0] is the seeded one, so the
    // checks start at index 1.
    ASSERT_EQ(5u, ids.size());
    EXPECT_EQ("1 " + first.created[0].physicalId.ToString(), ids[1]);
    EXPECT_EQ("2 " + first.created[1].physicalId.ToString(), ids[2]);
    EXPECT_EQ("3 " + second.created[0].physicalId.ToString(), ids[3]);
    EXPECT_EQ("4 " + second.created[1].physicalId.ToString(), ids[4]);
  }
}

// A save of many siblings of few owners reads their orders once per owner
// and kind, not once per row, and still moves each one that a stored
// sibling or the one before it holds; when that read fails nothing is saved.
TEST_F(QORPLMSeededStoreTest, ASaveReadsSiblingOrdersOncePerOwnerAndKind) {
  // Holds 41 instances under SubB and 30 representation instances under Part1, so reading the
  // orders once per row would make 71 reads where two are enough.
  QORPLMSaveBatch batch;
  // Orders 1 to 40 under one owner (40 taken twice), and 1 to 30 under
  // another (after its stored child's 0).
  for (int64_t order = 1; order <= 40; ++order)
    batch.created.push_back(QORPLMStoreSeed::Instance(s().subB, s().part2, order, "New"));
  batch.created.push_back(QORPLMStoreSeed::Instance(s().subB, s().part2, 40, "Twin"));
  for (int64_t order = 1; order <= 30; ++order)
    batch.created.push_back(QORPLMStoreSeed::RepInstance(s().part1, s().shape1, order));
  // Opens a new connection for each count, so it sees what has been committed to the file and not
  // the state of the store object.
  const auto liveUnder = [&](const QORPLMComponentRow& owner) {
    Reader reader(File());
    return reader.Rows("SELECT count(*) FROM component WHERE owner = " + Quoted(owner.physicalId) +
                       " AND deleted = 0")[0][0];
  };
  const std::string before = liveUnder(s().subB);

  {
    // The read fails: nothing is written.
    QORPLMStoreFaultInjector injector;
    // Fails the read of the sibling orders, a step of the save; its code has to come back from
    // SaveBatch unchanged.
    injector.FailOperation(QORPLMStoreOperation::kSaveSiblingOrders, 1, E_FAIL);
    injector.Install();
    std::vector<QORPLMRefusal> refused;
    EXPECT_EQ(E_FAIL, store().SaveBatch(batch, "alice", refused));
    EXPECT_EQ(before, liveUnder(s().subB));
  }

  // Nothing is set to fail this time; the injector is installed for its record of the operations
  // that the save runs.
  QORPLMStoreFaultInjector injector;
  injector.Install();
  std::vector<QORPLMRefusal> refused;
  std::vector<QORPLMOrderChange> renumbered;
  ASSERT_EQ(S_OK, store().SaveBatch(batch, "alice", refused, &renumbered)) << store().GetLastError().message;
  std::vector<std::string> reads;
  for (const auto& record : injector.GetRecord()) {
    if (record.operation == QORPLMStoreOperation::kSaveSiblingOrders) reads.push_back(record.physicalId);
  }
  // The reads follow the order of the owners' ids, not the order of rows in the batch. The test
  // does not fix which owner has the smaller id, hence min and max.
  EXPECT_EQ(reads,
            (std::vector<std::string>{std::min(s().subB.physicalId, s().part1.physicalId).ToString(),
                                      std::max(s().subB.physicalId, s().part1.physicalId).ToString()}));

  // Every live sibling's order is its own.
  Reader reader(File());
  for (const QORPLMComponentRow* owner : {&s().subB, &s().part1}) {
    SCOPED_TRACE(owner->displayName);
    // Groups by kind as well as order, because an instance and a representation instance under one
    // owner may share a number. Any row that comes back is a number held twice.
    const auto rows = reader.Rows(
        "SELECT sibling_order, count(*) FROM component WHERE owner = " + Quoted(owner->physicalId) +
        " AND deleted = 0 GROUP BY kind, sibling_order HAVING count(*) > 1");
    EXPECT_TRUE(rows.empty()) << rows[0][0];
  }
  // Both twins (each finds the other at its order) went after their
  // siblings, in turn; nothing else moved.
  ASSERT_EQ(2u, renumbered.size());
  // SubB's highest order is 40, claimed by two rows. Both give it up and get 41 and 42, so 40
  // stays empty, while 1 to 39 and the orders under Part1 are kept.
  EXPECT_EQ(41, renumbered[0].order);
  EXPECT_EQ(42, renumbered[1].order);
}

TEST(QORPLMStoreSave, RefusedRowMakesTheBatchWriteNothing) {
  struct Case {
    const char* name;
    // Prepares the store and adds the offending row to the batch; returns the refusal expected.
    std::function<QORPLMRefusal(SeededStore&, QORPLMSaveBatch&)> make;
  };
  // Takes the row as stored, revision included, and changes just the name, so that the one thing
  // wrong with it is what the case adds.
  auto modified = [](SeededStore& st, const QORPLMComponentRow& row) {
    QORPLMComponentRow m = st.Stored(row);
    m.displayName += " changed";
    return m;
  };
  // A refusal lists the refused row, the reason, the row that blocks it if that is another one,
  // and the lock holder. A new child is blocked by its owner, and a reference by the instance that
  // still uses it. The saves below run as alice, so a lock held by bob is someone else's.
  const Case cases[] = {
      {"modified row not editable",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         EXPECT_EQ(S_OK, st.store().SetEditability(st.s.instA2.physicalId, false, ""));
         b.modified.push_back(modified(st, st.s.instA2));
         return QORPLMRefusal{st.s.instA2.physicalId, QORPLMRefusalReason::NotEditable, {}, {}};
       }},
      {"modified row locked by another user",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         EXPECT_EQ(S_OK, st.store().SetEditability(st.s.instA2.physicalId, true, "bob"));
         b.modified.push_back(modified(st, st.s.instA2));
         return QORPLMRefusal{st.s.instA2.physicalId, QORPLMRefusalReason::LockedByOther, {}, "bob"};
       }},
      {"removed row locked by another user",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         EXPECT_EQ(S_OK, st.store().SetEditability(st.s.instO.physicalId, true, "bob"));
         b.removed.push_back({st.s.instO.physicalId, 1});
         return QORPLMRefusal{st.s.instO.physicalId, QORPLMRefusalReason::LockedByOther, {}, "bob"};
       }},
      {"modified row saved by someone else since loaded",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         QORPLMComponentRow m = modified(st, st.s.instA2);
         // The stored row is at revision 1, so 5 cannot be what this session loaded.
         m.revision = 5;
         b.modified.push_back(m);
         return QORPLMRefusal{st.s.instA2.physicalId, QORPLMRefusalReason::RevisionChanged, {}, {}};
       }},
      {"modified row that does not exist",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         QORPLMComponentRow m = modified(st, st.s.instA2);
         m.physicalId = QORPLMPhysicalId::Generate();
         b.modified.push_back(m);
         return QORPLMRefusal{m.physicalId, QORPLMRefusalReason::NotFound, {}, {}};
       }},
      {"new row under an owner that is not editable",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         EXPECT_EQ(S_OK, st.store().SetEditability(st.s.subB.physicalId, false, ""));
         QORPLMComponentRow n = QORPLMStoreSeed::Instance(st.s.subB, st.s.part2, 5, "New");
         b.created.push_back(n);
         return QORPLMRefusal{n.physicalId, QORPLMRefusalReason::NotEditable, st.s.subB.physicalId, {}};
       }},
      {"new row whose id is taken",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         QORPLMComponentRow n = QORPLMStoreSeed::Instance(st.s.subB, st.s.part2, 5, "New");
         n.physicalId = st.s.instA2.physicalId;
         b.created.push_back(n);
         return QORPLMRefusal{n.physicalId, QORPLMRefusalReason::AlreadyExists, {}, {}};
       }},
      {"removed reference still instantiated",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         b.removed.push_back({st.s.other.physicalId, 1});
         return QORPLMRefusal{
             st.s.other.physicalId, QORPLMRefusalReason::StillUsed, st.s.instO.physicalId, {}};
       }},
      {"new instance of a removed reference",
       [&](SeededStore& st, QORPLMSaveBatch& b) {
         QORPLMSaveBatch removal;
         // Both go in one batch because Other alone would be refused as StillUsed while its
         // instance exists. Afterwards its row is merely flagged as deleted, yet a new instance of
         // it has to be refused as NotFound.
         removal.removed = {{st.s.instO.physicalId, 1}, {st.s.other.physicalId, 1}};
         std::vector<QORPLMRefusal> none;
         EXPECT_EQ(S_OK, st.store().SaveBatch(removal, "seed", none));
         QORPLMComponentRow n = QORPLMStoreSeed::Instance(st.s.subB, st.s.other, 5, "New");
         b.created.push_back(n);
         return QORPLMRefusal{n.physicalId, QORPLMRefusalReason::NotFound, st.s.other.physicalId, {}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, since the cases set locks, change editability or remove rows that
    // a later case would otherwise run into.
    SeededStore st;
    ASSERT_TRUE(st.ok());
    // Good rows beside the bad one: none of them may be written.
    QORPLMSaveBatch batch;
    batch.created.push_back(QORPLMStoreSeed::Instance(st.s.subA, st.s.part2, 9, "Good new"));
    QORPLMComponentRow good = st.Stored(st.s.instA1);
    good.position[9] = 99;
    batch.modified.push_back(good);
    batch.attributes.push_back({good.physicalId, "Mass", QORPLMValue::Real(1)});
    // Has to run before the snapshot is taken: some cases write to the store while preparing, and
    // those changes are not part of the save under test.
    const QORPLMRefusal expected = c.make(st, batch);
    const std::string before = Reader(st.File()).Snapshot();

    std::vector<QORPLMRefusal> refused;
    EXPECT_EQ(QOR_PLM_E_SAVE_REFUSED, st.store().SaveBatch(batch, "alice", refused));
    // Exactly one entry: the good rows are held back with the bad one but must not be reported as
    // refused themselves.
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(expected.physicalId, refused[0].physicalId);
    EXPECT_EQ(expected.reason, refused[0].reason);
    EXPECT_EQ(expected.blockedBy, refused[0].blockedBy);
    EXPECT_EQ(expected.lockHolder, refused[0].lockHolder);

    Reader reader(st.File());
    EXPECT_EQ(before, reader.Snapshot());
    EXPECT_EQ("ok", reader.IntegrityCheck());
    EXPECT_EQ(0u, reader.ForeignKeyViolations());
  }
}

TEST_F(QORPLMSeededStoreTest, EveryRefusedRowIsReported) {
  ASSERT_EQ(S_OK, store().SetEditability(s().instA1.physicalId, false, ""));
  ASSERT_EQ(S_OK, store().SetEditability(s().instA2.physicalId, true, "bob"));
  QORPLMSaveBatch batch;
  // Two bad rows and a good one. The check goes on after the first refusal and lists them in the
  // batch's order, and InstB1 stays at revision 1 although nothing is wrong with it.
  batch.modified = {Stored(s().instA1), Stored(s().instA2), Stored(s().instB1)};
  std::vector<QORPLMRefusal> refused;
  EXPECT_EQ(QOR_PLM_E_SAVE_REFUSED, store().SaveBatch(batch, "alice", refused));
  ASSERT_EQ(2u, refused.size());
  EXPECT_EQ(s().instA1.physicalId, refused[0].physicalId);
  EXPECT_EQ(QORPLMRefusalReason::NotEditable, refused[0].reason);
  EXPECT_EQ(s().instA2.physicalId, refused[1].physicalId);
  EXPECT_EQ(QORPLMRefusalReason::LockedByOther, refused[1].reason);
  EXPECT_EQ(1, Stored(s().instB1).revision);

  // The lock holder itself may save.
  batch.modified = {Stored(s().instA2)};
  // Bob's lock stopped alice's save of the same row; saved under his own name it passes, and the
  // revision goes from 1 to 2.
  EXPECT_EQ(S_OK, store().SaveBatch(batch, "bob", refused));
  EXPECT_EQ(2, Stored(s().instA2).revision);
}

TEST_F(QORPLMSeededStoreTest, MalformedBatchIsRejectedWhole) {
  struct Case {
    const char* name;
    std::function<void(QORPLMSaveBatch&)> spoil;
  };
  // Each entry spoils a batch that is otherwise valid and holds one modified and one created row,
  // which is what back() refers to. These are errors in the batch itself, such as one object both
  // modified and removed or one attribute given two values. They end in E_INVALIDARG, not in a
  // refusal of single rows.
  const Case cases[] = {
      {"null id", [&](QORPLMSaveBatch& b) { b.created.back().physicalId = QORPLMPhysicalId(); }},
      {"instance without target", [&](QORPLMSaveBatch& b) { b.created.back().target = QORPLMPhysicalId(); }},
      {"reference with an owner",
       [&](QORPLMSaveBatch& b) {
         QORPLMComponentRow r = QORPLMStoreSeed::Reference("R");
         r.owner = s().root.physicalId;
         b.created.push_back(r);
       }},
      {"position not finite", [&](QORPLMSaveBatch& b) { b.created.back().position[4] = std::nan(""); }},
      {"infinite position", [&](QORPLMSaveBatch& b) { b.created.back().position[10] = INFINITY; }},
      {"load mode out of range", [&](QORPLMSaveBatch& b) { b.created.back().loadMode = 6; }},
      {"rigidity out of range", [&](QORPLMSaveBatch& b) { b.created.back().rigidity = 2; }},
      {"unknown kind",
       [&](QORPLMSaveBatch& b) { b.created.back().kind = static_cast<QORPLMComponentKind>(7); }},
      {"same object twice",
       [&](QORPLMSaveBatch& b) {
         b.removed.push_back({b.modified.back().physicalId, 1});
       }},
      {"modified row without loaded revision", [&](QORPLMSaveBatch& b) { b.modified.back().revision = 0; }},
      {"kind changed",
       [&](QORPLMSaveBatch& b) { b.modified.back().kind = QORPLMComponentKind::RepInstance; }},
      {"attribute of an object not in the batch",
       [&](QORPLMSaveBatch& b) {
         b.attributes.push_back({s().subB.physicalId, "V_Name", QORPLMValue::String("x")});
       }},
      {"attribute without name",
       [&](QORPLMSaveBatch& b) {
         b.attributes.push_back({b.modified.back().physicalId, "", QORPLMValue::Integer(1)});
       }},
      {"attribute set twice",
       [&](QORPLMSaveBatch& b) {
         b.attributes.push_back({b.modified.back().physicalId, "X", QORPLMValue::Integer(1)});
         b.attributes.push_back({b.modified.back().physicalId, "X", QORPLMValue::Integer(2)});
       }},
      {"attribute set and removed",
       [&](QORPLMSaveBatch& b) {
         b.attributes.push_back({b.modified.back().physicalId, "X", QORPLMValue::Integer(1)});
         b.removedAttributes.push_back({b.modified.back().physicalId, "X"});
       }},
      {"real attribute not finite",
       [&](QORPLMSaveBatch& b) {
         b.attributes.push_back({b.modified.back().physicalId, "X", QORPLMValue::Real(NAN)});
       }},
  };
  // One snapshot serves the whole table because no case may change the store; a write by one case
  // would also show in those after it.
  const std::string before = Reader(File()).Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QORPLMSaveBatch batch;
    batch.modified.push_back(Stored(s().instA1));
    batch.created.push_back(QORPLMStoreSeed::Instance(s().subA, s().part2, 9, "New"));
    c.spoil(batch);
    // Starts with one entry to show that a malformed batch clears the list; the explanation is in
    // the error message instead.
    std::vector<QORPLMRefusal> refused(1);
    EXPECT_EQ(E_INVALIDARG, store().SaveBatch(batch, "alice", refused));
    EXPECT_TRUE(refused.empty());
    EXPECT_FALSE(store().GetLastError().message.empty());
    EXPECT_EQ(before, Reader(File()).Snapshot());
  }
}

TEST_F(QORPLMSeededStoreTest, LocksAreAllOrNothing) {
  std::vector<QORPLMRefusal> refused;
  ASSERT_EQ(S_OK, store().LockComponents({s().instA1.physicalId, s().instA2.physicalId}, "alice", refused));
  EXPECT_EQ(S_OK, store().LockComponents({s().instA1.physicalId}, "alice", refused));  // already hers
  EXPECT_EQ("alice", Stored(s().instA2).lockHolder);

  // InstB1 is free and comes first, so locking row by row would already have taken it when alice's
  // lock on InstA2 is found.
  EXPECT_EQ(QOR_PLM_E_LOCK_REFUSED,
            store().LockComponents({s().instB1.physicalId, s().instA2.physicalId}, "bob", refused));
  ASSERT_EQ(1u, refused.size());
  EXPECT_EQ(s().instA2.physicalId, refused[0].physicalId);
  EXPECT_EQ(QORPLMRefusalReason::LockedByOther, refused[0].reason);
  EXPECT_EQ("alice", refused[0].lockHolder);
  EXPECT_EQ("", Stored(s().instB1).lockHolder);  // nothing locked

  ASSERT_EQ(S_OK, store().SetEditability(s().instO.physicalId, false, ""));
  EXPECT_EQ(QOR_PLM_E_LOCK_REFUSED, store().LockComponents({s().instO.physicalId}, "bob", refused));
  ASSERT_EQ(1u, refused.size());
  EXPECT_EQ(QORPLMRefusalReason::NotEditable, refused[0].reason);
  // An empty name is what an unlocked component shows as its holder, so it cannot be used to take
  // a lock.
  EXPECT_EQ(E_INVALIDARG, store().LockComponents({s().instB1.physicalId}, "", refused));

  // Only the holder releases her locks.
  EXPECT_EQ(S_OK, store().UnlockComponents({s().instA1.physicalId}, "bob"));
  EXPECT_EQ("alice", Stored(s().instA1).lockHolder);
  EXPECT_EQ(S_OK, store().UnlockComponents({s().instA1.physicalId, s().instA2.physicalId}, "alice"));
  EXPECT_EQ("", Stored(s().instA1).lockHolder);
  // An unlocked row holds SQL NULL, although Stored shows it as an empty string.
  EXPECT_EQ("NULL", Reader(File()).Value("SELECT lock_holder FROM component WHERE physical_id = " +
                                         Quoted(s().instA2.physicalId)));
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, store().SetEditability(QORPLMPhysicalId::Generate(), true, ""));
}

TEST_F(QORPLMSeededStoreTest, KnowledgeTypesAndEnumerations) {
  QORPLMKnowledgeType part;
  ASSERT_EQ(S_OK, store().ReadKnowledgeType("3DPart", part));
  EXPECT_EQ((std::vector<std::string>{"ZorpReference", "3DShape"}), part.aggregatedTypes);
  EXPECT_EQ("ZorpReference", part.superType);
  EXPECT_EQ(QORPLMComponentKind::Reference, part.componentKind);

  QORPLMKnowledgeType reference;
  ASSERT_EQ(S_OK, store().ReadKnowledgeType("ZorpReference", reference));
  ASSERT_EQ(3u, reference.attributes.size());
  EXPECT_EQ("V_Name", reference.attributes[0].name);
  EXPECT_EQ(QORPLMValueKind::Enumeration, reference.attributes[1].kind);
  EXPECT_EQ("V_ScaleEnum", reference.attributes[1].enumType);
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, store().ReadKnowledgeType("NoSuchType", reference));
  // The failed read must leave the earlier result in place, so the structure still describes
  // ZorpReference.
  EXPECT_EQ("ZorpReference", reference.name);  // untouched

  QORPLMEnumeration scale;
  ASSERT_EQ(S_OK, store().ReadEnumeration("V_ScaleEnum", scale));
  EXPECT_EQ("OskDicEnum", scale.superType);
  EXPECT_EQ((std::vector<std::string>{"NormalScale", "LargeScale", "ExtraLargeScale", "SmallScale",
                                      "ExtraSmallScale", "NanometricScale"}),
            scale.values);

  // A super-type cycle is refused; an unknown super type is refused by SQLite.
  EXPECT_EQ(E_INVALIDARG, store().DefineKnowledgeType({"ZorpReference", "3DPart", {}, {}, {}}));
  EXPECT_EQ(E_INVALIDARG, store().DefineKnowledgeType({"Loop", "Loop", {}, {}, {}}));
  EXPECT_EQ(SQLITE_CONSTRAINT_FOREIGNKEY,
            QORPLMSqliteCodeOf(store().DefineKnowledgeType({"Orphan", "NoSuchType", {}, {}, {}})));
  ASSERT_EQ(S_OK, store().ReadKnowledgeType("ZorpReference", reference));
  // Reads the type again to make sure that the refused cycle did not leave 3DPart behind as its
  // super type.
  EXPECT_EQ("", reference.superType);

  // Values in use may be defined again, not dropped.
  EXPECT_EQ(S_OK, store().DefineEnumeration(scale));
  QORPLMEnumeration shrunk = scale;
  shrunk.values.erase(shrunk.values.begin() + 1);  // "LargeScale", used by Part1
  EXPECT_EQ(SQLITE_CONSTRAINT_FOREIGNKEY, QORPLMSqliteCodeOf(store().DefineEnumeration(shrunk)));
  ASSERT_EQ(S_OK, store().ReadEnumeration("V_ScaleEnum", scale));
  // The refused definition is undone as a whole, so the values that were not in use are still
  // there too.
  EXPECT_EQ(6u, scale.values.size());

  // An attribute value outside its enumeration is refused and nothing is written.
  QORPLMSaveBatch batch;
  // Part2 is in the batch because an attribute is accepted just for an object the batch contains.
  // Otherwise the save would end in E_INVALIDARG before the enumeration value was looked at.
  batch.modified.push_back(Stored(s().part2));
  batch.attributes.push_back(
      {s().part2.physicalId, "V_Scale", QORPLMValue::Enumeration("V_ScaleEnum", "HugeScale")});
  std::vector<QORPLMRefusal> refused;
  EXPECT_EQ(SQLITE_CONSTRAINT_FOREIGNKEY, QORPLMSqliteCodeOf(store().SaveBatch(batch, "alice", refused)));
  EXPECT_EQ(1, Stored(s().part2).revision);
}

TEST_F(QORPLMSeededStoreTest, LocalSaveSlots) {
  // Contains a zero byte and 0xFF, so a block handled as zero-terminated or UTF-8 text would not
  // come back the same.
  const std::vector<uint8_t> block = {'{', '"', 'v', '"', ':', '1', '}', 0, 0xFF};
  ASSERT_EQ(S_OK, store().PutLocalSave("OrrinOmyEditor", block));
  std::vector<uint8_t> read;
  ASSERT_EQ(S_OK, store().GetLocalSave("OrrinOmyEditor", read));
  EXPECT_EQ(block, read);
  // Putting to a slot that exists replaces its content. An empty block is still a saved one:
  // reading it succeeds with no bytes, whereas a slot never written gives QOR_PLM_E_NOT_FOUND.
  ASSERT_EQ(S_OK, store().PutLocalSave("OrrinOmyEditor", {}));
  // Filled beforehand so that the empty result shows the read cleared the vector; the same value
  // is set again below to show that a failed read leaves it alone.
  read = {1};
  ASSERT_EQ(S_OK, store().GetLocalSave("OrrinOmyEditor", read));
  EXPECT_TRUE(read.empty());
  read = {1};
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, store().GetLocalSave("Other", read));
  EXPECT_EQ(std::vector<uint8_t>{1}, read);
  EXPECT_EQ(E_INVALIDARG, store().PutLocalSave("", block));
  // The slot holds the empty block at this point, and even that has to be stored as a blob and not
  // as NULL.
  EXPECT_EQ("blob", Reader(File()).Value("SELECT typeof(data) FROM local_save_slot"));
}
