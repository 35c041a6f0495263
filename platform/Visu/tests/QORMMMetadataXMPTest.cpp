// XMP records of the 360-image schema and their streaming into JPEG files,
// read back with Debian's exiftool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "QORMMMetadataImage360.h"
#include "QORMMMetadataXMP.h"
#include "QORMMMetadataXMPStreaming.h"
#include "QORPipeWatch.h"
#include "QORTestSupport.h"
#include "QORVisuJpegWriter.h"
#include "QORVisuTestFiles.h"

namespace fs = std::filesystem;
using namespace visutest;

namespace {

const char kPano[] = "http://ns.google.com/photos/1.0/panorama/";

// Holds the one reference to a record and releases it at the end of the test. Copying is deleted
// because two copies would release the same reference twice; the record's destructor is protected,
// so it cannot simply live on the stack.
struct Record {
  Record() : xmp(new QORMMMetadataXMP(kPano, QORMMMetadataImage360::GetPrototype())) {}
  ~Record() { xmp->Release(); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  QORMMMetadataXMP* xmp;
};

// Writes a 16 x 8 RGB picture of a single grey through the overload without metadata, so the file
// starts with no XMP packet.
fs::path SmallJpeg(const fs::path& folder) {
  const fs::path path = folder / "small.jpg";
  const std::vector<uint8_t> pixels(size_t(16) * 8 * 3, 90);
  EXPECT_EQ(QORVisuWriteJPEG(path.c_str(), pixels.data(), 16, 8, 3), S_OK);
  return path;
}

// Returns the tags of one file as a JSON object. The -G1 option puts the group in front of each
// key, as in "XMP-GPano:ProjectionType", and exiftool's output is an array with one object for
// each file, hence at(0).
nlohmann::json Tags(const fs::path& path) {
  std::string text;
  EXPECT_TRUE(RunShell("exiftool -j -G1 -a " + Quoted(path), &text)) << text;
  return nlohmann::json::parse(text).at(0);
}

TEST(QORMMMetadataXMPTest, ValuesAreCheckedAgainstThePrototype) {
  Record record;
  EXPECT_EQ(record.xmp->SetData("ProjectionType", "equirectangular"), S_OK);
  EXPECT_EQ(record.xmp->SetData("UsePanoramaViewer", uint8_t(1)), S_OK);
  // Each row breaks one rule: a byte for a text property, text for a Boolean one, a name outside
  // the prototype, a null name and a null value.
  const struct {
    const char* name;
    bool asText;
    const char* text;
  } refused[] = {
      {"ProjectionType", false, nullptr},   {"UsePanoramaViewer", true, "True"},
      {"CroppedAreaLeftPixels", true, "0"}, {nullptr, true, "x"},
      {"ProjectionType", true, nullptr},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(testing::Message() << (row.name ? row.name : "null name")
                                    << (row.asText ? " as text" : " as byte"));
    EXPECT_EQ(
        row.asText ? record.xmp->SetData(row.name, row.text) : record.xmp->SetData(row.name, uint8_t(1)),
        E_INVALIDARG);
  }
  // An empty prefix, a leading digit, a space and a colon each fail the XML name test.
  for (const char* prefix : {"", "1x", "a b", "a:b"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(record.xmp->SetPrefix(prefix), E_INVALIDARG);
  }
  EXPECT_EQ(record.xmp->SetPrefix(nullptr), E_INVALIDARG);
}

// The packet replaces an older XMP packet of the file and keeps its other
// segments (EXIF here); values are escaped.
TEST(QORMMMetadataXMPTest, StreamingReplacesTheFilesXmpAndKeepsTheRest) {
  if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (scripts/setup native)";
  qortest::TempFolder folder("visuxmp");
  const fs::path path = SmallJpeg(folder.path());
  // Seeds the file with an XMP title to be replaced and an EXIF artist to be kept. With
  // -overwrite_original exiftool leaves no backup copy in the folder.
  ASSERT_TRUE(
      RunShell("exiftool -q -overwrite_original -XMP-dc:Title=older -EXIF:Artist=someone " + Quoted(path)));
  // Proves the older title was really there, so that its absence further down shows a replacement.
  ASSERT_EQ(Tags(path).value("XMP-dc:Title", ""), "older");

  Record record;
  ASSERT_EQ(record.xmp->SetPrefix("GPano"), S_OK);
  // The value has two characters that must be escaped in the packet; exiftool has to read back the
  // plain text.
  ASSERT_EQ(record.xmp->SetData("ProjectionType", "a<b&c"), S_OK);
  ASSERT_EQ(record.xmp->SetData("UsePanoramaViewer", uint8_t(0)), S_OK);
  QORMMMetadataXMPStreaming streaming;
  ASSERT_EQ(streaming.OpenFile(path.c_str(), true), S_OK);
  ASSERT_EQ(streaming.WriteXMP(record.xmp), S_OK);

  const auto tags = Tags(path);
  EXPECT_EQ(tags.value("XMP-GPano:ProjectionType", ""), "a<b&c") << tags;
  // The byte 0 is written as "False", which exiftool reports as a JSON Boolean. The null default
  // makes a missing tag fail the comparison instead of passing as false.
  EXPECT_EQ(tags.value("XMP-GPano:UsePanoramaViewer", nlohmann::json()), nlohmann::json(false)) << tags;
  EXPECT_FALSE(tags.contains("XMP-dc:Title")) << tags;
  EXPECT_EQ(tags.value("IFD0:Artist", ""), "someone") << tags;
  EXPECT_FALSE(tags.contains("ExifTool:Warning")) << tags;
  int width = 0, height = 0, components = 0;
  // Decoding checks that the segments were spliced without harming the picture data behind them.
  EXPECT_TRUE(DecodeJpeg(path.c_str(), &width, &height, &components));
  EXPECT_EQ(width, 16);
}

// Refusals leave the file byte for byte as it was, and no file is created.
TEST(QORMMMetadataXMPTest, RefusedStreamingLeavesFilesAlone) {
  qortest::TempFolder folder("visuxmp");
  const fs::path jpeg = SmallJpeg(folder.path());
  const std::string original = ReadBytes(jpeg);
  const fs::path text = folder.path() / "text.jpg";
  WriteBytes(text, "not a picture");
  const fs::path truncated = folder.path() / "truncated.jpg";
  WriteBytes(truncated,
             original.substr(0, 2) + "\xFF\xE0\x40\x00" + "JFIF");  // a segment longer than the file
  Record record;

  const struct {
    const char* name;
    fs::path path;
    // When open is false the OpenFile call is skipped and openHr is not used.
    bool open, forUpdate;
    HRESULT openHr, writeHr;
  } cases[] = {
      {"not a JPEG file", text, true, true, E_FAIL, E_UNEXPECTED},
      {"missing file", folder.path() / "missing.jpg", true, true, E_FAIL, E_UNEXPECTED},
      {"a folder", folder.path(), true, true, E_FAIL, E_UNEXPECTED},
      {"opened for reading", jpeg, true, false, S_OK, E_UNEXPECTED},
      {"never opened", jpeg, false, true, S_OK, E_UNEXPECTED},
      {"segment past the end", truncated, true, true, S_OK, E_FAIL},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Only a regular file has bytes to compare; the folder and the missing file are checked for
    // existence alone.
    const bool existed = fs::is_regular_file(row.path);
    const std::string before = existed ? ReadBytes(row.path) : std::string();
    QORMMMetadataXMPStreaming streaming;
    if (row.open) {
      EXPECT_EQ(streaming.OpenFile(row.path.c_str(), row.forUpdate), row.openHr);
    }
    // A failed OpenFile leaves no path behind, so WriteXMP answers E_UNEXPECTED, just as it does
    // when nothing was opened or the file was opened for reading.
    EXPECT_EQ(streaming.WriteXMP(record.xmp), row.writeHr);
    // The missing file must still be missing afterwards, and the folder must still be there.
    EXPECT_EQ(fs::exists(row.path), existed || fs::is_directory(row.path));
    if (existed) {
      EXPECT_EQ(ReadBytes(row.path), before);
    }
  }
  QORMMMetadataXMPStreaming streaming;
  ASSERT_EQ(streaming.OpenFile(jpeg.c_str(), true), S_OK);
  // The open state is checked before the record, so E_INVALIDARG for null shows only on a file
  // opened for update.
  EXPECT_EQ(streaming.WriteXMP(nullptr), E_INVALIDARG);
  EXPECT_EQ(streaming.OpenFile("", true), E_INVALIDARG);
  EXPECT_EQ(ReadBytes(jpeg), original);
  // The picture, the text file and the truncated one: no temporary file is left over.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

}  // namespace

// A pipe named as the file is refused before it is opened (it would wait for
// a writer), and a file nobody may write is left as it was.
TEST(QORMMMetadataXMPTest, PipesAndReadOnlyFilesAreRefusedUntouched) {
  qortest::TempFolder folder("visuxmp");
  Record record;
  const fs::path pipe = folder.path() / "pipe.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  QORMMMetadataXMPStreaming streaming;
  // Starts as S_OK so that the E_FAIL expected below has to come from the OpenFile call.
  HRESULT hr = S_OK;
  EXPECT_FALSE(qortest::OpensPipe(
      pipe.string(), qortest::PipeEnd::kRead, [&] { return streaming.OpenFile(pipe.c_str(), true); }, hr));
  EXPECT_EQ(hr, E_FAIL);
  // The refused pipe was not kept as the open file, so there is nothing to write to.
  EXPECT_EQ(streaming.WriteXMP(record.xmp), E_UNEXPECTED);

  const fs::path jpeg = SmallJpeg(folder.path());
  const std::string original = ReadBytes(jpeg);
  fs::permissions(jpeg, fs::perms::owner_read | fs::perms::group_read);
  // Opening for update only reads the file, so the missing write permission shows up in WriteXMP.
  ASSERT_EQ(streaming.OpenFile(jpeg.c_str(), true), S_OK);
  EXPECT_EQ(streaming.WriteXMP(record.xmp), E_FAIL);
  EXPECT_EQ(ReadBytes(jpeg), original);
  // Just the pipe and the picture, so the refused write left no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// The writer puts the record's packet in the JPEG as it writes the picture:
// exiftool finds it, and libjpeg decodes the picture. A packet too large for
// one segment is refused and the earlier file stays.
TEST(QORMMMetadataXMPTest, JpegWriterEmbedsTheRecordInOnePass) {
  if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (scripts/setup native)";
  qortest::TempFolder folder("visuxmp");
  const fs::path path = folder.path() / "pano.jpg";
  Record record;
  ASSERT_EQ(record.xmp->SetPrefix("GPano"), S_OK);
  ASSERT_EQ(record.xmp->SetData("ProjectionType", "equirectangular"), S_OK);
  ASSERT_EQ(record.xmp->SetData("UsePanoramaViewer", uint8_t(1)), S_OK);
  const std::vector<uint8_t> pixels(size_t(32) * 16 * 3, 200);
  // Here the packet goes in while the picture is compressed, without the streaming class.
  ASSERT_EQ(QORVisuWriteJPEG(path.c_str(), pixels.data(), 32, 16, 3, record.xmp), S_OK);

  const auto tags = Tags(path);
  EXPECT_EQ(tags.value("XMP-GPano:ProjectionType", ""), "equirectangular") << tags;
  EXPECT_EQ(tags.value("XMP-GPano:UsePanoramaViewer", nlohmann::json()), nlohmann::json(true)) << tags;
  EXPECT_FALSE(tags.contains("ExifTool:Warning")) << tags;
  int width = 0, height = 0, components = 0;
  ASSERT_TRUE(DecodeJpeg(path.c_str(), &width, &height, &components));
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);

  const std::string before = ReadBytes(path);
  Record large;
  // SetData has no length limit, so the record takes 70000 characters; the 65533-byte limit of a
  // segment is checked only when the file is to be written.
  ASSERT_EQ(large.xmp->SetData("ProjectionType", std::string(70000, 'x').c_str()), S_OK);
  EXPECT_EQ(QORVisuWriteJPEG(path.c_str(), pixels.data(), 32, 16, 3, large.xmp), E_INVALIDARG);
  // The size check runs before the file is opened for writing, so the picture from the first call
  // is still there byte for byte.
  EXPECT_EQ(ReadBytes(path), before);
}
