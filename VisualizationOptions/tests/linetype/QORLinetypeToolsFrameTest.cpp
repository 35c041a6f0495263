// The Linetype page frame: sample rows, the lock colouring and the panels a
// click opens.
#include <gtest/gtest.h>

#include <memory>

#include "QOREnvironment.h"
#include "QORFrmLayout.h"
#include "QORLinetypeTable.h"
#include "QORStandardUIObjectFake.h"
#include "QORTestSupport.h"
#include "LinetypeProcessState.h"
#include "QORVizDisplayContext.h"
#include "linetype/QORLinetypeEditor.h"
#include "linetype/QORLinetypeToolsFrame.h"
#include "linetype/QORMonoDimEditor.h"

namespace {

class LinetypeToolsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", folder_.str().c_str()), S_OK);
    ASSERT_NO_FATAL_FAILURE(linetypetest::ResetLinetypeRepository());
    root_ = std::make_unique<QORDlgFrame>(nullptr, "dialog");
  }
  // The kernel's lock character lives as long as the process: back to its
  // start value.
  void TearDown() override { QORSetLockLinetype(1); }
  QORLinetypeToolsFrame* NewFrame(int mode = 0) {
    return new QORLinetypeToolsFrame(root_.get(), "QORLinetypeToolsEditor", 0xC0001, mode);
  }
  qortest::TempFolder folder_{"h9ltframe"};
  std::unique_ptr<QORDlgFrame> root_;
};

TEST_F(LinetypeToolsFrameTest, RowsAreNumberedSamplesOfEachLineType) {
  QORLinetypeToolsFrame* frame = NewFrame();
  const auto& rows = frame->GetRows().Primitives();
  ASSERT_EQ(rows.size(), 126u);
  EXPECT_EQ(rows[0].text, " 1 -");
  EXPECT_EQ(rows[0].points, (std::vector<QORPoint2D>{{105, 0}}));
  EXPECT_EQ(rows[1].points, (std::vector<QORPoint2D>{{120, 0}, {245, 0}}));
  EXPECT_EQ(rows[1].lineType, 1);
  EXPECT_EQ(rows[124].text, "63 -");
  EXPECT_EQ(rows[125].points[0], (QORPoint2D{120, -496}));
  EXPECT_EQ(rows[125].lineType, 63);
  const QOR2DLineGP& eight = rows[15];
  ASSERT_EQ(eight.points.size(), 34u);
  EXPECT_EQ(eight.points[3], (QORPoint2D{128, -58}));
  EXPECT_EQ(eight.points[30], (QORPoint2D{239, -54}));
  EXPECT_EQ(eight.points[33], (QORPoint2D{245, -56}));
  EXPECT_EQ(frame->GetRows().GetBoundingBox(), (std::array<float, 4>{105, 245, -512, 5}));
  EXPECT_EQ(frame->GetViewer()->GetViewBox(), (std::array<float, 4>{104, 246, -144, 5}));
  EXPECT_EQ(frame->GetViewer()->GetName(), "LineViewer");
  ASSERT_NE(frame->GetLock(), nullptr);
  EXPECT_EQ(frame->GetLock()->GetLockName().str(), "Linetype");
  EXPECT_EQ(NewFrame(1)->GetLock(), nullptr);
}

