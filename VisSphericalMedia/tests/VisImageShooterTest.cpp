// The image shooter through the library's exported class, on the stand-in
// viewer: the JPEG it writes is read back with libjpeg and its photo-sphere
// XMP with Debian's exiftool.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QORCheck.h"
#include "QORSupport.h"
#include "QORTestSupport.h"
#include "QORViewpoint.h"
#include "VisImageShooter.h"
#include "jpeglib.h"

namespace fs = std::filesystem;

// Each change of the process's file mode mask while the tests run is
// counted here, and still made: the program's own umask stands before the
// C library's for every library it loads.
std::atomic<int> modeMaskChanges{0};
extern "C" __attribute__((visibility("default"))) mode_t umask(mode_t mask) noexcept {
  modeMaskChanges.fetch_add(1);
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

// A decoded JPEG file: RGB, top row first.
struct Picture {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Plain data only in this frame, which a decoding error leaves by longjmp.
bool Decode(FILE* file, int* width, int* height, uint8_t** rgb) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *width = int(info.output_width);
  *height = int(info.output_height);
  *rgb = static_cast<uint8_t*>(std::malloc(size_t(*width) * *height * 3));
  while (*rgb && info.output_scanline < info.output_height) {
    JSAMPROW row = *rgb + size_t(info.output_scanline) * *width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return *rgb != nullptr;
}

Picture ReadJpeg(const fs::path& path) {
  Picture picture;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return picture;
  uint8_t* rgb = nullptr;
  picture.ok = Decode(file, &picture.width, &picture.height, &rgb);
  fclose(file);
  if (rgb) {
    if (picture.ok) picture.rgb.assign(rgb, rgb + size_t(picture.width) * picture.height * 3);
    std::free(rgb);
  }
  return picture;
}

// JPEG is lossy: flat areas and gentle gradients come back within this.
constexpr int kTolerance = 8;

void ExpectColor(const Picture& picture, int x, int y, int r, int g, int b) {
  SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
  ASSERT_TRUE(x >= 0 && x < picture.width && y >= 0 && y < picture.height);
  const uint8_t* p = picture.At(x, y);
  EXPECT_NEAR(p[0], r, kTolerance);
  EXPECT_NEAR(p[1], g, kTolerance);
  EXPECT_NEAR(p[2], b, kTolerance);
}

// Runs a shell command; its standard output, and whether it exited with 0.
bool RunShell(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  *output = text;
  return status == 0;
}

bool HaveExiftool() {
  std::string version;
  return RunShell("exiftool -ver 2>/dev/null", &version) && !version.empty();
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Checks that an independent reader sees the file as a photo-sphere panorama.
void ExpectPanoramaXmp(const fs::path& path) {
  if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (scripts/setup native)";
  std::string text;
  ASSERT_TRUE(RunShell("exiftool -j -G1 -XMP:all -Warning " + Quoted(path), &text)) << text;
  const auto tags = nlohmann::json::parse(text).at(0);
  EXPECT_EQ(tags.value("XMP-GPano:ProjectionType", ""), "equirectangular") << text;
  EXPECT_EQ(tags.value("XMP-GPano:UsePanoramaViewer", nlohmann::json()), nlohmann::json(true)) << text;
  EXPECT_FALSE(tags.contains("ExifTool:Warning")) << text;

  std::string packet;
  ASSERT_TRUE(RunShell("exiftool -b -XMP " + Quoted(path), &packet));
  EXPECT_NE(packet.find("xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\""), std::string::npos)
      << packet;
  EXPECT_NE(packet.find("<GPano:ProjectionType>equirectangular</GPano:ProjectionType>"), std::string::npos)
      << packet;
}

// Owns one reference of a stand-in object.
template <class T>
struct Ref {
  explicit Ref(T* p) : p(p) {}
  ~Ref() {
    if (p) p->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
  T* p;
};

class VisImageShooterTest : public testing::Test {
 protected:
  void SetUp() override { QORCheckTestLog::Start(); }
  void TearDown() override { QORCheckTestLog::Stop(); }

  // A support whose main 3D viewpoint looks along +X with +Z up.
  QOR3DViewpoint* AddMainViewpoint() {
    Ref<QOR3DViewpoint> viewpoint(new QOR3DViewpoint(true));
    support_->AddViewpoint(viewpoint.get());
    return viewpoint.get();  // the support keeps it
  }

  VisImageShooter::Parameters Params(uint32_t mode) {
    VisImageShooter::Parameters params;
    params.support = support_.get();
    params.path = (folder_.path() / "pano.jpg").string();
    params.mode = mode;
    return params;
  }

  static std::vector<std::string> Reported() {
    std::vector<std::string> expressions;
    for (const auto& report : QORCheckTestLog::Reports()) expressions.push_back(report.expression);
    return expressions;
  }

  qortest::TempFolder folder_{"visimage"};
  Ref<QORSupport> support_{new QORSupport(640, 480)};
};

// Default parameters shoot a 2048 x 1024 picture of the support's 3D view,
// tagged as an equirectangular panorama like a real one.
TEST_F(VisImageShooterTest, DefaultParametersWritePictureOfTheSupportTaggedAsPanorama) {
  QOR3DViewpoint* viewpoint = AddMainViewpoint();
  viewpoint->SetOrigin({500, 300, 0});  // the stand-in's marker square sits there
  VisImageShooter::Parameters params = Params(0);
  {
    VisImageShooter::Parameters defaults;
    ASSERT_EQ(params.width, defaults.width);
    ASSERT_EQ(params.height, defaults.height);
  }
  VisImageShooter shooter(params);
  shooter.ShootImage();

  const Picture picture = ReadJpeg(folder_.path() / "pano.jpg");
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 2048);
  EXPECT_EQ(picture.height, 1024);
  const auto background = viewpoint->GetBackground();
  ExpectColor(picture, 1500, 800, background[0], background[1], background[2]);
  ExpectColor(picture, 564, 364, 255, 255, 0);  // the marker, 128 pixels square
  ExpectColor(picture, 64, 64, background[0], background[1], background[2]);
  EXPECT_TRUE(Reported().empty());
  ExpectPanoramaXmp(folder_.path() / "pano.jpg");
}

// In panorama mode longitude runs across from the sight direction and
// latitude down from the up direction (the stand-in shades them into red and
// green over the sky's blue).
TEST_F(VisImageShooterTest, PanoramaModeWritesTheLatLongMapOfTheMainViewpoint) {
  AddMainViewpoint();
  VisImageShooter::Parameters params = Params(1);
  params.width = 512;
  params.height = 256;
  const int sky = support_->GetRenderingSettings().environment[2];
  VisImageShooter shooter(params);
  shooter.ShootImage();

  const Picture picture = ReadJpeg(folder_.path() / "pano.jpg");
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 512);
  EXPECT_EQ(picture.height, 256);
  const struct { int x, y; } points[] = {{20, 20}, {256, 128}, {490, 40}, {100, 230}, {400, 200}};
  for (const auto& point : points) ExpectColor(picture, point.x, point.y, point.x * 255 / 511, point.y, sky);
  EXPECT_TRUE(Reported().empty());
  ExpectPanoramaXmp(folder_.path() / "pano.jpg");
}

// The second shot updates the texture of the first from the current main
// viewpoint instead of building a new one: the panorama turns with the
// camera, and it keeps the environment cloned for the first shot.
TEST_F(VisImageShooterTest, LaterPanoramaShotsFollowTheCameraOnTheFirstTexture) {
  QOR3DViewpoint* viewpoint = AddMainViewpoint();
  VisImageShooter::Parameters params = Params(1);
  params.width = 512;
  params.height = 256;
  const int sky = support_->GetRenderingSettings().environment[2];
  VisImageShooter shooter(params);
  shooter.ShootImage();
  ExpectColor(ReadJpeg(folder_.path() / "pano.jpg"), 8, 128, 8 * 255 / 511, 128, sky);

  viewpoint->StartModification();
  viewpoint->SetSightDirection({0, 1, 0});  // a quarter turn: the map shifts by 128 columns
  viewpoint->EndModification(1);
  support_->GetRenderingSettings().environment[2] = 20;
  shooter.ShootImage();

  const Picture picture = ReadJpeg(folder_.path() / "pano.jpg");
  ASSERT_TRUE(picture.ok);
  ExpectColor(picture, 8, 128, (8 + 128) * 255 / 511, 128, sky);
  ExpectColor(picture, 300, 60, (300 + 128) * 255 / 511, 60, sky);
  EXPECT_TRUE(Reported().empty());
  ExpectPanoramaXmp(folder_.path() / "pano.jpg");
}

// Without a main 3D viewpoint nothing is written and "mainVp" is reported, in
// either mode; the walk stops at the first null entry of the list.
TEST_F(VisImageShooterTest, NoMainViewpointWritesNothingAndReportsMainVp) {
  const struct {
    const char* name;
    bool withSupport;
    void (*fill)(QORSupport&);
  } cases[] = {
      {"no support", false, [](QORSupport&) {}},
      {"no viewpoint", true, [](QORSupport&) {}},
      {"2D viewpoint only", true,
       [](QORSupport& s) {
         Ref<QOR2DViewpoint> v(new QOR2DViewpoint());
         s.AddViewpoint(v.get());
       }},
      {"3D viewpoint that is not the main one", true,
       [](QORSupport& s) {
         Ref<QOR3DViewpoint> v(new QOR3DViewpoint(false));
         s.AddViewpoint(v.get());
       }},
      {"main viewpoint after a null entry", true,
       [](QORSupport& s) {
         Ref<QOR3DViewpoint> v(new QOR3DViewpoint(true));
         s.AddViewpoint(nullptr);
         s.AddViewpoint(v.get());
       }},
  };
  for (uint32_t mode : {0u, 1u}) {
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << row.name << ", mode " << mode);
      Ref<QORSupport> support(new QORSupport(640, 480));
      row.fill(*support.get());
      VisImageShooter::Parameters params = Params(mode);
      params.support = row.withSupport ? support.get() : nullptr;
      QORCheckTestLog::Start();
      VisImageShooter shooter(params);
      shooter.ShootImage();
      EXPECT_FALSE(fs::exists(folder_.path() / "pano.jpg"));
      const auto reports = QORCheckTestLog::Reports();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].kind, QORCheckReport::Kind::True);
      EXPECT_EQ(reports[0].expression, "mainVp");
      EXPECT_NE(reports[0].source.find("vREImageShooter.cpp"), std::string::npos);
      EXPECT_GT(reports[0].line, 0);
    }
  }
}

