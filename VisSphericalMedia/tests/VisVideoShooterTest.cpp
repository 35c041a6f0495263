// The video shooter through the library's exported class, shooting frames of
// the stand-in viewer; videos are read back by ffprobe, TIFF frames by
// ffmpeg's decoder. The shooter under the test harness has a program of its
// own: the harness is latched for the process once a shooter has seen it.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "QORCheck.h"
#include "QOREvent.h"
#include "QORFileState.h"
#include "QORMMVideoEncoder.h"
#include "QORPixelImage.h"
#include "QORSupport.h"
#include "QORTestSupport.h"
#include "QORViewpoint.h"
#include "QORVisTestHooks.h"
#include "VisMP4TestMovie.h"
#include "VisMediaReader.h"
#include "VisSmallDisk.h"
#include "VisVideoShooter.h"
#include "VisVideoShooterFixture.h"
#include "VisVideoShooterImpl.h"

using namespace vistest;
namespace fs = std::filesystem;

namespace {

// Generous: the shooter signals before GenerateVideo returns.
constexpr unsigned kEndTimeoutMs = 10000;

TEST_F(VisVideoShooterTest, PlanarVideoIsH264WithTheFramesShot) {
  struct Case {
    const char* what;
    uint32_t formatFlags;
    float fps;
    const char* rate;
    bool tiff;
    bool event;
  };
  const Case cases[] = {
      {"preset rate 60, null event", 1, 0.0f, "60/1", false, false},
      {"preset rate 30", 2, 0.0f, "30/1", false, true},
      {"fps replaces the preset rate", 2, 24.0f, "24/1", false, true},
      {"TIFF frames beside the video", 0x102, 25.0f, "25/1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    VisVideoShooter::Parameters params = ImageOnly(320, 240);
    params.formatFlags = c.formatFlags;
    params.fps = c.fps;
    params.firstFrameIndex = 5;
    QOREvent event;
    {
      VisVideoShooter shooter(params);
      for (int i = 0; i < 3; ++i) {
        scene_.main()->SetOrigin({float(40 * i), float(20 * i), 0});
        shooter.ShootFrame();
      }
      shooter.GenerateVideo(c.event ? &event : nullptr);
    }
    EXPECT_EQ(event.IsSignaled(), c.event);
    const VideoInfo info = Probe(File("clip.mp4"));
    EXPECT_EQ(info.codec, "h264");
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.frameRate, c.rate);
    EXPECT_EQ(info.frames, 3);
    EXPECT_EQ(info.projection, "");
    for (int n = 5; n < 8; ++n) {
      const std::string frame = File("clip_Frame" + std::to_string(n) + ".tif");
      EXPECT_EQ(fs::exists(frame), c.tiff) << frame;
    }
    if (c.tiff) {
      // The third frame: the marker (30 pixels square) moved to (80, 40).
      const Picture picture = ReadTiff(File("clip_Frame7.tif"));
      EXPECT_EQ(picture.width, 320);
      EXPECT_EQ(picture.height, 240);
      EXPECT_EQ(picture.At(0, 0), kBackground);
      EXPECT_EQ(picture.At(80, 40), kMarker);
      EXPECT_EQ(picture.At(109, 69), kMarker);
      EXPECT_EQ(picture.At(110, 70), kBackground);
    }
  }
  EXPECT_TRUE(QORCheckTestLog::Reports().empty());
}

TEST_F(VisVideoShooterTest, SphericalVideoCarriesTheSphericalMetadata) {
  VisVideoShooter::Parameters params = ImageOnly(320, 240);
  params.spherical = 1;
  params.sphericalPreset = 16;  // 2160 x 1080 at 30 frames a second
  params.formatFlags = 0x100;   // no TIFF frames for a 360-degree video
  QOREvent event;
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    scene_.main()->SetSightDirection({0, 1, 0});
    shooter.ShootFrame();
    shooter.GenerateVideo(&event);
  }
  EXPECT_TRUE(event.IsSignaled());
  EXPECT_FALSE(fs::exists(File("clip_temp.mp4")));
  EXPECT_FALSE(fs::exists(File("clip_Frame0.tif")));
  const VideoInfo info = Probe(File("clip.mp4"));
  EXPECT_EQ(info.codec, "h264");
  EXPECT_EQ(info.width, 2160);
  EXPECT_EQ(info.height, 1080);
  EXPECT_EQ(info.frameRate, "30/1");
  EXPECT_EQ(info.frames, 2);
  EXPECT_EQ(info.projection, "equirectangular");
  EXPECT_TRUE(QORCheckTestLog::Reports().empty());
}

