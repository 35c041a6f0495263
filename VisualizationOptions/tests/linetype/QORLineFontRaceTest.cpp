// The line font seen from another process while a display context's font is
// written and loaded: no reader ever finds it under the line font's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LineFontTestFiles.h"
#include "QOREnvironment.h"
#include "QORError.h"
#include "QORFont.h"
#include "QORLineTypeFileServices.h"
#include "QORTestSupport.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORLineFontWriter.h"

namespace fs = std::filesystem;

namespace {

using linefonttest::Read;
using linefonttest::Write;

constexpr const char* kContextFont = "$ 0001  0   0 128   0   5   0 ;\n";
constexpr const char* kShippedFont = "$ 0002  0   0 128   0   7   0 ;\n";
const std::vector<int32_t> kGlyph9 = {0, 0, 0, 0, 128, 0, 10, 0, 10, 0};
const std::vector<int32_t> kGlyph10 = {0, 0, 0, 0, 128, 0, 20, 0};

// What the other process saw, as its exit code.
enum Seen { kNothingAmiss = 0, kFoundAUserLineFont = 1, kWriteFailed = 2 };

// Another process that writes glyph 10 into the user's line font, as a
// 2D editor without a display context does; its exit code (-1 when it
// could not be run or did not end).
int RunOtherWriter() {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    QORFont::SetLoadHookForTest(nullptr);
    std::string found;
    int seen = QORGetFilePathFromOfficialVariable("Stroke\\LINE.font", "QORUserSettingPath", found) == 0
                   ? kFoundAUserLineFont
                   : kNothingAmiss;
    bool passOn = false;
    if (QORLineFontWriter::Update(10, &kGlyph10, nullptr, passOn) != S_OK) seen |= kWriteFailed;
    ::_exit(seen);
  }
  // A bound for a stuck child only: it does a few file operations.
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

class LineFontRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(linefonttest::UseFontFolders(root()));
    QORError::CleanErrors();
  }
  void TearDown() override {
    QORFont::SetLoadHookForTest(nullptr);
    QORError::CleanErrors();
  }
  fs::path root() const { return fs::path(folder_.str()); }

  qortest::TempFolder folder_{"linefontrace"};
};

TEST_F(LineFontRaceTest, AnotherProcessNeverTakesTheContextsFontForTheUsersLineFont) {
  // The context's font lies in the folder where the user's line font belongs.
  const fs::path stroke = root() / "user" / "Stroke";
  const fs::path own = stroke / "Custom.font";
  Write(own, kContextFont);
  Write(root() / "ship" / "Stroke" / "LINE.font", kShippedFont);
  QORVizDisplayContext context;
  context.SetLineTypeFontName("Custom.font", stroke.string());
  // The other process runs while this one loads the context's font under
  // the line font's name.
  int other = -1;
  int loads = 0;
  QORFont::SetLoadHookForTest([&](const char* name, const std::string&) {
    if (std::strcmp(name, "LINE.font") == 0 && loads++ == 0) other = RunOtherWriter();
  });
  bool passOn = false;
  EXPECT_EQ(QORLineFontWriter::Update(9, &kGlyph9, &context, passOn), S_OK);
  QORFont::SetLoadHookForTest(nullptr);
  ASSERT_EQ(loads, 1);
  EXPECT_EQ(other, kNothingAmiss);
  // Each font holds its own writer's glyph and nothing of the other's.
  EXPECT_EQ(Read(own), std::string(kContextFont) + QORLineFontWriter::FormatEntry(9, kGlyph9));
  EXPECT_EQ(Read(stroke / "LINE.font"),
            std::string(kShippedFont) + QORLineFontWriter::FormatEntry(10, kGlyph10));
  QORFont* font = QORFont::sGetFont("LINE.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetPath(), own.string());
  EXPECT_EQ(font->GetGlyph(9), kGlyph9);
}

}  // namespace
