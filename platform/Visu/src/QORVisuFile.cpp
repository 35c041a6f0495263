#include "QORVisuFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "QORFileUpdate.h"

namespace qorvisu {

namespace {

// Writes the whole content through write into a stream opened on path.
bool WriteStream(const std::string& path, const std::function<bool(FILE* out)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write(file) && std::fflush(file) == 0 && !std::ferror(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::function<bool(FILE* out)>& write) {
  if (path.empty()) return false;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) return WriteStream(path, write);
  return SUCCEEDED(QORReplaceFile(path, [&](const std::string& temporary) -> HRESULT {
    return WriteStream(temporary, write) ? S_OK : E_FAIL;
  }));
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // Never past what a picture may hold; a pipe or a device is refused before
  // it is opened, and a picture rewritten in place is read whole.
  std::string content;
  if (QORReadFile(path, kMaxWholeFileSize, content) != S_OK) return false;
  bytes.swap(content);
  return true;
}

}  // namespace qorvisu
