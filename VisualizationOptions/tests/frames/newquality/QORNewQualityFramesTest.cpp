// Level-of-detail and pixel culling frames of a process under the new
// quality management. The frames take the switch at the process's first
// frame and keep it for every later one, so these run in a program of their
// own.
#include "../QOROptionFramesTestSupport.h"
#include "QORScopedEnv.h"
#include "QORViewer.h"
#include "frames/QORCullFrame.h"
#include "frames/QORLODFrame.h"

namespace {

TEST_F(OptionFrameTest, UnderNewQualityManagementLevelOfDetailHasNoSliders) {
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  QORLODFrame frame(Page(), "PerfoLOD", 0xC0001);
  QORVisBaseEnv::SetNewQualityMgtActive(false);
  EXPECT_EQ(frame.FindChild("StaticSlider"), nullptr);
  EXPECT_EQ(frame.FindChild("DynamicSlider"), nullptr);
  frame.SetStaticLOD(3);
  EXPECT_DOUBLE_EQ(frame.GetStaticLOD(), 3);
}

TEST_F(OptionFrameTest, UnderNewQualityManagementCullingHoldsOnlyTheVanishingRatio) {
  const qortest::ScopedEnv culling("QOR_ENABLE_CLEVER_PIXEL_CULLING", "1");
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  QORCullFrame frame(Page(), "PerfoCull", 0xC0001);
  QORVisBaseEnv::SetNewQualityMgtActive(false);
  for (const char* name :
       {"StaticCullSlider", "StaticCullSpinner", "DynamicCullSlider", "DynamicCullSpinner"})
    EXPECT_EQ(frame.FindChild(name), nullptr) << name;
  auto* ratio = Find<QORDlgSlider>(&frame, "CullVanishingRatioSlider");
  ASSERT_NE(ratio, nullptr);
  EXPECT_DOUBLE_EQ(ratio->GetCurrentValue(), 100);
  frame.SetStaticCull(9);
  frame.SetDynamicCull(11);
  EXPECT_EQ(frame.GetStaticCull(), 9);
  EXPECT_EQ(frame.GetDynamicCull(), 11);
  ratio->Drag(42.5);
  EXPECT_FLOAT_EQ(QORGetCullVanishingRatio(), 42.5f);
  EXPECT_FALSE(Written("StaticCull"));
}

}  // namespace
