#include "QORFileUpdate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "QORExclusiveFile.h"

namespace {

int SystemOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
long SystemWrite(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }
int SystemFsync(int fd) { return ::fsync(fd); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRename(const char* from, const char* to) { return ::rename(from, to); }
long long SystemNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const QORFileOperations kSystem = {&SystemOpen,  &SystemWrite,  &SystemFsync,
                                   &SystemClose, &SystemRename, &SystemNow};

// Copies run in pieces this large: few calls for a movie, little memory.
constexpr size_t kPiece = size_t(1) << 20;

std::string JournalOf(const std::string& target) { return target + ".qor-journal"; }

std::string FolderOf(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
}

// The file that path names through a link; false (errno set) when the link
// leads nowhere.
bool Resolve(const std::string& path, std::string& target) {
  target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return false;
  target = resolved;
  std::free(resolved);
  return true;
}

// Owns a descriptor opened here.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void swap(Descriptor& other) { std::swap(fd_, other.fd_); }
  // Closes now: close's result.
  int reset() {
    if (fd_ < 0) return 0;
    const int error = errno;
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed == 0) errno = error;
    return closed;
  }

 private:
  int fd_;
};

// Folders whose lock this thread holds: a reader inside an updater reads
// under the writer's lock instead of waiting for it (flock would refuse a
// second descriptor of the same process).
// Plain data, with no destructor: a reader may run while the thread's or the
// process's objects are destroyed (a setting saved at exit).
struct HeldFolders {
  std::pair<dev_t, ino_t> ids[8];
  int count;
  bool Holds(const std::pair<dev_t, ino_t>& id) const {
    return std::find(ids, ids + count, id) != ids + count;
  }
  bool Add(const std::pair<dev_t, ino_t>& id) {
    if (count == int(std::size(ids))) return false;
    ids[count++] = id;
    return true;
  }
  void Remove(const std::pair<dev_t, ino_t>& id) {
    std::pair<dev_t, ino_t>* at = std::find(ids, ids + count, id);
    if (at != ids + count) *at = ids[--count];
  }
};
thread_local HeldFolders heldFolders;

// Holds the advisory lock of a folder (and its descriptor, which also syncs
// the folder) until it ends. The wait for it is bounded.
class FolderLock {
 public:
  FolderLock(const QORFileOperations& ops, const std::string& folder, bool exclusive) : ops_(ops) {
    fd_ = ops_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd_ < 0) return;
    struct stat status {};
    if (::fstat(fd_, &status) == 0) {
      id_ = {status.st_dev, status.st_ino};
      if (heldFolders.Holds(id_)) {
        held_ = true;  // by this thread, already
        return;
      }
    }
    // The clock is read only once the lock is found taken.
    long long start = -1;
    useconds_t pause = 1000;
    for (;;) {
      if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) break;
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EWOULDBLOCK && start < 0) start = Now();
      if (error != EWOULDBLOCK || Now() - start >= QORFileLockPatienceMs) {
        timedOut_ = error == EWOULDBLOCK;
        ops_.close(fd_);
        fd_ = -1;
        errno = error;
        return;
      }
      ::usleep(pause);
      pause = std::min<useconds_t>(pause * 2, 50000);
    }
    registered_ = heldFolders.Add(id_);
  }
  ~FolderLock() {
    if (registered_) heldFolders.Remove(id_);
    if (fd_ >= 0) ops_.close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int get() const { return fd_; }
  bool timedOut() const { return timedOut_; }

 private:
  long long Now() const { return ops_.now ? ops_.now() : SystemNow(); }

  const QORFileOperations& ops_;
  int fd_ = -1;
  std::pair<dev_t, ino_t> id_{};
  bool held_ = false;
  bool registered_ = false;
  bool timedOut_ = false;
};

// The journal's first line names the file it belongs to and the length of
// the old content that follows it: a journal of another file, or one cut
// short, is never put back.
std::string JournalHeader(const struct stat& file) {
  char line[96];
  std::snprintf(line, sizeof line, "QORJOURNAL1 %" PRIuMAX " %" PRIuMAX " %" PRIdMAX "\n",
                uintmax_t(file.st_dev), uintmax_t(file.st_ino), intmax_t(file.st_size));
  return line;
}