// A recording whose metadata cannot be injected is kept as the planar video
// it is, with the error reported: under the final name when the whole-file
// rule lets it take that name, else in the temporary file, and whatever the
// final name held is left as it was.
TEST_F(VisVideoShooterTest, FailedMetadataInjectionKeepsThePlanarVideo) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& final);
  };
  const Case cases[] = {
      {"a link that leads nowhere",
       [](const fs::path& final) { fs::create_symlink(final.parent_path() / "missing/clip.mp4", final); }},
      {"a folder", [](const fs::path& final) { fs::create_directories(final); }},
      {"a read-only file",
       [](const fs::path& final) {
         std::ofstream(final) << "mine";
         fs::permissions(final, fs::perms::owner_read | fs::perms::group_read);
       }},
      {"a link to a read-only file",
       [](const fs::path& final) {
         std::ofstream(final.parent_path() / "mine.mp4") << "mine";
         fs::permissions(final.parent_path() / "mine.mp4", fs::perms::owner_read);
         fs::create_symlink("mine.mp4", final);
       }},
      {"a named pipe", [](const fs::path& final) { ASSERT_EQ(mkfifo(final.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
    QORCheckTestLog::Start();
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.spherical = 1;
    params.sphericalPreset = 32;
    params.formatFlags = 0;
    c.make(File("clip.mp4"));
    // A pipe or a folder is not read (a pipe would wait for a writer): its
    // kind is compared.
    const fs::file_type kind = fs::symlink_status(File("clip.mp4")).type();
    const bool special = kind == fs::file_type::fifo || kind == fs::file_type::directory;
    const qortest::FileState before = special ? qortest::FileState{} : qortest::StateOf(File("clip.mp4"));
    const bool link = fs::is_symlink(fs::symlink_status(File("clip.mp4")));
    const fs::path target = link ? fs::read_symlink(File("clip.mp4")) : fs::path();
    QOREvent event;
    std::string errors;
    {
      VisVideoShooter shooter(params);
      shooter.ShootFrame();
      shooter.ShootFrame();
      testing::internal::CaptureStderr();
      shooter.GenerateVideo(&event);
      errors = testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(event.IsSignaled());
    EXPECT_EQ(errors.rfind("Error: Spherical metadata could not be injected (0x80004005); the video is kept "
                           "without it as " +
                               File("clip_temp.mp4") + "\n",
                           0),
              0u)
        << errors;
    ASSERT_EQ(QORCheckTestLog::Reports().size(), 1u);
    EXPECT_EQ(QORCheckTestLog::Reports()[0].expression, "SUCCEEDED(InjectMetadata())");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(File("clip_temp.mp4"))));
    const VideoInfo info = Probe(File("clip_temp.mp4"));
    EXPECT_EQ(info.codec, "h264");
    EXPECT_EQ(info.width, 2160);
    EXPECT_EQ(info.frames, 2);
    EXPECT_EQ(info.projection, "");
    // The final name as it was.
    EXPECT_EQ(fs::symlink_status(File("clip.mp4")).type(), kind);
    if (!special) {
      EXPECT_EQ(qortest::StateOf(File("clip.mp4")), before);
    }
    ASSERT_EQ(fs::is_symlink(fs::symlink_status(File("clip.mp4"))), link);
    if (link) {
      EXPECT_EQ(fs::read_symlink(File("clip.mp4")), target);
    }
    EXPECT_FALSE(fs::exists(File("missing")));
  }
}

// The names in the folder, sorted: what a recording left behind.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A user's own file under the temporary name of a 360-degree video is
// neither written nor removed: the recording goes to a name of its own.
TEST_F(VisVideoShooterTest, SphericalVideoLeavesAFileUnderItsTemporaryNameAlone) {
  std::ofstream(File("clip_temp.mp4")) << "mine";
  fs::permissions(File("clip_temp.mp4"), fs::perms::owner_read | fs::perms::owner_write);
  const qortest::FileState before = qortest::StateOf(File("clip_temp.mp4"));
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.spherical = 1;
  params.sphericalPreset = 32;
  params.formatFlags = 0;
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    shooter.GenerateVideo(nullptr);
  }
  EXPECT_EQ(qortest::StateOf(File("clip_temp.mp4")), before);
  const VideoInfo info = Probe(File("clip.mp4"));
  EXPECT_EQ(info.frames, 1);
  EXPECT_EQ(info.projection, "equirectangular");
  EXPECT_EQ(Names(temp_.path()), (std::vector<std::string>{"clip.mp4", "clip_temp.mp4"}));
  EXPECT_TRUE(QORCheckTestLog::Reports().empty());
}

void WriteOld(const fs::path& file) { std::ofstream(file) << "an older video"; }

// A planar video replaces its file whole once finalized, under the rule of
// the whole-file writers: a recording that fails leaves the file as it was,
// a link is written through and a link leading nowhere refused, a read-only
// file refused before anything is recorded, other hard links and the mode
// kept.
TEST_F(VisVideoShooterTest, PlanarVideoReplacesItsFileUnderTheWholeFileRule) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& folder);
    bool finalizeFails;
    bool refused;         // at creation
    const char* written;  // the file that then holds the video, or null
  };
  const Case cases[] = {
      {"a recording that cannot be finalized", [](const fs::path& f) { WriteOld(f / "clip.mp4"); }, true,
       false, nullptr},
      {"a read-only file",
       [](const fs::path& f) {
         WriteOld(f / "clip.mp4");
         fs::permissions(f / "clip.mp4", fs::perms::owner_read | fs::perms::group_read);
       },
       false, true, nullptr},
      {"a link that leads nowhere",
       [](const fs::path& f) { fs::create_symlink("other.mp4", f / "clip.mp4"); }, false, true, nullptr},
      {"a link",
       [](const fs::path& f) {
         WriteOld(f / "other.mp4");
         fs::create_symlink("other.mp4", f / "clip.mp4");
       },
       false, false, "other.mp4"},
      {"a file with another hard link",
       [](const fs::path& f) {
         WriteOld(f / "clip.mp4");
         fs::create_hard_link(f / "clip.mp4", f / "other.mp4");
       },
       false, false, "other.mp4"},
      {"a file of mode 0640",
       [](const fs::path& f) {
         WriteOld(f / "clip.mp4");
         fs::permissions(f / "clip.mp4",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       },
       false, false, "clip.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
    QORCheckTestLog::Start();
    c.make(temp_.path());
    const std::vector<std::string> names = Names(temp_.path());
    const qortest::FileState before = qortest::StateOf(File("clip.mp4"));
    const bool link = fs::is_symlink(fs::symlink_status(File("clip.mp4")));
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.formatFlags = 2;
    QORMMVideoEncoderTestHooks::SetFailures(0, c.finalizeFails);
    testing::internal::CaptureStderr();
    {
      VisVideoShooter shooter(params);
      shooter.ShootFrame();
      shooter.ShootFrame();
      shooter.GenerateVideo(nullptr);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    QORMMVideoEncoderTestHooks::SetFailures(0, false);
    EXPECT_EQ(Reported("m_impl"), c.refused);
    if (c.refused) {
      EXPECT_NE(errors.find("Error: Video encoder could not be created for " + File("clip.mp4") + "\n"),
                std::string::npos)
          << errors;
    }
    // Nothing left beside: no recording, no new file.
    EXPECT_EQ(Names(temp_.path()), names);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(File("clip.mp4"))), link);
    if (!c.written) {
      EXPECT_EQ(qortest::StateOf(File("clip.mp4")), before);
      continue;
    }
    const qortest::FileState after = qortest::StateOf(File("clip.mp4"));
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.links, before.links);
    if (before.links > 1) {
      EXPECT_EQ(after.inode, before.inode);
    }
    EXPECT_EQ(Probe(File(c.written)).frames, 2);
    EXPECT_EQ(qortest::StateOf(File(c.written)).content, after.content);
  }
}