// A picture or panorama that cannot be made is reported and writes nothing;
// an empty panorama texture is reported and the shot goes on to report the
// missing picture.
TEST_F(VisImageShooterTest, MissingPictureIsReportedAndWritesNothing) {
  AddMainViewpoint();
  const struct {
    uint32_t mode, width, height;
    std::vector<std::string> reported;
  } cases[] = {
      {0, 0, 1024, {"latlong"}},
      {0, 2048, 0, {"latlong"}},
      {1, 0, 1024, {"m_gpuLatlong", "iLatlong"}},
      {1, 2048, 0, {"m_gpuLatlong", "iLatlong"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", " << row.width << " x " << row.height);
    VisImageShooter::Parameters params = Params(row.mode);
    params.width = row.width;
    params.height = row.height;
    QORCheckTestLog::Start();
    VisImageShooter shooter(params);
    shooter.ShootImage();
    EXPECT_EQ(Reported(), row.reported);
    EXPECT_FALSE(fs::exists(folder_.path() / "pano.jpg"));
    // The texture is still missing, so the next shot tries to build it again.
    QORCheckTestLog::Start();
    shooter.ShootImage();
    EXPECT_EQ(Reported(), row.reported);
  }
}

// Every shot writes the same file again, whole: an earlier file at the path
// is replaced and carries one XMP packet.
TEST_F(VisImageShooterTest, EveryShotReplacesTheFileWhole) {
  AddMainViewpoint();
  const fs::path path = folder_.path() / "pano.jpg";
  std::ofstream(path) << "not a picture";
  VisImageShooter::Parameters params = Params(1);
  params.width = 256;
  params.height = 128;
  VisImageShooter shooter(params);
  for (int shot = 0; shot < 2; ++shot) {
    SCOPED_TRACE(testing::Message() << "shot " << shot);
    shooter.ShootImage();
    const Picture picture = ReadJpeg(path);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 256);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t packets = 0;
    for (size_t at = 0; (at = bytes.find("http://ns.adobe.com/xap/1.0/", at)) != std::string::npos; ++at)
      ++packets;
    EXPECT_EQ(packets, 1u);
  }
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(Reported().empty());
}

