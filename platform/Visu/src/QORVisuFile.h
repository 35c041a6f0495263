// Replaces a file whole or not at all: the bytes go to a temporary file in
// the same folder, which is renamed over the target only once complete. A
// symbolic link is written through: the file it names is replaced, keeping
// its owner and mode. A target that is no plain file is never replaced: a
// character device is written in place, anything else (a folder, a pipe) is
// refused.
#pragma once

#include <cstdio>
#include <string>

namespace qorvisu {

class ReplacementFile {
 public:
  // Opens the temporary file beside path; stream() is null on failure.
  explicit ReplacementFile(const std::string& path);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacementFile();

  FILE* stream() const { return stream_; }
  // Flushes, closes and renames over the target; false leaves the target
  // untouched.
  bool Commit();

 private:
  std::string path_, temp_;
  FILE* stream_ = nullptr;
  bool replaces_ = false;  // a plain file stands at the path: keep its owner and mode
  unsigned mode_ = 0;
  unsigned owner_ = 0, group_ = 0;
  bool committed_ = false;
};

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace qorvisu