TEST_F(LinetypeToolsFrameTest, LockStateColoursRows9To63) {
  QORSetLockLinetype(0);  // "V": rows past the eighth are free
  QORLinetypeToolsFrame* frame = NewFrame();
  auto colours = [&](int firstRow, int lastRow, int colour, bool lowBit) {
    const auto& rows = frame->GetRows().Primitives();
    for (int t = firstRow; t <= lastRow; ++t)
      for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(testing::Message() << "row " << t << " primitive " << k);
        const QOR2DLineGP& p = rows[static_cast<size_t>(2 * (t - 1) + k)];
        EXPECT_EQ(p.colorIndex, colour);
        EXPECT_EQ((p.attribute[0] & 1u) != 0, lowBit);
      }
  };
  colours(1, 8, 252, true);
  colours(9, 63, 253, false);
  const int draws = frame->GetViewer()->GetDrawCount();
  frame->GetLock()->Toggle();
  ASSERT_EQ(frame->GetLock()->GetState(), 0x40000);
  EXPECT_EQ(QORGetLockLinetype(), 'L');
  colours(1, 63, 252, true);
  frame->GetLock()->Toggle();
  EXPECT_EQ(QORGetLockLinetype(), 'V');
  colours(1, 8, 252, true);
  colours(9, 63, 253, false);
  EXPECT_EQ(frame->GetViewer()->GetDrawCount(), draws + 2);
}

TEST_F(LinetypeToolsFrameTest, ClickOpensTheChooserAndItsOkSetsTheGlyph) {
  QORLinetypeToolsFrame* frame = NewFrame();
  for (int subElement : {23, 22}) {  // the sample line, then the number text of row 12
    SCOPED_TRACE(subElement);
    frame->GetManipulator().Edit(subElement);
    QORLinetypeEditorPanel* chooser = frame->GetChooserPanel();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetIndex(), 12);
    EXPECT_EQ(chooser->GetName(), "LinetypeEditor");
    EXPECT_EQ(chooser->GetStyle(), 512 | 0x1441C01);
    EXPECT_EQ(frame->GetSelectedLineType(), 12);
    chooser->GetChooser()->GetManipulator().Activate(9);  // glyph 4
    const int draws = frame->GetViewer()->GetDrawCount();
    chooser->Press(QORDlgDialog::Action::Ok);
    EXPECT_EQ(frame->GetChooserPanel(), nullptr);
    EXPECT_EQ(frame->GetViewer()->GetDrawCount(), draws + 1);
    EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
    uint16_t mask = 0, factor = 0, kind = 0;
    ASSERT_EQ(QORGetLinetype(12, mask, factor, kind), S_OK);
    EXPECT_EQ(mask, 4);
    EXPECT_EQ(kind, QORLinetypeGlyphKind);
  }
}

TEST_F(LinetypeToolsFrameTest, ASecondClickReplacesTheOpenChooser) {
  QORLinetypeToolsFrame* frame = NewFrame();
  auto choosers = [frame] {
    int count = 0;
    for (QORDlgObject* child : frame->GetChildren())
      if (dynamic_cast<QORLinetypeEditorPanel*>(child)) ++count;
    return count;
  };
  frame->GetManipulator().Edit(23);  // row 12
  QORLinetypeEditorPanel* first = frame->GetChooserPanel();
  ASSERT_NE(first, nullptr);
  frame->GetManipulator().Edit(5);  // row 3, the first chooser still open
  QORLinetypeEditorPanel* second = frame->GetChooserPanel();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->GetIndex(), 3);
  // The first one goes; one chooser stays open.
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
  EXPECT_EQ(choosers(), 1);
  EXPECT_EQ(frame->GetChooserPanel(), second);
  second->GetChooser()->GetManipulator().Activate(9);  // glyph 4
  second->Press(QORDlgDialog::Action::Ok);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
  EXPECT_EQ(choosers(), 0);
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(QORGetLinetype(3, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 4);
}

