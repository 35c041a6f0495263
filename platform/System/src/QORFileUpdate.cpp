#include "QORFileUpdate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int SystemOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
long SystemWrite(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }
int SystemFsync(int fd) { return ::fsync(fd); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRename(const char* from, const char* to) { return ::rename(from, to); }

const QORFileOperations kSystem = {&SystemOpen, &SystemWrite, &SystemFsync, &SystemClose, &SystemRename};

std::atomic<unsigned long> tempSequence{0};

// One update: the calls, and why the last one failed.
class Update {
 public:
  Update(const QORFileOperations& ops, std::string* why) : ops_(ops), why_(why) {}

  HRESULT Fail(const std::string& what) {
    const int error = errno;
    if (why_) *why_ = what + ": " + std::strerror(error);
    return E_FAIL;
  }

  // All of text to fd.
  bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      const long n = ops_.write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // A new file beside target holding text, synced; its name in temp, its
  // descriptor in fd (open, for the caller to adjust and close). Never an
  // existing file or a link planted under the name.
  HRESULT WriteTemp(const std::string& target, const std::string& text, std::string& temp, int& fd) {
    fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(tempSequence++);
      // Readable as the files were before (the umask applies).
      fd = ops_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail("cannot create a file beside " + target);
    if (!WriteAll(fd, text)) return Discard(temp, fd, "cannot write " + temp);
    return S_OK;
  }

  HRESULT Discard(const std::string& temp, int& fd, const std::string& what) {
    const HRESULT hr = Fail(what);
    if (fd >= 0) ops_.close(fd);
    fd = -1;
    ::unlink(temp.c_str());
    return hr;
  }

  HRESULT SyncAndClose(const std::string& temp, int& fd) {
    if (ops_.fsync(fd) != 0) return Discard(temp, fd, "cannot sync " + temp);
    const int closing = fd;
    fd = -1;
    if (ops_.close(closing) != 0) {
      const HRESULT hr = Fail("cannot close " + temp);
      ::unlink(temp.c_str());
      return hr;
    }
    return S_OK;
  }

  // Rewrites target in place (same file, every name sees it), a synced copy
  // of text beside it while it is written.
  HRESULT WriteInPlace(const std::string& target, const std::string& text) {
    std::string copy;
    int fd = -1;
    RETURN_IF_FAILED(WriteTemp(target, text, copy, fd));
    RETURN_IF_FAILED(SyncAndClose(copy, fd));
    fd = ops_.open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return Discard(copy, fd, "cannot open " + target);
    if (!WriteAll(fd, text) || ::ftruncate(fd, static_cast<off_t>(text.size())) != 0 || ops_.fsync(fd) != 0) {
      // The copy holds the new text: it stays for whoever finds the file cut.
      const HRESULT hr = Fail("cannot write " + target + " (its new text is in " + copy + ")");
      ops_.close(fd);
      return hr;
    }
    const bool closed = ops_.close(fd) == 0;
    if (!closed) return Fail("cannot close " + target + " (its new text is in " + copy + ")");
    ::unlink(copy.c_str());
    return S_OK;
  }

  // Replaces target by a new file holding text, with the old file's owner
  // and mode when there was one. S_FALSE when the owner cannot be kept
  // (nothing was changed).
  HRESULT Replace(const std::string& target, const std::string& text, const struct stat* old) {
    std::string temp;
    int fd = -1;
    RETURN_IF_FAILED(WriteTemp(target, text, temp, fd));
    if (old) {
      if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
          ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        Discard(temp, fd, "");
        return S_FALSE;
      }
      // After the owner: a change of owner clears the set-id bits.
      if (::fchmod(fd, old->st_mode & 07777) != 0) return Discard(temp, fd, "cannot set the mode of " + temp);
    }
    RETURN_IF_FAILED(SyncAndClose(temp, fd));
    if (ops_.rename(temp.c_str(), target.c_str()) != 0) {
      const HRESULT hr = Fail("cannot rename " + temp + " to " + target);
      ::unlink(temp.c_str());
      return hr;
    }
    return S_OK;
  }

  HRESULT Read(const std::string& target, size_t maxSize, std::string& text) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail("cannot open " + target);
    text.clear();
    char buffer[1 << 16];
    HRESULT hr = S_OK;
    // Grows as the data arrives, never beyond what the caller reads.
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        hr = Fail("cannot read " + target);
        break;
      }
      if (n == 0) break;
      if (text.size() + static_cast<size_t>(n) > maxSize) {
        hr = QOR_E_FILE_TOO_LARGE;
        break;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return hr;
  }

  const QORFileOperations& ops_;

 private:
  std::string* why_;
};

// Holds the advisory lock of a folder (and its descriptor, which also syncs
// the folder) until it ends.
class FolderLock {
 public:
  FolderLock(const QORFileOperations& ops, const std::string& folder) : ops_(ops) {
    fd_ = ops_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd_ < 0) return;
    int locked;
    while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int error = errno;
      ops_.close(fd_);
      fd_ = -1;
      errno = error;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ops_.close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int get() const { return fd_; }

 private:
  const QORFileOperations& ops_;
  int fd_ = -1;
};

HRESULT UpdateFile(const std::string& path, const QORFileUpdater& update, size_t maxSize, Update& u) {
  if (path.empty()) return E_INVALIDARG;
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return u.Fail(path + " links to no file");
    target = resolved;
    std::free(resolved);
  }
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const FolderLock lock(u.ops_, folder);
  if (lock.get() < 0) return u.Fail("cannot lock the folder " + folder);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return u.Fail("cannot reach " + target);
  if (exists && !S_ISREG(old.st_mode)) {
    errno = EISDIR;
    return u.Fail(target + " is no plain file");
  }
  if (exists && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
    return QOR_E_READONLY_FILE;
  std::string current;
  if (exists) RETURN_IF_FAILED(u.Read(target, maxSize, current));
  std::string text;
  RETURN_IF_FAILED(update(exists ? &current : nullptr, text));

  HRESULT hr = S_FALSE;
  if (!exists || old.st_nlink <= 1) hr = u.Replace(target, text, exists ? &old : nullptr);
  if (hr == S_FALSE) hr = u.WriteInPlace(target, text);
  RETURN_IF_FAILED(hr);
  // The rename itself is durable only once the folder is synced.
  if (u.ops_.fsync(lock.get()) != 0) return u.Fail("cannot sync the folder " + folder);
  return S_OK;
}

}  // namespace

const QORFileOperations& QORSystemFileOperations() { return kSystem; }

HRESULT QORUpdateFile(const std::string& path, const QORFileUpdater& update, size_t maxSize, std::string* why,
                      const QORFileOperations* operations) {
  try {
    Update u(operations ? *operations : kSystem, why);
    return UpdateFile(path, update, maxSize, u);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
