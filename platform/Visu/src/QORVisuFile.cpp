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
  // Checked before it is opened, and again once open (it may have changed).
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  std::string content;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // Grows as the data arrives, never past what a picture may hold.
    ok = content.size() + size_t(n) <= kMaxWholeFileSize;
    if (ok) content.append(buffer, size_t(n));
  }
  close(fd);
  if (ok) bytes.swap(content);
  return ok;
}

}  // namespace qorvisu
