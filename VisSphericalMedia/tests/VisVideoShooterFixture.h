// The video shooter's test fixture: a scene of the stand-in viewer, a
// temporary output folder, and the check reports of each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "QORCheck.h"
#include "QORPixelImage.h"
#include "QORSupport.h"
#include "QORTestSupport.h"
#include "QORViewpoint.h"
#include "VisMediaReader.h"
#include "VisVideoShooter.h"

namespace vistest {

using Color = std::array<int, 3>;

inline const Color kBackground{40, 80, 120};
inline const Color kMarker{255, 255, 0};

// A support of the stand-in viewer with one main 3D viewpoint.
class Scene {
 public:
  Scene() : support_(new QORSupport(64, 32)), main_(new QOR3DViewpoint(true)) {
    support_->AddViewpoint(main_);
  }
  ~Scene() {
    main_->Release();
    support_->Release();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  QORSupport* support() const { return support_; }
  QOR3DViewpoint* main() const { return main_; }

 private:
  QORSupport* support_;
  QOR3DViewpoint* main_;
};

// Reference count of a component, read without changing it.
inline ULONG RefCount(QORBaseUnknown* p) {
  p->AddRef();
  return p->Release();
}

inline QORPixelImage* Filled(int width, int height, int format, const std::vector<unsigned char>& pixel) {
  auto* image = new QORPixelImage(width, height, format);
  unsigned char* p = image->GetPixelsToModify();
  for (int i = 0; i < width * height; ++i)
    for (size_t k = 0; k < pixel.size(); ++k) p[size_t(i) * pixel.size() + k] = pixel[k];
  return image;
}

inline bool Reported(const char* expression) {
  for (const QORCheckReport& r : QORCheckTestLog::Reports())
    if (r.expression == expression) return true;
  return false;
}

class VisVideoShooterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasProgram("ffprobe") || !HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    QORCheckTestLog::Start();
  }
  void TearDown() override { QORCheckTestLog::Stop(); }

  // Planar, image-only parameters: frames are written as TIFF files only.
  VisVideoShooter::Parameters ImageOnly(int width, int height) {
    VisVideoShooter::Parameters params;
    params.support = scene_.support();
    params.width = width;
    params.height = height;
    params.formatFlags = 256;
    params.videoDirectory = Folder();
    params.videoName = "clip";
    return params;
  }
  std::string Folder() const { return temp_.str() + "/"; }
  std::string File(const std::string& name) const { return (temp_.path() / name).string(); }

  qortest::TempFolder temp_{"visvideo"};
  Scene scene_;
};

}  // namespace vistest
