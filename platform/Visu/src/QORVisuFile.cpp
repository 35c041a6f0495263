#include "QORVisuFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qorvisu {

ReplacementFile::ReplacementFile(const std::string& path) : path_(path) {
  if (path.empty()) return;
  std::string pattern = path + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  temp_ = pattern;
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    close(fd);
    unlink(temp_.c_str());
    temp_.clear();
  }
}

ReplacementFile::~ReplacementFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

bool ReplacementFile::Commit() {
  if (!stream_) return false;
  const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!flushed || !closed) return false;
  // mkstemp makes the file private to the owner; give it the mode a plain
  // new file would have.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temp_.c_str(), 0666 & ~mask);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string content;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  if (ok) bytes.swap(content);
  return ok;
}

}  // namespace qorvisu
