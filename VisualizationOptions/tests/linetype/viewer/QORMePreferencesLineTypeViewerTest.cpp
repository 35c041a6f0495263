// The styled line-type viewer created by class name as the styled user
// interface creates it, with the library loaded by name.
#include <gtest/gtest.h>

#include "../../styled/StyledTestFixture.h"
#include "QORDialog.h"
#include "QORLinetypeTable.h"
#include "QORSYP.h"
#include "QORVidCtl2DViewer.h"
#include "linetype/QORLinetypeEditor.h"
#include "linetype/QORMePreferencesLineTypeViewer.h"
#include "linetype/QORMonoDimEditor.h"

namespace {

// Members are destroyed in reverse order, so the control reference goes first, then the main
// window it may have opened panels in, then the application that points to that window.
class LineTypeViewerTest : public StyledTest {
 protected:
  void SetUp() override {
    StyledTest::SetUp();
    main_ = std::make_unique<QORDlgDialog>(nullptr, "MainWindow");
    application_.SetMainWindow(main_.get());
    QORApplication::SetMainApplication(&application_);
  }
  // The kernel's lock character lives as long as the process: back to its
  // start value.
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the global pointer is cleared while the
    // application object still exists.
    QORApplication::SetMainApplication(nullptr);
    QORSetLockLinetype(1);
  }

  // The control built with a sheet holding the 2D viewer (or not).
  QORMePreferencesLineTypeViewer* Create(bool withViewer = true) {
    // The sheet is written before the control is created, because the control looks up its viewer
    // while it is being built.
    WriteSheet("QORMePreferencesLineTypeViewer.QORSYPStyle",
               withViewer ? nlohmann::json::array({{{"name", "_ctl2dViewer"}, {"type", "QORVidCtl2DViewer"}}})
                          : nlohmann::json::array());
    QORVidCtl* control = QORSYP::CreateControl("QORMePreferencesLineTypeViewer");
    // This is EXPECT and not ASSERT because a fatal assertion can only be used in a function
    // returning void. Callers therefore check the result for null themselves.
    EXPECT_NE(control, nullptr);
    // The fixture holds the control's reference and the tests use the returned raw pointer. That
    // pointer is good only until ref_ is reset or Create is called again.
    ref_ = std::make_unique<ControlRef>(control);
    return static_cast<QORMePreferencesLineTypeViewer*>(control);
  }

  QORApplication application_;
  std::unique_ptr<QORDlgDialog> main_;
  std::unique_ptr<ControlRef> ref_;
};

// A sheet with no controls still yields a control with its style and resource name, but without
// rows or manipulator, so callers have to allow for null from both getters.
TEST_F(LineTypeViewerTest, WithoutTheSheetsViewerNothingIsBuilt) {
  QORMePreferencesLineTypeViewer* control = Create(false);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetRows(), nullptr);
  EXPECT_EQ(control->GetManipulator(), nullptr);
  EXPECT_STREQ(control->GetResourceFilename(0).CastToCharPtr(), "QORMePreferencesLineTypeViewer");
  EXPECT_EQ(control->GetCustomStyle(), "Std");
}

TEST_F(LineTypeViewerTest, RowsAreThoseOfTheLinetypePage) {
  QORSetLockLinetype(0);  // "V": rows 9 to 63 free
  QORMePreferencesLineTypeViewer* control = Create();
  ASSERT_NE(control, nullptr);
  QOR2DCustomRep* rows = control->GetRows();
  ASSERT_NE(rows, nullptr);
  // Each of the 63 line types takes two primitives, a text and then its line, which makes 126.
  // Line type n has its text at 2(n-1) and its line at 2(n-1)+1.
  ASSERT_EQ(rows->GetGPCount(), 126);
  // Index 22 is the text of line type 12, since 2 * (12 - 1) = 22.
  const QOR2DLineGP* text = rows->GetGP(22);
  ASSERT_EQ(text->kind, QOR2DLineGP::Kind::Text);
  EXPECT_EQ(text->GetText(), "12 -");
  EXPECT_EQ(text->GetPoint(0), (std::array<float, 2>{105, -88}));
  struct Row {
    int lineType, points, kind, closure, colour;
    bool lowBit;
  };
  // The cases sit on both sides of each change: 8 is the one sampled row drawn as a closed line of
  // 34 points, and from 9 on the kind, the colour and the low attribute bit differ.
  const Row cases[] = {{1, 2, 1, 0, 252, true},
                       {7, 2, 1, 0, 252, true},
                       {8, 34, 1, 1, 252, true},
                       {9, 2, 4, 0, 253, false},
                       {63, 2, 4, 0, 253, false}};
  for (const Row& c : cases) {
    SCOPED_TRACE(c.lineType);
    // For line type 9 this gives 17, the line, and index - 1 below is its text at 16.
    const int index = 2 * (c.lineType - 1) + 1;
    const QOR2DLineGP* line = rows->GetGP(index);
    EXPECT_EQ(line->GetPointCount(), c.points);
    EXPECT_EQ(line->GetKind(), c.kind);
    EXPECT_EQ(line->GetClosure(), c.closure);
    const QORGraphicAttributes& a = rows->GetAttributes(index);
    EXPECT_EQ(a.GetColorIndex(), c.colour);
    EXPECT_EQ((a.word0 & 1u) != 0, c.lowBit);
    // The line type sits in bits 8 to 13 of word0. Six bits hold at most 63, which is also the
    // last line type shown.
    EXPECT_EQ((a.word0 >> 8) & 0x3Fu, static_cast<uint32_t>(c.lineType));
    EXPECT_EQ((rows->GetAttributes(index - 1).word0 >> 8) & 0x3Fu, 1u);  // texts in line type 1
  }
  QOR2DViewer* viewer = control->GetHiddenViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetSize(), (std::array<int, 2>{350, 1200}));
  // The view box reaches down only to -144 while the rows extend to -512, so the rows do not all
  // fit in this view.
  EXPECT_EQ(viewer->GetViewBox(), (std::array<float, 4>{104, 246, -144, 5}));
  EXPECT_EQ(viewer->GetGridConstraints().attachment, 30);
  EXPECT_EQ(rows->GetBoundingBox(), (std::array<float, 4>{105, 245, -512, 5}));
}

