// A program that only injects spherical metadata or writes panoramas loads
// what it uses: the video encoder's libraries (FFmpeg and all it brings)
// come in only when a video is first encoded, which no test here does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "QORSupport.h"
#include "QORTestSupport.h"
#include "QORViewpoint.h"
#include "VisImageShooter.h"
#include "VisMP4TestMovie.h"
#include "VisSphericalMetadataService.h"
#include "VisVideoShooterFixture.h"

using namespace vistest;

namespace {

// The lines of this process's memory map that name an encoder library.
std::vector<std::string> EncoderLibrariesMapped() {
  static const char* kNames[] = {"libavcodec", "libavformat", "libavutil",
                                 "libswscale", "libx264",     "QORMultimediaCodec"};
  std::vector<std::string> found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    for (const char* name : kNames)
      if (line.find(name) != std::string::npos) found.push_back(line);
  return found;
}

TEST(VisSphericalMediaLoad, InjectingLoadsNoEncoderLibrary) {
  ASSERT_TRUE(std::ifstream("/proc/self/maps").good()) << "no /proc/self/maps";
  qortest::TempFolder folder("visload");
  const auto moov = [](uint32_t at) {
    return Box("moov", Cat({Box("mvhd", Zeros(100)), Trak("vide", Box("avc1", Zeros(70)), Stco({at}))}));
  };
  const Bytes movie =
      Cat({Ftyp(), moov(uint32_t(Ftyp().size() + moov(0).size() + 8)), Box("mdat", Text("a chunk"))});
  WriteFile(folder.path() / "in.mp4", movie);
  VisSphericalMetadataService::InputParams params;
  params.inputPath = (folder.path() / "in.mp4").string();
  params.outputPath = (folder.path() / "out.mp4").string();
  VisSphericalMetadataService service(params);
  ASSERT_EQ(service.InjectMetadata(), S_OK);
  EXPECT_EQ(EncoderLibrariesMapped(), std::vector<std::string>());
}

TEST(VisSphericalMediaLoad, WritingPanoramasLoadsNoEncoderLibrary) {
  ASSERT_TRUE(std::ifstream("/proc/self/maps").good()) << "no /proc/self/maps";
  qortest::TempFolder folder("visload");
  const Scene scene;
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    VisImageShooter::Parameters params;
    params.support = scene.support();
    params.width = 64;
    params.height = 32;
    params.mode = mode;
    params.path = (folder.path() / "pano.jpg").string();
    VisImageShooter shooter(params);
    shooter.ShootImage();
    EXPECT_TRUE(std::filesystem::exists(params.path.str()));
  }
  EXPECT_EQ(EncoderLibrariesMapped(), std::vector<std::string>());
}

}  // namespace
