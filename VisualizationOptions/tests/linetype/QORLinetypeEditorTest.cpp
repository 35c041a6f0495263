// The linetype chooser over a real "LINE.font" and its panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QOREnvironment.h"
#include "QORFont.h"
#include "QORLinetypeTable.h"
#include "QORTestSupport.h"
#include "LinetypeProcessState.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORBiDimEditor.h"
#include "linetype/QORLinetypeEditor.h"

namespace fs = std::filesystem;

namespace {

class LinetypeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path root(folder_.str());
    fs::create_directories(root / "settings");
    fs::create_directories(font().parent_path());
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", (root / "settings").c_str()), S_OK);
    ASSERT_EQ(QORSetEnv("QORUserSettingPath", (root / "user").c_str()), S_OK);
    std::ofstream(font(), std::ios::binary) << "$ 0003  0   0 128   0  40   0 ;\n"
                                               "$ 0004 63   0  63   0  63   0  63   0  48   0 ;\n";
    linetypetest::PointLineFontAt(font());
    ASSERT_NO_FATAL_FAILURE(linetypetest::ResetLinetypeRepository());
  }
  // The cached font would otherwise outlive its file.
  void TearDown() override { QORFont::sUnloadFont("LINE.font"); }
  fs::path font() const { return fs::path(folder_.str()) / "user" / "Stroke" / "LINE.font"; }
  qortest::TempFolder folder_{"h9chooser"};
};

TEST_F(LinetypeEditorTest, RowsShowEveryGlyphStretchedToTheRow) {
  QORLinetypeEditor chooser(nullptr, "LinetypeEditor");
  const auto& rows = chooser.GetRows().Primitives();
  ASSERT_EQ(rows.size(), 3u * 254u);
  EXPECT_EQ(rows[0].text, "1 -");
  EXPECT_EQ(rows[3 * 253].text, "254 -");
  EXPECT_EQ(rows[3 * 253].points[0], (QORPoint2D{105, -8 * 253}));
  struct Row {
    int glyph;
    size_t copies;
    float stretch;
  };
  const Row cases[] = {{3, 3, 1.0f}, {4, 1, 0.4f}, {5, 1, 1.0f}};  // 5: not in the font
  for (const Row& c : cases) {
    SCOPED_TRACE(c.glyph);
    const QOR2DLineGP& sample = rows[3 * (c.glyph - 1) + 1];
    EXPECT_EQ(sample.font, "LINE.font");
    EXPECT_EQ(sample.text, std::string(c.copies, static_cast<char>(c.glyph)));
    EXPECT_FLOAT_EQ(sample.stretch, c.stretch);
    EXPECT_EQ(sample.points[0], (QORPoint2D{125, -8.0f * (c.glyph - 1)}));
    EXPECT_EQ(rows[3 * (c.glyph - 1) + 2].points,
              (std::vector<QORPoint2D>{{125, sample.points[0].y}, {245, sample.points[0].y}}));
  }
  EXPECT_EQ(chooser.GetRows().GetBoundingBox(), (std::array<float, 4>{105, 245, -2040, 5}));
  EXPECT_EQ(chooser.GetViewer()->GetViewBox(), (std::array<float, 4>{104, 246, -144, 5}));
}

TEST_F(LinetypeEditorTest, PickSelectsTheRowsGlyph) {
  QORLinetypeEditor chooser(nullptr, "LinetypeEditor");
  EXPECT_EQ(chooser.GetSelectedGlyph(), 0);
  chooser.GetManipulator().Activate(7);
  EXPECT_EQ(chooser.GetSelectedGlyph(), 3);
  ASSERT_EQ(chooser.GetSelection().Primitives().size(), 1u);
  const QOR2DLineGP& box = chooser.GetSelection().Primitives()[0];
  EXPECT_EQ(box.colorIndex, 251);
  EXPECT_EQ(box.points, (std::vector<QORPoint2D>{{100, -20}, {250, -20}, {250, -12}, {100, -12}}));
  chooser.GetManipulator().Activate(0);
  EXPECT_EQ(chooser.GetSelectedGlyph(), 1);
  EXPECT_EQ(chooser.GetSelection().Primitives().size(), 1u);
}