// Two recordings into one file at once each write it whole: the file holds
// the video finalized last, and nothing of the other (its boxes end where
// the file ends).
TEST_F(VisVideoShooterTest, RecordingsIntoOneFileDoNotMix) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.formatFlags = 2;
  {
    VisVideoShooter first(params);
    VisVideoShooter second(params);
    for (int i = 0; i < 3; ++i) {
      first.ShootFrame();
      if (i < 2) second.ShootFrame();
    }
    first.GenerateVideo(nullptr);
    EXPECT_EQ(Probe(File("clip.mp4")).frames, 3);
    second.GenerateVideo(nullptr);
  }
  EXPECT_EQ(Probe(File("clip.mp4")).frames, 2);
  const Bytes bytes = ReadFile(File("clip.mp4"));
  size_t end = 0;
  while (end + 8 <= bytes.size() && GetU32(bytes, end) >= 8) end += GetU32(bytes, end);
  EXPECT_EQ(end, bytes.size());
  EXPECT_EQ(Names(temp_.path()), std::vector<std::string>{"clip.mp4"});
  EXPECT_TRUE(QORCheckTestLog::Reports().empty());
}

// TIFF frames replace their files whole, under the same rule: a read-only
// frame file is refused, and a frame that cannot be written in full (the
// process may write no file that large) leaves the file as it was.
TEST_F(VisVideoShooterTest, FrameFilesAreReplacedWholeOrNotAtAll) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "a read-only frame file" : "a frame too large to be written");
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
    std::ofstream(File("clip_Frame0.tif")) << "mine";
    if (readOnly) fs::permissions(File("clip_Frame0.tif"), fs::perms::owner_read);
    const qortest::FileState before = qortest::StateOf(File("clip_Frame0.tif"));
    const VisVideoShooter::Parameters params = ImageOnly(320, 240);
    // In a process of its own: the limit on file sizes is the process's.
    EXPECT_EXIT(
        {
          signal(SIGXFSZ, SIG_IGN);
          rlimit limit{};
          limit.rlim_cur = limit.rlim_max = 64 * 1024;
          if (!readOnly) setrlimit(RLIMIT_FSIZE, &limit);
          QORCheckTestLog::Start();
          VisVideoShooter shooter(params);
          shooter.ShootFrame();
          exit(Reported("SUCCEEDED(frame->WriteToFile(\"TIFF\", path))") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Error: Frame could not be written to ");
    EXPECT_EQ(qortest::StateOf(File("clip_Frame0.tif")), before);
    EXPECT_EQ(Names(temp_.path()), std::vector<std::string>{"clip_Frame0.tif"});
  }
}

// Parameters that make no video, and an encoder that cannot be made, are
// refused when the shooter is created, with the reason on standard error;
// the facade still signals the end of the recording that never started.
TEST_F(VisVideoShooterTest, ParametersThatMakeNoVideoAreRefused) {
  std::ofstream(File("plain")) << "a file";
  struct Case {
    const char* what;
    uint8_t spherical;
    uint32_t preset, formatFlags;
    float fps;
    uint32_t width, height;
    std::string folder;
    const char* error;
  };
  const std::string folder = Folder();
  const Case cases[] = {
      {"default rate 0", 0, 0, 0, 0.0f, 320, 240, folder,
       "Error: Video frame rate 0 is below 1: set fps or a rate in formatFlags"},
      {"fps below 1", 0, 0, 0, 0.5f, 320, 240, folder,
       "Error: Video frame rate 0 is below 1: set fps or a rate in formatFlags"},
      {"360-degree preset without a rate", 1, 3, 0, 0.0f, 320, 240, folder,
       "Error: Video frame rate 0 is below 1: set fps or a rate in formatFlags"},
      {"odd width", 0, 0, 2, 0.0f, 321, 240, folder,
       "Error: Video frame size 321x240 must be even and not zero"},
      {"odd height", 0, 0, 2, 0.0f, 320, 241, folder,
       "Error: Video frame size 320x241 must be even and not zero"},
      {"no width", 0, 0, 2, 0.0f, 0, 240, folder, "Error: Video frame size 0x240 must be even and not zero"},
      {"encoder cannot create its file", 0, 0, 2, 0.0f, 320, 240, temp_.str() + "/plain/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QORCheckTestLog::Start();
    VisVideoShooter::Parameters params = ImageOnly(c.width, c.height);
    params.spherical = c.spherical;
    params.sphericalPreset = c.preset;
    params.formatFlags = c.formatFlags;
    params.fps = c.fps;
    params.videoDirectory = c.folder;
    const std::string error = c.error
                                  ? std::string(c.error)
                                  : "Error: Video encoder could not be created for " + c.folder + "clip.mp4";

    testing::internal::CaptureStderr();
    EXPECT_EQ(Driver_CreateVideoShooter(&params), nullptr);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(error + "\n"), std::string::npos) << errors;

    // Through the facade: creation is reported, and the end is still
    // signalled, so that a caller waiting for it does not wait for ever.
    QORCheckTestLog::Start();
    QOREvent event;
    testing::internal::CaptureStderr();
    {
      VisVideoShooter shooter(params);
      shooter.ShootFrame();
      shooter.GenerateVideo(&event);
    }
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(error + "\n"), std::string::npos) << errors;
    EXPECT_TRUE(event.Wait(kEndTimeoutMs)) << "the end was never signalled";
    EXPECT_TRUE(Reported("m_impl"));
    EXPECT_FALSE(fs::exists(c.folder + "clip.mp4"));
    EXPECT_FALSE(fs::exists(c.folder + "clip_temp.mp4"));
  }
}

