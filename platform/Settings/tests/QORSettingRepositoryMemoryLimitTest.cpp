// A settings file with long lists, loaded, saved and reset while memory runs
// out, under a memory limit of the program's own: a call that finds no
// memory throws std::bad_alloc or fails, and lets go of what the file
// brought without ending the process; with memory back the repository
// reads, and the file holds, what they did before.
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "QORAllocationLimit.h"
#include "QORSettingRepository.h"
#include "QORSettingsTestSupport.h"

namespace {

using nlohmann::json;

TEST(SettingRepositoryMemoryLimit, ALongListInTheFileIsLetGoWhenMemoryRunsOut) {
  qortest::TempFolder folder("qorsettings-limit");
  ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder));
  // Elements long enough that each holds a block of its own, so that a limit
  // can run out on one with almost nothing left for what follows.
  json list = json::array();
  for (int i = 0; i < 600; ++i) list.push_back(std::string(24, 'e') + std::to_string(i));
  const json stored = {{"values", {{"List", list}, {"Nested", {{"a", list}}}, {"Value", 7}}}, {"locks", json::object()}};
  const std::filesystem::path file = folder.path() / "Wide.QORSetting";
  { std::ofstream(file) << stored.dump(); }
  QORSettingRepository* r = QORSettingRepository::GetRepository("Wide", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);

  const char* absent[] = {"Absent"};
  int ranOut = 0;
  for (size_t limit = 0; limit <= (size_t{640} << 10); limit += 2039) {
    try {
      qortest::AllocationLimit bound(limit);
      if (FAILED(r->ReloadForTest())) continue;
      if (FAILED(r->SaveRepository())) continue;
      r->ResetToAdminValues(absent, 1);
    } catch (const std::bad_alloc&) {
      ++ranOut;
    }
  }
  EXPECT_GT(ranOut, 0);
  ASSERT_EQ(r->ReloadForTest(), S_OK);
  int32_t value = 0;
  EXPECT_EQ(r->ReadSetting("Value", &value), 1);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  std::ifstream in(file);
  const json back = json::parse(in, nullptr, false);
  ASSERT_FALSE(back.is_discarded());
  EXPECT_EQ(back["values"], stored["values"]);
}

}  // namespace
