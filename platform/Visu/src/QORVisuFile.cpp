#include "QORVisuFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qorvisu {

ReplacementFile::ReplacementFile(const std::string& path) : path_(path) {
  if (path.empty()) return;
  // The file a link names is the one replaced; the link stays.
  if (char* target = realpath(path.c_str(), nullptr)) {
    path_ = target;
    free(target);
  }
  struct stat status;
  if (stat(path_.c_str(), &status) == 0) {
    if (S_ISCHR(status.st_mode)) {
      // Renaming over a device would put a file in its place.
      stream_ = std::fopen(path_.c_str(), "wb");
      return;
    }
    // A folder cannot take a picture, and a pipe would wait for a reader.
    if (!S_ISREG(status.st_mode)) return;
    replaces_ = true;
    mode_ = status.st_mode & 07777;
    owner_ = status.st_uid;
    group_ = status.st_gid;
  }
  // The name is made before the file, so that nothing can fail between
  // making the file and owning it.
  temp_ = path_ + ".XXXXXX";
  const int fd = mkstemp(temp_.data());
  if (fd < 0) {
    temp_.clear();
    return;
  }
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
  if (temp_.empty()) {
    committed_ = true;  // written in place
    return true;
  }
  // mkstemp makes the file private to the owner; give it the mode of the
  // file it replaces, or the one a plain new file would have.
  if (replaces_) {
    if (chown(temp_.c_str(), owner_, group_) != 0) {
      // Only the owner's own files can keep their owner; others become ours.
    }
    chmod(temp_.c_str(), mode_);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp_.c_str(), 0666 & ~mask);
  }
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
