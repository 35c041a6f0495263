// The 2D pattern editor driven through its viewer and buttons as a user
// would: clicks, strokes, segment subdivision, buttons, cursor and grid.
#include <gtest/gtest.h>

#include <memory>

#include "QOR2DViewer.h"
#include "linetype/QORBiDimEditor.h"

namespace {

using Stroke = QORBiDimEditor::Stroke;

class BiDimEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<QORDlgFrame>(nullptr, "root");
    editor_ = new QORBiDimEditor(root_.get(), "BiDimEditor");
    viewer_ = editor_->GetViewer();
    ASSERT_NE(viewer_, nullptr);
  }
  void ClickAt(float x, float y) {
    viewer_->MoveMouse(x, y);
    viewer_->Click();
  }
  void DoubleClickAt(float x, float y) {
    viewer_->MoveMouse(x, y);
    viewer_->DoubleClick();
  }
  void Push(const char* button) {
    auto* b = dynamic_cast<QORDlgPushButton*>(editor_->FindChild(button));
    ASSERT_NE(b, nullptr) << button;
    b->Push();
  }
  std::unique_ptr<QORDlgFrame> root_;
  QORBiDimEditor* editor_ = nullptr;
  QOR2DViewer* viewer_ = nullptr;
};

TEST_F(BiDimEditorTest, ClicksOutsideTheAreaOrOnTheLastPointAddNothing) {
  ClickAt(1001, 0);
  ClickAt(0, -501);
  EXPECT_TRUE(editor_->GetCurrentStroke().empty());
  EXPECT_FALSE(editor_->IsStarted());
  ClickAt(1000, -500);  // the corner is inside
  ClickAt(1000, -500);
  ASSERT_EQ(editor_->GetCurrentStroke().size(), 1u);
  EXPECT_TRUE(editor_->IsStarted());
}

TEST_F(BiDimEditorTest, SegmentsAreCutIntoStepsOfAtMost63) {
  struct Row {
    QORPoint2D from, to;
    Stroke expected;
  };
  const Row rows[] = {
      {{0, 0}, {200, 0}, {{0, 0}, {63, 0}, {126, 0}, {189, 0}, {200, 0}}},
      {{0, 0}, {100, 100}, {{0, 0}, {63, 63}, {100, 100}}},
      {{10, 0}, {73, -63}, {{10, 0}, {73, -63}}},
      {{200, 0}, {0, 0}, {{200, 0}, {137, 0}, {74, 0}, {11, 0}, {0, 0}}},
      {{0, 0}, {0, 130}, {{0, 0}, {0, 63}, {0, 126}, {0, 130}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.to.x << "," << row.to.y);
    ClickAt(row.from.x, row.from.y);
    DoubleClickAt(row.to.x, row.to.y);
    const std::vector<Stroke> strokes = editor_->GetStrokes();
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.back(), row.expected);
  }
}

TEST_F(BiDimEditorTest, LongSteepSegmentStepsNeverPassTheEnd) {
  ClickAt(0, -500);
  DoubleClickAt(1000, 499);
  ASSERT_EQ(editor_->GetStrokes().size(), 1u);
  const Stroke s = editor_->GetStrokes().back();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s.back(), (QORPoint2D{1000, 499}));
  for (size_t i = 1; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(std::abs(s[i].x - s[i - 1].x), 63);
    EXPECT_LE(std::abs(s[i].y - s[i - 1].y), 63);
    EXPECT_LE(s[i].x, 1000);
    EXPECT_LE(s[i].y, 499);
  }
}

TEST_F(BiDimEditorTest, RightClickFinishesAStrokeAndAOnePointStrokeLeavesNothing) {
  ClickAt(5, 5);
  viewer_->RightClick();
  EXPECT_FALSE(editor_->HasDrawing());
  ClickAt(5, 5);
  ClickAt(10, 5);
  viewer_->RightClick();
  ASSERT_EQ(editor_->GetStrokes().size(), 1u);
  EXPECT_TRUE(editor_->GetCurrentStroke().empty());
  EXPECT_FALSE(editor_->IsStarted());
  EXPECT_TRUE(editor_->GetMarkers().Primitives().empty());
  EXPECT_TRUE(editor_->GetRubberBand().Primitives().empty());
}

TEST_F(BiDimEditorTest, DeleteRemovesTheLastStrokeAndResetTheDrawing) {
  for (int i = 0; i < 3; ++i) {
    ClickAt(0, static_cast<float>(i));
    DoubleClickAt(10, static_cast<float>(i));
  }
  Push("Delete");
  const std::vector<Stroke> strokes = editor_->GetStrokes();
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0], (Stroke{{0, 0}, {10, 0}}));
  EXPECT_EQ(strokes[1], (Stroke{{0, 1}, {10, 1}}));
  Push("Delete");
  Push("Delete");
  Push("Delete");
  EXPECT_TRUE(editor_->HasDrawing());
  std::vector<int32_t> pairs{1};
  EXPECT_TRUE(editor_->GetGlyph(pairs));
  EXPECT_TRUE(pairs.empty());
  Push("Reset");
  EXPECT_FALSE(editor_->HasDrawing());
  EXPECT_FALSE(editor_->GetGlyph(pairs));
}