// A frame that is not what the encoder codes is dropped with an error
// rather than read past its pixels.
TEST_F(VisVideoShooterTest, FramesThatDoNotMatchTheEncoderAreDropped) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.formatFlags = 0x102;  // TIFF frames
  params.fps = 10.0f;
  {
    VisVideoShooter shooter(params);
    QORVisTestHooks::SetPictureSize(34, 16);
    testing::internal::CaptureStderr();
    shooter.ShootFrame();
    const std::string errors = testing::internal::GetCapturedStderr();
    QORVisTestHooks::SetPictureSize(0, 0);
    EXPECT_EQ(
        errors.rfind(
            "Error: Frame of 34x16 pixels in format 2 does not match the video's 32x16 in format 2\n", 0),
        0u)
        << errors;
    ASSERT_EQ(QORCheckTestLog::Reports().size(), 1u);
    EXPECT_EQ(QORCheckTestLog::Reports()[0].expression, "frame matches the encoder");
    EXPECT_FALSE(fs::exists(File("clip_Frame0.tif")));
    shooter.ShootFrame();  // the dropped frame was not counted
    EXPECT_TRUE(fs::exists(File("clip_Frame0.tif")));
    shooter.GenerateVideo(nullptr);
  }
  EXPECT_EQ(Probe(File("clip.mp4")).frames, 1);
}

// The encoder's failures while recording are reported, not passed over.
TEST_F(VisVideoShooterTest, EncoderFailuresWhileRecordingAreReported) {
  struct Case {
    const char* what;
    int addFrameFrom;
    bool finalizeFails;
    const char* expression;
    const char* error;
  };
  const Case cases[] = {
      {"a frame is refused", 2, false, "SUCCEEDED(encoder->AddFrame(pixels))",
       "Error: Video encoder failed to add the frame\n"},
      {"the video cannot be finalized", 0, true, "SUCCEEDED(encoder->FinalizeVideo())",
       "Error: Video could not be finalized: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    QORCheckTestLog::Start();
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.formatFlags = 2;
    QORMMVideoEncoderTestHooks::SetFailures(c.addFrameFrom, c.finalizeFails);
    testing::internal::CaptureStderr();
    QOREvent event;
    {
      VisVideoShooter shooter(params);
      shooter.ShootFrame();
      shooter.ShootFrame();
      shooter.GenerateVideo(&event);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    QORMMVideoEncoderTestHooks::SetFailures(0, false);
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    EXPECT_TRUE(Reported(c.expression));
    // A recording that stopped on an error still ends.
    EXPECT_TRUE(event.Wait(kEndTimeoutMs)) << "the end was never signalled";
  }
}

TEST_F(VisVideoShooterTest, ImageOnlyShooterWritesFramesAndNoVideo) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    shooter.ShootFrame();
    shooter.GenerateVideo(nullptr);
  }
  EXPECT_TRUE(fs::exists(File("clip_Frame0.tif")));
  EXPECT_TRUE(fs::exists(File("clip_Frame1.tif")));
  EXPECT_FALSE(fs::exists(File("clip.mp4")));
  const Picture picture = ReadTiff(File("clip_Frame1.tif"));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 16);
  EXPECT_EQ(picture.At(0, 0), kMarker);  // 2 pixels square at the origin
  EXPECT_EQ(picture.At(2, 2), kBackground);
}

