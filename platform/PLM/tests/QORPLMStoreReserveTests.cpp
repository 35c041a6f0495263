// A subtree read sizes its first room from the store's last rowid: that
// number is the file's word, and a store whose rowids jump must not decide
// how much the read holds.
#define QOR_ALLOCATION_COUNTER_DEFINE
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "QORAllocationCounter.h"
#include "QORPLMStore.h"
#include "QORPLMTestSupport.h"

using namespace qorplmtest;

namespace {

TEST_F(QORPLMSeededStoreTest, ASubtreeReadHoldsWhatItReadsWhateverTheLastRowid) {
  std::vector<QORPLMComponentRow> before;
  ASSERT_EQ(S_OK, store().ReadSubtree(s().root.physicalId, before));
  {
    // Another writer moves one row far up the rowid range.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(File().c_str(), &db));
    const int rc = sqlite3_exec(
        db, "UPDATE component SET rowid = 10000000 WHERE rowid = (SELECT max(rowid) FROM component)", nullptr,
        nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(SQLITE_OK, rc);
  }
  std::vector<QORPLMComponentRow> rows;
  qortest::AllocationPeak peak;
  ASSERT_EQ(S_OK, store().ReadSubtree(s().root.physicalId, rows));
  // Fourteen rows: far below what ten million reserved rows would hold.
  EXPECT_LT(peak.Bytes(), size_t{64} << 20);
  std::set<QORPLMPhysicalId> a, b;
  for (const auto& row : before) a.insert(row.physicalId);
  for (const auto& row : rows) b.insert(row.physicalId);
  EXPECT_EQ(a, b);
}

}  // namespace
