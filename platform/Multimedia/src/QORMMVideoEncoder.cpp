#include "QORMMVideoEncoder.h"

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "QORMMCodecTable.h"

namespace {

std::atomic<int> failAddFrameFrom{0};
std::atomic<bool> failFinalize{false};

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

// An encoder of the codec module, with the stand-in's test hooks.
class ModuleEncoder final : public QORMMVideoEncoder {
 public:
  ModuleEncoder(const QORMMCodecTable& codec, void* encoder) : codec_(codec), encoder_(encoder) {}
  ~ModuleEncoder() override { codec_.close(encoder_); }
  ModuleEncoder(const ModuleEncoder&) = delete;
  ModuleEncoder& operator=(const ModuleEncoder&) = delete;

  HRESULT AddFrame(const unsigned char* pixels) override {
    if (pixels && failAddFrameFrom > 0 && frames_ + 1 >= failAddFrameFrom) return E_FAIL;
    const HRESULT hr = codec_.addFrame(encoder_, pixels);
    if (SUCCEEDED(hr)) ++frames_;
    return hr;
  }

  HRESULT FinalizeVideo() override {
    const HRESULT hr = codec_.finalize(encoder_);
    return failFinalize ? E_FAIL : hr;
  }

 private:
  const QORMMCodecTable& codec_;
  void* encoder_;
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
  void* encoder = codec->open(&codecOptions, file.CastToCharPtr());
  if (!encoder) return nullptr;
  auto* made = new (std::nothrow) ModuleEncoder(*codec, encoder);
  if (!made) codec->close(encoder);
  return made;
}
