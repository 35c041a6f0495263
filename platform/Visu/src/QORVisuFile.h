// Replaces a file whole or not at all: the bytes go to a temporary file in
// the same folder, which is renamed over the target only once complete.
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
  bool committed_ = false;
};

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace qorvisu
