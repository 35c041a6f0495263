/*
 * Creates a file under a name not yet in use and removes it again unless its owner keeps it.
 * Create tries names until an exclusive open succeeds. Keep closes the file and hands over its
 * name, while Reset, which the destructor also runs, closes and unlinks what is still owned.
 */
#include "QORExclusiveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "QORFileUpdate.h"

namespace {
// Shared by all objects, so that threads of one process try different names.
std::atomic<unsigned long> sequence{0};
}  // namespace

QORExclusiveFile::~QORExclusiveFile() { Reset(); }

QORExclusiveFile::QORExclusiveFile(QORExclusiveFile&& other) noexcept
    : ops_(other.ops_), name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)) {
  // A moved-from string need not be empty, and a name left there would make the other object
  // unlink this one's file.
  other.name_.clear();
}

QORExclusiveFile& QORExclusiveFile::operator=(QORExclusiveFile&& other) noexcept {
  if (this != &other) {
    Reset();
    ops_ = other.ops_;
    name_ = std::move(other.name_);
    other.name_.clear();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool QORExclusiveFile::Create(const std::string& stem, const std::string& suffix, bool plainFirst,
                              const QORFileOperations* operations) {
  Reset();
  ops_ = operations ? operations : &QORSystemFileOperations();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    // With stem "a", suffix ".x", process 42 and sequence 7, plainFirst tries a.x and then
    // a.42.7.x; without it the first try is a42.7.x.
    if (attempt > 0 || !plainFirst)
      name += (plainFirst ? "." : "") + std::to_string(::getpid()) + "." + std::to_string(sequence++);
    name += suffix;
    // Never an existing file, never through a link planted under the name.
    const int fd = ops_->open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      name_ = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

int QORExclusiveFile::Close() {
  if (fd_ < 0) return 0;
  // The descriptor is forgotten before it is closed, so a close that fails is not repeated on a
  // number that may be in use again.
  return ops_->close(std::exchange(fd_, -1));
}

std::string QORExclusiveFile::Keep() {
  Close();
  return std::exchange(name_, std::string());
}

void QORExclusiveFile::Reset() {
  const int error = errno;  // a failure's reason outlives its clean-up
  Close();
  if (!name_.empty()) ::unlink(name_.c_str());
  name_.clear();
  errno = error;
}
