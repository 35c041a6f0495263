// A new file that this process made under a name no other file had, owned
// until it is kept: the recordings of the video encoder, the shooter's
// temporary videos and the new content of the whole-file writers are made
// this way, so none is ever written over a file or a link planted under its
// name, and none outlives a failure or an exception of its maker.
#pragma once

#include <string>

#include "QORTypes.h"

struct QORFileOperations;

class QOR_SYSTEM_API QORExclusiveFile {
 public:
  QORExclusiveFile() = default;
  // Closes the descriptor and removes the file unless it was kept.
  ~QORExclusiveFile();
  QORExclusiveFile(QORExclusiveFile&& other) noexcept;
  QORExclusiveFile& operator=(QORExclusiveFile&& other) noexcept;
  QORExclusiveFile(const QORExclusiveFile&) = delete;
  QORExclusiveFile& operator=(const QORExclusiveFile&) = delete;

  // Makes a new empty file, open for writing (readable as files are, the
  // umask applies): stem + process + "." + number + suffix until a name is
  // free; when plainFirst is set, first stem + suffix, then stem + "." +
  // process + "." + number + suffix.
  // Fails (false, errno set) when no name is free after 100 tries or the
  // folder refuses. operations: the calls used (the system's when null).
  bool Create(const std::string& stem, const std::string& suffix, bool plainFirst = false,
              const QORFileOperations* operations = nullptr);

  bool valid() const { return !name_.empty(); }
  // The open descriptor (-1 once closed); owned by this object.
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Closes the descriptor, the file still owned: the close's result (0 or
  // -1 and errno).
  int Close();
  // The file is the caller's from now on (renamed, or handed on): closes the
  // descriptor and gives its name.
  std::string Keep();
  // The file is gone already (renamed away by its owner): forgets it.
  void Forget() { Keep(); }

 private:
  void Reset();
  const QORFileOperations* ops_ = nullptr;
  std::string name_;
  int fd_ = -1;
};
