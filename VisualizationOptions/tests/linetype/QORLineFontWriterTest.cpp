// The line font file: entry text byte for byte, replacement and appending in
// a real file, and the update run by the 2D editor panel's OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QOREnvironment.h"
#include "QORFont.h"
#include "QORLinetypeTable.h"
#include "QORTestSupport.h"
#include "QORViz2DViewer.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORBiDimEditor.h"
#include "linetype/QORLineFontWriter.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<int32_t> Values(int count) {
  std::vector<int32_t> v;
  for (int i = 0; i < count; ++i) v.push_back(i % 2 ? -i : i);
  return v;
}

TEST(LineFontEntryTest, HeadersAreUpperCaseHexadecimal) {
  const std::pair<uint16_t, const char*> rows[] = {{0, "$ 0000"},   {1, "$ 0001"},   {9, "$ 0009"},
                                                   {15, "$ 000F"},  {16, "$ 0010"},  {26, "$ 001A"},
                                                   {171, "$ 00AB"}, {254, "$ 00FE"}, {256, ""}};
  for (const auto& [glyph, header] : rows) {
    SCOPED_TRACE(glyph);
    EXPECT_EQ(QORLineFontWriter::FormatHeader(glyph), header);
  }
}

TEST(LineFontEntryTest, ValuesFillLinesOf18) {
  const std::string line18 = "  0  -1   2  -3   4  -5   6  -7   8  -9  10 -11  12 -13  14 -15  16 -17";
  struct Row {
    const char* what;
    std::vector<int32_t> values;
    std::string expected;
  };
  const Row rows[] = {
      {"one stroke", {0, 0, 0, 0, 128, 0, 10, 0, 10, 0}, "$ 0009  0   0   0   0 128   0  10   0  10   0 ;\n"},
      {"empty glyph", {}, "$ 0009;\n"},
      {"18 values", Values(18), "$ 0009" + line18 + " ;\n"},
      {"20 values", Values(20), "$ 0009" + line18 + "\n        18 -19 ;\n"},
      {"36 values", Values(36),
       "$ 0009" + line18 +
           "\n        18 -19  20 -21  22 -23  24 -25  26 -27  28 -29  30 -31  32 -33  34 -35 ;\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(QORLineFontWriter::FormatEntry(9, row.values), row.expected);
  }
}

class LineFontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", (root() / "settings").c_str()), S_OK);
    fs::create_directories(root() / "settings");
    ASSERT_EQ(QORSetEnv("QORUserSettingPath", (root() / "user").c_str()), S_OK);
    ASSERT_EQ(QORSetEnv("QORFontPath", (root() / "ship").c_str()), S_OK);
  }
  fs::path root() const { return fs::path(folder_.str()); }
  fs::path user() const { return root() / "user" / "Stroke" / "LINE.font"; }
  fs::path shipped() const { return root() / "ship" / "Stroke" / "LINE.font"; }

  // A panel for the glyph with one stroke (10, 0)-(20, 0) drawn; OK pressed.
  // Gives whether the confirmation reached the parent.
  bool ConfirmOneStroke(uint16_t glyph, QORVizDisplayContext* context = nullptr) {
    QORBiDimEditorPanel panel(nullptr, "BiDimEditor", 512, glyph);
    panel.SetDisplayContext(context);
    bool passed = false;
    panel.SetListener(
        [&](QORBiDimEditorPanel*, QORDlgDialog::Action a) { passed = a == QORDlgDialog::Action::Ok; });
    QORViz2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(10, 0);
    viewer->Click();
    viewer->MoveMouse(20, 0);
    viewer->DoubleClick();
    panel.Press(QORDlgDialog::Action::Ok);
    result_ = panel.GetLastWriteResult();
    return passed;
  }

  qortest::TempFolder folder_{"h9linefont"};
  HRESULT result_ = S_FALSE;
  const std::string entry9_ = "$ 0009  0   0   0   0 128   0  10   0  10   0 ;\n";
  const std::string font_ =
      "$ 0001  0   0 128   0   5   0 ;\n"
      "$ 0009  0   0   0   0 128   0   1   0   2   0   3   0   4   0   5   0   6   0   7\n"
      "         0 ;\n"
      "$ 000A  0   0   1   1 ;\n";
};