// A frame that cannot be written (its name leads into a missing folder) is
// reported; the frame still counts, so the next one gets the next number.
TEST_F(VisVideoShooterTest, FrameThatCannotBeWrittenIsReported) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.videoName = "missing/clip";
  VisVideoShooter shooter(params);
  testing::internal::CaptureStderr();
  shooter.ShootFrame();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Reported("SUCCEEDED(frame->WriteToFile(\"TIFF\", path))"));
  EXPECT_NE(errors.find("Error: Frame could not be written to " + File("missing/clip_Frame0.tif")),
            std::string::npos)
      << errors;
  EXPECT_FALSE(fs::exists(File("missing")));
}

// The encoder's libraries come in with the first video encoded.
TEST_F(VisVideoShooterTest, EncodingLoadsTheEncoderLibraries) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.formatFlags = 2;
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    shooter.GenerateVideo(nullptr);
  }
  EXPECT_EQ(Probe(File("clip.mp4")).frames, 1);
  std::ifstream maps("/proc/self/maps");
  bool codec = false, avcodec = false;
  for (std::string line; std::getline(maps, line);) {
    codec = codec || line.find("libQORMultimediaCodec") != std::string::npos;
    avcodec = avcodec || line.find("libavcodec") != std::string::npos;
  }
  EXPECT_TRUE(codec);
  EXPECT_TRUE(avcodec);
}

TEST_F(VisVideoShooterTest, FolderTextIsJoinedToTheNameAsItIs) {
  VisVideoShooter::Parameters params = ImageOnly(64, 32);
  params.formatFlags = 2;
  params.videoDirectory = temp_.str() + "/out";
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    shooter.GenerateVideo(nullptr);
  }
  EXPECT_TRUE(fs::is_directory(File("out")));
  EXPECT_EQ(Probe(File("outclip.mp4")).frames, 1);
}

