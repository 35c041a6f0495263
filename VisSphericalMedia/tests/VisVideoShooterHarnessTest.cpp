// The video shooter under the platform's automated test harness: every frame
// is written and compared with its reference by the platform's test library,
// and the video is neither finalized nor written. A program of its own: the
// harness is latched for the whole process once a shooter has seen it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "QORPixelImage.h"
#include "QORVisTestHooks.h"
#include "VisVideoShooter.h"
#include "VisVideoShooterFixture.h"

using namespace vistest;
namespace fs = std::filesystem;

namespace {

class VisVideoShooterHarnessTest : public VisVideoShooterTest {
 protected:
  void SetUp() override {
    VisVideoShooterTest::SetUp();
    setenv("QOR_VIS_TEST_HARNESS", "1", 1);
  }
  void TearDown() override {
    unsetenv("QOR_VIS_TEST_HARNESS");
    unsetenv("QOR_VIS_FRAME_REFERENCES");
    VisVideoShooterTest::TearDown();
  }
  // Writes the reference of the first frame: the stand-in's own picture of
  // the scene, or a picture of one colour.
  void WriteReference(bool matching) {
    fs::create_directories(temp_.path() / "refs");
    QORPixelImage* picture = matching ? QORVisPrintSupport().GeneratePicture(scene_.support(), 32, 16)
                                      : Filled(32, 16, 2, {1, 2, 3});
    ASSERT_EQ(picture->WriteToFile("TIFF", File("refs/Frame0.tif").c_str()), S_OK);
    picture->Release();
    setenv("QOR_VIS_FRAME_REFERENCES", File("refs").c_str(), 1);
  }
};

TEST_F(VisVideoShooterHarnessTest, SphericalFramesAreWrittenAndTheVideoLeftUnfinished) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.spherical = 1;
  params.sphericalPreset = 3;  // 2048 x 1024, no rate of its own
  params.formatFlags = 0;
  params.fps = 10.0f;
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    shooter.GenerateVideo(nullptr);
  }
  const Picture picture = ReadTiff(File("clip_Frame0.tif"));
  EXPECT_EQ(picture.width, 2048);
  EXPECT_EQ(picture.height, 1024);
  // A video never finalized is written nowhere: no final file, and no
  // temporary or unfinished one left behind.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(temp_.path()), fs::directory_iterator()),
            std::vector<fs::path>{File("clip_Frame0.tif")});
}

TEST_F(VisVideoShooterHarnessTest, MatchingFrameLetsTheShooterGoOn) {
  WriteReference(true);
  VisVideoShooter shooter(ImageOnly(32, 16));
  shooter.ShootFrame();
  EXPECT_TRUE(fs::exists(File("clip_Frame0.tif")));
}

TEST_F(VisVideoShooterHarnessTest, DifferingFrameEndsTheProcessWithTheComparisonResult) {
  WriteReference(false);
  EXPECT_EXIT(
      {
        VisVideoShooter shooter(ImageOnly(32, 16));
        shooter.ShootFrame();
        exit(0);
      },
      testing::ExitedWithCode(1), "");
}

}  // namespace