// The old content's length when the journal open as fd (positioned after its
// header on success) belongs to file; -1 when it does not.
off_t JournalFor(int fd, const struct stat& file) {
  char line[96] = {};
  const ssize_t n = ::pread(fd, line, sizeof line - 1, 0);
  if (n <= 0) return -1;
  const char* end = static_cast<const char*>(std::memchr(line, '\n', size_t(n)));
  if (!end) return -1;
  uintmax_t dev = 0, ino = 0;
  intmax_t size = -1;
  if (std::sscanf(line, "QORJOURNAL1 %" SCNuMAX " %" SCNuMAX " %" SCNdMAX, &dev, &ino, &size) != 3 ||
      dev != uintmax_t(file.st_dev) || ino != uintmax_t(file.st_ino) || size < 0)
    return -1;
  const off_t header = end - line + 1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size != header + size) return -1;
  if (::lseek(fd, header, SEEK_SET) != header) return -1;
  return off_t(size);
}

// One update or read: the calls, and why the last one failed.
class Update {
 public:
  Update(const QORFileOperations& ops, std::string* why) : ops_(ops), why_(why) {}

  HRESULT Fail(const std::string& what, HRESULT code = E_FAIL) {
    const int error = errno;
    if (why_) *why_ = what + ": " + std::strerror(error);
    return code;
  }
  HRESULT Say(const std::string& what, HRESULT code) {
    if (why_) *why_ = what;
    return code;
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

  // What is left of from (read from its position) appended to to; false
  // (errno set, *toFailed telling which side) when either fails.
  bool Copy(int from, int to, off_t& copied, bool* toFailed = nullptr) {
    if (!buffer_) buffer_.reset(new char[kPiece]);
    copied = 0;
    for (;;) {
      const ssize_t n = ::read(from, buffer_.get(), kPiece);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (toFailed) *toFailed = false;
        return false;
      }
      if (n == 0) return true;
      if (!WriteAll(to, std::string_view(buffer_.get(), size_t(n)))) {
        if (toFailed) *toFailed = true;
        return false;
      }
      copied += n;
    }
  }

  // Reads what fd holds from its position into text, never beyond maxSize.
  HRESULT ReadAll(int fd, const std::string& name, size_t maxSize, std::string& text) {
    if (!buffer_) buffer_.reset(new char[kPiece]);
    text.clear();
    for (;;) {
      const ssize_t n = ::read(fd, buffer_.get(), kPiece);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail("cannot read " + name);
      if (n == 0) return S_OK;
      // Grows as the data arrives, never beyond what the caller reads.
      if (size_t(n) > maxSize - text.size())
        return Say(name + " is larger than is read", QOR_E_FILE_TOO_LARGE);
      text.append(buffer_.get(), size_t(n));
    }
  }

  // Opens name for reading when it is a plain file, and only then: a pipe
  // would wait for a writer, a device would never end. Examined before it is
  // opened, and the file opened checked again. S_FALSE when there is none.
  HRESULT OpenPlain(const std::string& name, Descriptor& fd, struct stat& status) {
    if (::stat(name.c_str(), &status) != 0) return errno == ENOENT ? S_FALSE : Fail("cannot reach " + name);
    if (!S_ISREG(status.st_mode)) return Say(name + " is no plain file", QOR_E_NOT_PLAIN_FILE);
    const int opened = ops_.open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (opened < 0) return errno == ENOENT ? S_FALSE : Fail("cannot open " + name);
    Descriptor owned(opened);
    if (::fstat(opened, &status) != 0) return Fail("cannot reach " + name);
    if (!S_ISREG(status.st_mode)) return Say(name + " is no plain file", QOR_E_NOT_PLAIN_FILE);
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    owned.swap(fd);
    return S_OK;
  }