TEST_F(VisVideoShooterTest, FolderFailuresAreReportedAndConstructionGoesOn) {
  std::ofstream(File("plain")) << "a file";
  struct Case {
    std::string folder;
    const char* reported;
  };
  const Case cases[] = {
      {"", "iVideoDirectory"},
      {temp_.str() + "/plain/sub/", "QORCreateDirectory(iVideoDirectory) == QORLibSuccess"},
      {temp_.str() + "/a/b/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    QORCheckTestLog::Start();
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.videoDirectory = c.folder;
    VisVideoShooter shooter(params);
    if (c.reported) {
      ASSERT_EQ(QORCheckTestLog::Reports().size(), 1u);
      EXPECT_EQ(QORCheckTestLog::Reports()[0].expression, c.reported);
      EXPECT_EQ(QORCheckTestLog::Reports()[0].kind,
                c.folder.empty() ? QORCheckReport::Kind::Pointer : QORCheckReport::Kind::True);
    } else {
      EXPECT_TRUE(QORCheckTestLog::Reports().empty());
      EXPECT_TRUE(fs::is_directory(c.folder));
    }
  }
}

TEST_F(VisVideoShooterTest, FrameWithoutMainViewpointIsDroppedUncounted) {
  enum class Setup { NoSupport, NoMain3D, NullFirst };
  for (Setup setup : {Setup::NoSupport, Setup::NoMain3D, Setup::NullFirst}) {
    SCOPED_TRACE(int(setup));
    fs::remove_all(temp_.path());
    QORCheckTestLog::Start();
    auto* support = new QORSupport(32, 16);
    auto* other = new QOR3DViewpoint(false);
    auto* flat = new QOR2DViewpoint();
    if (setup == Setup::NoMain3D) {
      support->AddViewpoint(other);
      support->AddViewpoint(flat);
    } else if (setup == Setup::NullFirst) {
      support->AddViewpoint(nullptr);
      support->AddViewpoint(scene_.main());
    }
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.support = setup == Setup::NoSupport ? nullptr : support;
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    EXPECT_TRUE(Reported("mainVp"));
    EXPECT_FALSE(fs::exists(File("clip_Frame0.tif")));
    if (setup == Setup::NoMain3D) {
      // The frame was not counted: the next good one is still number 0.
      support->RemoveAllViewpoints();
      support->AddViewpoint(scene_.main());
      shooter.ShootFrame();
      EXPECT_TRUE(fs::exists(File("clip_Frame0.tif")));
      EXPECT_FALSE(fs::exists(File("clip_Frame1.tif")));
    }
    flat->Release();
    other->Release();
    support->Release();
  }
}

TEST_F(VisVideoShooterTest, ManualLayersArePastedClippedAndBlended) {
  const Color kLayer{10, 20, 30};
  const char kWarning[] = "Warning: Compositing layer is entirely or partially out of the frame's bounds";
  const char kUnsupported[] = "Error: Compositing layer format is not supported";
  struct Pixel {
    int x, y;
    Color color;
  };
  struct Case {
    const char* what;
    int width, height, format;
    std::vector<unsigned char> pixel;  // every pixel of the layer
    int32_t x, y;
    const char* message;  // on standard error, or null
    std::vector<Pixel> expected;
  };
  const Case cases[] = {
      {"flush with the right and bottom edges",
       4,
       2,
       2,
       {10, 20, 30},
       28,
       14,
       nullptr,
       {{28, 14, kLayer}, {31, 15, kLayer}, {27, 14, kBackground}, {28, 13, kBackground}}},
      {"one pixel further is clipped",
       4,
       2,
       2,
       {10, 20, 30},
       29,
       14,
       kWarning,
       {{29, 14, kLayer}, {31, 15, kLayer}, {28, 14, kBackground}}},
      {"left of the frame",
       12,
       1,
       2,
       {10, 20, 30},
       -10,
       3,
       kWarning,
       {{0, 3, kLayer}, {1, 3, kLayer}, {2, 3, kBackground}}},
      {"above the frame",
       2,
       5,
       2,
       {10, 20, 30},
       6,
       -3,
       kWarning,
       {{6, 0, kLayer}, {7, 1, kLayer}, {6, 2, kBackground}}},
      {"entirely outside", 2, 2, 2, {10, 20, 30}, 40, 4, kWarning, {{31, 4, kBackground}}},
      {"alpha 0 leaves the frame", 2, 2, 3, {200, 200, 200, 0}, 6, 6, nullptr, {{6, 6, kBackground}}},
      {"alpha 255 replaces it", 2, 2, 3, {200, 201, 202, 255}, 6, 6, nullptr, {{7, 7, {200, 201, 202}}}},
      // 201 * 0.50196 + 40 * 0.49804 = 120.8, + 80 * 0.49804 = 140.7, + 120 * 0.49804 = 160.7: cut
      {"alpha 128 blends", 2, 2, 3, {201, 201, 201, 128}, 6, 6, nullptr, {{6, 6, {120, 140, 160}}}},
      {"grey layers are refused", 2, 2, 1, {77}, 6, 6, kUnsupported, {{6, 6, kBackground}}},
  };
  scene_.main()->SetOrigin({20, 10, 0});  // marker at (20, 10), away from the layers
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    QORPixelImage* image = Filled(c.width, c.height, c.format, c.pixel);
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.manualCompositingLayers.emplace_back(image, uint32_t(c.x), uint32_t(c.y));
    VisVideoShooter shooter(params);
    image->Release();  // the shooter holds its own reference
    testing::internal::CaptureStderr();
    shooter.ShootFrame();
    const std::string errors = testing::internal::GetCapturedStderr();
    if (c.message)
      EXPECT_EQ(errors, std::string(c.message) + "\n");
    else
      EXPECT_EQ(errors, "");
    const Picture picture = ReadTiff(File("clip_Frame0.tif"));
    for (const Pixel& p : c.expected) EXPECT_EQ(picture.At(p.x, p.y), p.color) << p.x << "," << p.y;
    EXPECT_EQ(picture.At(20, 10), kMarker);
  }
}

TEST_F(VisVideoShooterTest, BlendOfTheDocumentedExample) {
  scene_.main()->SetBackground({100, 100, 100});
  QORPixelImage* image = Filled(1, 1, 3, {200, 200, 200, 128});
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.manualCompositingLayers.emplace_back(image, 10u, 10u);
  params.manualCompositingLayers.emplace_back(nullptr, 0u, 0u);  // nothing to paste
  VisVideoShooter shooter(params);
  image->Release();
  shooter.ShootFrame();
  EXPECT_EQ(ReadTiff(File("clip_Frame0.tif")).At(10, 10), (Color{150, 150, 150}));
}

TEST_F(VisVideoShooterTest, FrameWithAlphaIsRefusedByTheCompositingAndNotCounted) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  VisVideoShooter shooter(params);
  QORVisTestHooks::SetPictureFormat(QORPixelImage::kRGBA);
  testing::internal::CaptureStderr();
  shooter.ShootFrame();
  const std::string errors = testing::internal::GetCapturedStderr();
  QORVisTestHooks::SetPictureFormat(QORPixelImage::kRGB);
  EXPECT_EQ(errors.rfind("Error: Buffer format is not supported for compositing\n", 0), 0u) << errors;
  const std::vector<QORCheckReport> reports = QORCheckTestLog::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].expression, "SUCCEEDED(compositingError)");
  EXPECT_EQ(reports[0].message, "Error Compositing");
  EXPECT_FALSE(fs::exists(File("clip_Frame0.tif")));
  shooter.ShootFrame();  // the dropped frame was not counted
  EXPECT_TRUE(fs::exists(File("clip_Frame0.tif")));
}

