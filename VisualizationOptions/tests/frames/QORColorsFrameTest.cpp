// Colours frame: rows, the no-show rule, the border edges, the replay-only
// widgets, the look rule and the preview.
#include "QORColorConversion.h"
#include "QORDlgLook.h"
#include "QOROptionFramesTestSupport.h"
#include "QORRecord.h"
#include "frames/QORColorsFrame.h"

namespace {
std::array<unsigned, 3> NoShow() {
  unsigned r = 0, g = 0, b = 0;
  QORGetNoShowBackgroundRGB(r, g, b);
  return {r, g, b};
}
}  // namespace

TEST_F(OptionFrameTest, ColourRowsEachHaveALockALabelAndAComboInOrder) {
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  QORDlgObject* comboFrame = frame.FindChild("ComboFrame");
  ASSERT_NE(comboFrame, nullptr);
  const char* locks[] = {"BgCLock",    "NoShowBgCLock", "SelLock",    "SelEdgeLock", "ColorPreselectedLock",
                         "PreSelLock", "UnderLock",     "UpdateLock", "HandleLock"};
  const char* holders[] = {"ColorBackground",       "ColorNoShowBackground",   "ColorSelectedElement",
                           "ColorSelectedEdge",     "ColorPreselectedElement", "DashedPreSelectedElement",
                           "ColorUnderIntensified", "ColorUpdateNeeded",       "ColorHandle"};
  for (int row = 0; row < 9; ++row) {
    SCOPED_TRACE(locks[row]);
    EXPECT_EQ(comboFrame->FindChild(locks[row])->GetGridConstraints().row, row);
    QORDlgObject* holder = comboFrame->FindChild(holders[row]);
    EXPECT_EQ(holder->GetGridConstraints().row, row);
    EXPECT_EQ(holder->GetGridConstraints().column, 2);
    EXPECT_EQ(holder->GetStyle(), 0xC0000);
  }
  EXPECT_EQ(frame.GetColorCombo(QORColorsFrame::Background)->GetExtra(), 1);
  EXPECT_EQ(frame.GetColorCombo(QORColorsFrame::UnderIntensified)->GetExtra(), 1);
  EXPECT_EQ(frame.GetColorCombo(QORColorsFrame::Handles)->GetExtra(), 0);
  EXPECT_TRUE(frame.GetColorCombo(QORColorsFrame::Handles)->IsFilled());
  // Look level above 1: the graduated background comes first.
  EXPECT_EQ(frame.FindChild("GraduatedFrame")->GetGridConstraints().row, 0);
  EXPECT_EQ(frame.FindChild("CVFrame")->GetGridConstraints().row, 1);
  EXPECT_EQ(frame.FindChild("BorderEdgesFrame")->GetGridConstraints().row, 2);
}

TEST_F(OptionFrameTest, BackgroundChoiceAlsoGreysTheFreeNoShowBackground) {
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  frame.GetColorCombo(QORColorsFrame::Background)->Choose(200, 40, 60);
  unsigned r = 0, g = 0, b = 0;
  QORGetBackgroundRGB(r, g, b);
  EXPECT_EQ((std::array<unsigned, 3>{r, g, b}), (std::array<unsigned, 3>{200, 40, 60}));
  int h, s, l;
  QORConvertIntRGBToIntHSL(200, 40, 60, h, s, l);
  const std::array<unsigned, 3> grey = NoShow();
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
  EXPECT_NEAR(static_cast<int>(grey[0]), l, 1);
  int cr, cg, cb;
  frame.GetColorCombo(QORColorsFrame::NoShowBackground)->GetSelectedColor(cr, cg, cb);
  EXPECT_EQ(static_cast<unsigned>(cr), grey[0]);
  float mr, mg, mb;
  ASSERT_TRUE(frame.GetPreview()->GetColorMap()->GetColor(254, mr, mg, mb));
  EXPECT_FLOAT_EQ(mr, 200 / 255.0f);
}

TEST_F(OptionFrameTest, LockedNoShowBackgroundOrARecordingSessionKeepsItUnchanged) {
  LockByAdministrator("VisualizationRepository", {{"NoShowBackgroundRGB", true}});
  const std::array<unsigned, 3> before = NoShow();
  {
    QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
    frame.GetColorCombo(QORColorsFrame::Background)->Choose(10, 200, 10);
    EXPECT_EQ(NoShow(), before);
    EXPECT_TRUE(Written("BackgroundRGB"));
  }
  QORRecord::GetMain()->SetCapture(true);
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  frame.GetColorCombo(QORColorsFrame::Background)->Choose(30, 30, 200);
  QORRecord::GetMain()->SetCapture(false);
  EXPECT_FALSE(Written("NoShowBackgroundRGB"));
}

TEST_F(OptionFrameTest, BorderEdgesBoxWritesItsModeAndGovernsItsCombos) {
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  auto* box = Find<QORDlgCheckButton>(&frame, "BorderEdgesMode");
  QORDlgObject* colorHolder = frame.FindChild("BorderEdgesColor");
  auto* color = dynamic_cast<QORVisComboColor*>(colorHolder->GetChildren().at(0));
  auto* thickness =
      dynamic_cast<QORVisComboWeight*>(frame.FindChild("BorderEdgesThickness")->GetChildren().at(0));
  ASSERT_TRUE(box && color && thickness);
  box->Toggle();
  EXPECT_EQ(QORGetBorderEdgesMode(), 1);
  EXPECT_TRUE(color->IsSensitive());
  EXPECT_TRUE(thickness->IsSensitive());
  box->Toggle();
  EXPECT_EQ(QORGetBorderEdgesMode(), 0);
  EXPECT_FALSE(color->IsSensitive());
  EXPECT_FALSE(thickness->IsSensitive());
  thickness->Choose(4);
  EXPECT_EQ(QORGetBorderEdgesThickness(), 4);
  frame.SetBorderEdgesMode(1);
  EXPECT_TRUE(box->GetState());
  EXPECT_TRUE(color->IsSensitive());
  EXPECT_EQ(QORGetBorderEdgesMode(), 0);
}