// Both primitives of a row must lead to the same line type: 22 / 2 + 1 and 23 / 2 + 1 are both 12
// in whole numbers.
TEST_F(LineTypeViewerTest, EitherPrimitiveOfARowOpensTheChooserForItsLineType) {
  QORMePreferencesLineTypeViewer* control = Create();
  ASSERT_NE(control->GetManipulator(), nullptr);
  for (int subElement : {22, 23}) {
    SCOPED_TRACE(subElement);
    control->GetManipulator()->Edit(subElement);
    QORLinetypeEditorPanel* chooser = control->GetChooserPanel();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetIndex(), 12);
    EXPECT_EQ(chooser->GetParent(), main_.get());
    // The chooser's parent is the main window, but the control becomes the window's father
    // command.
    EXPECT_EQ(main_->GetFatherCommand(), control);
    chooser->Press(QORDlgDialog::Action::Cancel);
    // Closing makes the control drop its pointer at once, while the panel itself lives until the
    // delayed destructions are processed. The count of 1 shows that each round leaves exactly one
    // panel to destroy.
    EXPECT_EQ(control->GetChooserPanel(), nullptr);
    EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
  }
}

TEST_F(LineTypeViewerTest, TheChoosersButtonOpensThe1DEditorAndItsOkRedraws) {
  QORMePreferencesLineTypeViewer* control = Create();
  control->GetManipulator()->Edit(23);
  QORLinetypeEditorPanel* chooser = control->GetChooserPanel();
  ASSERT_NE(chooser, nullptr);
  // The push closes the chooser and opens the 1D editor for the same line type, so the chooser
  // pointer must not be used once the delayed destructions below have run.
  static_cast<QORDlgPushButton*>(chooser->FindChild("MonoDimButton"))->Push();
  EXPECT_EQ(control->GetChooserPanel(), nullptr);
  QORMonoDimEditorPanel* mono = control->GetMonoDimPanel();
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->GetIndex(), 12);
  EXPECT_EQ(mono->GetName(), "MonoDimEditor");
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
  // The count is taken just before OK, so that the one extra draw can only come from accepting the
  // editor.
  const int draws = control->GetHiddenViewer()->GetDrawCount();
  mono->Press(QORDlgDialog::Action::Ok);
  EXPECT_EQ(control->GetHiddenViewer()->GetDrawCount(), draws + 1);
  EXPECT_EQ(control->GetMonoDimPanel(), nullptr);
  EXPECT_EQ(QORDlgObject::ProcessDelayedDestructions(), 1);
}

TEST_F(LineTypeViewerTest, WithoutAMainWindowPicksDoNothing) {
  QORMePreferencesLineTypeViewer* control = Create();
  // The application is removed after the control was built, which shows that the main window is
  // looked up at the pick and not remembered from creation.
  QORApplication::SetMainApplication(nullptr);
  control->GetManipulator()->Edit(23);
  EXPECT_EQ(control->GetChooserPanel(), nullptr);
  EXPECT_TRUE(main_->GetChildren().empty());
}

TEST_F(LineTypeViewerTest, APanelLeftOpenOutlivesTheControlSafely) {
  QORMePreferencesLineTypeViewer* control = Create();
  control->GetManipulator()->Edit(3);
  QORLinetypeEditorPanel* chooser = control->GetChooserPanel();
  ASSERT_NE(chooser, nullptr);
  // The fixture's reference is dropped while the chooser is open, so OK has to work without it.
  // The chooser can still be asked for its parent afterwards because no delayed destructions are
  // processed here.
  ref_.reset();  // the panel closes the control
  chooser->Press(QORDlgDialog::Action::Ok);
  EXPECT_EQ(chooser->GetParent(), main_.get());
}

}  // namespace
