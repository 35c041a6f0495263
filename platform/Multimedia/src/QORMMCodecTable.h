// What the multimedia library asks of its codec module, the shared object
// that brings in FFmpeg's libraries and loads only when a video is first
// encoded. Plain C across the module's edge: one entry, a table of calls on
// an opaque encoder.
#pragma once

#include <cstdint>

extern "C" {

struct QORMMCodecOptions {
  float frameRate;
  int32_t quality;
  uint32_t width;
  uint32_t height;
  const char* speedPreset;
  const char* tuning;
};

struct QORMMCodecTable {
  // An encoder writing file, or null when it cannot be made.
  void* (*open)(const QORMMCodecOptions* options, const char* file);
  // HRESULTs, as QORMMVideoEncoder's operations give them.
  int32_t (*addFrame)(void* encoder, const unsigned char* pixels);
  int32_t (*finalize)(void* encoder);
  void (*close)(void* encoder);
};

// The module's one export.
using QORMMCodecEntryFunction = const QORMMCodecTable* (*)();
constexpr char kQORMMCodecEntry[] = "QORMMCodecEntry";
constexpr char kQORMMCodecModule[] = "libQORMultimediaCodec.so";
}