// A picture that cannot be written is reported as the video shooter reports
// its failures (a line on standard error, then the check reporter), in
// either mode; the path keeps what it held and nothing is left beside it.
TEST_F(VisImageShooterTest, WriteFailuresAreReportedAndLeaveThePathAsItWas) {
  AddMainViewpoint();
  const fs::path folder = folder_.path();
  fs::create_directories(folder / "dir");
  const bool fullDevice = fs::is_character_file("/dev/full");
  if (fullDevice) fs::create_symlink("/dev/full", folder / "full.jpg");
  const std::string previous = "the previous picture";
  std::ofstream(folder / "pano.jpg") << previous;
  const std::string written = "SUCCEEDED(WriteToFile(path))", size = "width <= 65500 && height <= 65500";
  const struct {
    const char* what;
    fs::path path;
    uint32_t width, height;
    std::string reported;
    bool needsFullDevice;
  } cases[] = {
      {"missing folder", folder / "missing" / "pano.jpg", 64, 32, written, false},
      {"folder as the path", folder / "dir", 64, 32, written, false},
      {"full file system", "/dev/full", 64, 32, written, true},
      {"link to a full file system", folder / "full.jpg", 64, 32, written, true},
      {"width of 70,000 pixels", folder / "pano.jpg", 70000, 32, size, false},
      {"height of 70,000 pixels", folder / "pano.jpg", 64, 70000, size, false},
  };
  for (uint32_t mode : {0u, 1u})
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << row.what << ", mode " << mode);
      if (row.needsFullDevice && !fullDevice) continue;
      VisImageShooter::Parameters params = Params(mode);
      params.path = row.path.string();
      params.width = row.width;
      params.height = row.height;
      VisImageShooter shooter(params);
      QORCheckTestLog::Start();
      testing::internal::CaptureStderr();
      shooter.ShootImage();
      const std::string errors = testing::internal::GetCapturedStderr();
      EXPECT_EQ(Reported(), std::vector<std::string>{row.reported});
      // One line of its own, before the check reporter's.
      EXPECT_EQ(errors.rfind("Error: Panorama", 0), 0u) << errors;
      EXPECT_EQ(errors.find("Error: Panorama", 1), std::string::npos) << errors;

      EXPECT_FALSE(fs::exists(folder / "missing"));
      EXPECT_TRUE(fs::is_directory(folder / "dir"));
      EXPECT_TRUE(fs::is_empty(folder / "dir"));
      EXPECT_TRUE(fs::is_character_file("/dev/full") || !fullDevice);
      if (fullDevice) {
        EXPECT_TRUE(fs::is_symlink(folder / "full.jpg"));
      }
      std::ifstream in(folder / "pano.jpg", std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                previous);
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), fullDevice ? 3 : 2);
    }
}

