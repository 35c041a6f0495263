// The store's test hooks and fault loops: every call of a save, and of the
// creation of a store, is failed in turn; after each failure the store is
// unchanged and passes SQLite's integrity check.
#include <gtest/gtest.h>

#include <algorithm>

#include "QORPLMStoreTestHooks.h"
#include "QORPLMTestSupport.h"

using namespace qorplmtest;
namespace Op = QORPLMStoreOperation;

namespace {

constexpr HRESULT kInjected = QORPLMSqliteError(SQLITE_IOERR_WRITE);
constexpr HRESULT E_ACCESSDENIED_FOR_TEST = static_cast<HRESULT>(0x80070005);

// A batch that touches every kind of step: creations, modifications, a
// removal, attributes set and removed.
QORPLMSaveBatch EveryKindOfStep(SeededStore& st) {
  QORPLMSaveBatch batch;
  QORPLMComponentRow part = QORPLMStoreSeed::Reference("Part3", "3DPart");
  // The new instance comes before the new part it instantiates.
  batch.created = {QORPLMStoreSeed::Instance(st.s.subB, part, 1, "InstB2"), part};
  QORPLMComponentRow a1 = st.Stored(st.s.instA1);
  a1.position[9] = -4.5;
  QORPLMComponentRow root = st.Stored(st.s.root);
  root.displayName = "Root v2";
  batch.modified = {a1, root};
  batch.removed = {{st.s.instA2.physicalId, 1}};
  batch.attributes = {{part.physicalId, "V_Name", QORPLMValue::String("Part3")},
                      {root.physicalId, "V_Name", QORPLMValue::String("Root v2")}};
  batch.removedAttributes = {{a1.physicalId, "Flag"}};
  return batch;
}

}  // namespace

TEST(QORPLMStoreTestHooks, OffUnlessInstalled) {
  EXPECT_EQ(S_OK, QORPLMStoreTestHooks::Call(Op::kSaveBegin, nullptr));
  {
    QORPLMStoreFaultInjector injector;
    injector.FailOperation(Op::kSaveBegin, 0, E_FAIL);
    EXPECT_EQ(S_OK, QORPLMStoreTestHooks::Call(Op::kSaveBegin, nullptr));  // not installed yet
    injector.Install();
    EXPECT_EQ(E_FAIL, QORPLMStoreTestHooks::Call(Op::kSaveBegin, nullptr));
  }
  // The injector removed itself when it went away.
  EXPECT_EQ(S_OK, QORPLMStoreTestHooks::Call(Op::kSaveBegin, nullptr));
}

TEST(QORPLMStoreTestHooks, RecordsOperationsAndObjects) {
  SeededStore st;
  ASSERT_TRUE(st.ok());
  QORPLMStoreFaultInjector injector;
  injector.Install();
  QORPLMSaveBatch batch;
  const QORPLMComponentRow added = QORPLMStoreSeed::Instance(st.s.subA, st.s.part1, 3, "New");
  batch.created = {added};
  batch.modified = {st.Stored(st.s.instB1)};
  injector.ClearRecord();
  std::vector<QORPLMRefusal> refused;
  ASSERT_EQ(S_OK, st.store().SaveBatch(batch, "alice", refused));
  QORPLMComponentRow row;
  ASSERT_EQ(S_OK, st.store().ReadComponent(added.physicalId, row));
  const auto record = injector.GetRecord();
  ASSERT_EQ(7u, record.size());
  EXPECT_EQ("Save.Begin", record[0].operation);
  EXPECT_EQ("", record[0].physicalId);
  EXPECT_EQ("Save.Create", record[1].operation);
  EXPECT_EQ(added.physicalId.ToString(), record[1].physicalId);
  EXPECT_EQ("Save.Modify", record[2].operation);
  EXPECT_EQ(st.s.instB1.physicalId.ToString(), record[2].physicalId);
  // The sibling orders of each owner the two instances have, in the owners' order.
  EXPECT_EQ("Save.SiblingOrders", record[3].operation);
  EXPECT_EQ(std::min(st.s.subA.physicalId, st.s.subB.physicalId).ToString(), record[3].physicalId);
  EXPECT_EQ("Save.SiblingOrders", record[4].operation);
  EXPECT_EQ(std::max(st.s.subA.physicalId, st.s.subB.physicalId).ToString(), record[4].physicalId);
  EXPECT_EQ("Save.Commit", record[5].operation);
  EXPECT_EQ("ReadComponent", record[6].operation);
  EXPECT_EQ(0u, injector.GetFailureCount());
}

