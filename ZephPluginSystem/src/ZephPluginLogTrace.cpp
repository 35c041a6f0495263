#include "ZephPluginLogTrace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <new>

#include "ZephPluginEnvironment.h"
#include "ZephPluginGlobalMutex.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginStringMapV.h"
#include "ZephPluginUnique.h"

namespace {

// Process-wide trace state. The named mutex exists from library load and
// serialises channel lookup across every process that traces; the rest is
// filled by the first lookup.
struct TraceState {
  ZephPluginGlobalMutex mutex{ZephPluginString(L"ZephPluginLogTrace")};
  ZephPluginString folder;
  ZephPluginStringMapV files;  // channel -> FILE*, null when it failed to open
  bool allChannels = false;
  bool initialised = false;

  ~TraceState() {
    ZephPluginString channel;
    void* file = nullptr;
    int bucket = 0, position = 0;
    while (files.GetNext(channel, file, bucket, position)) {
      if (file) std::fclose(static_cast<FILE*>(file));
    }
  }
};

TraceState g_trace;

// The whole file; false when it cannot be opened.
bool ReadWholeFile(const ZephPluginString& path, ZephPluginMemoryBuffer& content) {
  ZephPluginUniqueFile file(_wfopen(path.GetWideCharPtr(), L"rb"));
  if (!file.valid()) return false;
  unsigned char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    content.Append(chunk, static_cast<unsigned>(n));
  }
  return true;
}

// Characters that would make a channel name leave the trace folder or name
// no file.
bool IsPlainNamePart(const ZephPluginString& name) {
  const wchar_t* text = name.GetWideCharPtr();
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c)) return false;
  }
  return true;
}

void DumpInto(FILE* file, const unsigned char* data, unsigned size, int bytesPerLine) {
  if (!file || !data) return;
  const unsigned perLine = bytesPerLine < 8 ? 8u : static_cast<unsigned>(bytesPerLine);
  for (unsigned offset = 0; offset < size; offset += perLine) {
    const unsigned count = size - offset < perLine ? size - offset : perLine;
    std::fprintf(file, "%08xh: ", offset);
    for (unsigned i = 0; i < perLine; ++i) {
      if (i < count) {
        std::fprintf(file, "%02x ", data[offset + i]);
      } else {
        std::fputs("   ", file);
      }
    }
    for (unsigned i = 0; i < count; ++i) {
      const unsigned char c = data[offset + i];
      std::fprintf(file, "%c", c < 32 ? '.' : c);
    }
    std::fputs("\r\n", file);
    std::fflush(file);
  }
}

}  // namespace

bool ZephPluginLogTrace::GetPath(const ZephPluginString& folder, const ZephPluginString& channel,
                                 ZephPluginString& path) {
  if (!IsPlainNamePart(channel)) return false;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (!local || std::strftime(stamp, sizeof stamp, "%Y.%m.%d-%H.%M.%S", local) == 0) return false;
  // Folder and channel in the ANSI code page, as the trace files have always
  // been named.
  const char* folderText = folder.GetCharPtr();
  const char* channelText = channel.GetCharPtr();
  const size_t size = std::strlen(folderText) + std::strlen(channelText) + 96;
  char* text = new (std::nothrow) char[size];
  if (!text) return false;
  const int n = std::snprintf(text, size, "%sZephPluginLogTrace_%s_%s_%d.txt", folderText, channelText, stamp,
                              static_cast<int>(GetCurrentProcessId()));
  if (n > 0) path.Assign(text, n, false);
  delete[] text;
  return n > 0;
}

FILE* ZephPluginLogTrace::GetFile(const ZephPluginString& channel) {
  ZephPluginGlobalMutexLocker lock(&g_trace.mutex);

  // Opens (creates or truncates) the channel's file and records it, null
  // when it cannot be opened.
  auto open = [](const ZephPluginString& name) -> FILE* {
    ZephPluginString path;
    FILE* file = GetPath(g_trace.folder, name, path) ? _wfopen(path.GetWideCharPtr(), L"wb") : nullptr;
    g_trace.files.Put(name, file);
    return file;
  };

  if (!g_trace.initialised) {
    g_trace.initialised = true;
    g_trace.files.SetIgnoreCase(true);
    ZephPluginString listPath;
    if (ZephPluginEnvironment::Get(L"ZephPluginLogTrace", listPath)) {
      const int slash = listPath.LastIndexOf(L'\\');
      ZephPluginMemoryBuffer content;
      if (slash >= 0 && ReadWholeFile(listPath, content)) {
        g_trace.folder = listPath.SubString(0, slash + 1);
        const char* text = reinterpret_cast<const char*>(content.GetData(false));
        const unsigned size = content.GetSize();
        unsigned start = 0;
        while (start < size) {
          unsigned end = start;
          while (end < size && text[end] != '\n') ++end;
          unsigned stop = end;
          while (stop > start && (text[stop - 1] == '\r' || text[stop - 1] == '\n')) --stop;
          if (stop > start) {
            const ZephPluginString line(text + start, static_cast<int>(stop - start), false);
            void* known = nullptr;
            if (line.EqualsIgnoreCase(L"ALL")) {
              g_trace.allChannels = true;
            } else if (!line.IsEmpty() && !g_trace.files.Get(line, known)) {
              open(line);
            }
          }
          start = end + 1;
        }
        open(ZephPluginString());
      }
    }
  }

  void* file = nullptr;
  if (g_trace.files.Get(channel, file)) return static_cast<FILE*>(file);
  if (!g_trace.allChannels) return nullptr;
  return open(channel);
}

void ZephPluginLogTrace::Trace(const char* format, ...) {
  FILE* file = format ? GetFile(ZephPluginString()) : nullptr;
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fflush(file);
}

void ZephPluginLogTrace::Trace(const wchar_t* format, ...) {
  FILE* file = format ? GetFile(ZephPluginString()) : nullptr;
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfwprintf(file, format, args);
  va_end(args);
  std::fflush(file);
}

void ZephPluginLogTrace::TraceEx(const ZephPluginString& channel, const char* format, ...) {
  FILE* file = format ? GetFile(channel) : nullptr;
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fflush(file);
}

void ZephPluginLogTrace::TraceEx(const ZephPluginString& channel, const wchar_t* format, ...) {
  FILE* file = format ? GetFile(channel) : nullptr;
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfwprintf(file, format, args);
  va_end(args);
  std::fflush(file);
}

void ZephPluginLogTrace::Dump(unsigned char* data, unsigned size, int bytesPerLine) {
  if (!data || size == 0) return;
  DumpInto(GetFile(ZephPluginString()), data, size, bytesPerLine);
}

void ZephPluginLogTrace::DumpEx(const ZephPluginString& channel, unsigned char* data, unsigned size,
                                int bytesPerLine) {
  if (!data || size == 0) return;
  DumpInto(GetFile(channel), data, size, bytesPerLine);
}

bool ZephPluginLogTrace::IsActivated(const ZephPluginString& channel) { return GetFile(channel) != nullptr; }
