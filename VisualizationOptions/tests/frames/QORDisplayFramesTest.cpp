// Display options, static batching, projection type, picking and
// miscellaneous frames.
#include "QOROptionFramesTestSupport.h"
#include "QORViewer.h"
#include "frames/QORAccuratePickingFrame.h"
#include "frames/QORMiscellaneousFrame.h"
#include "frames/QORVisuDisplayOptionsFrame.h"
#include "frames/QORVisuProjectionTypeFrame.h"
#include "frames/QORVisuStaticBatchingFrame.h"

namespace {
struct ViewerRelease {
  void operator()(QORViewer* v) const { v->Release(); }
};
using ViewerPtr = std::unique_ptr<QORViewer, ViewerRelease>;
}  // namespace

TEST_F(OptionFrameTest, CurrentScaleDisplayReachesTheOpenNavigationViewersAtOnce) {
  ViewerPtr navigation(new QORNavigation3DViewer());
  ViewerPtr plain(new QOR3DViewer());
  WriteStored("VisualizationRepository", {{"DisplayCurrentScale", false}});
  QORVisuDisplayOptionsFrame frame(Page(), "VDOFrame", 0xC0001);
  auto* on = Find<QORDlgRadioButton>(&frame, "On");
  auto* off = Find<QORDlgRadioButton>(&frame, "Off");
  ASSERT_TRUE(on && off);
  EXPECT_TRUE(off->GetState());
  on->Click();
  EXPECT_EQ(QORGetDisplayCurrentScale(), 1);
  EXPECT_TRUE(navigation->GetVizViewer()->GetCurrentScaleDisplay());
  EXPECT_FALSE(plain->GetVizViewer()->GetCurrentScaleDisplay());
  off->Click();
  EXPECT_EQ(QORGetDisplayCurrentScale(), 0);
  EXPECT_FALSE(navigation->GetVizViewer()->GetCurrentScaleDisplay());

  frame.SetDisplayCurrentScale(1);
  EXPECT_TRUE(on->GetState());
  EXPECT_FALSE(off->GetState());
  EXPECT_TRUE(navigation->GetVizViewer()->GetCurrentScaleDisplay());
  EXPECT_EQ(QORGetDisplayCurrentScale(), 0);  // the set operation writes nothing
}

TEST_F(OptionFrameTest, StaticBatchingBoxWritesItsFlag) {
  QORVisuStaticBatchingFrame frame(Page(), "VSBFrame", 0xC0001);
  auto* box = Find<QORDlgCheckButton>(&frame, "BatchCheckButton");
  ASSERT_NE(box, nullptr);
  frame.SetStaticBatchingMode(1);
  EXPECT_TRUE(box->GetState());
  EXPECT_FALSE(Written("StaticBatchingMode"));
  box->Toggle();
  EXPECT_TRUE(Written("StaticBatchingMode"));
  EXPECT_EQ(QORGetStaticBatchingMode(), 0);
}

TEST_F(OptionFrameTest, ProjectionTypeFrameReadsAndWritesTheGeneralRepository) {
  WriteStored("FrameGeneral", {{"ProjectionType.Default", 2}});
  const int before = QORVizVisualizationSettingCtrl::GetCreationCountForTest();
  QORVisuProjectionTypeFrame frame(Page(), "ProjectionTypeFrame", 0xC0001);
  EXPECT_EQ(QORVizVisualizationSettingCtrl::GetCreationCountForTest(), before);
  EXPECT_EQ(frame.GetResourceName(0), "QORVisuProjectionTypeFrame");
  auto* parallel = Find<QORDlgRadioButton>(&frame, "Parallel");
  auto* perspective = Find<QORDlgRadioButton>(&frame, "Perspective");
  ASSERT_TRUE(parallel && perspective);
  EXPECT_TRUE(perspective->GetState());
  EXPECT_NE(frame.FindChild("VisuDisplayOptionsFrame"), nullptr);

  QORSettingRepository* general = QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
  ASSERT_NE(general, nullptr);
  int32_t value = -1;
  parallel->Click();
  ASSERT_EQ(general->ReadSetting("ProjectionType.Default", &value), 1);
  EXPECT_EQ(value, 0);
  perspective->Click();
  ASSERT_EQ(general->ReadSetting("ProjectionType.Default", &value), 1);
  EXPECT_EQ(value, 1);

  const int32_t stored = 0;
  ASSERT_EQ(general->WriteSetting("ProjectionType.Default", &stored), S_OK);
  frame.RefreshProjectionType();
  EXPECT_TRUE(parallel->GetState());
  EXPECT_FALSE(perspective->GetState());
}

TEST_F(OptionFrameTest, ProjectionTypeLockComesFromTheRepository) {
  LockByAdministrator("FrameGeneral", {{"ProjectionType.Default", true}});
  QORVisuProjectionTypeFrame frame(Page(), "ProjectionTypeFrame", 0xC0001);
  EXPECT_FALSE(Find<QORDlgRadioButton>(&frame, "Parallel")->IsSensitive());
  EXPECT_FALSE(Find<QORDlgRadioButton>(&frame, "Perspective")->IsSensitive());
}

