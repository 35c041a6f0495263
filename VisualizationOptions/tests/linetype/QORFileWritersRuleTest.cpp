// The two writers of whole files, the line font writer and the settings
// saver, follow one rule: a link is written through, a hard link stays one
// file, a read-only file is refused, owner and mode are kept; and writers in
// several processes at once lose nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "LineFontTestFiles.h"
#include "QOREnvironment.h"
#include "QORError.h"
#include "QORSettingRepository.h"
#include "QORTestSupport.h"
#include "linetype/QORLineFontWriter.h"

namespace fs = std::filesystem;

namespace {

using linefonttest::Read;
using linefonttest::Write;

using linefonttest::kFont;
using linefonttest::kWrittenFont;
constexpr const char* kSettings = R"({"values": {"Old": 1}, "locks": {}})";
constexpr uid_t kOtherUser = 4321;
constexpr gid_t kOtherGroup = 4322;

// The glyphs of a font text as an independent reader sees them: each "$ 00XX"
// header and the numbers up to its ";".
std::map<int, std::vector<int>> Glyphs(const std::string& text) {
  std::map<int, std::vector<int>> glyphs;
  std::istringstream in(text);
  std::string word;
  std::vector<int>* current = nullptr;
  while (in >> word) {
    if (word == "$") {
      in >> word;
      current = &glyphs[std::stoi(word, nullptr, 16)];
    } else if (word == ";") {
      current = nullptr;
    } else if (current) {
      current->push_back(std::stoi(word));
    }
  }
  return glyphs;
}

class FileWritersRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "settings");
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", (root() / "settings").c_str()), S_OK);
    ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", ""), S_OK);
    ASSERT_EQ(QORSetEnv("QORUserSettingPath", (root() / "user").c_str()), S_OK);
    ASSERT_EQ(QORSetEnv("QORFontPath", (root() / "ship").c_str()), S_OK);
    QORError::CleanErrors();
  }
  void TearDown() override { QORError::CleanErrors(); }

 public:
  fs::path root() const { return fs::path(folder_.str()); }
  fs::path userFont() const { return root() / "user" / "Stroke" / "LINE.font"; }

  // Glyph 9 as one stroke (10, 0)-(20, 0), written into the user's font.
  static HRESULT WriteFont() {
    const std::vector<int32_t> pairs = {0, 0, 0, 0, 128, 0, 10, 0, 10, 0};
    bool passOn = false;
    return QORLineFontWriter::Update(9, &pairs, nullptr, passOn);
  }

 protected:
  qortest::TempFolder folder_{"filewriters"};
};

// Each writer's file, what it holds before, how to write it and whether it
// holds the write afterwards.
struct Writer {
  const char* name;
  std::function<fs::path(const FileWritersRuleTest&, int row)> file;
  const char* before;
  std::function<HRESULT(int row)> write;
  std::function<bool(const std::string&)> written;
};

std::string RepositoryName(int row) { return "RuleRepository" + std::to_string(row); }

