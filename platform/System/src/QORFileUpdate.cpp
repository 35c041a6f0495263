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
#include <string_view>

namespace {

int SystemOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
long SystemWrite(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }
int SystemFsync(int fd) { return ::fsync(fd); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRename(const char* from, const char* to) { return ::rename(from, to); }

const QORFileOperations kSystem = {&SystemOpen, &SystemWrite, &SystemFsync, &SystemClose, &SystemRename};

std::atomic<unsigned long> tempSequence{0};

// Puts the new content into the new file fd, named temp, beside the target.
using Fill = std::function<HRESULT(int fd, const std::string& temp)>;
// Makes the new content once the target is locked and checked (exists: a
// file is there).
using Prepare = std::function<HRESULT(const std::string& target, bool exists, Fill& fill)>;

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
  bool WriteAll(int fd, std::string_view text) {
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

  // A new file beside target that fill gave its content; its name in temp,
  // its descriptor in fd (open, for the caller to adjust and close). Never an
  // existing file or a link planted under the name.
  HRESULT WriteTemp(const std::string& target, const Fill& fill, std::string& temp, int& fd) {
    fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(tempSequence++);
      // Readable as the files were before (the umask applies).
      fd = ops_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail("cannot create a file beside " + target);
    const HRESULT filled = fill(fd, temp);
    if (FAILED(filled)) {
      ops_.close(fd);
      fd = -1;
      ::unlink(temp.c_str());
    }
    return filled;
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

  // Gives the new file (open as fd) the old file's owner; false when this
  // process cannot.
  bool KeepOwner(int fd, const struct stat& old) {
    return (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) ||
           ::fchown(fd, old.st_uid, old.st_gid) == 0;
  }

  // Rewrites target in place (same file, every name sees it) from the new
  // file copy (open as fd), which stays beside it, synced, while it is
  // written.
  HRESULT WriteInPlace(const std::string& target, const std::string& copy, int& fd) {
    RETURN_IF_FAILED(SyncAndClose(copy, fd));
    fd = ops_.open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return Discard(copy, fd, "cannot open " + copy);
    const int out = ops_.open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (out < 0) return Discard(copy, fd, "cannot open " + target);
    // The copy holds the new content: it stays for whoever finds the file cut.
    const std::string kept = " (its new content is in " + copy + ")";
    off_t size = 0;
    HRESULT hr = ForEachPiece(fd, copy, [&](std::string_view piece) -> HRESULT {
      if (!WriteAll(out, piece)) return Fail("cannot write " + target + kept);
      size += static_cast<off_t>(piece.size());
      return S_OK;
    });
    ops_.close(fd);
    fd = -1;
    if (SUCCEEDED(hr) && (::ftruncate(out, size) != 0 || ops_.fsync(out) != 0))
      hr = Fail("cannot write " + target + kept);
    if (FAILED(hr)) {
      ops_.close(out);
      return hr;
    }
    if (ops_.close(out) != 0) return Fail("cannot close " + target + kept);
    ::unlink(copy.c_str());
    return S_OK;
  }

  // Replaces target by the new file temp (open as fd), with the old file's
  // mode when there was one (its owner is already kept).
  HRESULT Replace(const std::string& target, const std::string& temp, int& fd, const struct stat* old) {
    // After the owner: a change of owner clears the set-id bits.
    if (old && ::fchmod(fd, old->st_mode & 07777) != 0)
      return Discard(temp, fd, "cannot set the mode of " + temp);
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
    // Grows as the data arrives, never beyond what the caller reads.
    const HRESULT hr = ForEachPiece(fd, target, [&](std::string_view piece) -> HRESULT {
      if (text.size() + piece.size() > maxSize) return QOR_E_FILE_TOO_LARGE;
      text.append(piece);
      return S_OK;
    });
    ::close(fd);
    return hr;
  }

  // Hands what fd (named name) holds to take, piece by piece, to its end:
  // the code of the first piece take refuses, or E_FAIL when fd cannot be
  // read.
  HRESULT ForEachPiece(int fd, const std::string& name,
                       const std::function<HRESULT(std::string_view)>& take) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail("cannot read " + name);
      if (n == 0) return S_OK;
      RETURN_IF_FAILED(take(std::string_view(buffer, static_cast<size_t>(n))));
    }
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

HRESULT Rewrite(const std::string& path, const Prepare& prepare, Update& u) {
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
  Fill fill;
  RETURN_IF_FAILED(prepare(target, exists, fill));

  std::string temp;
  int fd = -1;
  RETURN_IF_FAILED(u.WriteTemp(target, fill, temp, fd));
  // A file with other names, or whose owner a replacement cannot keep, is
  // rewritten in place, so every name keeps seeing the one file.
  if (exists && (old.st_nlink > 1 || !u.KeepOwner(fd, old)))
    RETURN_IF_FAILED(u.WriteInPlace(target, temp, fd));
  else
    RETURN_IF_FAILED(u.Replace(target, temp, fd, exists ? &old : nullptr));
  // The rename itself is durable only once the folder is synced.
  if (u.ops_.fsync(lock.get()) != 0) return u.Fail("cannot sync the folder " + folder);
  return S_OK;
}

// Runs one update with the calls of operations (the system's when null);
// what it throws becomes a code.
HRESULT Guarded(const QORFileOperations* operations, std::string* why,
                const std::function<HRESULT(Update& u)>& run) {
  try {
    Update u(operations ? *operations : kSystem, why);
    return run(u);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

const QORFileOperations& QORSystemFileOperations() { return kSystem; }

HRESULT QORUpdateFile(const std::string& path, const QORFileUpdater& update, size_t maxSize, std::string* why,
                      const QORFileOperations* operations) {
  return Guarded(operations, why, [&](Update& u) {
    std::string text;
    return Rewrite(
        path,
        [&](const std::string& target, bool exists, Fill& fill) -> HRESULT {
          std::string current;
          if (exists) RETURN_IF_FAILED(u.Read(target, maxSize, current));
          RETURN_IF_FAILED(update(exists ? &current : nullptr, text));
          fill = [&](int fd, const std::string& temp) {
            return u.WriteAll(fd, text) ? S_OK : u.Fail("cannot write " + temp);
          };
          return S_OK;
        },
        u);
  });
}

HRESULT QORReplaceFile(const std::string& path, const QORFileWriter& write, std::string* why,
                       const QORFileOperations* operations) {
  return Guarded(operations, why, [&](Update& u) {
    return Rewrite(
        path,
        [&](const std::string&, bool, Fill& fill) -> HRESULT {
          fill = [&](int, const std::string& temp) { return write(temp); };
          return S_OK;
        },
        u);
  });
}