TEST_F(OptionFrameTest, SharpAndSmoothEdgesButtonsExistOnlyInReplayAndWriteNothing) {
  {
    QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
    EXPECT_EQ(frame.FindChild("SmoothEdgesFrame"), nullptr);
    EXPECT_EQ(frame.FindChild("button1"), nullptr);
  }
  QORRecord::GetMain()->SetReplay(true);
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  QORRecord::GetMain()->SetReplay(false);
  auto* button = Find<QORDlgRadioButton>(&frame, "button2");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(frame.FindChild("SharpeSmoothEdgesLock"), nullptr);
  const int draws = frame.GetPreview()->GetDrawCount();
  button->Click();
  EXPECT_EQ(frame.GetPreview()->GetDrawCount(), draws + 1);
  QORSettingRepository* repository = QORGetVisualizationRepository();
  ASSERT_NE(repository, nullptr);
#define QOR_TEST_NOT_WRITTEN(kind, N, d0, d1, d2) EXPECT_FALSE(Written(#N)) << #N;
  QOR_VIS_SETTING_ATTRIBUTES(QOR_TEST_NOT_WRITTEN)
#undef QOR_TEST_NOT_WRITTEN
}

TEST_F(OptionFrameTest, LowLookLevelsBuildNoGraduatedBackground) {
  QORDlgSetLookLevelsForTest(1, 1);
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  QORDlgSetLookLevelsForTest(2, 2);
  EXPECT_EQ(frame.FindChild("ColorBackgroundMode"), nullptr);
  EXPECT_EQ(frame.FindChild("CVFrame")->GetGridConstraints().row, 0);
  EXPECT_EQ(frame.FindChild("BorderEdgesFrame")->GetGridConstraints().row, 1);
  frame.SetColorBackgroundMode(1);
  EXPECT_EQ(frame.FindChild("ColorBackgroundMode"), nullptr);
}

TEST_F(OptionFrameTest, EveryChangeRedrawsThePreviewOnceAndTellsTheParent) {
  int notified = 0;
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  frame.SetCallback([&](QORDlgObject*) { ++notified; });
  QOR2DViewer* preview = frame.GetPreview();
  ASSERT_NE(preview, nullptr);
  int draws = preview->GetDrawCount();

  frame.GetColorCombo(QORColorsFrame::UpdateNeeded)->Choose(1, 2, 3);
  int r, g, b, a;
  frame.GetBoxC()->GetColor(r, g, b, a);
  EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{1, 2, 3, 255}));
  EXPECT_EQ(preview->GetDrawCount(), ++draws);

  frame.GetLinetypeCombo()->Choose(5);
  EXPECT_EQ(frame.GetPreselectionOutline()->GetLineType(), 5);
  EXPECT_EQ(QORGetPreselectedElementLinetype(), 5);
  EXPECT_EQ(preview->GetDrawCount(), ++draws);

  frame.GetColorCombo(QORColorsFrame::SelectedEdge)->Choose(9, 9, 9);
  float mr, mg, mb;
  ASSERT_TRUE(preview->GetColorMap()->GetColor(239, mr, mg, mb));
  EXPECT_FLOAT_EQ(mr, 9 / 255.0f);

  Find<QORDlgCheckButton>(&frame, "ColorBackgroundMode")->Toggle();
  EXPECT_TRUE(preview->IsGraduatedBackground() == (QORGetColorBackgroundMode() != 0));
  EXPECT_EQ(notified, 4);
  EXPECT_EQ(preview->GetDrawCount(), draws + 2);
}

TEST_F(OptionFrameTest, PreviewShowsTheStatesAndRefreshReadsTheSettings) {
  QORColorsFrame frame(Page(), "ColFrame", 0xC0001);
  QOR2DViewer* preview = frame.GetPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->GetReps().size(), 4u);
  EXPECT_TRUE(preview->GetReps()[0]->IsSelected());
  EXPECT_TRUE(preview->GetReps()[1]->IsLowIntensity());
  EXPECT_EQ(preview->GetReps()[0]->Primitives().size(), 4u);
  // Box C is box A moved down by 80.
  EXPECT_FLOAT_EQ(frame.GetBoxC()->Primitives()[0].GetPoints()[1], 50);
  EXPECT_EQ(frame.GetHandles()->Primitives().size(), 2u);
  EXPECT_EQ(frame.GetHandles()->GetInheritanceMode(), 0x1004);
  ASSERT_EQ(preview->GetFurtiveReps().size(), 1u);
  EXPECT_EQ(frame.GetPreselectionOutline()->GetInheritanceMode(), 0x1044);

  auto settings = NewSettings();
  ASSERT_EQ(settings->SetHandlesRGB(7, 8, 9), S_OK);
  ASSERT_EQ(settings->SetUnderIntensifiedRGB(51, 0, 0), S_OK);
  const int draws = preview->GetDrawCount();
  frame.RefreshPreview();
  int r, g, b, a;
  frame.GetHandles()->GetColor(r, g, b, a);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{7, 8, 9}));
  float mr, mg, mb;
  ASSERT_TRUE(preview->GetColorMap()->GetColor(252, mr, mg, mb));
  EXPECT_FLOAT_EQ(mr, 0.2f);
  EXPECT_EQ(preview->GetDrawCount(), draws + 1);
}
