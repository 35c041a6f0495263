// Setting repositories: saving to their files and resetting one options
// page's settings, checked by reading the files back independently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QOREnvironment.h"
#include "QORFileUpdate.h"
#include "QORPipeWatch.h"
#include "QORSettingRepository.h"
#include "QORSettingsTestSupport.h"
#include "QORVisualizationRepositories.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The system's file calls, with the target file's content taken at each sync.
struct SyncWatch {
  static inline fs::path target;
  static inline std::vector<std::string> contentAtSync;
  static inline int syncs = 0;
  static inline bool failSync = false;
  static void Reset() {
    target.clear();
    contentAtSync.clear();
    syncs = 0;
    failSync = false;
  }
  static int Fsync(int fd) {
    ++syncs;
    std::ifstream in(target);
    contentAtSync.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (failSync) {
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  }
  static int Open(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
  static long Write(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }
  static int Close(int fd) { return ::close(fd); }
  static int Rename(const char* from, const char* to) { return ::rename(from, to); }
};
const QORSettingRepository::FileOperations kWatched = {&SyncWatch::Open, &SyncWatch::Write, &SyncWatch::Fsync,
                                                       &SyncWatch::Close, &SyncWatch::Rename};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SettingRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder_)); }
  void TearDown() override {
    QORSettingRepository::SetFileOperationsForTest(nullptr);
    SyncWatch::Reset();
  }

  fs::path File(const char* repository) const {
    return folder_.path() / (std::string(repository) + ".QORSetting");
  }

  // The stored "values", read with a parser of the test's own; null when the
  // file is missing or not JSON.
  json Stored(const char* repository) const {
    std::ifstream in(File(repository));
    if (!in) return nullptr;
    const json doc = json::parse(in, nullptr, false);
    return doc.is_discarded() ? json(nullptr) : doc.value("values", json(nullptr));
  }

  // Files of the folder other than the repositories' own.
  std::vector<std::string> StrayFiles() const {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      if (entry.path().extension() != ".QORSetting") stray.push_back(entry.path().filename().string());
    return stray;
  }

  qortest::TempFolder folder_{"qorsettings"};
};

