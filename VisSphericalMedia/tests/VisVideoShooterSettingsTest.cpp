// Frame size, frame rate and output file that the shooter's implementation
// derives from its parameters, and the deferred steps it stores.
#include <gtest/gtest.h>

#include <string>

#include "QORCheck.h"
#include "QORSupport.h"
#include "QORTestSupport.h"
#include "vREVideoShooter.h"

namespace {

class VisVideoShooterSettingsTest : public ::testing::Test {
 protected:
  VisVideoShooter::Parameters Params() const {
    VisVideoShooter::Parameters params;
    params.videoDirectory = temp_.str() + "/";
    params.videoName = "clip";
    return params;
  }
  qortest::TempFolder temp_{"visvideosettings"};
};

TEST_F(VisVideoShooterSettingsTest, PresetsGiveFrameSizeAndRate) {
  struct Case {
    const char* what;
    uint8_t spherical;
    uint32_t preset;
    uint32_t formatFlags;
    float fps;
    uint32_t width, height;
    float rate;
    int32_t flag2;
  };
  const Case cases[] = {
      {"default planar: no preset rate", 0, 0, 0, 0.0f, 1920, 1080, 0, 1},
      {"planar 1", 0, 0, 1, 0.0f, 1920, 1080, 60, 1},
      {"planar 2", 0, 0, 2, 0.0f, 1920, 1080, 30, 1},
      {"planar 4", 0, 0, 4, 0.0f, 1920, 1080, 60, 1},
      {"planar 8", 0, 0, 8, 0.0f, 1920, 1080, 30, 1},
      {"planar 16", 0, 0, 16, 0.0f, 1920, 1080, 60, 1},
      {"planar 32", 0, 0, 32, 0.0f, 1920, 1080, 30, 1},
      {"planar 64", 0, 0, 64, 0.0f, 1920, 1080, 60, 1},
      {"planar 128", 0, 0, 128, 0.0f, 1920, 1080, 30, 1},
      {"planar 257: not a value of the table", 0, 0, 257, 0.0f, 1920, 1080, 0, 1},
      {"planar fps 0.5 is ignored", 0, 0, 2, 0.5f, 1920, 1080, 30, 1},
      {"planar fps 24 replaces the preset", 0, 0, 1, 24.0f, 1920, 1080, 24, 1},
      {"spherical 1", 1, 1, 0, 0.0f, 4320, 2160, 30, 1},
      {"spherical 2", 1, 2, 0, 0.0f, 4320, 2160, 60, 1},
      {"spherical 4", 1, 4, 0, 0.0f, 4320, 2160, 30, 1},
      {"spherical 8", 1, 8, 0, 0.0f, 4320, 2160, 60, 1},
      {"spherical 16", 1, 16, 0, 0.0f, 2160, 1080, 30, 1},
      {"spherical 32", 1, 32, 0, 0.0f, 2160, 1080, 60, 1},
      {"spherical 64", 1, 64, 0, 0.0f, 4320, 2160, 30, 1},
      {"spherical 128", 1, 128, 0, 0.0f, 2160, 1080, 60, 1},
      {"spherical 256", 1, 256, 0, 0.0f, 2160, 1080, 60, 0},
      {"spherical 3: no preset", 1, 3, 0, 0.0f, 2048, 1024, 0, 1},
      {"spherical 3 with fps 24", 1, 3, 0, 24.0f, 2048, 1024, 24, 1},
      {"spherical fps 0.5 is ignored", 1, 16, 0, 0.5f, 2160, 1080, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisVideoShooter::Parameters params = Params();
    params.spherical = c.spherical;
    params.sphericalPreset = c.preset;
    params.formatFlags = c.formatFlags;
    params.fps = c.fps;
    params.width = 1920;
    params.height = 1080;
    const vREVideoShooter shooter(params);
    const QORMMVideoEncoderOptions& options = shooter.GetEncoderOptions();
    EXPECT_EQ(options.width, c.width);
    EXPECT_EQ(options.height, c.height);
    EXPECT_EQ(options.frameRate, c.rate);
    EXPECT_EQ(options.flag1, 1);
    EXPECT_EQ(options.flag2, c.flag2);
    EXPECT_EQ(options.speedPreset.str(), "veryfast");
    EXPECT_EQ(options.tuning.str(), "zerolatency");
    EXPECT_EQ(options.quality, 23);
    EXPECT_EQ(shooter.GetOutputFile().str(), temp_.str() + (c.spherical ? "/clip_temp.mp4" : "/clip.mp4"));
    // The encoder needs a rate; without one the shooter is refused.
    EXPECT_EQ(shooter.HasEncoder(), c.rate >= 1.0f);
    EXPECT_EQ(shooter.GetCreationStatus(), c.rate >= 1.0f ? S_OK : E_INVALIDARG);
  }
}

TEST_F(VisVideoShooterSettingsTest, OnlyPlanarFormatFlags256IsImageOnly) {
  struct Case {
    uint8_t spherical;
    uint32_t formatFlags;
    bool encoder;
  };
  for (const Case& c : {Case{0, 256, false}, Case{1, 256, true}, Case{0, 258, true}}) {
    SCOPED_TRACE(std::to_string(c.spherical) + " " + std::to_string(c.formatFlags));
    VisVideoShooter::Parameters params = Params();
    params.spherical = c.spherical;
    params.sphericalPreset = 16;
    params.formatFlags = c.formatFlags;
    params.width = 64;
    params.height = 32;
    params.fps = 10.0f;
    const vREVideoShooter shooter(params);
    EXPECT_EQ(shooter.HasEncoder(), c.encoder);
    EXPECT_EQ(shooter.GetOutputFile().IsEmpty(), !c.encoder);
  }
}

TEST_F(VisVideoShooterSettingsTest, DeferredStepsZeroIsStoredAsOne) {
  auto* support = new QORSupport(32, 16);
  auto* main = new QOR3DViewpoint(true);
  support->AddViewpoint(main);
  VisVideoShooter::Parameters params = Params();
  params.support = support;
  params.width = 32;
  params.height = 16;
  params.formatFlags = 256;
  params.deferredDrawing = 1;
  params.deferredSteps = 0;
  {
    vREVideoShooter shooter(params);
    EXPECT_EQ(shooter.GetDeferredSteps(), 0u);
    shooter.ShootFrame();
    EXPECT_EQ(shooter.GetDeferredSteps(), 1u);
    EXPECT_EQ(shooter.GetFrameCount(), 1u);
  }
  main->Release();
  support->Release();
}

}  // namespace
