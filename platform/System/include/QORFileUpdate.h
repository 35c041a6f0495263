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
//   writing a file of another user), is written in place instead, after a
//   synced copy of the new text was left beside it for the length of the
//   write, so every name keeps seeing the one file.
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
};
// The system's calls.
QOR_SYSTEM_API const QORFileOperations& QORSystemFileOperations();

// Gives the new text from the current one (null when there is no file yet);
// a failed code stops the update with the file as it was. It runs under the
// folder's lock: it must not update another file of the same folder.
using QORFileUpdater = std::function<HRESULT(const std::string* current, std::string& text)>;

// The file is read-only (E_ACCESSDENIED); it was left as it is.
constexpr HRESULT QOR_E_READONLY_FILE = static_cast<HRESULT>(0x80070005);
// The file is larger than the caller reads (ERROR_FILE_TOO_LARGE).
constexpr HRESULT QOR_E_FILE_TOO_LARGE = static_cast<HRESULT>(0x800700DF);

// Updates the file at path under the rule above: reads it (at most maxSize
// bytes), calls update and writes what it gives. S_OK when the new text is
// on disk; QOR_E_READONLY_FILE, QOR_E_FILE_TOO_LARGE, the updater's code, or
// E_FAIL when the file cannot be read or written (the system's reason in
// *why). On every failure the file is as it was. Never throws.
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
// code, or E_FAIL when the file cannot be written (the system's reason in
// *why). On every failure the file is as it was. Never throws.
QOR_SYSTEM_API HRESULT QORReplaceFile(const std::string& path, const QORFileWriter& write,
                                      std::string* why = nullptr,
                                      const QORFileOperations* operations = nullptr);