TEST_F(VisVideoShooterTest, EmptyLatLongMapIsReportedAndMadeAgainOnTheNextFrame) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.spherical = 1;
  params.sphericalPreset = 16;
  params.formatFlags = 0;
  QORVisTestHooks::SetLatLongCreationFails(true);
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    QORVisTestHooks::SetLatLongCreationFails(false);
    ASSERT_EQ(QORCheckTestLog::Reports().size(), 2u);
    EXPECT_EQ(QORCheckTestLog::Reports()[0].expression, "_gpuLatlong");
    EXPECT_EQ(QORCheckTestLog::Reports()[1].expression, "latlong");
    EXPECT_EQ(QORCheckTestLog::Reports()[1].kind, QORCheckReport::Kind::Pointer);
    shooter.ShootFrame();
    shooter.GenerateVideo(nullptr);
  }
  EXPECT_EQ(QORCheckTestLog::Reports().size(), 2u);
  EXPECT_EQ(Probe(File("clip.mp4")).frames, 1);
}

TEST_F(VisVideoShooterTest, LayerSettersDropNullsAndReleaseWhatTheyHeld) {
  auto* flat = new QOR2DViewpoint();
  flat->AddRectangle({2, 2, 4, 4, {255, 0, 0}});
  QORPixelImage* image = Filled(2, 2, 2, {0, 0, 255});
  {
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.rasterizerCompositingLayers = {nullptr, flat};
    VisVideoShooter shooter(params);
    EXPECT_EQ(RefCount(flat), 2u);

    EXPECT_EQ(shooter.SetRasterizerCompositingLayers({nullptr, flat, nullptr}), S_OK);
    EXPECT_EQ(RefCount(flat), 2u);
    EXPECT_EQ(shooter.SetManualCompositingLayers({{nullptr, 0, 0}, {image, 10, 0}}), S_OK);
    EXPECT_EQ(RefCount(image), 2u);
    shooter.ShootFrame();
    const Picture picture = ReadTiff(File("clip_Frame0.tif"));
    EXPECT_EQ(picture.At(3, 3), (Color{255, 0, 0}));   // drawn by the rasterizer
    EXPECT_EQ(picture.At(11, 1), (Color{0, 0, 255}));  // pasted
    EXPECT_EQ(picture.At(8, 8), kBackground);

    EXPECT_EQ(shooter.SetRasterizerCompositingLayers({}), S_OK);
    EXPECT_EQ(RefCount(flat), 1u);
    EXPECT_EQ(shooter.SetManualCompositingLayers({}), S_OK);
    EXPECT_EQ(RefCount(image), 1u);
    EXPECT_EQ(shooter.SetManualCompositingLayers({{image, 0, 0}}), S_OK);
  }
  EXPECT_EQ(RefCount(image), 1u);  // released with the shooter
  image->Release();
  flat->Release();
}

TEST_F(VisVideoShooterTest, DeferredDrawingRunsItsStepsOnEveryFrame) {
  struct Case {
    uint32_t steps;
    int perFrame;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.steps);
    fs::remove_all(temp_.path());
    auto* flat = new QOR2DViewpoint();
    flat->AddRectangle({0, 8, 32, 2, {0, 255, 0}});
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.deferredDrawing = 1;
    params.deferredSteps = c.steps;
    params.rasterizerCompositingLayers = {flat};
    const int before = QORVisDeferredTools::GetStepCountForTest();
    {
      VisVideoShooter shooter(params);
      shooter.ShootFrame();
      shooter.ShootFrame();
      shooter.GenerateVideo(nullptr);
    }
    EXPECT_EQ(QORVisDeferredTools::GetStepCountForTest() - before, 2 * c.perFrame);
    EXPECT_EQ(ReadTiff(File("clip_Frame1.tif")).At(5, 9), (Color{0, 255, 0}));
    EXPECT_EQ(RefCount(flat), 1u);
    flat->Release();
  }
}

TEST_F(VisVideoShooterTest, RayTracedFramesInitializeTheRayTracerOnce) {
  struct Case {
    const char* what;
    int toneMapping;
    bool layer;
  };
  const Case cases[] = {
      {"ray-traced picture as it is", 0, false},
      {"through the rasterizer for post effects", 1, false},
      {"through the rasterizer for 2D layers", 0, true},
  };
  scene_.main()->SetOrigin({8, 4, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    scene_.support()->GetRenderingSettings().toneMappingType = c.toneMapping;
    auto* flat = new QOR2DViewpoint();
    flat->AddRectangle({20, 2, 3, 3, {255, 0, 255}});
    VisVideoShooter::Parameters params = ImageOnly(32, 16);
    params.rayTracing = 1;
    if (c.layer) params.rasterizerCompositingLayers = {flat};
    {
      VisVideoShooter shooter(params);
      testing::internal::CaptureStdout();
      shooter.ShootFrame();
      shooter.ShootFrame();
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                "Initializing ray tracer for video shooter\n"
                "Starting shooting frame in raytracing mode\n"
                "Starting shooting frame in raytracing mode\n");
    }
    const Picture picture = ReadTiff(File("clip_Frame1.tif"));
    EXPECT_EQ(picture.At(8, 4), kMarker);
    EXPECT_EQ(picture.At(0, 0), kBackground);
    EXPECT_EQ(picture.At(21, 3), (c.layer ? Color{255, 0, 255} : kBackground));
    flat->Release();
  }
}

