/*
 * Creates directories, deletes files and ends the process, turning file system errors into status
 * codes.
 */
#include "QORFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

QORLibStatus QORCreateDirectory(const char* path) {
  if (!path || !*path) return QORLibError;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return QORLibError;
  return std::filesystem::is_directory(path, ec) ? QORLibSuccess : QORLibError;
}

QORLibStatus QORDeleteFile(const char* path) {
  if (!path || !*path) return QORLibError;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return QORLibError;
  // Removing a missing file sets no error code but returns false, so it counts as a failure here.
  return std::filesystem::remove(path, ec) && !ec ? QORLibSuccess : QORLibError;
}

void QORExit(int code) {
  std::fflush(nullptr);
  std::exit(code);
}