TEST_F(LineFontFileTest, ReplacesOnlyTheGlyphsEntryInTheUsersFont) {
  Write(user(), font_);
  EXPECT_TRUE(ConfirmOneStroke(9));
  EXPECT_EQ(result_, S_OK);
  EXPECT_EQ(Read(user()), "$ 0001  0   0 128   0   5   0 ;\n" + entry9_ + "$ 000A  0   0   1   1 ;\n");
  EXPECT_FALSE(fs::exists(user().string() + ".old"));
  EXPECT_TRUE(QORIsLineFontModified());
  QORFont* font = QORFont::sGetFont("LINE.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetPath(), user().string());
  EXPECT_EQ(font->GetGlyph(9), (std::vector<int32_t>{0, 0, 0, 0, 128, 0, 10, 0, 10, 0}));
  EXPECT_EQ(font->GetGlyph(10), (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(LineFontFileTest, AppendsANewGlyphAndReplacesOnlyTheFirstEntry) {
  Write(user(), font_ + "$ 0005  1   1 ;");  // no final line break
  EXPECT_TRUE(ConfirmOneStroke(11));
  EXPECT_EQ(Read(user()), font_ + "$ 0005  1   1 ;\n" + "$ 000B  0   0   0   0 128   0  10   0  10   0 ;\n");
  Write(user(), font_ + font_);
  EXPECT_TRUE(ConfirmOneStroke(9));
  EXPECT_EQ(Read(user()),
            "$ 0001  0   0 128   0   5   0 ;\n" + entry9_ + "$ 000A  0   0   1   1 ;\n" + font_);
}

TEST_F(LineFontFileTest, FirstWriteCopiesTheShippedFontIntoTheUserFolder) {
  Write(shipped(), font_);
  EXPECT_TRUE(ConfirmOneStroke(26));
  EXPECT_EQ(result_, S_OK);
  EXPECT_EQ(Read(shipped()), font_);
  EXPECT_EQ(Read(user()), font_ + "$ 001A  0   0   0   0 128   0  10   0  10   0 ;\n");
}

TEST_F(LineFontFileTest, NoFontAnywhereWritesNothingAndKeepsThePanel) {
  EXPECT_FALSE(ConfirmOneStroke(9));
  EXPECT_TRUE(FAILED(result_));
  EXPECT_FALSE(fs::exists(user()));
}

TEST_F(LineFontFileTest, DisplayContextFontIsEditedAndLoadedUnderTheLineFontName) {
  const fs::path own = root() / "ctx" / "Custom.font";
  Write(own, font_);
  QORVizDisplayContext context;
  context.SetLineTypeFontName("Custom.font", (root() / "ctx").string());
  EXPECT_TRUE(ConfirmOneStroke(9, &context));
  EXPECT_EQ(result_, S_OK);
  EXPECT_EQ(Read(own), "$ 0001  0   0 128   0   5   0 ;\n" + entry9_ + "$ 000A  0   0   1   1 ;\n");
  EXPECT_FALSE(fs::exists(root() / "ctx" / "LINE.font"));
  EXPECT_FALSE(fs::exists(own.string() + ".old"));
  EXPECT_EQ(QORVizDisplayContext::currentLineTypeFont, "Custom.font");
  QORFont* font = QORFont::sGetFont("LINE.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyph(9), (std::vector<int32_t>{0, 0, 0, 0, 128, 0, 10, 0, 10, 0}));
}

TEST_F(LineFontFileTest, ALineFontBesideTheContextsFontIsNotOverwritten) {
  const fs::path own = root() / "ctx" / "Custom.font";
  Write(own, font_);
  Write(root() / "ctx" / "LINE.font", "$ 0002  1   0 ;\n");
  QORVizDisplayContext context;
  context.SetLineTypeFontName("Custom.font", (root() / "ctx").string());
  EXPECT_TRUE(ConfirmOneStroke(9, &context));
  EXPECT_EQ(Read(root() / "ctx" / "LINE.font"), "$ 0002  1   0 ;\n");
  EXPECT_EQ(Read(own), "$ 0001  0   0 128   0   5   0 ;\n" + entry9_ + "$ 000A  0   0   1   1 ;\n");
}

TEST_F(LineFontFileTest, AFontThatCannotBeOpenedIsLeftAsItWasAndTheConfirmationGoesOn) {
  QORVizDisplayContext context;  // its font file does not exist
  context.SetLineTypeFontName("Missing.font", (root() / "ctx").string());
  EXPECT_TRUE(ConfirmOneStroke(9, &context));
  EXPECT_EQ(result_, E_FAIL);
  EXPECT_FALSE(fs::exists(root() / "ctx" / "Missing.font"));
}

TEST_F(LineFontFileTest, EmptyDrawingWritesHeaderOnlyAndResetWritesNothing) {
  Write(user(), font_);
  {
    QORBiDimEditorPanel panel(nullptr, "BiDimEditor", 512, 9);
    QORViz2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(1, 1);
    viewer->Click();
    viewer->MoveMouse(2, 2);
    viewer->DoubleClick();
    static_cast<QORDlgPushButton*>(panel.FindChild("Delete"))->Push();
    panel.Press(QORDlgDialog::Action::Ok);
    EXPECT_EQ(panel.GetLastWriteResult(), S_OK);
  }
  EXPECT_EQ(Read(user()), "$ 0001  0   0 128   0   5   0 ;\n$ 0009;\n$ 000A  0   0   1   1 ;\n");
  {
    QORBiDimEditorPanel panel(nullptr, "BiDimEditor", 512, 10);
    bool passed = false;
    panel.SetListener([&](QORBiDimEditorPanel*, QORDlgDialog::Action) { passed = true; });
    QORViz2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(1, 1);
    viewer->Click();
    viewer->MoveMouse(2, 2);
    viewer->DoubleClick();
    static_cast<QORDlgPushButton*>(panel.FindChild("Reset"))->Push();
    panel.Press(QORDlgDialog::Action::Ok);
    EXPECT_EQ(panel.GetLastWriteResult(), S_FALSE);
    EXPECT_TRUE(passed);
  }
  EXPECT_EQ(Read(user()), "$ 0001  0   0 128   0   5   0 ;\n$ 0009;\n$ 000A  0   0   1   1 ;\n");
}

TEST_F(LineFontFileTest, PanelStyleAndCancelPassOnAndAskForDestruction) {
  auto* panel = new QORBiDimEditorPanel(nullptr, "BiDimEditor", 512, 9);
  EXPECT_EQ(panel->GetStyle(), 512 | 0x1441C01);
  EXPECT_NE(panel->FindChild("BiDimEditorFrame"), nullptr);
  QORDlgDialog::Action seen = QORDlgDialog::Action::Ok;
  panel->SetListener([&](QORBiDimEditorPanel*, QORDlgDialog::Action a) { seen = a; });
  panel->Press(QORDlgDialog::Action::Cancel);
  EXPECT_EQ(seen, QORDlgDialog::Action::Cancel);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
}

TEST_F(LineFontFileTest, GlyphsOfUpTo2047PairsAreWritten) {
  Write(user(), font_);
  std::vector<int32_t> pairs(2 * 2048, 1);
  bool passOn = false;
  EXPECT_EQ(QORLineFontWriter::Update(9, &pairs, nullptr, passOn), E_INVALIDARG);
  EXPECT_TRUE(passOn);
  EXPECT_EQ(Read(user()), font_);
  pairs.resize(2 * 2047);
  EXPECT_EQ(QORLineFontWriter::Update(9, &pairs, nullptr, passOn), S_OK);
  const std::string text = Read(user());
  EXPECT_EQ(text.find(QORLineFontWriter::FormatEntry(9, pairs)), 32u);  // after the first entry
  // 4094 values: 228 lines (227 full ones of 18 and one of 8).
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 228 + 1);
}

TEST(LineFontCopyTest, LongLinesAndEntryAtTheEndAreCopiedExactly) {
  qortest::TempFolder folder{"h9copy"};
  const std::string longLine(250, 'x');
  const std::string input = longLine + "\n$ 0003  1 ;\n" + "$ 0003  2 ;\n";
  const fs::path in = fs::path(folder.str()) / "in", out = fs::path(folder.str()) / "out";
  Write(in, input);
  std::FILE* fin = std::fopen(in.c_str(), "rb");
  std::FILE* fout = std::fopen(out.c_str(), "ab");
  ASSERT_TRUE(fin && fout);
  EXPECT_EQ(QORLineFontWriter::CopyReplacing(fin, fout, 3, "$ 0003;\n"), S_OK);
  std::fclose(fin);
  std::fclose(fout);
  EXPECT_EQ(Read(out), longLine + "\n$ 0003;\n$ 0003  2 ;\n");
}

}  // namespace
