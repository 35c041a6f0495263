// The global line-type table when the user's settings file is nested too
// deeply: the repository refuses it at its first read, the line types read as
// the kernel's defaults, writes fail and the file stays as it was. Only the
// first read of a process refuses the file, so this program holds this one
// test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QOREnvironment.h"
#include "QORLinetypeTable.h"
#include "QORTestSupport.h"
#include "../LineFontTestFiles.h"

namespace fs = std::filesystem;

namespace {

using linefonttest::Read;

TEST(LinetypeTableTest, ADeeplyNestedSettingsFileIsRefusedAndLeftAsItIs) {
  qortest::TempFolder folder{"h12deep"};
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", folder.str().c_str()), S_OK);
  const fs::path file = folder.path() / "LinetypeRepository.QORSetting";
  const std::string text = R"({"values": {"Linetype.4": )" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  std::ofstream(file, std::ios::binary) << text;
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(QORGetLinetype(4, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0xFFFF);  // the kernel's default: the file is not used
  EXPECT_EQ(QORSetLinetype(4, 1, 1, 1), E_FAIL);
  EXPECT_EQ(Read(file), text);
}

}  // namespace
