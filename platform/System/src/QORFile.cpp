// Handles of the file functions: a process-wide table of stdio streams.
#include "QORFile.h"

#include <cstdio>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

struct FileTable {
  std::mutex lock;
  std::unordered_map<uint32_t, FILE*> files;
  uint32_t next = 1;  // 0 is never a handle
};

FileTable& Table() {
  static FileTable table;
  return table;
}

FILE* Find(uint32_t handle) {
  FileTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.files.find(handle);
  // The lock covers the lookup only, so a slow read on one handle does not hold up the others.
  return it == t.files.end() ? nullptr : it->second;
}

}  // namespace

QORLibStatus QORFOpen(const char* path, const char* mode, uint32_t* handle) {
  if (!path || !mode || !handle) return QORLibError;
  FILE* f = std::fopen(path, mode);
  if (!f) return QORLibError;
  FileTable& t = Table();
  // The search that follows skips 0 and numbers still open: with handle 1 open and the counter
  // wrapped to 0, the new handle is 2.
  std::lock_guard<std::mutex> guard(t.lock);
  while (t.next == 0 || t.files.count(t.next)) ++t.next;
  *handle = t.next++;
  t.files[*handle] = f;
  return QORLibSuccess;
}

QORLibStatus QORFRead(uint32_t handle, void* buffer, uint32_t size, uint32_t* count) {
  FILE* f = Find(handle);
  if (!f || (!buffer && size) || !count) return QORLibError;
  const size_t n = std::fread(buffer, 1, size, f);
  // A short count without a stream error is the end of the file, and succeeds: asking for 100
  // bytes of a 30-byte file reports 30.
  if (n < size && std::ferror(f)) return QORLibError;
  *count = static_cast<uint32_t>(n);
  return QORLibSuccess;
}

QORLibStatus QORFWrite(uint32_t handle, const void* buffer, uint32_t size, uint32_t* count) {
  FILE* f = Find(handle);
  if (!f || (!buffer && size) || !count) return QORLibError;
  const size_t n = std::fwrite(buffer, 1, size, f);
  // Unlike a short read, a short write is a failure, and the count is not set.
  if (n < size) return QORLibError;
  *count = static_cast<uint32_t>(n);
  return QORLibSuccess;
}

QORLibStatus QORFSeek(uint32_t handle, uint32_t offset, QORFOrigin origin) {
  FILE* f = Find(handle);
  if (!f) return QORLibError;
  if (origin != QORFOriginBegin && origin != QORFOriginEnd) return QORLibError;
  const int whence = origin == QORFOriginBegin ? SEEK_SET : SEEK_END;
  // The offset is unsigned, so counted from the end it reaches the end itself or a place beyond
  // it, never back into the file.
  return fseeko(f, static_cast<off_t>(offset), whence) == 0 ? QORLibSuccess : QORLibError;
}

QORLibStatus QORFTell(uint32_t handle, uint32_t* position) {
  FILE* f = Find(handle);
  if (!f || !position) return QORLibError;
  const off_t p = ftello(f);
  // A position of 4 GiB or more does not fit the 32-bit result and fails instead of being cut.
  if (p < 0 || static_cast<uint64_t>(p) > std::numeric_limits<uint32_t>::max()) return QORLibError;
  *position = static_cast<uint32_t>(p);
  return QORLibSuccess;
}

QORLibStatus QORFClose(uint32_t handle) {
  FILE* f = nullptr;
  {
    FileTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.files.find(handle);
    if (it == t.files.end()) return QORLibError;
    f = it->second;
    // Taken out under the lock, so of two callers closing the same handle only one reaches fclose.
    t.files.erase(it);
  }
  // Closing writes out what is still buffered, so it can fail on a full disk. The handle is gone
  // even then.
  return std::fclose(f) == 0 ? QORLibSuccess : QORLibError;
}
