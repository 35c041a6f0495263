// ZephPluginLogTrace: diagnostic output to one file per named trace channel.
// The environment variable "ZephPluginLogTrace" names a channel-list file; the
// channels it lists (or all, with a line "ALL") and the unnamed channel get a
// file "ZephPluginLogTrace_<channel>_<local time>_<process id>.txt" in that
// file's folder. Nothing is added to what the caller formats; each call is one
// write and one flush. Without the variable every trace writes nothing.
#pragma once

#include <cstdio>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginLogTrace {
 public:
  ZephPluginLogTrace() = delete;

  // Into the unnamed channel, formatted by the C runtime.
  static void Trace(const char* format, ...);
  static void Trace(const wchar_t* format, ...);
  // Into a named channel (names match ignoring case).
  static void TraceEx(const ZephPluginString& channel, const char* format, ...);
  static void TraceEx(const ZephPluginString& channel, const wchar_t* format, ...);
  // Hexadecimal dump, max(bytesPerLine, 8) bytes a line: offset, bytes, then
  // the bytes as characters ("." below 32).
  static void Dump(unsigned char* data, unsigned size, int bytesPerLine);
  static void DumpEx(const ZephPluginString& channel, unsigned char* data, unsigned size, int bytesPerLine);
  // The channel has a file (or, with all channels on, now gets one).
  static bool IsActivated(const ZephPluginString& channel);

 private:
  // The channel's open file, or null; the state is read on first use.
  static FILE* GetFile(const ZephPluginString& channel);
  // The file path of a channel; false for a channel name that is not a plain
  // file-name part (it gets no file).
  static bool GetPath(const ZephPluginString& folder, const ZephPluginString& channel,
                      ZephPluginString& path);
};