TEST_F(OptionFrameTest, LoweringThePickingWindowBelowTheAccurateOneLowersBoth) {
  QORAccuratePickingFrame frame(Page(), "PerfoAccuratePicking", 0xC0001);
  auto* picking = Find<QORDlgSpinner>(&frame, "PickingWindowSizeSpinner");
  auto* accurate = Find<QORDlgSpinner>(&frame, "AccuratePickingWindowSizeSpinner");
  ASSERT_TRUE(picking && accurate);
  EXPECT_DOUBLE_EQ(picking->GetValue(), 4);
  EXPECT_DOUBLE_EQ(accurate->GetMaximum(), 4);
  EXPECT_EQ(accurate->GetSteps(), 3);
  EXPECT_FALSE(accurate->IsSensitive());

  frame.SetAccuratePickingMode(1);
  EXPECT_TRUE(accurate->IsSensitive());
  accurate->Enter(3);
  EXPECT_EQ(QORGetAccuratePickingWindowSize(), 3);
  picking->Enter(2.7);
  EXPECT_EQ(frame.GetPickingWindowSize(), 2);
  EXPECT_EQ(frame.GetAccurateWindowSize(), 2);
  EXPECT_EQ(QORGetPickingWindowSize(), 2);
  EXPECT_EQ(QORGetAccuratePickingWindowSize(), 2);
  EXPECT_DOUBLE_EQ(accurate->GetMaximum(), 2);
}

TEST_F(OptionFrameTest, PickingSetOperationsClampTheirSizes) {
  QORAccuratePickingFrame frame(Page(), "PerfoAccuratePicking", 0xC0001);
  auto* picking = Find<QORDlgSpinner>(&frame, "PickingWindowSizeSpinner");
  auto* accurate = Find<QORDlgSpinner>(&frame, "AccuratePickingWindowSizeSpinner");
  frame.SetPickingWindowSize(0);
  EXPECT_DOUBLE_EQ(picking->GetValue(), 1);
  frame.SetPickingWindowSize(250);
  EXPECT_EQ(frame.GetPickingWindowSize(), 100);
  frame.SetPickingWindowSize(4);
  frame.SetAccuratePickingWindowSize(9);
  EXPECT_EQ(frame.GetAccurateWindowSize(), 4);
  EXPECT_DOUBLE_EQ(accurate->GetValue(), 4);
  EXPECT_FALSE(Written("PickingWindowSize"));

  Find<QORDlgCheckButton>(&frame, "AccuratePicking")->Toggle();
  EXPECT_EQ(QORGetAccuratePickingMode(), 1);
  EXPECT_TRUE(accurate->IsSensitive());
  Find<QORDlgCheckButton>(&frame, "AccuratePicking")->Toggle();
  EXPECT_EQ(QORGetAccuratePickingMode(), 0);
  EXPECT_FALSE(accurate->IsSensitive());
}

TEST_F(OptionFrameTest, LockedAccurateWindowKeepsItsSpinnerInsensitive) {
  LockByAdministrator("VisualizationRepository", {{"AccuratePickingWindowSize", true}});
  QORAccuratePickingFrame frame(Page(), "PerfoAccuratePicking", 0xC0001);
  frame.SetAccuratePickingMode(1);
  EXPECT_FALSE(Find<QORDlgSpinner>(&frame, "AccuratePickingWindowSizeSpinner")->IsSensitive());
  Find<QORDlgCheckButton>(&frame, "AccuratePicking")->Toggle();
  Find<QORDlgCheckButton>(&frame, "AccuratePicking")->Toggle();
  EXPECT_FALSE(Find<QORDlgSpinner>(&frame, "AccuratePickingWindowSizeSpinner")->IsSensitive());
}

TEST_F(OptionFrameTest, MiscellaneousBoxesWriteTheirSettings) {
  QORMiscellaneousFrame frame(Page(), "PerfoMiscellaneous", 0xC0001);
  auto* isopar = Find<QORDlgCheckButton>(&frame, "PerfoIsopar");
  auto* count = Find<QORDlgSpinner>(&frame, "PerfoNbIsopars");
  auto* twoSide = Find<QORDlgCheckButton>(&frame, "TwoSideLighting");
  auto* outlines = Find<QORDlgCheckButton>(&frame, "DisableDynOutlines");
  ASSERT_TRUE(isopar && count && twoSide && outlines);
  EXPECT_FALSE(count->IsSensitive());
  EXPECT_TRUE(twoSide->GetState());

  count->SetCurrentValue(6);
  isopar->Toggle();
  EXPECT_EQ(QORGetIsoparGenerationMode(), 1);
  EXPECT_EQ(QORGetNbIsopars(), 6);
  EXPECT_TRUE(count->IsSensitive());
  count->StepDown();
  EXPECT_EQ(QORGetNbIsopars(), 5);
  twoSide->Toggle();
  EXPECT_EQ(QORGetTwoSideLightingMode(), 0);

  outlines->Toggle();  // checked disables them
  EXPECT_TRUE(Written("OutlinesDynamic"));
  EXPECT_EQ(QORGetOutlinesDynamic(), 0);
  outlines->Toggle();
  EXPECT_EQ(QORGetOutlinesDynamic(), 1);

  for (int value : {0, 2}) {
    frame.SetOutlinesDynamic(1);
    EXPECT_FALSE(outlines->GetState());
    frame.SetOutlinesDynamic(value);
    EXPECT_TRUE(outlines->GetState()) << value;
  }
  frame.SetIsoparGenerationMode(0);
  EXPECT_FALSE(count->IsSensitive());
}

TEST_F(OptionFrameTest, UnderNewQualityManagementMiscellaneousHasNoOutlinesRow) {
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  QORMiscellaneousFrame frame(Page(), "PerfoMiscellaneous", 0xC0001);
  QORVisBaseEnv::SetNewQualityMgtActive(false);
  EXPECT_EQ(frame.FindChild("DisableDynOutlines"), nullptr);
  EXPECT_EQ(frame.FindChild("DynOutlineLock"), nullptr);
  frame.SetOutlinesDynamic(0);
  EXPECT_NE(frame.FindChild("TwoSideLighting"), nullptr);
}