TEST_F(BiDimEditorTest, ReframeFitsTheStrokesOrTheStartView) {
  Push("Reframe");
  EXPECT_EQ(viewer_->GetViewBox(), (std::array<float, 4>{0, 40, -20, 20}));
  ClickAt(10, -5);
  DoubleClickAt(30, 7);
  Push("Reframe");
  EXPECT_EQ(viewer_->GetViewBox(), (std::array<float, 4>{9, 31, -6, 8}));
  int b[4];
  editor_->GetBounds(b[0], b[1], b[2], b[3]);
  EXPECT_EQ((std::array<int, 4>{b[0], b[1], b[2], b[3]}), (std::array<int, 4>{10, 30, -5, 7}));
}

TEST_F(BiDimEditorTest, CursorTracksRoundedPointsGuidesAndRubberBand) {
  viewer_->MoveMouse(1000.6f, 3);
  EXPECT_EQ(viewer_->GetCursor(), 15);
  EXPECT_TRUE(editor_->GetCursor().outOfArea);
  viewer_->MoveMouse(12.5f, 0.4f);
  EXPECT_EQ(viewer_->GetCursor(), 1);
  EXPECT_EQ(editor_->GetCursor().point, (QORPoint2D{13, 0}));
  EXPECT_EQ(editor_->GetCursor().xText, "13");
  EXPECT_EQ(editor_->GetCursor().yText, "0");
  EXPECT_EQ(editor_->GetGuides().Primitives().size(), 1u);  // the horizontal axis only
  viewer_->Click();
  viewer_->MoveMouse(13.3f, -0.2f);
  EXPECT_TRUE(editor_->GetCursor().onPoint);
  viewer_->MoveMouse(40, 20);
  EXPECT_FALSE(editor_->GetCursor().onPoint);
  ASSERT_EQ(editor_->GetRubberBand().Primitives().size(), 1u);
  EXPECT_EQ(editor_->GetRubberBand().Primitives()[0].points, (std::vector<QORPoint2D>{{13, 0}, {40, 20}}));
}

TEST_F(BiDimEditorTest, FineGridOnlyWhenZoomedIn) {
  viewer_->ManipulateViewpoint(2.0);
  EXPECT_EQ(editor_->GetGrid().Primitives().size(), 202u);
  viewer_->ManipulateViewpoint(0.5);
  EXPECT_EQ(editor_->GetGrid().Primitives().size(), 2002u);
}

TEST(BiDimEncoderTest, EncodesPenMovesMarkersAndOffsets) {
  struct Row {
    const char* what;
    std::vector<Stroke> strokes;
    std::vector<int32_t> expected;  // without the closing marker
  };
  const Row rows[] = {
      {"one stroke", {{{10, 0}, {20, 0}}}, {0, 0, 0, 0, 128, 0, 10, 0, 10, 0}},
      {"far first point",
       {{{130, 0}, {131, 0}}},
       {0, 0, 0, 0, 128, 0, 63, 0, 128, 0, 63, 0, 128, 0, 4, 0, 1, 0}},
      {"x of 63 exactly", {{{63, 0}, {64, 0}}}, {0, 0, 0, 0, 128, 0, 63, 0, 1, 0}},
      // min y 5 >= 1: base is max y (5), so v = 5 + 5.
      {"vertical offset", {{{0, 5}, {1, 5}}}, {0, 0, 0, 0, 128, 0, 0, 10, 1, 0}},
      // all y negative: base is min y (-40), v = -40 - 40 = -80.
      {"large offset", {{{0, -40}, {1, -40}}}, {0, 0, 0, 0, 128, 0, 0, -63, 128, 0, 0, -17, 1, 0}},
      // max y 5 and min y 0: base is max y, so the first point's offset is 5.
      {"near second stroke",
       {{{0, 0}, {10, 0}}, {{20, 5}, {30, 5}}},
       {0, 0, 0, 0, 128, 0, 0, 5, 10, 0, 128, 0, 10, 5, 10, 0}},
      {"far second stroke",
       {{{0, 0}, {10, 0}}, {{140, 0}, {141, 0}}},
       {0, 0, 0, 0, 10, 0, 128, 0, 63, 0, 128, 0, 63, 0, 128, 0, 4, 0, 128, 0, 0, 0, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<int32_t> encoded = QORBiDimEditor::EncodeStrokes(row.strokes);
    ASSERT_GE(encoded.size(), 2u);
    EXPECT_EQ(encoded[encoded.size() - 2], 128);
    EXPECT_EQ(encoded.back(), 0);
    encoded.resize(encoded.size() - 2);
    EXPECT_EQ(encoded, row.expected);
  }
}

TEST_F(BiDimEditorTest, GlyphOfMoreThan2047PairsIsRefused) {
  // Each stroke of two points far apart costs several pairs; build enough.
  std::vector<int32_t> pairs;
  int strokes = 0;
  for (; strokes < 700; ++strokes) {
    const float y = static_cast<float>(-500 + (strokes % 2) * 1000);
    ClickAt(static_cast<float>(strokes % 1000), y);
    DoubleClickAt(static_cast<float>(strokes % 1000) + 1, y);
  }
  const std::vector<int32_t> all = QORBiDimEditor::EncodeStrokes(editor_->GetStrokes());
  ASSERT_GT(all.size() / 2 - 1, 2047u);
  pairs = {7};
  EXPECT_FALSE(editor_->GetGlyph(pairs));
  EXPECT_EQ(pairs, std::vector<int32_t>{7});
}

}  // namespace