TEST(QORPLMStoreTestHooks, FailsTheCallsOfOneObject) {
  SeededStore st;
  ASSERT_TRUE(st.ok());
  const QORPLMSaveBatch batch = EveryKindOfStep(st);
  const std::string before = Reader(st.File()).Snapshot();
  QORPLMStoreFaultInjector injector;
  injector.FailObject(st.s.root.physicalId, kInjected);
  injector.Install();
  std::vector<QORPLMRefusal> refused;
  EXPECT_EQ(kInjected, st.store().SaveBatch(batch, "alice", refused));
  EXPECT_EQ("Save.Modify", st.store().GetLastError().operation);
  EXPECT_EQ(SQLITE_IOERR_WRITE, st.store().GetLastError().sqliteCode);
  EXPECT_EQ(before, Reader(st.File()).Snapshot());
  // Other objects are read as usual.
  std::vector<QORPLMComponentRow> rows;
  EXPECT_EQ(kInjected, st.store().ReadSubtree(st.s.root.physicalId, rows));
  EXPECT_EQ(S_OK, st.store().ReadSubtree(st.s.subA.physicalId, rows));

  // Limited to one operation, the rule leaves the object's other calls alone.
  injector.ClearRules();
  injector.FailObject(st.s.root.physicalId, E_ACCESSDENIED_FOR_TEST, Op::kReadComponent);
  QORPLMComponentRow row;
  EXPECT_EQ(E_ACCESSDENIED_FOR_TEST, st.store().ReadComponent(st.s.root.physicalId, row));
  EXPECT_EQ(S_OK, st.store().ReadSubtree(st.s.root.physicalId, rows));
}

TEST(QORPLMStoreFaultLoop, SaveFailsCleanlyAtEveryCall) {
  SeededStore st;
  ASSERT_TRUE(st.ok());
  const QORPLMSaveBatch batch = EveryKindOfStep(st);
  const std::string before = Reader(st.File()).Snapshot();
  uint64_t n = 1;
  for (; n < 1000; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    QORPLMStoreFaultInjector injector;
    injector.FailNthCall(n, kInjected);
    injector.Install();
    std::vector<QORPLMRefusal> refused;
    const HRESULT hr = st.store().SaveBatch(batch, "alice", refused);
    injector.Remove();
    if (injector.GetFailureCount() == 0) {
      ASSERT_EQ(S_OK, hr) << st.store().GetLastError().message;
      break;
    }
    EXPECT_EQ(kInjected, hr);
    EXPECT_EQ(SQLITE_IOERR_WRITE, st.store().GetLastError().sqliteCode);
    EXPECT_TRUE(refused.empty());
    Reader reader(st.File());
    ASSERT_EQ("ok", reader.IntegrityCheck());
    ASSERT_EQ(before, reader.Snapshot());
  }
  // Every call was failed once: begin, 2 creations, 2 modifications, 1
  // removal, its use check, the sibling orders of 2 owners, 2 attributes,
  // 1 attribute removal, commit.
  EXPECT_EQ(14u, n);
  Reader reader(st.File());
  EXPECT_EQ("ok", reader.IntegrityCheck());
  EXPECT_EQ(0u, reader.ForeignKeyViolations());
  EXPECT_EQ(2, st.Stored(st.s.instA1).revision);
  EXPECT_TRUE(st.Stored(st.s.instA2).deleted);
  EXPECT_EQ("Root v2", st.Stored(st.s.root).displayName);
}

TEST(QORPLMStoreFaultLoop, FailedRefusalCheckStillWritesNothing) {
  // A refusal found while a later call fails: the failure is reported, the
  // store is unchanged.
  SeededStore st;
  ASSERT_TRUE(st.ok());
  ASSERT_EQ(S_OK, st.store().SetEditability(st.s.instA1.physicalId, false, ""));
  const std::string before = Reader(st.File()).Snapshot();
  QORPLMSaveBatch batch = EveryKindOfStep(st);
  for (uint64_t n = 1; n < 1000; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    QORPLMStoreFaultInjector injector;
    injector.FailNthCall(n, kInjected);
    injector.Install();
    std::vector<QORPLMRefusal> refused;
    const HRESULT hr = st.store().SaveBatch(batch, "alice", refused);
    injector.Remove();
    Reader reader(st.File());
    ASSERT_EQ("ok", reader.IntegrityCheck());
    ASSERT_EQ(before, reader.Snapshot());
    if (injector.GetFailureCount() == 0) {
      EXPECT_EQ(QOR_PLM_E_SAVE_REFUSED, hr);
      ASSERT_EQ(1u, refused.size());
      EXPECT_EQ(st.s.instA1.physicalId, refused[0].physicalId);
      break;
    }
    EXPECT_EQ(kInjected, hr);
  }
}

TEST(QORPLMStoreFaultLoop, CreationFailsCleanlyAtEveryCall) {
  uint64_t n = 1;
  for (; n < 100; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    TempFolder temp;
    const auto folder = temp.path() / "store";
    QORPLMStoreFaultInjector injector;
    injector.FailNthCall(n, kInjected);
    injector.Install();
    std::unique_ptr<QORPLMStore> store;
    const HRESULT hr = QORPLMStore::Open(folder, store);
    injector.Remove();
    if (injector.GetFailureCount() == 0) {
      ASSERT_EQ(S_OK, hr);
      break;
    }
    EXPECT_EQ(kInjected, hr);
    EXPECT_FALSE(store);
    // The next open makes a whole store of what was left.
    ASSERT_EQ(S_OK, QORPLMStore::Open(folder, store));
    ASSERT_EQ(S_OK, QORPLMStoreSeed::DefineStandardTypes(*store));
    Reader reader(folder / QORPLMStore::kFileName);
    EXPECT_EQ("ok", reader.IntegrityCheck());
    EXPECT_EQ("1", reader.Value("PRAGMA user_version"));
  }
  EXPECT_EQ(3u, n);  // open, schema creation
}