TEST_F(LinetypeToolsFrameTest, MonoDimRequestReplacesTheChooserWithThe1DEditor) {
  QORLinetypeToolsFrame* frame = NewFrame();
  frame->GetManipulator().Edit(5);  // row 3
  QORLinetypeEditorPanel* chooser = frame->GetChooserPanel();
  ASSERT_NE(chooser, nullptr);
  dynamic_cast<QORDlgPushButton*>(chooser->FindChild("MonoDimButton"))->Push();
  EXPECT_EQ(frame->GetChooserPanel(), nullptr);
  QORMonoDimEditorPanel* mono = frame->GetMonoDimPanel();
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->GetIndex(), 3);
  EXPECT_EQ(mono->GetName(), "MonoDimEditor");
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);  // the chooser
  mono->GetEditor()->GetManipulator().Activate(2);
  mono->Press(QORDlgDialog::Action::Ok);
  EXPECT_EQ(frame->GetMonoDimPanel(), nullptr);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
  uint16_t mask = 0, factor = 0, kind = 0;
  ASSERT_EQ(QORGetLinetype(3, mask, factor, kind), S_OK);
  EXPECT_EQ(mask, 0xFFFB);
}

TEST_F(LinetypeToolsFrameTest, WarningLabelsOnlyWhenTheCurrentViewerHasADisplayContext) {
  EXPECT_EQ(NewFrame()->FindChild("WarningLabel1"), nullptr);
  QORViewer* viewer = new QORViewer();
  QORFrmWindow window(viewer);
  viewer->Release();
  QORFrmLayout layout;
  layout.AddWindow(&window);
  layout.SetCurrentWindow(&window);
  QORFrmLayout::SetCurrentLayout(&layout);
  EXPECT_EQ(NewFrame()->FindChild("WarningLabel1"), nullptr);
  QORVizDisplayContext context;
  viewer->GetVizViewer()->SetDisplayContext(&context);
  QORLinetypeToolsFrame* frame = NewFrame();
  for (const char* name : {"WarningLabel1", "WarningLabel2", "WarningLabel3"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(frame->FindChild(name), nullptr);
  }
  EXPECT_EQ(frame->FindChild("WarningLabel3")->GetGridConstraints().row, 3);
  QORFrmLayout::SetCurrentLayout(nullptr);
}

TEST_F(LinetypeToolsFrameTest, StandardEditorTextClicksSwitchVisibility) {
  QORLinetypeToolsFrame* frame = NewFrame(1);
  QORVizDisplayContext context;
  context.SetLineTypeVisibility(20, false);
  frame->GetViewer()->SetDisplayContext(&context);
  QORIStandardUIObject* standard = new QORStandardUIObjectFake(nullptr, "Std.LineTypes");
  EXPECT_EQ(frame->SetStandardUIObject(nullptr, "Std"), E_FAIL);
  EXPECT_EQ(frame->SetStandardUIObject(standard, nullptr), E_FAIL);
  ASSERT_EQ(frame->SetStandardUIObject(standard, "Std"), S_OK);
  standard->Release();  // the frame keeps its own reference
  const auto& rows = frame->GetRows().Primitives();
  EXPECT_EQ(rows[38].colorIndex, 247);  // line type 20 is hidden
  EXPECT_EQ(rows[38].attribute[0] & 1u, 0u);
  EXPECT_EQ(rows[4].attribute[0] & 1u, 0u);
  struct Row {
    int subElement, colour;
    bool visible;
  };
  const Row clicks[] = {{4, 247, false}, {4, 252, true}, {38, 253, true}, {38, 247, false}};
  for (const Row& c : clicks) {
    SCOPED_TRACE(c.subElement);
    frame->GetManipulator().Edit(c.subElement);
    EXPECT_EQ(rows[static_cast<size_t>(c.subElement)].colorIndex, c.colour);
    EXPECT_EQ(context.GetLineTypeVisibility(static_cast<uint16_t>(c.subElement / 2 + 1)), c.visible);
    EXPECT_EQ(frame->GetChooserPanel(), nullptr);
  }
  frame->GetManipulator().Edit(5);  // a sample line still opens the chooser
  ASSERT_NE(frame->GetChooserPanel(), nullptr);
  EXPECT_EQ(frame->GetChooserPanel()->GetIndex(), 3);
  frame->MarkRows();
  EXPECT_EQ(frame->GetRows().Attribute()[0] & 1u, 1u);
}

}  // namespace
