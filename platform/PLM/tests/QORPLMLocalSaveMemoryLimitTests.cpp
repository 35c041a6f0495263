// A restore of a local save that holds long lists, while memory runs out
// under a memory limit of the program's own: the restore answers out of
// memory or succeeds, and lets go of what the stored text brought without
// ending the process; the local save stays as stored, and with memory back
// the restore brings it back.
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <string>
#include <vector>

#include "QORAllocationLimit.h"
#include "QORPLMLocalSaveTestHooks.h"
#include "QORPLMLocalSaveUtilities.h"
#include "QORPLMSessionServicesTestSupport.h"

namespace qorplmtest {
namespace {

using QORPLMLocalSaveMemoryLimitTest = QORPLMSessionServicesTest;

TEST_F(QORPLMLocalSaveMemoryLimitTest, ARestoreThatRunsOutOfMemoryLetsGoOfWhatItRead) {
  ASSERT_EQ(S_OK, ConnectTst());
  // Elements long enough that each holds a block of its own, so that a limit
  // can run out on one with almost nothing left for what follows.
  std::string list = "[";
  for (int i = 0; i < 600; ++i) list += (i ? ",\"" : "\"") + std::string(24, 'e') + std::to_string(i) + "\"";
  list += "]";
  const std::string text = R"({"format":"QORPLMLocalSave","version":1,"components":[],"editors":[],"padding":)" +
                           list + R"(,"nested":{"padding":)" + list + "}}";
  const std::string slot = std::string(QORPLMLocalSaveTestHooks::SlotPrefix()) + kUser;
  ASSERT_EQ(S_OK, seeded_.store().PutLocalSave(slot, std::vector<uint8_t>(text.begin(), text.end())));

  int ranOut = 0;
  for (size_t limit = 0; limit <= (size_t{640} << 10); limit += 2039) {
    HRESULT hr = E_UNEXPECTED;
    {
      qortest::AllocationLimit bound(limit);
      hr = QORPLMLocalSaveUtilities::Restore();
    }
    if (hr == E_OUTOFMEMORY) ++ranOut;
    EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << std::hex << hr;
    ASSERT_TRUE(Space());
    EXPECT_EQ(0, Space()->GetLoadedCount());
  }
  EXPECT_GT(ranOut, 0);
  EXPECT_EQ(S_OK, QORPLMLocalSaveUtilities::Restore());
  EXPECT_TRUE(QORPLMLocalSaveTestHooks::IsSessionStarted());
  Reader reader(seeded_.File());
  EXPECT_EQ(text, reader.Value("SELECT CAST(data AS TEXT) FROM local_save_slot WHERE slot = '" + slot + "'"));
}

}  // namespace
}  // namespace qorplmtest
