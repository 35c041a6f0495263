// What a path names, as a test compares it before and after a program wrote
// or refused to write there: the content, the file's identity, names and
// mode, and whether the path is a link.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qortest {

struct FileState {
  std::string content;
  ino_t inode = 0;
  nlink_t links = 0;
  mode_t mode = 0;
  bool link = false;
  bool operator==(const FileState&) const = default;
};

// All zero and empty when the path names no file.
inline FileState StateOf(const std::filesystem::path& path) {
  FileState state;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return state;
  std::ifstream in(path, std::ios::binary);
  state.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  state.inode = status.st_ino;
  state.links = status.st_nlink;
  state.mode = status.st_mode;
  state.link = std::filesystem::is_symlink(path);
  return state;
}

}  // namespace qortest