TEST_F(FileWritersRuleTest, BothWritersKeepLinksOwnerAndModeAndRefuseReadOnlyFiles) {
  const Writer writers[] = {
      {"line font", [](const FileWritersRuleTest& t, int) { return t.userFont(); }, kFont,
       [](int) { return WriteFont(); }, [](const std::string& text) { return text == kWrittenFont; }},
      {"settings",
       [](const FileWritersRuleTest& t, int row) {
         return t.root() / "settings" / (RepositoryName(row) + ".QORSetting");
       },
       kSettings,
       [](int row) {
         QORSettingRepository* r =
             QORSettingRepository::GetRepository(RepositoryName(row).c_str(), 0, 1, nullptr);
         if (!r) return E_POINTER;
         const int32_t value = 2;
         RETURN_IF_FAILED(r->WriteSetting("New", &value));
         return r->SaveRepository();
       },
       [](const std::string& text) {
         const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
         return !doc.is_discarded() &&
                doc.value("values", nlohmann::json()) == nlohmann::json({{"Old", 1}, {"New", 2}});
       }}};
  enum class Shape { Plain, SymbolicLink, HardLink };
  struct Row {
    const char* what;
    Shape shape;
    mode_t mode;
    bool otherOwner;
    HRESULT expected;
  };
  const Row rows[] = {
      {"plain file, mode 0640", Shape::Plain, 0640, false, S_OK},
      {"plain file, mode 0604", Shape::Plain, 0604, false, S_OK},
      {"symbolic link", Shape::SymbolicLink, 0644, false, S_OK},
      {"hard link", Shape::HardLink, 0644, false, S_OK},
      {"another user's file", Shape::Plain, 0664, true, S_OK},
      {"another user's file behind a link", Shape::SymbolicLink, 0660, true, S_OK},
      {"read-only file", Shape::Plain, 0444, false, QORLineFontWriter::E_ReadOnlyFont},
      {"link to a read-only file", Shape::SymbolicLink, 0444, false, QORLineFontWriter::E_ReadOnlyFont},
  };
  int number = 0;
  for (const Writer& writer : writers) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(writer.name) + ": " + row.what);
      ++number;
      if (row.otherOwner && ::geteuid() != 0) {
        ADD_FAILURE() << "needs the superuser to give the file to another user";
        continue;
      }
      QORError::CleanErrors();
      const fs::path path = writer.file(*this, number);
      fs::remove(path);
      // The file the writer must change in the end (the link's target).
      const fs::path file =
          row.shape == Shape::SymbolicLink ? root() / "real" / std::to_string(number) : path;
      Write(file, writer.before);
      if (row.shape == Shape::SymbolicLink) {
        fs::create_directories(path.parent_path());
        fs::create_symlink(file, path);
      }
      const fs::path other = root() / "other" / std::to_string(number);
      if (row.shape == Shape::HardLink) {
        fs::create_directories(other.parent_path());
        fs::create_hard_link(file, other);
      }
      ASSERT_EQ(::chmod(file.c_str(), row.mode), 0);
      if (row.otherOwner) {
        ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
      }
      struct stat before {};
      ASSERT_EQ(::stat(file.c_str(), &before), 0);

      EXPECT_EQ(writer.write(number), row.expected);

      struct stat after {};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & 07777, row.mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(fs::is_symlink(path), row.shape == Shape::SymbolicLink);
      if (SUCCEEDED(row.expected)) {
        EXPECT_TRUE(writer.written(Read(file))) << Read(file);
      } else {
        EXPECT_EQ(Read(file), writer.before);
      }
      if (row.shape == Shape::HardLink) {
        // Still one file under two names.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(Read(other), Read(file));
      }
      // Nothing left beside the file.
      for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
      ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }
  }
}

// Runs count processes at once, each calling work(index) and ending with
// code 0 when it succeeded; the number that failed.
int RunProcesses(int count, const std::function<bool(int)>& work) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(work(i) ? 0 : 1);
    if (pid > 0) children.push_back(pid);
  }
  int failed = count - static_cast<int>(children.size());
  for (const pid_t pid : children) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

constexpr int kProcesses = 8;
constexpr int kRounds = 25;

TEST_F(FileWritersRuleTest, GlyphsWrittenByProcessesAtOnceAreAllKept) {
  Write(userFont(), kFont);
  // Each process writes its own glyph again and again; every write answers
  // S_OK, so every last value must be in the font.
  const int failed = RunProcesses(kProcesses, [](int index) {
    for (int round = 1; round <= kRounds; ++round) {
      const std::vector<int32_t> pairs = {0, 0, 0, 0, 128, 0, index + 1, round};
      bool passOn = false;
      if (QORLineFontWriter::Update(static_cast<uint16_t>(32 + index), &pairs, nullptr, passOn) != S_OK)
        return false;
    }
    return true;
  });
  EXPECT_EQ(failed, 0);
  const auto glyphs = Glyphs(Read(userFont()));
  EXPECT_EQ(glyphs.size(), 2u + kProcesses);
  EXPECT_EQ(glyphs.at(1), (std::vector<int>{0, 0, 128, 0, 5, 0}));
  for (int index = 0; index < kProcesses; ++index) {
    SCOPED_TRACE(index);
    ASSERT_EQ(glyphs.count(32 + index), 1u);
    EXPECT_EQ(glyphs.at(32 + index), (std::vector<int>{0, 0, 0, 0, 128, 0, index + 1, kRounds}));
  }
}

TEST_F(FileWritersRuleTest, SettingsSavedByProcessesAtOnceAreAllKept) {
  Write(root() / "settings" / "SharedRepository.QORSetting", kSettings);
  // Each process loads the repository itself and saves its own key again
  // and again.
  const int failed = RunProcesses(kProcesses, [](int index) {
    QORSettingRepository* r = QORSettingRepository::GetRepository("SharedRepository", 0, 1, nullptr);
    if (!r) return false;
    const std::string key = "Writer" + std::to_string(index);
    for (int32_t round = 1; round <= kRounds; ++round)
      if (r->WriteSetting(key.c_str(), &round) != S_OK || r->SaveRepository() != S_OK) return false;
    return true;
  });
  EXPECT_EQ(failed, 0);
  const nlohmann::json doc =
      nlohmann::json::parse(Read(root() / "settings" / "SharedRepository.QORSetting"), nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  nlohmann::json expected = {{"Old", 1}};
  for (int index = 0; index < kProcesses; ++index) expected["Writer" + std::to_string(index)] = kRounds;
  EXPECT_EQ(doc.value("values", nlohmann::json()), expected);
}

}  // namespace