// A link names the picture to replace: the file it names gets the new
// picture, the link stays, and the replaced file keeps its mode.
TEST_F(VisImageShooterTest, ShotThroughALinkReplacesTheFileItNames) {
  AddMainViewpoint();
  const fs::path target = folder_.path() / "target.jpg", link = folder_.path() / "pano.jpg";
  std::ofstream(target) << "an earlier picture";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, link);
  VisImageShooter::Parameters params = Params(0);
  params.width = 64;
  params.height = 32;
  VisImageShooter shooter(params);
  shooter.ShootImage();
  EXPECT_TRUE(Reported().empty());
  EXPECT_TRUE(fs::is_symlink(link));
  const Picture picture = ReadJpeg(target);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 64);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2);
}

// Writing a panorama, new or over an earlier one, changes nothing of the
// process's: its file mode mask, which files other threads make meanwhile
// take, is never touched, and the new picture gets the mode it gives.
TEST_F(VisImageShooterTest, ShootingLeavesTheFileModeMaskOfTheProcessAlone) {
  AddMainViewpoint();
  const mode_t previous = ::umask(027);
  const int changes = modeMaskChanges.load();
  const fs::path path = folder_.path() / "pano.jpg";
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    fs::remove(path);
    VisImageShooter::Parameters params = Params(mode);
    params.width = 64;
    params.height = 32;
    VisImageShooter shooter(params);
    shooter.ShootImage();
    shooter.ShootImage();
    EXPECT_EQ(modeMaskChanges.load(), changes);
    EXPECT_TRUE(ReadJpeg(path).ok);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  ::umask(previous);
  EXPECT_TRUE(Reported().empty());
}

}  // namespace
