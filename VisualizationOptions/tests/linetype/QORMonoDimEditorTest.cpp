// The 1D pattern editor and its panel, on a display context and on the
// global line-type table backed by the linetype repository.
#include <gtest/gtest.h>

#include <filesystem>

#include "QOREnvironment.h"
#include "QORLinetypeTable.h"
#include "QORTestSupport.h"
#include "QORVisualizationRepositories.h"
#include "LinetypeProcessState.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORMonoDimEditor.h"

namespace {

std::vector<float> Segments(QORVizDisplayContext& context, uint16_t index) {
  uint16_t count = 0;
  const float* values = nullptr;
  EXPECT_EQ(context.GetLinetypeSegments(index, count, values), S_OK);
  return values ? std::vector<float>(values, values + count) : std::vector<float>{};
}

class MonoDimEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", folder_.str().c_str()), S_OK);
    ASSERT_NO_FATAL_FAILURE(linetypetest::ResetLinetypeRepository());
  }
  qortest::TempFolder folder_{"h9monodim"};
  QORVizDisplayContext context_;
};

TEST_F(MonoDimEditorTest, CellsShowTheMaskAndClicksToggleIt) {
  ASSERT_EQ(context_.SetLinetype(5, 0x00FF, 3, 1), S_OK);
  QORMonoDimEditor editor(nullptr, "MonoDimEditor", 0, 5, &context_);
  const auto& cells = editor.GetCells().Primitives();
  ASSERT_EQ(cells.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(cells[k].colorIndex, k < 8 ? 248 : 249);
    EXPECT_EQ(cells[k].points.front(), (QORPoint2D{16.0f * k, 0}));
  }
  editor.GetManipulator().Activate(0);
  editor.GetManipulator().Activate(15);
  EXPECT_EQ(cells[0].colorIndex, 249);
  EXPECT_EQ(cells[15].colorIndex, 248);
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(context_.GetLinetype(5, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0x80FE);
  EXPECT_EQ(factor, 3);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(editor.GetPreviewViewer()->GetDrawCount(), 2);
  EXPECT_EQ(editor.GetPreview().Primitives()[0].lineType, 5);
}

TEST_F(MonoDimEditorTest, SpinnerSetsTheFactor) {
  ASSERT_EQ(context_.SetLinetype(5, 0xFFFF, 0, 1), S_OK);  // a factor of 0 reads as 1
  QORMonoDimEditor editor(nullptr, "MonoDimEditor", 0, 5, &context_);
  auto* spinner = dynamic_cast<QORDlgSpinner*>(editor.FindChild("MonoDimRatioSpinner"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetValue(), 1);
  EXPECT_EQ(spinner->GetMinimum(), 1);
  EXPECT_EQ(spinner->GetMaximum(), 255);
  EXPECT_EQ(spinner->GetSteps(), 254);
  EXPECT_EQ(spinner->GetFormat(), "%3.f");
  spinner->StepUp();
  spinner->StepUp();
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(context_.GetLinetype(5, mask, factor, kind), S_OK);
  EXPECT_EQ(factor, 3);
}

TEST_F(MonoDimEditorTest, SegmentTextBecomesTheSegmentList) {
  ASSERT_EQ(context_.SetLinetypeSegments(5, 2, std::vector<float>{4, -1.5f}.data()), S_OK);
  QORMonoDimEditor editor(nullptr, "MonoDimEditor", 0, 5, &context_);
  auto* text = dynamic_cast<QORDlgEditor*>(editor.FindChild("MonoDimPrintEditor"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText().ConvertToChar(), "   4.0   -1.5 ");
  struct Row {
    const char* typed;
    bool accepted;
    std::vector<float> segments;
  };
  const Row rows[] = {
      {"-2 5", true, {0, -2, 5}},
      {"3 2000", true, {}},
      {"1.5  2.5", true, {1.5f, 2.5f}},
      {"", true, {}},
      {"7 x", false, {}},
      {"-1000 1000", true, {0, -1000, 1000}},
      {"1 two", false, {0, -1000, 1000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(text->Type(row.typed), row.accepted);
    EXPECT_EQ(Segments(context_, 5), row.segments);
  }
  std::string many;
  for (int i = 0; i < 101; ++i) many += "1 ";
  EXPECT_FALSE(text->Type(many.c_str()));
}

TEST_F(MonoDimEditorTest, GlyphLineTypeBecomesACopyOfLineType1) {
  ASSERT_EQ(context_.SetLinetype(1, 0x0F0F, 2, 1), S_OK);
  ASSERT_EQ(context_.SetLinetypeSegments(1, 2, std::vector<float>{3, -1}.data()), S_OK);
  ASSERT_EQ(context_.SetLinetype(9, 40, 0, QORLinetypeGlyphKind), S_OK);
  QORMonoDimEditor editor(nullptr, "MonoDimEditor", 0, 9, &context_);
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(context_.GetLinetype(9, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0x0F0F);
  EXPECT_EQ(factor, 2);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(Segments(context_, 9), (std::vector<float>{3, -1}));
  EXPECT_EQ(editor.GetMask(), 0x0F0F);
}

TEST_F(MonoDimEditorTest, CancelBringsBackTheDisplayContextsDefinition) {
  ASSERT_EQ(context_.SetLinetype(7, 0x1234, 4, 1), S_OK);
  ASSERT_EQ(context_.SetLinetypeSegments(7, 1, std::vector<float>{6}.data()), S_OK);
  auto* panel = new QORMonoDimEditorPanel(nullptr, "MonoDimEditor", 512, 7, &context_);
  EXPECT_EQ(panel->GetStyle(), 512 | 0x1441C01);
  QORDlgDialog::Action seen = QORDlgDialog::Action::Ok;
  panel->SetListener([&](QORMonoDimEditorPanel*, QORDlgDialog::Action a) { seen = a; });
  QORMonoDimEditor* editor = panel->GetEditor();
  editor->GetManipulator().Activate(3);
  dynamic_cast<QORDlgSpinner*>(editor->FindChild("MonoDimRatioSpinner"))->StepUp();
  dynamic_cast<QORDlgEditor*>(editor->FindChild("MonoDimPrintEditor"))->Type("1 2 3");
  panel->Press(QORDlgDialog::Action::Cancel);
  EXPECT_EQ(seen, QORDlgDialog::Action::Cancel);
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(context_.GetLinetype(7, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0x1234);
  EXPECT_EQ(factor, 4);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(Segments(context_, 7), (std::vector<float>{6}));
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
}

TEST_F(MonoDimEditorTest, WithoutContextEditsGoToTheRepositoryAndCancelRollsBack) {
  ASSERT_EQ(QORSetLinetype(4, 0x00F0, 2, 1), S_OK);
  ASSERT_EQ(QORCommitLinetypeRepository(), S_OK);
  QORMonoDimEditorPanel panel(nullptr, "MonoDimEditor", 512, 4, nullptr);
  panel.GetEditor()->GetManipulator().Activate(0);
  dynamic_cast<QORDlgEditor*>(panel.GetEditor()->FindChild("MonoDimPrintEditor"))->Type("2 -1");
  uint16_t mask = 0, factor = 0, kind = 0, count = 0;
  ASSERT_EQ(QORGetLinetype(4, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0x00F1);
  float* segments = nullptr;
  ASSERT_EQ(QORGetLinetypeSegments(4, count, segments), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(segments[1], -1);
  delete[] segments;
  bool confirmed = false;
  panel.SetListener(
      [&](QORMonoDimEditorPanel*, QORDlgDialog::Action a) { confirmed = a == QORDlgDialog::Action::Ok; });
  panel.Press(QORDlgDialog::Action::Cancel);
  EXPECT_FALSE(confirmed);
  ASSERT_EQ(QORGetLinetype(4, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0x00F0);
  ASSERT_EQ(QORGetLinetypeSegments(4, count, segments), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(segments, nullptr);
}

}  // namespace
