// Rewriting a file whole while other processes may rewrite it too: the
// settings repositories, the line font and the writers of users' documents
// update their files this way, so all follow one rule for links, read-only
// files, owners and concurrent writers.
//
// - A symbolic link is written through: its target is the file updated, the
//   link stays. A link that leads nowhere is refused.
// - A file nobody may write (no write permission at all, which the superuser
//   would otherwise pass over, or none for this process) is refused and left
//   as it is.
// - Writers of one file are serialised by an exclusive advisory lock (flock)
//   on the file's folder, held from the read to the rename: each update sees
//   the previous one's result, so none is lost.
// - The new content goes to a new file beside the target (a name no other
//   file has, made by this update), synced, renamed over it, and the folder
//   synced: the file is never seen empty or half-written.
//   The replacement keeps the file's mode and owner. A file with other hard
//   links, or whose owner a replacement cannot keep (a user's own process
//   writing a file of another user), is written in place instead, so every
//   name keeps seeing the one file: the new content is first made whole and
//   synced beside it, then the old content is saved whole and synced in a
//   journal beside it (target + ".qor-journal"), and only then is the file
//   rewritten. A write that fails puts the old content back from the
//   journal; should that fail too (or the process die), the journal stays
//   and the next reader reads it instead of the cut file, and the next
//   writer puts it back first. This costs a second copy of the old content
//   for such files only; a plain file is renamed over as before.
// - Readers (QORReadFile) take the folder's lock shared, so a file written in
//   place is read before or after the write, never during it.
// - Waits on the folder's lock are bounded (QORFileLockPatienceMs): a
//   process that holds it longer makes the call fail with
//   QOR_E_FOLDER_LOCKED, not wait for ever.
// - What was written is checked before the target is touched: a failed or
//   refused update leaves it as it was.
#pragma once

#include <functional>
#include <string>

#include "QORTypes.h"

// The file calls an update makes (POSIX semantics: -1 and errno on failure).
struct QORFileOperations {
  int (*open)(const char* path, int flags, int mode);
  long (*write)(int fd, const void* data, unsigned long size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  // A monotonic clock in milliseconds, which bounds the waits on a folder's
  // lock; the system's steady clock when null.
  long long (*now)() = nullptr;
};
// The system's calls.
QOR_SYSTEM_API const QORFileOperations& QORSystemFileOperations();

// How long a reader or a writer waits for the folder's lock.
constexpr long long QORFileLockPatienceMs = 10000;

// Gives the new text from the current one (null when there is no file yet);
// a failed code stops the update with the file as it was. It runs under the
// folder's lock: it must not update another file of the same folder.
using QORFileUpdater = std::function<HRESULT(const std::string* current, std::string& text)>;

// The file is read-only (E_ACCESSDENIED); it was left as it is.
constexpr HRESULT QOR_E_READONLY_FILE = static_cast<HRESULT>(0x80070005);
// The file is larger than the caller reads (ERROR_FILE_TOO_LARGE).
constexpr HRESULT QOR_E_FILE_TOO_LARGE = static_cast<HRESULT>(0x800700DF);
// The path names something other than a plain file (a pipe, a device, a
// folder): it was not opened for reading (ERROR_BAD_FILE_TYPE).
constexpr HRESULT QOR_E_NOT_PLAIN_FILE = static_cast<HRESULT>(0x800700DE);
// Another process held the folder's lock past QORFileLockPatienceMs
// (ERROR_LOCK_VIOLATION); nothing was read or changed.
constexpr HRESULT QOR_E_FOLDER_LOCKED = static_cast<HRESULT>(0x80070021);

// Updates the file at path under the rule above: reads it (at most maxSize
// bytes), calls update and writes what it gives. S_OK when the new text is
// on disk; QOR_E_READONLY_FILE, QOR_E_FILE_TOO_LARGE, the updater's code, or
// QOR_E_FOLDER_LOCKED, E_FAIL when the file cannot be read or written (the
// system's reason in *why). On every failure the file is as it was. Never
// throws.
QOR_SYSTEM_API HRESULT QORUpdateFile(const std::string& path, const QORFileUpdater& update, size_t maxSize,
                                     std::string* why = nullptr,
                                     const QORFileOperations* operations = nullptr);

// Writes the whole new content of a file into the file named temporary
// (made empty for it beside the target), by that name, and checks it; a
// failed code stops the update with the file as it was. It runs under the
// folder's lock: it must not update another file of the same folder.
using QORFileWriter = std::function<HRESULT(const std::string& temporary)>;

// Replaces the file at path under the rule above by what write puts in a
// new file, without reading the current one (for content too large to hold
// in memory). S_OK when it is on disk; QOR_E_READONLY_FILE, the writer's
// code, QOR_E_FOLDER_LOCKED, or E_FAIL when the file cannot be written (the
// system's reason in *why). On every failure the file is as it was, and the
// temporary is removed (also when write throws). Never throws.
QOR_SYSTEM_API HRESULT QORReplaceFile(const std::string& path, const QORFileWriter& write,
                                      std::string* why = nullptr,
                                      const QORFileOperations* operations = nullptr);

// Puts the finished file made in place of the file at path under the rule
// above, without copying it where it can: made is renamed over the file when
// it lies on the file system of the file's folder (its mode and owner made
// those of the file it replaces), copied into a new file beside it when it
// does not, and copied in place for a file written in place. S_OK when it is
// the file and made is gone; QOR_E_READONLY_FILE, QOR_E_FOLDER_LOCKED, or
// E_FAIL (the reason in *why), and then the file is as it was and made is
// kept where it was, its content untouched. Never throws.
QOR_SYSTEM_API HRESULT QORPlaceFile(const std::string& path, const std::string& made,
                                    std::string* why = nullptr,
                                    const QORFileOperations* operations = nullptr);

// Reads the whole file at path, as the writers above leave it (never in the
// middle of a write, the old content when a write in place was cut), at most
// maxSize bytes, into text. The path is examined before it is opened and the
// file opened is checked again: a pipe, a device or a folder is never read.
// S_OK; S_FALSE when there is no file (text empty); QOR_E_NOT_PLAIN_FILE,
// QOR_E_FILE_TOO_LARGE, QOR_E_FOLDER_LOCKED, or E_FAIL when it cannot be read
// (the reason in *why); text is then empty. Never throws.
QOR_SYSTEM_API HRESULT QORReadFile(const std::string& path, size_t maxSize, std::string& text,
                                   std::string* why = nullptr, const QORFileOperations* operations = nullptr);