TEST_F(VisVideoShooterTest, FailedRayTracedRenderingDropsTheFrame) {
  VisVideoShooter::Parameters params = ImageOnly(0, 16);
  params.rayTracing = 1;
  VisVideoShooter shooter(params);
  testing::internal::CaptureStderr();
  shooter.ShootFrame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to generate image!!!\n");
  EXPECT_FALSE(fs::exists(File("clip_Frame0.tif")));
}

TEST_F(VisVideoShooterTest, RasterizedFramesSayHowTheyAreShot) {
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  VisVideoShooter shooter(params);
  testing::internal::CaptureStdout();
  shooter.ShootFrame();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Starting shooting frame in rasterizer mode\n");
}

TEST_F(VisVideoShooterTest, CEntryMakesAShooterAndRefusesNoParameters) {
  EXPECT_EQ(Driver_CreateVideoShooter(nullptr), nullptr);
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  VisVideoShooterImpl* shooter = Driver_CreateVideoShooter(&params);
  ASSERT_NE(shooter, nullptr);
  shooter->ShootFrame();
  shooter->GenerateVideo(nullptr);
  delete shooter;
  EXPECT_TRUE(fs::exists(File("clip_Frame0.tif")));
}

}  // namespace

namespace {

// A disk with room for the finished video once, not twice: the video is
// kept. A planar video becomes its file without a second copy; a 360-degree
// video whose metadata has no room to be written beside it is kept without
// it under its final name.
TEST_F(VisVideoShooterTest, AVideoOnADiskWithRoomForItOnceIsKept) {
  struct Row {
    const char* what;
    bool spherical;
    const char* error;  // what stderr says, or empty
  };
  const Row rows[] = {
      {"planar", false, ""},
      {"360 degrees", true, "Error: Spherical metadata could not be injected"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path() / "disk");
    const fs::path disk = temp_.path() / "disk", out = temp_.path() / "out";
    fs::create_directories(out);
    const auto shoot = [&](const fs::path& folder) {
      VisVideoShooter::Parameters params = ImageOnly(320, 240);
      params.videoDirectory = folder.string() + "/";
      params.formatFlags = 2;
      params.spherical = row.spherical;
      params.sphericalPreset = 16;
      VisVideoShooter shooter(params);
      for (int i = 0; i < 12; ++i) {
        scene_.main()->SetOrigin({float(10 * i), float(5 * i), 0});
        shooter.ShootFrame();
      }
      shooter.GenerateVideo(nullptr);
    };
    // The video's length, as this disk holds it.
    shoot(out);
    const size_t size = fs::file_size(out / "clip.mp4");
    fs::remove_all(out);
    fs::create_directories(out);

    const int status = OnASmallDisk(disk, size + size / 2, [&] {
      if (!freopen((out / "stderr").c_str(), "w", stderr)) return 1;
      shoot(disk);
      std::fflush(stderr);
      std::ofstream names(out / "names");
      for (const std::string& name : Names(disk)) names << name << "\n";
      std::error_code error;
      fs::copy_file(disk / "clip.mp4", out / "clip.mp4", error);
      return 0;
    });
    if (status == 77) GTEST_SKIP() << "no file system of a test's own can be mounted here";
    ASSERT_EQ(status, 0);
    std::ifstream namesIn(out / "names");
    const std::string names((std::istreambuf_iterator<char>(namesIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(names, "clip.mp4\n");
    ASSERT_TRUE(fs::exists(out / "clip.mp4"));
    EXPECT_EQ(Probe((out / "clip.mp4").string()).frames, 12);
    std::ifstream errorsIn(out / "stderr");
    const std::string errors((std::istreambuf_iterator<char>(errorsIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(errors.find("could not be finalized"), std::string::npos) << errors;
    if (*row.error) {
      EXPECT_NE(errors.find(row.error), std::string::npos) << errors;
      EXPECT_NE(errors.find("the video is kept without it as " + (disk / "clip.mp4").string()),
                std::string::npos)
          << errors;
    }
  }
}

// A finished recording that cannot take its file's place (the file became
// read-only while it was recorded) is kept, and the error says where; the
// file is left as it was.
TEST_F(VisVideoShooterTest, ARecordingThatCannotTakeItsPlaceIsKeptAndNamed) {
  WriteOld(File("clip.mp4"));
  VisVideoShooter::Parameters params = ImageOnly(32, 16);
  params.formatFlags = 2;
  testing::internal::CaptureStderr();
  {
    VisVideoShooter shooter(params);
    shooter.ShootFrame();
    shooter.ShootFrame();
    fs::permissions(File("clip.mp4"), fs::perms::owner_read | fs::perms::group_read);
    shooter.GenerateVideo(nullptr);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Reported("SUCCEEDED(encoder->FinalizeVideo())"));
  EXPECT_EQ(qortest::StateOf(File("clip.mp4")).content, "an older video");
  std::vector<std::string> kept;
  for (const std::string& name : Names(temp_.path()))
    if (name != "clip.mp4") kept.push_back(name);
  ASSERT_EQ(kept.size(), 1u) << errors;
  const std::string where = File(kept[0]);
  EXPECT_NE(errors.find("Error: Video could not be finalized: " + File("clip.mp4") +
                        "; the video is kept as " + where),
            std::string::npos)
      << errors;
  EXPECT_EQ(Probe(where).frames, 2);
}

}  // namespace