  // Reads target as a writer left it: its journal's old content when a
  // write in place was cut. Runs under the folder's lock.
  HRESULT ReadSettled(const std::string& target, size_t maxSize, std::string& text) {
    Descriptor file;
    struct stat status {};
    const HRESULT opened = OpenPlain(target, file, status);
    if (opened != S_OK) return opened;
    Descriptor journal(::open(JournalOf(target).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (journal.get() >= 0 && JournalFor(journal.get(), status) >= 0)
      return ReadAll(journal.get(), JournalOf(target), maxSize, text);
    return ReadAll(file.get(), target, maxSize, text);
  }

  HRESULT SyncFolder(const FolderLock& lock, const std::string& folder) {
    return ops_.fsync(lock.get()) == 0 ? S_OK : Fail("cannot sync the folder " + folder);
  }

  // Writes the content of from (from its position) over target open as out,
  // to its length, synced.
  bool Overwrite(int from, int out, bool* toFailed = nullptr) {
    off_t size = 0;
    if (::lseek(out, 0, SEEK_SET) != 0 || !Copy(from, out, size, toFailed)) return false;
    if (toFailed) *toFailed = true;
    return ::ftruncate(out, size) == 0 && ops_.fsync(out) == 0;
  }

  // Puts back the old content of target from its journal, if a write in
  // place left one, and removes the journal. A journal that belongs to no
  // longer this file is stale: removed.
  HRESULT Recover(const std::string& target, const FolderLock& lock, const std::string& folder) {
    const std::string journalName = JournalOf(target);
    Descriptor journal(ops_.open(journalName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
    if (journal.get() < 0) return errno == ENOENT ? S_OK : Fail("cannot open " + journalName);
    struct stat status {};
    const Descriptor out(ops_.open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
    if (out.get() < 0 && errno != ENOENT)
      return Fail(target + " was cut by a write that did not end, and cannot be opened to put back " +
                  journalName);
    if (out.get() >= 0 && ::fstat(out.get(), &status) == 0 && S_ISREG(status.st_mode) &&
        JournalFor(journal.get(), status) >= 0 && !Overwrite(journal.get(), out.get()))
      return Fail(target + " was cut by a write that did not end, and its content in " + journalName +
                  " cannot be put back");
    if (::unlink(journalName.c_str()) != 0) return Fail("cannot remove " + journalName);
    RemoveLeftovers(target, folder);
    return SyncFolder(lock, folder);
  }

  // The files a writer of target that died left beside it: its new content
  // and its unfinished journal, named target + ".tmp" or ".qor-old", the
  // process and a number. Under the folder's lock no living writer of target
  // has one.
  static void RemoveLeftovers(const std::string& target, const std::string& folder) {
    const std::string base = target.substr(target.find_last_of('/') + 1);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    if (!listing) return;
    const auto numbered = [](std::string_view rest) {
      const size_t dot = rest.find('.');
      return dot != 0 && dot != std::string_view::npos && dot + 1 < rest.size() &&
             rest.find_first_not_of("0123456789.") == std::string_view::npos &&
             rest.find('.', dot + 1) == std::string_view::npos;
    };
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(listing.get())) {
      const std::string_view name = entry->d_name;
      if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
      const std::string_view rest = name.substr(base.size());
      for (const std::string_view kind : {std::string_view(".tmp"), std::string_view(".qor-old")})
        if (rest.size() > kind.size() && rest.compare(0, kind.size(), kind) == 0 &&
            numbered(rest.substr(kind.size())))
          leftovers.emplace_back(folder + "/" + std::string(name));
    }
    for (const std::string& leftover : leftovers) ::unlink(leftover.c_str());
  }

  // Saves target's content (open as in, described by old) whole in its
  // journal, synced, before target is written in place.
  HRESULT WriteJournal(const std::string& target, int in, const struct stat& old, const FolderLock& lock,
                       const std::string& folder) {
    QORExclusiveFile made;
    if (!made.Create(target + ".qor-old", "", false, &ops_))
      return Fail("cannot create a file beside " + target);
    off_t copied = 0;
    if (!WriteAll(made.fd(), JournalHeader(old)) || ::lseek(in, 0, SEEK_SET) != 0 ||
        !Copy(in, made.fd(), copied))
      return Fail("cannot save the content of " + target + " in " + made.name());
    if (copied != old.st_size) {
      errno = EAGAIN;
      return Fail(target + " changed while it was saved");
    }
    if (ops_.fsync(made.fd()) != 0) return Fail("cannot sync " + made.name());
    if (made.Close() != 0) return Fail("cannot close " + made.name());
    if (ops_.rename(made.name().c_str(), JournalOf(target).c_str()) != 0)
      return Fail("cannot rename " + made.name() + " to " + JournalOf(target));
    made.Forget();
    return SyncFolder(lock, folder);
  }

  // Rewrites target in place (same file, every name sees it) from the new
  // content, open as fd; its old content is in a journal for the length of
  // the write, and put back when the write fails.
  HRESULT WriteInPlace(const std::string& target, int fd, const struct stat& old, const FolderLock& lock,
                       const std::string& folder) {
    const Descriptor out(ops_.open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    if (out.get() < 0) return Fail("cannot open " + target);
    struct stat status {};
    if (::fstat(out.get(), &status) != 0 || status.st_ino != old.st_ino || status.st_dev != old.st_dev) {
      errno = EAGAIN;
      return Fail(target + " changed while it was written");
    }
    RETURN_IF_FAILED(WriteJournal(target, out.get(), status, lock, folder));
    const std::string journalName = JournalOf(target);
    bool toFailed = true;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !Overwrite(fd, out.get(), &toFailed)) {
      const HRESULT hr =
          Fail(toFailed ? "cannot write " + target : "cannot read the new content of " + target);
      const std::string first = why_ ? *why_ : std::string();
      const Descriptor journal(::open(journalName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (journal.get() >= 0 && JournalFor(journal.get(), status) >= 0 &&
          Overwrite(journal.get(), out.get()) && ::unlink(journalName.c_str()) == 0) {
        ops_.fsync(lock.get());
        return Say(first + " (it was put back as it was)", hr);
      }
      return Say(first + " (its content is in " + journalName +
                     ", which its next reader reads and its next writer puts back)",
                 hr);
    }
    if (::unlink(journalName.c_str()) != 0) return Fail("cannot remove " + journalName);
    return S_OK;
  }

  // Gives the new file (open as fd) the old file's owner; false when this
  // process cannot.
  static bool KeepOwner(int fd, const struct stat& old) {
    return (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) ||
           ::fchown(fd, old.st_uid, old.st_gid) == 0;
  }

  const QORFileOperations& ops_;

 private:
  std::string* why_;
  std::unique_ptr<char[]> buffer_;
};

// The new content of an update: a file beside the target, open as fd.
struct NewContent {
  int fd = -1;
  std::string name;
  // Set for a file this update made (removed on failure); null for the
  // caller's own file, kept on failure.
  QORExclusiveFile* made = nullptr;
};

// Makes the new content once the target is locked and checked (exists: a
// file is there, described by old; folder: its folder's status).
using Prepare = std::function<HRESULT(const std::string& target, bool exists, const struct stat& folder,
                                      QORExclusiveFile& temp, NewContent& content)>;

HRESULT Rewrite(const std::string& path, const Prepare& prepare, Update& u) {
  if (path.empty()) return E_INVALIDARG;
  std::string target;
  if (!Resolve(path, target)) return u.Fail(path + " links to no file");
  const std::string folder = FolderOf(target);
  const FolderLock lock(u.ops_, folder, true);
  if (lock.timedOut())
    return u.Say("the folder " + folder + " is locked by another process for too long", QOR_E_FOLDER_LOCKED);
  if (lock.get() < 0) return u.Fail("cannot lock the folder " + folder);
  RETURN_IF_FAILED(u.Recover(target, lock, folder));

  struct stat old {
  }, folderStatus{};
  if (::fstat(lock.get(), &folderStatus) != 0) return u.Fail("cannot reach the folder " + folder);
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return u.Fail("cannot reach " + target);
  if (exists && !S_ISREG(old.st_mode)) {
    errno = EISDIR;
    return u.Fail(target + " is no plain file");
  }
  if (exists && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
    return QOR_E_READONLY_FILE;

  // Removed on every way out unless it became the file.
  QORExclusiveFile temp;
  NewContent content;
  RETURN_IF_FAILED(prepare(target, exists, folderStatus, temp, content));
  if (u.ops_.fsync(content.fd) != 0) return u.Fail("cannot sync " + content.name);
  // A file with other names, or whose owner a replacement cannot keep, is
  // rewritten in place, so every name keeps seeing the one file.
  if (exists && (old.st_nlink > 1 || !Update::KeepOwner(content.fd, old))) {
    RETURN_IF_FAILED(u.WriteInPlace(target, content.fd, old, lock, folder));
    if (!content.made) ::unlink(content.name.c_str());  // copied: the caller's file is done with
  } else {
    // After the owner: a change of owner clears the set-id bits.
    if (exists && ::fchmod(content.fd, old.st_mode & 07777) != 0)
      return u.Fail("cannot set the mode of " + content.name);
    if (content.made && content.made->Close() != 0) return u.Fail("cannot close " + content.name);
    if (u.ops_.rename(content.name.c_str(), target.c_str()) != 0)
      return u.Fail("cannot rename " + content.name + " to " + target);
    if (content.made) content.made->Forget();
  }
  // The rename itself is durable only once the folder is synced.
  return u.SyncFolder(lock, folder);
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

// A new file beside target, for this update's new content.
HRESULT MakeTemp(Update& u, const std::string& target, QORExclusiveFile& temp, NewContent& content) {
  if (!temp.Create(target + ".tmp", "", false, &u.ops_))
    return u.Fail("cannot create a file beside " + target);
  content.fd = temp.fd();
  content.name = temp.name();
  content.made = &temp;
  return S_OK;
}

}  // namespace

const QORFileOperations& QORSystemFileOperations() { return kSystem; }

HRESULT QORUpdateFile(const std::string& path, const QORFileUpdater& update, size_t maxSize, std::string* why,
                      const QORFileOperations* operations) {
  return Guarded(operations, why, [&](Update& u) {
    return Rewrite(
        path,
        [&](const std::string& target, bool exists, const struct stat&, QORExclusiveFile& temp,
            NewContent& content) -> HRESULT {
          std::string current, text;
          if (exists) {
            const HRESULT read = u.ReadSettled(target, maxSize, current);
            if (read != S_OK) return FAILED(read) ? read : u.Fail("cannot open " + target);
          }
          RETURN_IF_FAILED(update(exists ? &current : nullptr, text));
          RETURN_IF_FAILED(MakeTemp(u, target, temp, content));
          return u.WriteAll(content.fd, text) ? S_OK : u.Fail("cannot write " + content.name);
        },
        u);
  });
}

HRESULT QORReplaceFile(const std::string& path, const QORFileWriter& write, std::string* why,
                       const QORFileOperations* operations) {
  return Guarded(operations, why, [&](Update& u) {
    return Rewrite(
        path,
        [&](const std::string& target, bool, const struct stat&, QORExclusiveFile& temp,
            NewContent& content) -> HRESULT {
          RETURN_IF_FAILED(MakeTemp(u, target, temp, content));
          return write(content.name);
        },
        u);
  });
}

HRESULT QORPlaceFile(const std::string& path, const std::string& made, std::string* why,
                     const QORFileOperations* operations) {
  return Guarded(operations, why, [&](Update& u) {
    Descriptor file;
    bool copied = false;  // into a new file: made itself stays to be removed
    const HRESULT hr = Rewrite(
        path,
        [&](const std::string& target, bool, const struct stat& folder, QORExclusiveFile& temp,
            NewContent& content) -> HRESULT {
          const int fd = u.ops_.open(made.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
          if (fd < 0) return u.Fail("cannot open " + made);
          Descriptor opened(fd);
          struct stat status {};
          if (::fstat(fd, &status) != 0) return u.Fail("cannot reach " + made);
          if (!S_ISREG(status.st_mode)) return u.Say(made + " is no plain file", E_FAIL);
          if (status.st_dev == folder.st_dev) {
            file.swap(opened);
            content.fd = file.get();
            content.name = made;
            return S_OK;
          }
          // Another file system: a rename cannot move it there.
          RETURN_IF_FAILED(MakeTemp(u, target, temp, content));
          off_t size = 0;
          bool toFailed = true;
          if (!u.Copy(fd, content.fd, size, &toFailed))
            return u.Fail(toFailed ? "cannot write " + content.name : "cannot read " + made);
          copied = true;
          return S_OK;
        },
        u);
    if (SUCCEEDED(hr) && copied) ::unlink(made.c_str());
    return hr;
  });
}

HRESULT QORReadFile(const std::string& path, size_t maxSize, std::string& text, std::string* why,
                    const QORFileOperations* operations) {
  text.clear();
  const HRESULT hr = Guarded(operations, why, [&](Update& u) -> HRESULT {
    if (path.empty()) return E_INVALIDARG;
    std::string target;
    if (!Resolve(path, target)) return S_FALSE;  // a link to nothing names no file
    const std::string folder = FolderOf(target);
    const FolderLock lock(u.ops_, folder, false);
    if (lock.timedOut())
      return u.Say("the folder " + folder + " is locked by another process for too long",
                   QOR_E_FOLDER_LOCKED);
    // A folder this process may not open has no writer of ours to wait for.
    return u.ReadSettled(target, maxSize, text);
  });
  if (hr != S_OK) text.clear();
  return hr;
}
