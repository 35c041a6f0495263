// The JPEG writer of pixel images, read back with libjpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "QORPipeWatch.h"
#include "QORTestSupport.h"
#include "QORVisuJpegWriter.h"
#include "QORVisuTestFiles.h"

namespace fs = std::filesystem;
using namespace visutest;

namespace {

size_t FilesIn(const fs::path& folder) {
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(QORVisuJpegWriterTest, WritesEveryPixelSizeAsAJpegOfThatSize) {
  qortest::TempFolder folder("visujpeg");
  const struct { int bytesPerPixel, components; } cases[] = {{1, 1}, {3, 3}, {4, 3}};
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.bytesPerPixel << " bytes per pixel");
    const std::vector<uint8_t> pixels(size_t(40) * 30 * row.bytesPerPixel, 128);
    const fs::path path = folder.path() / "picture.jpg";
    ASSERT_EQ(QORVisuWriteJPEG(path.c_str(), pixels.data(), 40, 30, row.bytesPerPixel), S_OK);
    int width = 0, height = 0, components = 0;
    ASSERT_TRUE(DecodeJpeg(path.c_str(), &width, &height, &components));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(components, row.components);
  }
}

// A refused or failed write leaves the earlier file as it was and nothing
// beside it; a size beyond JPEG's is an error of libjpeg, which must not end
// the process.
TEST(QORVisuJpegWriterTest, RefusedOrFailedWritesLeaveTheFileAlone) {
  qortest::TempFolder folder("visujpeg");
  const fs::path path = folder.path() / "picture.jpg";
  WriteBytes(path, "earlier");
  const std::vector<uint8_t> pixels(size_t(70000) * 3, 7);
  const std::string missing = (folder.path() / "missing" / "picture.jpg").string();
  const struct {
    const char* name;
    const char* path;
    const uint8_t* pixels;
    uint32_t width, height;
    int bytesPerPixel;
    HRESULT hr;
  } cases[] = {
      {"null path", nullptr, pixels.data(), 4, 4, 3, E_INVALIDARG},
      {"empty path", "", pixels.data(), 4, 4, 3, E_INVALIDARG},
      {"null pixels", path.c_str(), nullptr, 4, 4, 3, E_INVALIDARG},
      {"no width", path.c_str(), pixels.data(), 0, 4, 3, E_INVALIDARG},
      {"no height", path.c_str(), pixels.data(), 4, 0, 3, E_INVALIDARG},
      {"two bytes per pixel", path.c_str(), pixels.data(), 4, 4, 2, E_INVALIDARG},
      {"wider than JPEG allows", path.c_str(), pixels.data(), 70000, 1, 3, E_FAIL},
      {"missing folder", missing.c_str(), pixels.data(), 4, 4, 3, E_FAIL},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QORVisuWriteJPEG(row.path, row.pixels, row.width, row.height, row.bytesPerPixel), row.hr);
    EXPECT_EQ(ReadBytes(path), "earlier");
    EXPECT_EQ(FilesIn(folder.path()), 1u);
  }
}

// The picture replaces what the path names as the platform's other
// whole-file writers replace their files: a file of two names is rewritten
// in place, so both see the picture; a file nobody may write is refused and
// left as it was; a pipe is refused before it is opened.
TEST(QORVisuJpegWriterTest, PathIsWrittenAsTheOtherWholeFileWritersDo) {
  qortest::TempFolder folder("visujpeg");
  const std::vector<uint8_t> pixels(size_t(8) * 4 * 3, 7);
  const fs::path twice = folder.path() / "named-twice.jpg", other = folder.path() / "other-name.jpg";
  WriteBytes(twice, "an earlier picture");
  fs::create_hard_link(twice, other);
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(twice.c_str(), &before), 0);
  EXPECT_EQ(QORVisuWriteJPEG(twice.c_str(), pixels.data(), 8, 4, 3), S_OK);
  ASSERT_EQ(stat(other.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  int width = 0, height = 0, components = 0;
  EXPECT_TRUE(DecodeJpeg(other.c_str(), &width, &height, &components));
  EXPECT_EQ(width, 8);

  const fs::path readOnly = folder.path() / "read-only.jpg";
  WriteBytes(readOnly, "a picture nobody may write");
  fs::permissions(readOnly, fs::perms::owner_read);
  EXPECT_EQ(QORVisuWriteJPEG(readOnly.c_str(), pixels.data(), 8, 4, 3), E_FAIL);
  EXPECT_EQ(ReadBytes(readOnly), "a picture nobody may write");
  EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all, fs::perms::owner_read);

  const fs::path pipe = folder.path() / "pipe.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  HRESULT hr = S_OK;
  EXPECT_FALSE(qortest::OpensPipe(
      pipe.string(), qortest::PipeEnd::kWrite,
      [&] { return QORVisuWriteJPEG(pipe.c_str(), pixels.data(), 8, 4, 3); }, hr));
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(FilesIn(folder.path()), 4u);
}

}  // namespace
