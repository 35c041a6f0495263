// H.264 video encoder of the platform's multimedia libraries: frames of
// three colour bytes per pixel (red, green, blue; rows from the top) coded
// into an MP4 file.
#pragma once

#include <cstdint>
#include <string>

#include "QORString.h"
#include "QORTypes.h"

#define QOR_MM_API __attribute__((visibility("default")))

// What CreateEncoder takes, in the platform's field order.
struct QORMMVideoEncoderOptions {
  uint8_t reserved = 0;
  float frameRate = 0.0f;  // frames a second
  int32_t flag1 = 1;
  int32_t flag2 = 1;
  QORString speedPreset;  // x264 preset, e.g. "veryfast"
  QORString tuning;       // x264 tuning, e.g. "zerolatency"
  int32_t quality = 23;   // constant rate factor
  uint32_t width = 0;
  uint32_t height = 0;
};

class QOR_MM_API QORMMVideoEncoder {
 public:
  virtual ~QORMMVideoEncoder();
  // Codes one frame of width * height * 3 bytes. E_POINTER for null pixels,
  // E_FAIL when coding or writing fails or the video was finalized.
  virtual HRESULT AddFrame(const unsigned char* pixels) = 0;
  // Flushes the coder, writes the end of the video and puts it in the file;
  // E_FAIL when that fails, the file refuses it or it was done already.
  // Destroying the encoder without it leaves the file as it was.
  virtual HRESULT FinalizeVideo() = 0;
  // After a FinalizeVideo that coded the whole video but could not put it in
  // the file: where the video was kept, and why it is not the file (empty
  // otherwise). The caller then owns that file.
  virtual std::string KeptRecording() const { return {}; }
};

// A new encoder writing file, which the caller owns and destroys; null when
// the options cannot be coded (a rate below 1, a size that is zero or odd,
// an unknown preset) or the file cannot be written. The video is recorded
// beside the file under a name of its own and, once finalized, becomes the
// file under the rule of the whole-file writers (QORFileUpdate.h, by a
// rename where it can: no second copy); a recording that cannot take the
// file's place is kept (KeptRecording). A file that rule refuses (a link
// that leads nowhere, no plain file, a file nobody may write) is refused
// here, before anything is recorded. directory is the folder the caller
// writes into (informative).
QOR_MM_API QORMMVideoEncoder* CreateEncoder(const QORMMVideoEncoderOptions& options, const QORString& file,
                                            const QORUnicodeString& directory);

// Test hook of the encoder stand-in: encoders fail AddFrame from the frame of
// number addFrameFrom on (1 = the first; 0, the default, never) and fail
// FinalizeVideo when finalizeFails is set. Off until a test sets it.
class QOR_MM_API QORMMVideoEncoderTestHooks {
 public:
  static void SetFailures(int addFrameFrom, bool finalizeFails);

 private:
  QORMMVideoEncoderTestHooks() = delete;
};
