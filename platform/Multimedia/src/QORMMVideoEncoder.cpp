#include "QORMMVideoEncoder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "QORExclusiveFile.h"
#include "QORFileUpdate.h"
#include "QORMMCodecTable.h"

namespace {

std::atomic<int> failAddFrameFrom{0};
std::atomic<bool> failFinalize{false};

// False when the whole-file rule would refuse to replace path at the end: a
// link that leads nowhere, something that is no plain file, a file nobody
// may write. Checked before recording, so that no recording is made in vain.
bool MayBeReplaced(const std::string& path) {
  std::string target = path;
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    target = resolved;
    std::free(resolved);
  }
  if (::stat(target.c_str(), &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         ::access(target.c_str(), W_OK) == 0;
}

// A new empty file beside path, under a name no other file has; its name,
// or empty when none can be made.
std::string NewRecording(const std::string& path) {
  QORExclusiveFile recording;
  return recording.Create(path + ".rec", "") ? recording.Keep() : std::string();
}

// The codec module, loaded once, on the first encoder asked for: a program
// that never encodes never loads FFmpeg and what it brings (codecs, X11,
// TLS). It lies beside this library. Null when it cannot be loaded.
const QORMMCodecTable* Codec() {
  static std::once_flag once;
  static const QORMMCodecTable* table = nullptr;
  std::call_once(once, [] {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&Codec), &self) == 0 || !self.dli_fname) return;
    std::string path = self.dli_fname;
    const size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kQORMMCodecModule;
    // Kept for the life of the process: encoders made from it may outlive
    // any one caller.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    auto entry = reinterpret_cast<QORMMCodecEntryFunction>(dlsym(module, kQORMMCodecEntry));
    if (entry) table = entry();
  });
  return table;
}

// An encoder of the codec module, with the stand-in's test hooks. The codec
// writes a recording of its own beside the file, which replaces the file
// under the whole-file rule once finalized: the file is never seen half
// written, and a recording that fails or is never finalized leaves it as it
// was.
class ModuleEncoder final : public QORMMVideoEncoder {
 public:
  ModuleEncoder(const QORMMCodecTable& codec, void* encoder, std::string file, std::string recording)
      : codec_(codec), encoder_(encoder), file_(std::move(file)), recording_(std::move(recording)) {}
  ~ModuleEncoder() override {
    codec_.close(encoder_);
    DropRecording();
  }
  ModuleEncoder(const ModuleEncoder&) = delete;
  ModuleEncoder& operator=(const ModuleEncoder&) = delete;

  HRESULT AddFrame(const unsigned char* pixels) override {
    if (pixels && failAddFrameFrom > 0 && frames_ + 1 >= failAddFrameFrom) return E_FAIL;
    const HRESULT hr = codec_.addFrame(encoder_, pixels);
    if (SUCCEEDED(hr)) ++frames_;
    return hr;
  }

  HRESULT FinalizeVideo() override {
    if (recording_.empty()) return E_FAIL;  // done already, or kept after a failure
    HRESULT hr = codec_.finalize(encoder_);
    if (failFinalize) hr = E_FAIL;
    if (FAILED(hr)) {
      // No whole video: nothing worth keeping.
      DropRecording();
      return E_FAIL;
    }
    // The recording becomes the file, renamed over it where it can: a disk
    // with room for the video once holds it. One that cannot take its place
    // is kept, and the failure says where.
    std::string why;
    if (FAILED(QORPlaceFile(file_, recording_, &why))) {
      kept_ = recording_ + " (" + why + ")";
      recording_.clear();
      return E_FAIL;
    }
    recording_.clear();
    return S_OK;
  }

  std::string KeptRecording() const override { return kept_; }

 private:
  void DropRecording() {
    if (!recording_.empty()) ::unlink(recording_.c_str());
    recording_.clear();
  }

  const QORMMCodecTable& codec_;
  void* encoder_;
  const std::string file_;
  std::string recording_;  // empty once placed or removed
  std::string kept_;       // the recording a failed placement left, and why
  int frames_ = 0;
};

}  // namespace

QORMMVideoEncoder::~QORMMVideoEncoder() = default;

void QORMMVideoEncoderTestHooks::SetFailures(int addFrameFrom, bool finalizeFails) {
  failAddFrameFrom = addFrameFrom;
  failFinalize = finalizeFails;
}

QORMMVideoEncoder* CreateEncoder(const QORMMVideoEncoderOptions& options, const QORString& file,
                                 const QORUnicodeString&) {
  if (!(options.frameRate >= 1.0f) || options.width == 0 || options.height == 0 || options.width % 2 != 0 ||
      options.height % 2 != 0 || file.IsEmpty())
    return nullptr;
  const QORMMCodecTable* codec = Codec();
  if (!codec) return nullptr;
  const QORMMCodecOptions codecOptions = {options.frameRate,
                                          options.quality,
                                          options.width,
                                          options.height,
                                          options.speedPreset.CastToCharPtr(),
                                          options.tuning.CastToCharPtr()};
  try {
    const std::string path = file.str();
    if (!MayBeReplaced(path)) return nullptr;
    const std::string recording = NewRecording(path);
    if (recording.empty()) return nullptr;
    void* encoder = codec->open(&codecOptions, recording.c_str());
    if (!encoder) {
      ::unlink(recording.c_str());
      return nullptr;
    }
    auto* made = new (std::nothrow) ModuleEncoder(*codec, encoder, path, recording);
    if (!made) {
      codec->close(encoder);
      ::unlink(recording.c_str());
    }
    return made;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
