// A settings file as a user could leave it, read through the repository and
// the readers that take values out of it: the line-type table, the
// thickness table and the quality presets. Then saved and read again: what
// was read must read the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QOREnvironment.h"
#include "QORError.h"
#include "QORLinetypeTable.h"
#include "QORSettingRepository.h"
#include "QORThicknessSettings.h"
#include "QORVisualizationRepositories.h"

namespace {

std::string folder;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "settings: %s\n", what);
    std::abort();
  }
}

struct Linetypes {
  struct One {
    uint16_t mask = 0, factor = 0, kind = 0, count = 0;
    std::vector<float> segments;
    bool operator==(const One&) const = default;
  };
  std::vector<One> all;
  bool operator==(const Linetypes&) const = default;
};

Linetypes ReadLinetypes() {
  Linetypes read;
  for (uint16_t t = 1; t <= QORLinetypeMaxIndex; ++t) {
    Linetypes::One one;
    Check(SUCCEEDED(QORGetLinetype(t, one.mask, one.factor, one.kind)), "a line type does not read");
    float* segments = nullptr;
    Check(SUCCEEDED(QORGetLinetypeSegments(t, one.count, segments)), "segments do not read");
    const std::unique_ptr<float[]> owned(segments);
    Check((segments != nullptr) == (one.count > 0), "segments and their count disagree");
    if (segments) one.segments.assign(segments, segments + one.count);
    read.all.push_back(std::move(one));
  }
  return read;
}

struct Thicknesses {
  std::vector<int> pixels;
  std::vector<float> millimetres;
  bool operator==(const Thicknesses&) const = default;
};

Thicknesses ReadThicknesses() {
  Thicknesses read;
  for (int n = 0; n <= kQORThicknessCount + 1; ++n) {
    read.pixels.push_back(QORGetPixelThickness(n, 0));
    read.millimetres.push_back(QORGetMMThickness(n, 0));
  }
  return read;
}

struct Quality {
  std::vector<std::string> texts;
  std::vector<bool> active;
  int page = 0;
  bool operator==(const Quality&) const = default;
};

Quality ReadQuality() {
  Quality read;
  for (int mode : {1, 2, 4, 5}) {
    for (const QORString& name : VisQualityRepository::GetOverrideParameters(mode)) read.texts.push_back(name.str());
    for (int slot = 7; slot <= 18; ++slot) {
      read.active.push_back(VisQualityRepository::GetIsActive(slot, mode));
      read.texts.push_back(VisQualityRepository::GetPresetName(slot, mode).str());
    }
  }
  read.page = VisQualityRepository::GetLastSelectedPage();
  return read;
}

QORSettingRepository* Load(const char* name) {
  // Those loaded earlier in this process read their new files in place (an
  // unreadable one is then unavailable, as at a first load).
  QORSettingRepository::ReloadAllForTest();
  return QORSettingRepository::GetRepository(name, 0, 1, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qor-fuzz-settings-XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "no temporary folder");
  folder = pattern;
  Check(QORSetEnv("QOR_SETTINGS_PATH", folder.c_str()) == S_OK, "cannot set the settings folder");
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}

// Input: one byte choosing the repository, then its file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (folder.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
  if (size < 1) return 0;
  static const char* const names[] = {"LinetypeRepository", "ThicknessRepository", "VisQualityRepository"};
  const int which = data[0] % 3;
  const char* name = names[which];
  {
    std::FILE* f = std::fopen((folder + "/" + name + ".QORSetting").c_str(), "wb");
    Check(f != nullptr, "cannot write the settings file");
    if (size > 1) Check(std::fwrite(data + 1, 1, size - 1, f) == size - 1, "short write");
    std::fclose(f);
  }
  QORSettingRepository* r = Load(name);
  auto read = [which]() {
    struct All {
      Linetypes l;
      Thicknesses t;
      Quality q;
      bool operator==(const All&) const = default;
    } all;
    if (which == 0) all.l = ReadLinetypes();
    if (which == 1) all.t = ReadThicknesses();
    if (which == 2) all.q = ReadQuality();
    return all;
  };
  const auto first = read();
  if (r) {
    Check(r->SaveRepository() == S_OK, "the repository does not save");
    Check(Load(name) == r, "the saved file does not read");
    Check(read() == first, "the saved file reads otherwise");
  }
  QORError::CleanErrors();
  return 0;
}