TEST_F(LinetypeEditorTest, PanelOkMakesTheLineTypeDrawTheGlyph) {
  QORVizDisplayContext context;
  ASSERT_EQ(context.SetLinetype(12, 0x0F0F, 2, 1), S_OK);
  struct Row {
    QORVizDisplayContext* context;
    int pick;  // -1: confirm without a pick
    uint16_t mask, factor, kind;
  };
  const Row rows[] = {{&context, -1, 0x0F0F, 2, 1},
                      {&context, 10, 4, 0, 2},
                      {nullptr, -1, 0xFFFF, 1, 1},
                      {nullptr, 7, 3, 0, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.context ? "context " : "global ") << row.pick);
    QORLinetypeEditorPanel panel(nullptr, "LinetypeEditor", 512, 12);
    EXPECT_EQ(panel.GetStyle(), 512 | 0x1441C01);
    panel.SetDisplayContext(row.context);
    bool confirmed = false;
    panel.SetListener([&](QORLinetypeEditorPanel*, QORLinetypeEditorPanel::Notification n) {
      confirmed = n == QORLinetypeEditorPanel::Notification::Ok;
    });
    if (row.pick >= 0) panel.GetChooser()->GetManipulator().Activate(row.pick);
    panel.Press(QORDlgDialog::Action::Ok);
    EXPECT_TRUE(confirmed);
    uint16_t mask = 0, factor = 0, kind = 0;
    ASSERT_EQ(row.context ? row.context->GetLinetype(12, mask, factor, kind)
                          : QORGetLinetype(12, mask, factor, kind),
              S_OK);
    EXPECT_EQ(mask, row.mask);
    EXPECT_EQ(factor, row.factor);
    EXPECT_EQ(kind, row.kind);
  }
}

TEST_F(LinetypeEditorTest, PushButtonAndCancelArePassedOn) {
  auto* panel = new QORLinetypeEditorPanel(nullptr, "LinetypeEditor", 512, 12);
  std::vector<QORLinetypeEditorPanel::Notification> seen;
  panel->SetListener(
      [&](QORLinetypeEditorPanel*, QORLinetypeEditorPanel::Notification n) { seen.push_back(n); });
  auto* button = dynamic_cast<QORDlgPushButton*>(panel->FindChild("MonoDimButton"));
  ASSERT_NE(button, nullptr);
  button->Push();
  panel->Press(QORDlgDialog::Action::Cancel);
  EXPECT_EQ(seen, (std::vector<QORLinetypeEditorPanel::Notification>{
                      QORLinetypeEditorPanel::Notification::MonoDimRequest,
                      QORLinetypeEditorPanel::Notification::Cancel}));
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
}

TEST_F(LinetypeEditorTest, DoubleClickEditsTheGlyphAndTheRowsShowTheNewFigure) {
  QORLinetypeEditor chooser(nullptr, "LinetypeEditor");
  chooser.GetManipulator().Edit(10);  // glyph 4
  QORBiDimEditorPanel* panel = chooser.GetBiDimPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetGlyphIndex(), 4);
  QOR2DViewer* viewer = panel->GetEditor()->GetViewer();
  viewer->MoveMouse(0, 0);
  viewer->Click();
  viewer->MoveMouse(60, 0);
  viewer->DoubleClick();
  panel->Press(QORDlgDialog::Action::Ok);
  EXPECT_EQ(chooser.GetBiDimPanel(), nullptr);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
  // Width 60 now: two copies fill the row.
  EXPECT_EQ(chooser.GetRows().Primitives()[10].text, std::string(2, '\4'));
  std::ifstream in(font(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "$ 0003  0   0 128   0  40   0 ;\n$ 0004  0   0   0   0  60   0 ;\n");
}

TEST_F(LinetypeEditorTest, ClosingTheChooserClosesItsOpen2DPanel) {
  auto* chooser = new QORLinetypeEditor(nullptr, "LinetypeEditor");
  chooser->GetManipulator().Edit(0);
  ASSERT_NE(chooser->GetBiDimPanel(), nullptr);
  chooser->GetBiDimPanel()->Press(QORDlgDialog::Action::Cancel);
  EXPECT_EQ(chooser->GetBiDimPanel(), nullptr);
  chooser->GetManipulator().Edit(3);
  ASSERT_NE(chooser->GetBiDimPanel(), nullptr);
  delete chooser;  // takes the open panel and the cancelled one with it
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 0);
}

}  // namespace
