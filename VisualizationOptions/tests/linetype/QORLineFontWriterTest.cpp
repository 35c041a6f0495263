// The line font file: entry text byte for byte, replacement and appending in
// a real file, and the update run by the 2D editor panel's OK.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LineFontTestFiles.h"
#include "LinetypeProcessState.h"
#include "QOR2DViewer.h"
#include "QOREnvironment.h"
#include "QORError.h"
#include "QORFont.h"
#include "QORFontText.h"
#include "QORLineTypeFileServices.h"
#include "QORLinetypeTable.h"
#include "QORPipeWatch.h"
#include "QORTestSupport.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORBiDimEditor.h"
#include "linetype/QORLineFontWriter.h"

namespace fs = std::filesystem;

namespace {

using linefonttest::Read;
using linefonttest::Write;

// Gives 0, -1, 2, -3 and so on, so the expected texts mix signs as well as widths. Values(18) ends
// at -17 and is what line18 below spells out.
std::vector<int32_t> Values(int count) {
  std::vector<int32_t> v;
  for (int i = 0; i < count; ++i) v.push_back(i % 2 ? -i : i);
  return v;
}

// The index is padded to four hexadecimal digits, so 171 gives 00AB. The last row, 256, expects an
// empty string: that index gets no header.
TEST(LineFontEntryTest, HeadersAreUpperCaseHexadecimal) {
  const std::pair<uint16_t, const char*> rows[] = {{0, "$ 0000"},   {1, "$ 0001"},   {9, "$ 0009"},
                                                   {15, "$ 000F"},  {16, "$ 0010"},  {26, "$ 001A"},
                                                   {171, "$ 00AB"}, {254, "$ 00FE"}, {256, ""}};
  for (const auto& [glyph, header] : rows) {
    SCOPED_TRACE(glyph);
    EXPECT_EQ(QORLineFontWriter::FormatHeader(glyph), header);
  }
}

// The first value follows the header as a blank and at least two characters; each later one is
// padded to four. After 18 values a new line starts, indented so that its first value ends in
// column 10.
TEST(LineFontEntryTest, ValuesFillLinesOf18) {
  const std::string line18 = "  0  -1   2  -3   4  -5   6  -7   8  -9  10 -11  12 -13  14 -15  16 -17";
  struct Row {
    const char* what;
    std::vector<int32_t> values;
    std::string expected;
  };
  // Each row probes an edge. No values leaves the ';' directly after the header, without a blank.
  // Exactly 18 or 36 values must not open another, empty line before the ';', while 20 values put
  // two on a second line.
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

// Each test gets its own folder tree: a user font folder, a shipped font folder and a settings
// folder. Tests write the fonts they need, press OK through ConfirmOneStroke and then compare
// whole files.
class LineFontFileTest : public ::testing::Test {
 protected:
  // The variables must point into the temporary folder before a panel or the writer looks for a
  // font; otherwise the test could find or change a real one. A failed ASSERT here keeps the test
  // body from running.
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
    // Stays false unless the listener hears Ok. The writer's result is kept apart in result_,
    // because a failed write can still be passed on to the parent.
    bool passed = false;
    panel.SetListener(
        [&](QORBiDimEditorPanel*, QORDlgDialog::Action a) { passed = a == QORDlgDialog::Action::Ok; });
    // A click sets the start and the double click ends the stroke. The entry this gives is 0 0 0 0
    // 128 0 10 0 10 0, so the end at x 20 does not appear as a 20.
    QOR2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(10, 0);
    viewer->Click();
    viewer->MoveMouse(20, 0);
    viewer->DoubleClick();
    panel.Press(QORDlgDialog::Action::Ok);
    // Has to be read while the panel still exists, since the panel is local to this method. A
    // later call overwrites it.
    result_ = panel.GetLastWriteResult();
    return passed;
  }

  qortest::TempFolder folder_{"h9linefont"};
  // Starts as S_FALSE, so a check for S_OK cannot pass unless a confirmation has stored its own
  // result.
  HRESULT result_ = S_FALSE;
  const std::string entry9_ = "$ 0009  0   0   0   0 128   0  10   0  10   0 ;\n";
  // Entries for glyphs 1, 9 and 10 (000A). Glyph 9 runs over two lines, so a replacement that
  // stopped at the first line break would leave "0 ;" behind. Its neighbours show whether bytes
  // before or after it were touched.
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
  // The write leaves no backup beside the font once it has succeeded.
  EXPECT_FALSE(fs::exists(user().string() + ".old"));
  EXPECT_TRUE(QORIsLineFontModified());
  // Asks the font cache, not the file: after OK it must give the new glyph 9 under the line font's
  // name, without the test unloading anything first.
  QORFont* font = QORFont::sGetFont("LINE.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetPath(), user().string());
  EXPECT_EQ(font->GetGlyph(9), (std::vector<int32_t>{0, 0, 0, 0, 128, 0, 10, 0, 10, 0}));
  EXPECT_EQ(font->GetGlyph(10), (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(LineFontFileTest, AppendsANewGlyphAndReplacesOnlyTheFirstEntry) {
  // Glyph 11 has no entry and is appended. Because the file ends in ';', a line break has to be
  // added first, or the new header would land on the line of glyph 5.
  Write(user(), font_ + "$ 0005  1   1 ;");  // no final line break
  EXPECT_TRUE(ConfirmOneStroke(11));
  EXPECT_EQ(Read(user()), font_ + "$ 0005  1   1 ;\n" + "$ 000B  0   0   0   0 128   0  10   0  10   0 ;\n");
  // The doubled font holds glyph 9 twice. The second copy stays byte for byte.
  Write(user(), font_ + font_);
  EXPECT_TRUE(ConfirmOneStroke(9));
  EXPECT_EQ(Read(user()),
            "$ 0001  0   0 128   0   5   0 ;\n" + entry9_ + "$ 000A  0   0   1   1 ;\n" + font_);
}

TEST_F(LineFontFileTest, FirstWriteCopiesTheShippedFontIntoTheUserFolder) {
  // Only the shipped folder holds a font here. The writer copies it to the user's path and appends
  // glyph 26 (001A) to the copy; the shipped file must keep its text.
  Write(shipped(), font_);
  EXPECT_TRUE(ConfirmOneStroke(26));
  EXPECT_EQ(result_, S_OK);
  EXPECT_EQ(Read(shipped()), font_);
  EXPECT_EQ(Read(user()), font_ + "$ 001A  0   0   0   0 128   0  10   0  10   0 ;\n");
}

TEST_F(LineFontFileTest, NoFontAnywhereWritesNothingAndKeepsThePanel) {
  // With neither a user's nor a shipped font there is nothing to start from: the write fails, no
  // file is created and the listener never hears Ok. Compare the missing context font further
  // down, where the confirmation does go on.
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
  // The font is cached as "LINE.font" but its file keeps its own name: no file of the cached name
  // may turn up in the context's folder.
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
  // A different font already has the line font's file name in the same folder. It must survive,
  // which rules out passing the context's font through that name on disk.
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
  // The error comes back as E_FAIL, yet the parent is still told of the OK. No empty font may be
  // created at the missing path either.
  EXPECT_EQ(result_, E_FAIL);
  EXPECT_FALSE(fs::exists(root() / "ctx" / "Missing.font"));
}

TEST_F(LineFontFileTest, EmptyDrawingWritesHeaderOnlyAndResetWritesNothing) {
  Write(user(), font_);
  {
    QORBiDimEditorPanel panel(nullptr, "BiDimEditor", 512, 9);
    QOR2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(1, 1);
    viewer->Click();
    viewer->MoveMouse(2, 2);
    viewer->DoubleClick();
    // Delete empties the drawing, and an empty drawing is still written: glyph 9 keeps an entry,
    // "$ 0009;", instead of vanishing from the font.
    static_cast<QORDlgPushButton*>(panel.FindChild("Delete"))->Push();
    panel.Press(QORDlgDialog::Action::Ok);
    EXPECT_EQ(panel.GetLastWriteResult(), S_OK);
  }
  EXPECT_EQ(Read(user()), "$ 0001  0   0 128   0   5   0 ;\n$ 0009;\n$ 000A  0   0   1   1 ;\n");
  {
    QORBiDimEditorPanel panel(nullptr, "BiDimEditor", 512, 10);
    bool passed = false;
    panel.SetListener([&](QORBiDimEditorPanel*, QORDlgDialog::Action) { passed = true; });
    QOR2DViewer* viewer = panel.GetEditor()->GetViewer();
    viewer->MoveMouse(1, 1);
    viewer->Click();
    viewer->MoveMouse(2, 2);
    viewer->DoubleClick();
    // After Reset, OK gives S_FALSE: no write took place, but the confirmation is passed on. The
    // drawn stroke must not reach glyph 10, so the file is the same as after the first panel.
    static_cast<QORDlgPushButton*>(panel.FindChild("Reset"))->Push();
    panel.Press(QORDlgDialog::Action::Ok);
    EXPECT_EQ(panel.GetLastWriteResult(), S_FALSE);
    EXPECT_TRUE(passed);
  }
  EXPECT_EQ(Read(user()), "$ 0001  0   0 128   0   5   0 ;\n$ 0009;\n$ 000A  0   0   1   1 ;\n");
}

TEST_F(LineFontFileTest, PanelStyleAndCancelPassOnAndAskForDestruction) {
  // Created with new because the panel asks for its own delayed destruction on Cancel; the
  // ProcessDelayedDestructions call at the end carries it out, so the test must not delete it.
  auto* panel = new QORBiDimEditorPanel(nullptr, "BiDimEditor", 512, 9);
  // The style passed in, 512, is kept and the panel's own bits are added to it. The two share no
  // bit, so losing either would show.
  EXPECT_EQ(panel->GetStyle(), 512 | 0x1441C01);
  EXPECT_NE(panel->FindChild("BiDimEditorFrame"), nullptr);
  // Starts as Ok, so that Cancel can only have come from the listener.
  QORDlgDialog::Action seen = QORDlgDialog::Action::Ok;
  panel->SetListener([&](QORBiDimEditorPanel*, QORDlgDialog::Action a) { seen = a; });
  panel->Press(QORDlgDialog::Action::Cancel);
  EXPECT_EQ(seen, QORDlgDialog::Action::Cancel);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
}

TEST_F(LineFontFileTest, GlyphsOfUpTo2047PairsAreWritten) {
  Write(user(), font_);
  // 2048 pairs are 4096 values, one pair too many. The call is refused before the file changes,
  // but passOn is set so that the confirmation can go on.
  std::vector<int32_t> pairs(2 * 2048, 1);
  bool passOn = false;
  EXPECT_EQ(QORLineFontWriter::Update(9, &pairs, nullptr, passOn), E_INVALIDARG);
  EXPECT_TRUE(passOn);
  EXPECT_EQ(Read(user()), font_);
  pairs.resize(2 * 2047);
  EXPECT_EQ(QORLineFontWriter::Update(9, &pairs, nullptr, passOn), S_OK);
  const std::string text = Read(user());
  // The first entry takes 32 characters: 6 for the header, 3 for the first value, 5 times 4 for
  // the others, 2 for " ;" and the line break. The new entry must start right behind it.
  EXPECT_EQ(text.find(QORLineFontWriter::FormatEntry(9, pairs)), 32u);  // after the first entry
  // 4094 values: 228 lines (227 full ones of 18 and one of 8).
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 228 + 1);
}

TEST(LineFontCopyTest, LongLinesAndEntryAtTheEndAreCopiedExactly) {
  // A line of 250 characters and two entries of the same glyph: only the
  // first, the one the font uses, is replaced.
  std::string longLine = "$ 0001";
  while (longLine.size() < 250) longLine += "   1";
  const std::string input = longLine + " ;\n$ 0003  1 ;\n" + "$ 0003  2 ;\n";
  std::string out;
  // Works on text in memory, with no file involved. The old entry is replaced together with its
  // line break, so the new text's own break leaves no blank line.
  EXPECT_EQ(QORLineFontWriter::ReplaceEntry(input, 3, "$ 0003;\n", out), S_OK);
  EXPECT_EQ(out, longLine + " ;\n$ 0003;\n$ 0003  2 ;\n");
}

TEST(LineFontEntryTest, FirstValueNeverJoinsTheHeader) {
  // Wide first values fill or exceed the two padded characters, so only the fixed blank parts them
  // from the header. The lowest 32-bit value is written as a subtraction because 2147483648 does
  // not fit an int.
  const std::pair<std::vector<int32_t>, const char*> rows[] = {
      {{257, 256}, "$ 0009 257 256 ;\n"}, {{-10, 5}, "$ 0009 -10   5 ;\n"},
      {{128, 0}, "$ 0009 128   0 ;\n"},   {{-9, 0}, "$ 0009 -9   0 ;\n"},
      {{99, 0}, "$ 0009 99   0 ;\n"},     {{-2147483647 - 1, 0}, "$ 0009 -2147483648   0 ;\n"},
  };
  for (const auto& [values, expected] : rows) {
    SCOPED_TRACE(expected);
    const std::string entry = QORLineFontWriter::FormatEntry(9, values);
    EXPECT_EQ(entry, expected);
    std::vector<QORFontEntry> read;
    // Reading the entry back proves more than the text comparison: the index must still be 9 and
    // the first value must not have been taken for part of it.
    ASSERT_TRUE(QORParseFontText(entry, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].glyph, 9);
    EXPECT_EQ(read[0].values, values);
  }
}

TEST(LineFontReaderTest, GlyphWidthOfHugeValuesDoesNotOverflow) {
  qortest::TempFolder folder{"h12width"};
  const fs::path path = fs::path(folder.str()) / "Wide.font";
  Write(path, "$ 0001 2147483647 0 2147483647 0 ;\n$ 0002 -2147483648 0 5 0 ;\n");
  QORFont::sChangeFontPath("Wide.font", path.c_str());
  QORFont* font = QORFont::sGetFont("Wide.font");
  ASSERT_NE(font, nullptr);
  // Adding the two large values of glyph 1 in 32 bits would wrap, so the width stops at the
  // largest int. Glyph 2 begins with the lowest int and still gets 0, not a negative width.
  EXPECT_EQ(font->GetGlyphWidth(1), 2147483647);
  EXPECT_EQ(font->GetGlyphWidth(2), 0);
}

TEST(LineFontReaderTest, FilesThatDoNotReadGiveNoFont) {
  qortest::TempFolder folder{"h12reader"};
  // One bad spot refuses the whole file, even where another entry is fine, as glyph 1 is in the
  // first row. The two NUL rows give their lengths, 17 and 18, because a plain C string would end
  // at the NUL. 2147483648 is one above the 32-bit maximum.
  const std::pair<const char*, std::string> rows[] = {
      {"negative first value joined to the header", "$ 0001   1 ;\n$ 0009-10   5 ;\n"},
      {"NUL byte inside a number", std::string("$ 0009  12\0 34 ;\n", 17)},
      {"NUL byte alone", std::string("$ 0009  12 \0 34 ;\n", 18)},
      {"value outside an entry", "  5 ;\n"},
      {"value out of range", "$ 0009 2147483648 0 ;\n"},
      {"index out of range", "$ 123456789 1 0 ;\n"},
      {"header without index", "$ 0001 1 0 ;\n$"},
      {"letters", "$ 0009 1x 0 ;\n"},
      {"hexadecimal prefix", "$ 0x09 1 0 ;\n"},
  };
  int n = 0;
  for (const auto& [what, text] : rows) {
    SCOPED_TRACE(what);
    // A new name for each row, so a font or a refusal cached for one row cannot answer for the
    // next.
    const std::string name = "Bad" + std::to_string(++n) + ".font";
    const fs::path path = fs::path(folder.str()) / name;
    Write(path, text);
    QORFont::sChangeFontPath(name.c_str(), path.c_str());
    EXPECT_EQ(QORFont::sGetFont(name.c_str()), nullptr);
  }
}

// Each row: a font that reads, the glyph written, and the exact text after.
TEST_F(LineFontFileTest, ChangesOnlyTheBytesOfTheEntryTheFontUses) {
  const std::string e9 = entry9_;
  const std::string e1c = "$ 001C  0   0   0   0 128   0  10   0  10   0 ;\n";
  struct Row {
    const char* what;
    std::string font;
    uint16_t glyph;
    std::string expected;
  };
  // An entry runs from its '$' to its ';' or, without one, to the next '$' or the end of the file.
  // A line break right behind it, also a Windows one, goes with it. Other text on that line stays
  // and moves below the new entry. The index is compared as a number, so 000a is glyph 10 and
  // 001C0 is not 001C.
  const Row rows[] = {
      {"entry without its ';' keeps the next entry", "$ 0009   1   2\n$ 000A   3   4 ;\n", 9,
       e9 + "$ 000A   3   4 ;\n"},
      {"header line without ';'", "$ 0009\n   1   2\n   3 ;\n$ 000A   3   4 ;\n", 9,
       e9 + "$ 000A   3   4 ;\n"},
      {"glyph 0x1C is not glyph 0x1C0", "$ 001C0   1   2 ;\n", 0x1C, "$ 001C0   1   2 ;\n" + e1c},
      {"entries sharing the header's line stay", "$ 0001   1 ; $ 0009   2 ; $ 000A   3 ;\n", 9,
       "$ 0001   1 ; " + e9 + " $ 000A   3 ;\n"},
      {"unterminated entry before another on its line", "$ 0009 1 2 $ 000A 3 ;\n", 9, e9 + " $ 000A 3 ;\n"},
      {"lower-case index", "$ 000a   1 ;\n$ 0009   2 ;\n", 10,
       "$ 000A  0   0   0   0 128   0  10   0  10   0 ;\n$ 0009   2 ;\n"},
      {"windows line breaks", "$ 0001   1 ;\r\n$ 0009   2 ;\r\n$ 000A   3 ;\r\n", 9,
       "$ 0001   1 ;\r\n" + e9 + "$ 000A   3 ;\r\n"},
      {"last entry without ';' nor line break", "$ 0001   1 ;\n$ 0009   2", 9, "$ 0001   1 ;\n" + e9},
      {"empty file", "", 9, e9},
      {"lone ';' between entries", ";\n$ 0001   1 ;\n", 9, ";\n$ 0001   1 ;\n" + e9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Write(user(), row.font);
    ConfirmOneStroke(row.glyph);
    EXPECT_EQ(result_, S_OK);
    EXPECT_EQ(Read(user()), row.expected);
    // Every glyph but the written one reads as before.
    QORFont::sUnloadFont("Before.font");
    // Only sets the path; the file is written on the next line and read by sGetFont. The unload
    // before it is needed because the name is used again in each row, and the cache could
    // otherwise hand back the previous row's font.
    QORFont::sChangeFontPath("Before.font", (root() / "before.font").c_str());
    Write(root() / "before.font", row.font);
    QORFont* before = QORFont::sGetFont("Before.font");
    // Drops the copy cached by the write, so that the comparison is with what the file itself now
    // holds.
    QORFont::sUnloadFont("LINE.font");
    QORFont* after = QORFont::sGetFont("LINE.font");
    // Both must load, also in the "empty file" row: an empty file counts as a font without glyphs,
    // not as unreadable.
    ASSERT_TRUE(before && after);
    // The range reaches past 0x1C0, the highest index in the rows. Glyphs in neither font are
    // compared too, so one that appeared by mistake would be noticed.
    for (int g = 0; g < 0x200; ++g) {
      if (g != row.glyph) {
        EXPECT_EQ(before->GetGlyph(g), after->GetGlyph(g)) << g;
      }
    }
    EXPECT_EQ(after->GetGlyph(row.glyph), (std::vector<int32_t>{0, 0, 0, 0, 128, 0, 10, 0, 10, 0}));
  }
}

TEST_F(LineFontFileTest, AWrittenFirstValueOfThreeCharactersKeepsItsGlyph) {
  Write(user(), font_);
  bool passOn = false;
  const std::vector<int32_t> pairs{257, 256};
  // Glyph 0 has no entry in the font, so it is appended at the end, behind glyph 10; glyph 9 below
  // is replaced in its place.
  EXPECT_EQ(QORLineFontWriter::Update(0, &pairs, nullptr, passOn), S_OK);
  const std::vector<int32_t> negative{-10, 5};
  EXPECT_EQ(QORLineFontWriter::Update(9, &negative, nullptr, passOn), S_OK);
  EXPECT_EQ(Read(user()),
            "$ 0001  0   0 128   0   5   0 ;\n$ 0009 -10   5 ;\n$ 000A  0   0   1   1 ;\n$ 0000 257 256 ;\n");
  QORFont* font = QORFont::sGetFont("LINE.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyph(0), pairs);
  EXPECT_EQ(font->GetGlyph(9), negative);
  // Without the blank the entry would read "$ 0000257 256 ;", which is glyph 0x257 with a single
  // value.
  EXPECT_FALSE(font->HasGlyph(0x257));
}

TEST_F(LineFontFileTest, AFontThatDoesNotReadIsRefusedAndLeftByteForByte) {
  // In three rows the font's own glyph 9 is fine and only an added entry is bad. The writer still
  // refuses, since it needs the whole file to read before it changes a part.
  const std::pair<const char*, std::string> rows[] = {
      {"negative value joined to the header", font_ + "$ 0009-10   5 ;\n"},
      {"NUL byte in a number", font_ + std::string("$ 000B  12\0 34 ;\n", 17)},
      {"garbage", "not a font\n"},
      {"value out of range", font_ + "$ 000C 99999999999 0 ;\n"},
  };
  for (const auto& [what, text] : rows) {
    SCOPED_TRACE(what);
    Write(user(), text);
    // Clears the errors of the row before, so that the one fetched below belongs to this write.
    QORError::CleanErrors();
    // An unreadable font does not hold the panel back: the OK reaches the parent, and the failure
    // shows in the result and the error.
    EXPECT_TRUE(ConfirmOneStroke(9));
    EXPECT_EQ(result_, QORLineFontWriter::E_UnreadableFont);
    EXPECT_EQ(Read(user()), text);
    QORError_var error;
    error.attach(QORError::QORGetLastError(QORLineFontWriter::E_UnreadableFont));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetMsgCatalog().str(), QORLineFontWriter::ErrorCatalog);
    EXPECT_NE(error->GetNLSMessage().str().find("does not read"), std::string::npos);
    // Nothing else appears beside the font.
    EXPECT_EQ(std::distance(fs::directory_iterator(user().parent_path()), fs::directory_iterator()), 1);
  }
}

TEST_F(LineFontFileTest, AnEarlierBackupIsKeptAndNoNewOneIsLeft) {
  Write(user(), font_);
  const fs::path old = user().string() + ".old";
  // This file has the name a backup of the font would take. It must be neither overwritten nor
  // removed, and the count of 2 below allows just it and the font.
  Write(old, "$ 0002   7 ;\n");
  EXPECT_TRUE(ConfirmOneStroke(9));
  EXPECT_EQ(result_, S_OK);
  EXPECT_EQ(Read(old), "$ 0002   7 ;\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(user().parent_path()), fs::directory_iterator()), 2);
}

TEST_F(LineFontFileTest, AContextFontIsLoadedFromItsOwnFileAndNeverMoved) {
  const fs::path own = root() / "ctx" / "Custom.font";
  Write(own, font_);
  QORVizDisplayContext context;
  context.SetLineTypeFontName("Custom.font", (root() / "ctx").string());
  // Armed before OK is pressed, so a rename made by the writer would meet the failure and use it
  // up.
  QORSetRenameFailureForTest(1);  // any move would fail
  EXPECT_TRUE(ConfirmOneStroke(9, &context));
  EXPECT_EQ(result_, S_OK);
  // The writer moved nothing: the failure is still waiting for a move.
  const fs::path spare = root() / "ctx" / "spare";
  Write(spare, "");
  // The spare file exists, so -1 can only come from the failure that is still armed. Had the
  // writer renamed something, this move would succeed.
  EXPECT_EQ(QORRenameFile(spare.c_str(), (root() / "ctx" / "moved").c_str()), -1);
  // Disarms the hook, which would otherwise reach into later tests in the same process.
  QORSetRenameFailureForTest(0);
  EXPECT_EQ(Read(own), "$ 0001  0   0 128   0   5   0 ;\n" + entry9_ + "$ 000A  0   0   1   1 ;\n");
  EXPECT_FALSE(fs::exists(root() / "ctx" / "LINE.font"));
  QORFont* font = QORFont::sGetFont("LINE.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetPath(), own.string());
  EXPECT_EQ(font->GetGlyph(9), (std::vector<int32_t>{0, 0, 0, 0, 128, 0, 10, 0, 10, 0}));
}

TEST_F(LineFontFileTest, AFontIsNeverWrittenPastWhatTheCacheReads) {
  const std::vector<int32_t> pairs = {0, 0, 0, 0, 128, 0, 10, 0, 10, 0};
  const std::string entry = QORLineFontWriter::FormatEntry(9, pairs);
  const std::string first = "$ 0001  0   0 128   0   5   0 ;\n";
  // The size that counts is the one after the write. One byte above the limit is refused with the
  // old font intact; exactly the limit is accepted.
  for (const auto& [grown, expected] :
       {std::pair{QORFontTextMaxSize + 1, E_FAIL}, {QORFontTextMaxSize, S_OK}}) {
    SCOPED_TRACE(grown);
    // Blanks fill the font up to the size it would have with the new entry.
    const std::string font = first + std::string(grown - first.size() - entry.size() - 1, ' ') + "\n";
    Write(user(), font);
    bool passOn = false;
    EXPECT_EQ(QORLineFontWriter::Update(9, &pairs, nullptr, passOn), expected);
    const std::string written = Read(user());
    EXPECT_EQ(written.size(), SUCCEEDED(expected) ? grown : font.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of the maximum size.
    EXPECT_TRUE(written == (SUCCEEDED(expected) ? font + entry : font));
    // The font still reads.
    linetypetest::PointLineFontAt(user());
    QORFont* loaded = QORFont::sGetFont("LINE.font");
    ASSERT_NE(loaded, nullptr);
    // The refused row must still load, without glyph 9; the accepted one must load with it, which
    // shows that the reader takes a file of exactly the limit.
    EXPECT_EQ(loaded->HasGlyph(9), SUCCEEDED(expected));
  }
}

// A font file that is a named pipe is refused without being opened (a pipe
// would wait for a writer for ever): no font, and the pipe is left as it is.
TEST(LineFontPipeTest, AFontFileThatIsAPipeIsRefusedUnopened) {
  qortest::TempFolder folder{"linefont-pipe"};
  const fs::path pipe = folder.path() / "PIPE.font";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  QORFont::sChangeFontPath("PIPE.font", pipe.c_str());
  QORFont* font = nullptr;
  // Runs the load while the pipe is watched for a reader opening it, and puts what the load gave
  // into font. Both matter: a null font alone would not tell whether the pipe had been opened.
  const bool opened = qortest::OpensPipe(
      pipe.string(), qortest::PipeEnd::kRead, [] { return QORFont::sGetFont("PIPE.font"); }, font);
  EXPECT_FALSE(opened);
  EXPECT_EQ(font, nullptr);
  std::string text;
  // Starts as true, so the false expected below has to come from the read itself. This is the
  // direct way to the file, without the font cache.
  bool read = true;
  EXPECT_FALSE(qortest::OpensPipe(
      pipe.string(), qortest::PipeEnd::kRead, [&] { return QORReadFontFile(pipe.string(), text); }, read));
  EXPECT_FALSE(read);
  // The path must still be a pipe, not a regular file put in its place.
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  QORFont::sUnloadFont("PIPE.font");
}

}  // namespace