TEST_F(SettingRepositoryTest, SaveSyncsTheNewFileBeforeItReplacesTheOld) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("DurableRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t first = 1, second = 2;
  ASSERT_EQ(r->WriteSetting("Value", &first), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  std::ifstream before(File("DurableRepository"));
  const std::string old((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

  SyncWatch::target = File("DurableRepository");
  QORSettingRepository::SetFileOperationsForTest(&kWatched);
  ASSERT_EQ(r->WriteSetting("Value", &second), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  // The new file's data is synced while the old file is still in place,
  // then the folder once the rename is done.
  ASSERT_EQ(SyncWatch::syncs, 2);
  EXPECT_EQ(SyncWatch::contentAtSync[0], old);
  EXPECT_NE(SyncWatch::contentAtSync[1], old);
  EXPECT_EQ(Stored("DurableRepository")["Value"], json(2));
  EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(SettingRepositoryTest, FailedSyncReportsFailureAndKeepsTheOldFile) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("DurableRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t first = 1, second = 2;
  ASSERT_EQ(r->WriteSetting("Value", &first), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  SyncWatch::target = File("DurableRepository");
  SyncWatch::failSync = true;
  QORSettingRepository::SetFileOperationsForTest(&kWatched);
  ASSERT_EQ(r->WriteSetting("Value", &second), S_OK);
  EXPECT_EQ(r->SaveRepository(), E_FAIL);
  EXPECT_EQ(Stored("DurableRepository")["Value"], json(1));
  EXPECT_TRUE(StrayFiles().empty());
}

TEST_F(SettingRepositoryTest, SaveNeverWritesThroughAFilePlantedUnderATemporaryName) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("PlantedRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const fs::path victim = folder_.path() / "victim.txt";
  { std::ofstream(victim) << "untouched"; }
  // Links under the names a save beside the file could pick.
  const std::string base = File("PlantedRepository").string() + ".tmp" + std::to_string(getpid());
  fs::create_symlink(victim, base);
  for (int i = 0; i < 8; ++i) fs::create_symlink(victim, base + "." + std::to_string(i));
  const int32_t value = 7;
  ASSERT_EQ(r->WriteSetting("Value", &value), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  std::ifstream in(victim);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(fs::is_symlink(File("PlantedRepository")));
  EXPECT_EQ(Stored("PlantedRepository")["Value"], json(7));
}

TEST_F(SettingRepositoryTest, ReloadReadsTheCurrentFolderInPlace) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("ReloadedRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t first = 1;
  ASSERT_EQ(r->WriteSetting("Value", &first), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);

  qortest::TempFolder other("qorsettings-other");
  const fs::path file = other.path() / "ReloadedRepository.QORSetting";
  struct Row {
    const char* text;
    HRESULT reloaded;
    int32_t value;  // 0: unavailable
  };
  const Row rows[] = {{R"({"values": {"Value": 2}})", S_OK, 2},
                      {"{ not json", E_FAIL, 0},
                      {R"({"values": {"Value": 3}})", S_OK, 3}};
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", other.str().c_str()), S_OK);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    { std::ofstream(file) << row.text; }
    EXPECT_EQ(QORSettingRepository::ReloadAllForTest(), row.reloaded);
    QORSettingRepository* again = QORSettingRepository::GetRepository("ReloadedRepository", 0, 1, nullptr);
    if (row.value == 0) {
      EXPECT_EQ(again, nullptr);
      continue;
    }
    // The same repository, holding what the new folder's file holds.
    EXPECT_EQ(again, r);
    int32_t value = 0;
    EXPECT_EQ(r->ReadSetting("Value", &value), 1);
    EXPECT_EQ(value, row.value);
  }
  // The first folder's file is left as it was saved.
  EXPECT_EQ(Stored("ReloadedRepository")["Value"], json(1));
}

TEST_F(SettingRepositoryTest, ResettingOnePageKeepsTheOtherPagesValues) {
  const int pages[] = {QORVisualizationPagePerformances, QORVisualizationPageNavigation,
                       QORVisualizationPageVisualization};
  for (const int reset : pages) {
    SCOPED_TRACE(reset);
    QORSettingRepository* r = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(r, nullptr);
    // A user value for every setting of every page, and one of no page.
    int32_t marker = 42;
    for (const int page : pages)
      for (const char* const* name = QORGetVisualizationPageSettings(page); *name; ++name)
        ASSERT_EQ(r->WriteSetting(*name, &marker), S_OK);
    ASSERT_EQ(r->WriteSetting("LDHTargetFramerate", &marker), S_OK);
    ASSERT_EQ(QORSaveVisualizationRepository(), S_OK);

    ASSERT_EQ(QORInitializeVisualizationRepository(2, reset), S_OK);
    ASSERT_EQ(QORSaveVisualizationRepository(), S_OK);
    const json stored = Stored("VisualizationRepository");
    ASSERT_TRUE(stored.is_object());
    for (const int page : pages)
      for (const char* const* name = QORGetVisualizationPageSettings(page); *name; ++name) {
        SCOPED_TRACE(*name);
        if (page == reset)
          EXPECT_FALSE(stored.contains(*name));
        else
          EXPECT_EQ(stored.value(*name, json(nullptr)), json(42));
      }
    EXPECT_EQ(stored.value("LDHTargetFramerate", json(nullptr)), json(42));
  }
}

TEST_F(SettingRepositoryTest, PagesShareNoSetting) {
  std::set<std::string> seen;
  for (const int page : {1, 2, 3})
    for (const char* const* name = QORGetVisualizationPageSettings(page); *name; ++name)
      EXPECT_TRUE(seen.insert(*name).second) << *name;
  EXPECT_EQ(QORGetVisualizationPageSettings(4), nullptr);
  EXPECT_EQ(QORInitializeVisualizationRepository(2, 0), E_INVALIDARG);
}

}  // namespace

namespace {

// Bytes that are no UTF-8: Latin-1, a cut sequence, an overlong form, a
// surrogate and a code point past U+10FFFF.
constexpr const char* kNotUTF8[] = {"Caf\xE9", "cut \xC3", "overlong \xC0\xAF", "surrogate \xED\xA0\x80",
                                    "beyond \xF4\x90\x80\x80"};

TEST_F(SettingRepositoryTest, TextThatIsNotUTF8IsRefusedWhereItIsWritten) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("EncodedRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->WriteSetting("Name", QORUnicodeString("Before")), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  const int32_t number = 4;
  const float real = 0.5f;
  for (const char* bad : kNotUTF8) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
    EXPECT_EQ(r->WriteSetting("Name", QORUnicodeString(bad)), E_INVALIDARG);
    EXPECT_EQ(r->WriteSetting(bad, QORUnicodeString("text")), E_INVALIDARG);
    EXPECT_EQ(r->WriteSetting(bad, &number), E_INVALIDARG);
    EXPECT_EQ(r->WriteSetting(bad, &real), E_INVALIDARG);
    EXPECT_EQ(r->WriteSetting(bad, true), E_INVALIDARG);
    EXPECT_EQ(r->SetLock(bad, true), E_INVALIDARG);
    // Every later save goes through and stores what was accepted.
    ASSERT_EQ(r->WriteSetting("Count", &number), S_OK);
    ASSERT_EQ(r->SaveRepository(), S_OK);
    EXPECT_EQ(Stored("EncodedRepository"), json({{"Name", "Before"}, {"Count", 4}}));
  }
  // Well-formed text of any plane is stored and read back as it was.
  const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  ASSERT_EQ(r->WriteSetting(text.c_str(), QORUnicodeString(text)), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  EXPECT_EQ(Stored("EncodedRepository")[text], json(text));
  QORUnicodeString read;
  ASSERT_EQ(r->ReadSetting(text.c_str(), read), 1);
  EXPECT_EQ(read.str(), text);
}

}  // namespace

// Files near the limit of what a load reads, kept small by the test hook.
class SettingRepositoryLimitTest : public SettingRepositoryTest {
 protected:
  static constexpr size_t kLimit = 64u << 10;
  void SetUp() override {
    SettingRepositoryTest::SetUp();
    QORSettingRepository::SetMaxFileSizeForTest(kLimit);
  }
  void TearDown() override {
    QORSettingRepository::SetMaxFileSizeForTest(0);
    SettingRepositoryTest::TearDown();
  }
};

TEST_F(SettingRepositoryLimitTest, ASaveNeverWritesAFileThatALoadRefuses) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("LargeRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t small = 1;
  ASSERT_EQ(r->WriteSetting("Small", &small), S_OK);
  ASSERT_EQ(r->WriteSetting("Text", QORUnicodeString("")), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  // Each character of the text adds one byte to the file.
  const size_t emptyTextSize = fs::file_size(File("LargeRepository"));
  const std::string before = ReadFile(File("LargeRepository"));
  struct Row {
    size_t fileSize;
    HRESULT saved;
  };
  const Row rows[] = {{kLimit + 1, QOR_E_FILE_TOO_LARGE}, {2 * kLimit, QOR_E_FILE_TOO_LARGE}, {kLimit, S_OK}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fileSize);
    ASSERT_EQ(r->WriteSetting("Text", QORUnicodeString(std::string(row.fileSize - emptyTextSize, 'a'))),
              S_OK);
    ASSERT_EQ(r->SaveRepository(), row.saved);
    if (FAILED(row.saved)) {
      // Refused with the file as it was, and nothing left beside it.
      EXPECT_EQ(ReadFile(File("LargeRepository")), before);
      EXPECT_TRUE(StrayFiles().empty());
      continue;
    }
    // What was written loads again, and later saves go on.
    EXPECT_EQ(fs::file_size(File("LargeRepository")), kLimit);
    ASSERT_EQ(r->ReloadForTest(), S_OK);
    QORUnicodeString text;
    ASSERT_EQ(r->ReadSetting("Text", text), 1);
    EXPECT_EQ(text.str().size(), kLimit - emptyTextSize);
    const int32_t later = 2;
    ASSERT_EQ(r->WriteSetting("Small", &later), S_OK);
    EXPECT_EQ(r->SaveRepository(), S_OK);
  }
}

TEST_F(SettingRepositoryLimitTest, ValuesOfOtherProcessesCountTowardsTheLimit) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("SharedLargeRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  // Another process saved a large value after this one loaded the file.
  const std::string theirs =
      R"({"values": {"Theirs": ")" + std::string(kLimit / 2, 'b') + R"("}, "locks": {}})";
  WriteFile(File("SharedLargeRepository"), theirs);
  ASSERT_EQ(r->WriteSetting("Mine", QORUnicodeString(std::string(kLimit / 2, 'c'))), S_OK);
  EXPECT_EQ(r->SaveRepository(), QOR_E_FILE_TOO_LARGE);
  EXPECT_EQ(ReadFile(File("SharedLargeRepository")), theirs);
  ASSERT_EQ(r->WriteSetting("Mine", QORUnicodeString("short")), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  const json stored = Stored("SharedLargeRepository");
  EXPECT_EQ(stored["Mine"], json("short"));
  EXPECT_EQ(stored["Theirs"].get<std::string>().size(), kLimit / 2);
}

TEST_F(SettingRepositoryLimitTest, AFileLargerThanALoadReadsIsRefused) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("HugeRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const std::string opening = R"({"values": {"Text": ")", closing = R"("}})";
  for (const size_t size : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(size);
    const std::string file = opening + std::string(size - opening.size() - closing.size(), 'd') + closing;
    WriteFile(File("HugeRepository"), file);
    EXPECT_EQ(r->ReloadForTest(), size <= kLimit ? S_OK : E_FAIL);
    EXPECT_EQ(QORSettingRepository::GetRepository("HugeRepository", 0, 1, nullptr),
              size <= kLimit ? r : nullptr);
    EXPECT_EQ(ReadFile(File("HugeRepository")), file);
  }
}

TEST_F(SettingRepositoryTest, LoadsReadAndSavesWriteAtMost64MiB) {
  constexpr size_t kLimit = 64u << 20;
  QORSettingRepository* r = QORSettingRepository::GetRepository("DefaultLimitRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->WriteSetting("Text", QORUnicodeString("")), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  const std::string before = ReadFile(File("DefaultLimitRepository"));
  ASSERT_EQ(r->WriteSetting("Text", QORUnicodeString(std::string(kLimit + 1 - before.size(), 'e'))), S_OK);
  EXPECT_EQ(r->SaveRepository(), QOR_E_FILE_TOO_LARGE);
  EXPECT_EQ(ReadFile(File("DefaultLimitRepository")), before);
  const std::string huge = R"({"values": {"Text": ")" + std::string(kLimit, 'f') + R"("}})";
  WriteFile(File("DefaultLimitRepository"), huge);
  EXPECT_EQ(r->ReloadForTest(), E_FAIL);
}

namespace {

// A disk that is full: the file watched cannot grow past the length it had,
// while every other file, and the file within its length, is written.
struct FullDisk {
  static inline ino_t watched = 0;
  static inline off_t room = 0;
  static long Write(int fd, const void* data, unsigned long size) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_ino == watched) {
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      if (at + off_t(size) > room) {
        if (at < room) return ::write(fd, data, size_t(room - at));
        errno = ENOSPC;
        return -1;
      }
    }
    return ::write(fd, data, size);
  }
};
const QORSettingRepository::FileOperations kFullDisk = {&SyncWatch::Open, &FullDisk::Write, &::fsync,
                                                        &SyncWatch::Close, &SyncWatch::Rename};

// A save of a file with a second name (written in place, so both names see
// it) that runs out of room half-way leaves the file as it was under both
// names, for this process and the next, and nothing beside it; the next save
// with room writes it whole.
TEST_F(SettingRepositoryTest, AFailedSaveOfAHardLinkedFileLeavesItAsItWas) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("LinkedRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t first = 1;
  ASSERT_EQ(r->WriteSetting("Value", &first), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  const fs::path second = folder_.path() / "second-name.QORSetting";
  fs::create_hard_link(File("LinkedRepository"), second);
  const std::string before = ReadFile(File("LinkedRepository"));

  struct stat status {};
  ASSERT_EQ(::stat(File("LinkedRepository").c_str(), &status), 0);
  FullDisk::watched = status.st_ino;
  FullDisk::room = status.st_size + 100;  // the new text is longer
  QORSettingRepository::SetFileOperationsForTest(&kFullDisk);
  ASSERT_EQ(r->WriteSetting("Text", QORUnicodeString(std::string(4000, 'x'))), S_OK);
  EXPECT_EQ(r->SaveRepository(), E_FAIL);
  QORSettingRepository::SetFileOperationsForTest(nullptr);

  EXPECT_EQ(ReadFile(File("LinkedRepository")), before);
  EXPECT_EQ(fs::hard_link_count(second), 2u);
  EXPECT_TRUE(StrayFiles().empty());
  // What the next process loads.
  ASSERT_EQ(r->ReloadForTest(), S_OK);
  int32_t read = 0;
  EXPECT_EQ(r->ReadSetting("Value", &read, 1), 1);
  EXPECT_EQ(read, 1);

  ASSERT_EQ(r->WriteSetting("Text", QORUnicodeString(std::string(4000, 'x'))), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  EXPECT_EQ(Stored("LinkedRepository")["Text"], json(std::string(4000, 'x')));
  EXPECT_EQ(ReadFile(second), ReadFile(File("LinkedRepository")));
  EXPECT_TRUE(StrayFiles().empty());
}

// A writer in the middle of rewriting a hard-linked file in place, as
// another process: it holds the folder's lock and the file is cut until the
// write ends. The clock of the waits ends that write the first time a waiter
// reads it.
struct WriterInPlace {
  static inline int lock = -1;
  static inline fs::path file;
  static inline std::string whole;
  static inline int waits = 0;
  static long long Now() {
    if (waits++ == 0 && lock >= 0) {
      std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << whole;
      ::close(lock);  // the write ends
      lock = -1;
    }
    return 0;
  }
};

TEST_F(SettingRepositoryTest, ALoadDuringASaveInPlaceReadsTheWholeFile) {
  const std::string whole =
      R"({"values": {"Value": 2, "Text": ")" + std::string(2000, 'y') + R"("}, "locks": {}})";
  const fs::path file = File("LoadedDuringASave");
  WriteFile(file, R"({"values": {"Value": 1}, "locks": {}})");
  fs::create_hard_link(file, folder_.path() / "second-name.QORSetting");
  WriterInPlace::file = file;
  WriterInPlace::whole = whole;
  WriterInPlace::waits = 0;
  WriterInPlace::lock = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(WriterInPlace::lock, 0);
  ASSERT_EQ(::flock(WriterInPlace::lock, LOCK_EX), 0);
  WriteFile(file, whole.substr(0, whole.size() / 2));  // the write so far
  QORSettingRepository::FileOperations clock = QORSystemFileOperations();
  clock.now = &WriterInPlace::Now;
  QORSettingRepository::SetFileOperationsForTest(&clock);

  QORSettingRepository* r = QORSettingRepository::GetRepository("LoadedDuringASave", 0, 1, nullptr);
  QORSettingRepository::SetFileOperationsForTest(nullptr);
  if (WriterInPlace::lock >= 0) ::close(WriterInPlace::lock);
  WriterInPlace::lock = -1;
  ASSERT_NE(r, nullptr);
  int32_t read = 0;
  EXPECT_EQ(r->ReadSetting("Value", &read, 1), 1);
  EXPECT_EQ(read, 2);
  EXPECT_GE(WriterInPlace::waits, 1);  // it waited for the writer
}

// Another process holds the settings folder's lock and does not let go: a
// save and a load give up once the patience is spent (the clock of the waits
// moves a second each time it is read) and the file is as it was.
struct SlowClock {
  static inline long long ms = 0;
  static long long Now() { return ms += 1000; }
};

TEST_F(SettingRepositoryTest, ALockHeldTooLongFailsSavesAndLoadsInsteadOfWaitingForEver) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("BlockedRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t first = 1, second = 2;
  ASSERT_EQ(r->WriteSetting("Value", &first), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  const std::string before = ReadFile(File("BlockedRepository"));

  // The holder: a process of its own, which lets go when this test closes
  // its end of the pipe, or after 30 s, so that no waiter waits for ever.
  int holding[2], release[2];
  ASSERT_EQ(::pipe(holding), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int folder = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY);
    const bool locked = folder >= 0 && ::flock(folder, LOCK_EX) == 0;
    const char held = locked ? 1 : 0;
    (void)!::write(holding[1], &held, 1);
    ::close(release[1]);
    struct pollfd wait = {release[0], POLLIN, 0};
    ::poll(&wait, 1, 30000);
    ::_exit(0);
  }
  ::close(holding[1]);
  ::close(release[0]);
  char held = 0;
  ASSERT_EQ(::read(holding[0], &held, 1), 1);
  ::close(holding[0]);
  ASSERT_EQ(held, 1);

  QORSettingRepository::FileOperations clock = QORSystemFileOperations();
  clock.now = &SlowClock::Now;
  QORSettingRepository::SetFileOperationsForTest(&clock);
  ASSERT_EQ(r->WriteSetting("Value", &second), S_OK);
  const HRESULT saved = r->SaveRepository();
  const HRESULT reloaded = r->ReloadForTest();
  QORSettingRepository::SetFileOperationsForTest(nullptr);
  ::close(release[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);

  EXPECT_EQ(saved, QOR_E_FOLDER_LOCKED);
  EXPECT_EQ(reloaded, E_FAIL);
  EXPECT_EQ(ReadFile(File("BlockedRepository")), before);
  EXPECT_TRUE(StrayFiles().empty());
  // Once the lock is free, both work again.
  ASSERT_EQ(r->ReloadForTest(), S_OK);
  ASSERT_EQ(r->WriteSetting("Value", &second), S_OK);
  EXPECT_EQ(r->SaveRepository(), S_OK);
  EXPECT_EQ(Stored("BlockedRepository")["Value"], json(2));
}

// A settings file that is a named pipe, or a device, is refused without
// being opened (a pipe would wait for a writer for ever); the repository is
// not available, and nothing is written over it.
TEST_F(SettingRepositoryTest, ASettingsFileThatIsNoPlainFileIsRefusedUnopened) {
  struct Row {
    const char* what;
    const char* name;
    bool admin;
  };
  const Row rows[] = {{"the user's file", "PipedRepository", false},
                      {"the administrator's file", "PipedAdmin", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qortest::TempFolder admin{"qorsettings-admin"};
    const fs::path pipe =
        (row.admin ? admin.path() : folder_.path()) / (std::string(row.name) + ".QORSetting");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    if (row.admin) {
      ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", admin.str().c_str()), S_OK);
    }
    QORSettingRepository* r = nullptr;
    const bool opened = qortest::OpensPipe(
        pipe.string(), qortest::PipeEnd::kRead,
        [&] { return QORSettingRepository::GetRepository(row.name, 0, 1, nullptr); }, r);
    ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", ""), S_OK);
    EXPECT_FALSE(opened);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  }
}

// A writer that dies half-way through rewriting the watched file in place.
struct DiesMidWrite {
  static inline ino_t watched = 0;
  static long Write(int fd, const void* data, unsigned long size) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_ino == watched && size > 1) {
      (void)!::write(fd, data, size / 2);
      ::_exit(0);
    }
    return ::write(fd, data, size);
  }
};
const QORSettingRepository::FileOperations kDiesMidWrite = {&SyncWatch::Open, &DiesMidWrite::Write, &::fsync,
                                                            &SyncWatch::Close, &SyncWatch::Rename};

// A process that dies while it saves a hard-linked settings file in place
// leaves the file cut: the next load still reads the settings as they were,
// and the next save puts them back first and leaves nothing beside.
TEST_F(SettingRepositoryTest, AWriterThatDiedDuringASaveInPlaceLeavesTheOldSettingsToReaders) {
  QORSettingRepository* r = QORSettingRepository::GetRepository("DiedRepository", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);
  const int32_t first = 1, third = 3;
  ASSERT_EQ(r->WriteSetting("Value", &first), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  const fs::path second = folder_.path() / "second-name.QORSetting";
  fs::create_hard_link(File("DiedRepository"), second);
  const std::string before = ReadFile(File("DiedRepository"));
  struct stat status {};
  ASSERT_EQ(::stat(File("DiedRepository").c_str(), &status), 0);
  DiesMidWrite::watched = status.st_ino;

  std::fflush(nullptr);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    QORSettingRepository::SetFileOperationsForTest(&kDiesMidWrite);
    r->WriteSetting("Text", QORUnicodeString(std::string(3000, 'z')));
    r->SaveRepository();
    ::_exit(1);  // it should have died in the write
  }
  int exit = -1;
  ASSERT_EQ(::waitpid(writer, &exit, 0), writer);
  ASSERT_TRUE(WIFEXITED(exit));
  ASSERT_EQ(WEXITSTATUS(exit), 0) << "the writer did not reach the write in place";
  ASSERT_NE(ReadFile(File("DiedRepository")), before);  // cut

  ASSERT_EQ(r->ReloadForTest(), S_OK);
  int32_t read = 0;
  EXPECT_EQ(r->ReadSetting("Value", &read, 1), 1);
  EXPECT_EQ(read, 1);
  QORUnicodeString text;
  EXPECT_EQ(r->ReadSetting("Text", text), 0);

  ASSERT_EQ(r->WriteSetting("Value", &third), S_OK);
  ASSERT_EQ(r->SaveRepository(), S_OK);
  EXPECT_EQ(Stored("DiedRepository")["Value"], json(3));
  EXPECT_EQ(ReadFile(second), ReadFile(File("DiedRepository")));
  std::vector<std::string> stray = StrayFiles();
  EXPECT_TRUE(stray.empty()) << stray.front();
}

}  // namespace
