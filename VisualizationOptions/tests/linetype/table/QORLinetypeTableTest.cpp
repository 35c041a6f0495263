// The global line-type table read from a user's settings file that was
// edited by hand: invalid segment entries read as none, with an error, and
// the file stays as it was. The repository reads its file once per process,
// so this program holds this one test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "QOREnvironment.h"
#include "QORError.h"
#include "QORLinetypeTable.h"
#include "QORTestSupport.h"
#include "../LineFontTestFiles.h"

namespace fs = std::filesystem;

namespace {

using linefonttest::Read;

TEST(LinetypeTableTest, InvalidSegmentCountsReadAsNoneWithAnError) {
  qortest::TempFolder folder{"h12linetype"};
  // The settings folder has to be set before the first call into the table, because the repository
  // reads its file once and keeps what it found.
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", folder.str().c_str()), S_OK);
  const fs::path file = folder.path() / "LinetypeRepository.QORSetting";
  // Several counts are picked to look valid if cut down before they are checked: 65537 becomes 1
  // in 16 bits and 4294967297 becomes 1 in 32, each beside an array of exactly one segment, while
  // 65536 becomes 0. Entry 12 has a matching count, but 1e300 does not fit in a float.
  const std::string text = R"({"values": {
    "LinetypeSegmentCount.4": 2000000000, "LinetypeSegments.4": [1.0, 2.0],
    "LinetypeSegmentCount.5": 65536, "LinetypeSegments.5": [1.0],
    "LinetypeSegmentCount.6": 65537, "LinetypeSegments.6": [1.0],
    "LinetypeSegmentCount.7": -3, "LinetypeSegments.7": [1.0, 2.0, 3.0],
    "LinetypeSegmentCount.8": 4294967297, "LinetypeSegments.8": [1.0],
    "LinetypeSegmentCount.9": 2.5, "LinetypeSegments.9": [1.0, 2.0],
    "LinetypeSegmentCount.10": "2", "LinetypeSegments.10": [1.0, 2.0],
    "LinetypeSegmentCount.11": 5, "LinetypeSegments.11": [1.0, 2.0],
    "LinetypeSegmentCount.12": 2, "LinetypeSegments.12": [1e300, 2.0],
    "LinetypeSegmentCount.13": 3, "LinetypeSegments.13": [1.5, -2.0, 5.0],
    "Linetype.4": [255, 2, 1]
  }})";
  std::ofstream(file, std::ios::binary) << text;

  struct Row {
    uint16_t index;
    const char* why;
  };
  const Row invalid[] = {{4, "out of range"},  {5, "out of range"},        {6, "out of range"},
                         {7, "out of range"},  {8, "not a 32-bit whole"},  {9, "not a 32-bit whole"},
                         {10, "not a 32-bit whole"}, {11, "does not hold 5"}, {12, "does not hold 2"}};
  for (const Row& row : invalid) {
    SCOPED_TRACE(row.index);
    QORError::CleanErrors();
    // Count and pointer start as non-zero junk, so the zero and the null checked below must have
    // been written by the call. The pointer is never dereferenced.
    uint16_t count = 7;
    float* segments = reinterpret_cast<float*>(&count);
    EXPECT_EQ(QORGetLinetypeSegments(row.index, count, segments), S_FALSE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(segments, nullptr);
    QORError_var error;
    error.attach(QORError::QORGetLastError(QORLinetypeE_InvalidSegments));
    ASSERT_TRUE(error);
    const std::string message = error->GetNLSMessage().str();
    // The message must name the line type and the reason, so that someone who edited the file by
    // hand can find the entry.
    EXPECT_NE(message.find("line type " + std::to_string(row.index)), std::string::npos) << message;
    EXPECT_NE(message.find(row.why), std::string::npos) << message;
  }

  // Valid entries around them read as stored, with no error.
  QORError::CleanErrors();
  uint16_t count = 0;
  float* segments = nullptr;
  ASSERT_EQ(QORGetLinetypeSegments(13, count, segments), S_OK);
  // The caller owns the returned array and frees it with delete[]. The next call overwrites the
  // raw pointer, so the first array is held here before that.
  const std::unique_ptr<float[]> owned(segments);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<float>(segments, segments + 3), (std::vector<float>{1.5f, -2.0f, 5.0f}));
  ASSERT_EQ(QORGetLinetypeSegments(20, count, segments), S_OK);  // never written
  EXPECT_EQ(count, 0);
  EXPECT_EQ(segments, nullptr);
  uint16_t mask = 0, factor = 0, kind = 0;
  // Line type 4 has an unusable segment count, yet its mask and factor still read as stored: the
  // two settings are judged apart.
  ASSERT_EQ(QORGetLinetype(4, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 255);
  EXPECT_EQ(factor, 2);
  EXPECT_EQ(QORError::GetErrorCount(), 0);

  // Reading must not repair or rewrite the file, even after nine refused entries.
  EXPECT_EQ(Read(file), text);
}

}  // namespace
