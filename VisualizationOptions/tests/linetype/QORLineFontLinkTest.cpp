// The line font file as the 2D editor panel's OK writes it when the font is
// a symbolic link (written through to its target) or read-only (refused, and
// left as it is).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QOR2DViewer.h"
#include "QOREnvironment.h"
#include "QORError.h"
#include "QORTestSupport.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORBiDimEditor.h"
#include "LineFontTestFiles.h"
#include "linetype/QORLineFontWriter.h"

namespace fs = std::filesystem;

namespace {

using linefonttest::kFont;
using linefonttest::kWrittenFont;

using linefonttest::Read;
using linefonttest::Write;

class LineFontLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(linefonttest::UseFontFolders(root()));
    QORError::CleanErrors();
  }
  void TearDown() override { QORError::CleanErrors(); }

  fs::path root() const { return fs::path(folder_.str()); }
  fs::path user() const { return root() / "user" / "Stroke" / "LINE.font"; }

  // Glyph 9 drawn as one stroke (10, 0)-(20, 0) and OK pressed on the panel;
  // the writer's result.
  HRESULT ConfirmOneStroke(QORVizDisplayContext* context) {
    QORBiDimEditorPanel panel(nullptr, "BiDimEditor", 512, 9);
    panel.SetDisplayContext(context);
    QOR2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(10, 0);
    viewer->Click();
    viewer->MoveMouse(20, 0);
    viewer->DoubleClick();
    panel.Press(QORDlgDialog::Action::Ok);
    return panel.GetLastWriteResult();
  }

  qortest::TempFolder folder_{"linefontlink"};
};

// The user's font and a display context's font, each reached through a link.
TEST_F(LineFontLinkTest, ALinkedFontIsWrittenThroughToItsTarget) {
  for (const bool withContext : {false, true}) {
    SCOPED_TRACE(withContext ? "display context's font" : "user's font");
    const fs::path target = root() / (withContext ? "real-ctx" : "real-user") / "Shared.font";
    Write(target, kFont);
    const fs::path link = withContext ? root() / "ctx" / "Custom.font" : user();
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
    QORVizDisplayContext context;
    context.SetLineTypeFontName("Custom.font", (root() / "ctx").string());

    EXPECT_EQ(ConfirmOneStroke(withContext ? &context : nullptr), S_OK);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(Read(target), kWrittenFont);
    EXPECT_EQ(QORError::GetErrorCount(), 0);
  }
}

// Read-only: the font itself, or the file a link leads to.
TEST_F(LineFontLinkTest, AReadOnlyFontIsRefusedAndLeftAsItIs) {
  struct Row {
    const char* what;
    bool throughLink;
    bool withContext;
  };
  for (const Row& row : {Row{"user's font", false, false}, Row{"display context's font", false, true},
                         Row{"link to a read-only font", true, false}}) {
    SCOPED_TRACE(row.what);
    QORError::CleanErrors();
    const fs::path font = row.withContext ? root() / "ctx" / "Custom.font" : user();
    fs::remove(font);
    const fs::path file = row.throughLink ? root() / "real" / "Shared.font" : font;
    Write(file, kFont);
    if (row.throughLink) {
      fs::create_directories(font.parent_path());
      fs::create_symlink(file, font);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    QORVizDisplayContext context;
    context.SetLineTypeFontName("Custom.font", (root() / "ctx").string());

    EXPECT_EQ(ConfirmOneStroke(row.withContext ? &context : nullptr), QORLineFontWriter::E_ReadOnlyFont);
    EXPECT_EQ(Read(file), kFont);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(fs::is_symlink(font), row.throughLink);
    QORError_var error;
    error.attach(QORError::QORGetLastError(QORLineFontWriter::E_ReadOnlyFont));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetMsgId().str(), "ReadOnlyFont");
    // Nothing left beside the font.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
      EXPECT_EQ(entry.path().filename(), file.filename());
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  }
}

}  // namespace
