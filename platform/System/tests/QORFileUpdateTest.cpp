// The whole-file writers of the platform: what a failed or throwing writer
// leaves, and a finished file put in place, read back with the test's own
// reads of the folder and of the process's descriptors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "QORFileUpdate.h"

namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "qorfileupdate-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A writer or an updater that throws leaves the file as it was, no file
// beside it and no descriptor open.
TEST(FileUpdateTest, AWriterThatThrowsLeavesNoFileAndNoDescriptor) {
  struct Row {
    const char* what;
    bool update;  // QORUpdateFile's updater, else QORReplaceFile's writer
    bool outOfMemory;
    HRESULT code;
  };
  const Row rows[] = {
      {"a writer's error", false, false, E_FAIL},
      {"a writer out of memory", false, true, E_OUTOFMEMORY},
      {"an updater's error", true, false, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Folder folder;
    const fs::path file = folder.path() / "document.txt";
    Write(file, "old");
    const int descriptors = OpenDescriptors();
    const auto fail = [&] {
      if (row.outOfMemory) throw std::bad_alloc();
      throw std::runtime_error("the writer failed");
    };
    HRESULT hr = S_OK;
    if (row.update) {
      hr = QORUpdateFile(
          file.string(),
          [&](const std::string*, std::string& text) -> HRESULT {
            text = "new";
            fail();
            return S_OK;
          },
          1 << 20);
    } else {
      hr = QORReplaceFile(file.string(), [&](const std::string& temporary) -> HRESULT {
        Write(temporary, "half of the new");
        fail();
        return S_OK;
      });
    }
    EXPECT_EQ(hr, row.code);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"document.txt"});
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

// A finished file beside the target becomes it by a rename (the same file,
// no copy), with the target's mode; a target with a second name is written
// in place, so both names see it, and the finished file is removed. A
// target that may not be replaced leaves both as they were.
TEST(FileUpdateTest, AFinishedFileIsPlacedWithoutACopy) {
  struct Row {
    const char* what;
    bool linked;
    bool readOnly;
  };
  const Row rows[] = {{"a plain file", false, false},
                      {"a file with a second name", true, false},
                      {"a read-only file", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Folder folder;
    const fs::path file = folder.path() / "movie.mp4", made = folder.path() / "movie.mp4.rec1";
    Write(file, "old");
    fs::permissions(file,
                    row.readOnly ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
    if (row.linked) fs::create_hard_link(file, folder.path() / "other.mp4");
    Write(made, "the finished video");
    struct stat before {
    }, finished{};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_EQ(stat(made.c_str(), &finished), 0);
    std::string why;
    const HRESULT hr = QORPlaceFile(file.string(), made.string(), &why);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    if (row.readOnly) {
      EXPECT_EQ(hr, QOR_E_READONLY_FILE);
      EXPECT_EQ(Read(file), "old");
      EXPECT_EQ(Read(made), "the finished video");
      continue;
    }
    EXPECT_EQ(hr, S_OK) << why;
    EXPECT_EQ(Read(file), "the finished video");
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, row.linked ? before.st_ino : finished.st_ino);
    if (row.linked) {
      EXPECT_EQ(Read(folder.path() / "other.mp4"), "the finished video");
    }
    std::vector<std::string> expected = {"movie.mp4"};
    if (row.linked) expected.push_back("other.mp4");
    EXPECT_EQ(Names(folder.path()), expected);
  }
}

}  // namespace
