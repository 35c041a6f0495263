// Pixel culling, back-face culling, transparency and GPU memory frames.
#include <cstdlib>

#include "QOREnvironment.h"
#include "QOROptionFramesTestSupport.h"
#include "QORViewer.h"
#include "frames/QORBackFaceCullingFrame.h"
#include "frames/QORCullFrame.h"
#include "frames/QORTransparencyFrame.h"
#include "frames/QORVisuMemoryManagementFrame.h"

TEST_F(OptionFrameTest, CullingValuesAreTruncatedAndKeptEqualInSliderAndSpinner) {
  QORCullFrame frame(Page(), "PerfoCull", 0xC0001);
  auto* staticSpinner = Find<QORDlgSpinner>(&frame, "StaticCullSpinner");
  auto* staticSlider = Find<QORDlgSlider>(&frame, "StaticCullSlider");
  auto* dynamicSlider = Find<QORDlgSlider>(&frame, "DynamicCullSlider");
  auto* dynamicSpinner = Find<QORDlgSpinner>(&frame, "DynamicCullSpinner");
  ASSERT_TRUE(staticSpinner && staticSlider && dynamicSlider && dynamicSpinner);
  EXPECT_EQ(frame.FindChild("CullVanishingRatioSlider"), nullptr);
  EXPECT_DOUBLE_EQ(staticSlider->GetCurrentValue(), 2);
  EXPECT_DOUBLE_EQ(dynamicSpinner->GetValue(), 3);

  staticSpinner->Enter(7.9);
  EXPECT_EQ(frame.GetStaticCull(), 7);
  EXPECT_DOUBLE_EQ(staticSlider->GetCurrentValue(), 7);
  EXPECT_EQ(QORGetStaticCull(), 7);
  dynamicSlider->Drag(12.6);
  EXPECT_EQ(frame.GetDynamicCull(), 12);
  EXPECT_DOUBLE_EQ(dynamicSpinner->GetValue(), 12);
  EXPECT_EQ(QORGetDynamicCull(), 12);

  frame.SetStaticCull(30);
  EXPECT_DOUBLE_EQ(staticSpinner->GetValue(), 30);
  EXPECT_DOUBLE_EQ(staticSlider->GetCurrentValue(), 30);
  EXPECT_EQ(QORGetStaticCull(), 7);
}

TEST_F(OptionFrameTest, BackFaceBoxesShowAndWriteTheFourModes) {
  QORBackFaceCullingFrame frame(Page(), "PerfoBackFaceCulling", 0xC0001);
  auto* backFace = Find<QORDlgCheckButton>(&frame, "BackFaceCulling");
  auto* solids = Find<QORDlgCheckButton>(&frame, "BackFaceCullingOnSolids");
  ASSERT_TRUE(backFace && solids);
  EXPECT_FALSE(backFace->GetState());
  EXPECT_TRUE(solids->GetState());
  struct Row {
    int mode;
    bool backFace, solids;
  };
  for (const Row& row :
       {Row{0, false, true}, Row{1, true, true}, Row{2, true, false}, Row{3, false, false}}) {
    SCOPED_TRACE(row.mode);
    frame.SetBackFaceCullingMode(row.mode);
    EXPECT_EQ(backFace->GetState(), row.backFace);
    EXPECT_EQ(solids->GetState(), row.solids);
  }
  EXPECT_FALSE(Written("BackFaceCullingMode"));
  frame.SetBackFaceCullingMode(1);
  frame.SetBackFaceCullingMode(4);
  EXPECT_TRUE(backFace->GetState());
  EXPECT_TRUE(solids->GetState());

  solids->Toggle();  // culling on, not only on solids
  EXPECT_EQ(QORGetBackFaceCullingMode(), 2);
  backFace->Toggle();
  EXPECT_EQ(QORGetBackFaceCullingMode(), 3);
  solids->Toggle();
  EXPECT_EQ(QORGetBackFaceCullingMode(), 0);
}

TEST_F(OptionFrameTest, LockedBackFaceOrTransparencySettingGreysTheWholeFrame) {
  LockByAdministrator("VisualizationRepository", {{"BackFaceCullingMode", true}, {"TransparencyMode", true}});
  QORBackFaceCullingFrame backFace(Page(), "PerfoBackFaceCulling", 0xC0001);
  QORNRETransparencyFrame transparency(Page(), "PerfoTransparency", 0xC0001);
  EXPECT_FALSE(Effective(Find<QORDlgCheckButton>(&backFace, "BackFaceCulling")));
  EXPECT_FALSE(Effective(Find<QORDlgCheckButton>(&backFace, "BackFaceCullingOnSolids")));
  EXPECT_FALSE(Effective(Find<QORDlgRadioButton>(&transparency, "HighRadioButtonNRE")));
  QORVisuMemoryManagementFrame memory(Page(), "VMMFrame", 0xC0001);
  EXPECT_TRUE(Effective(Find<QORDlgCheckButton>(&memory, "UnloadMemoryFromGPUCheckButton")));
}

TEST_F(OptionFrameTest, TransparencyVariantsReadTheStoredModesTheirOwnWay) {
  QORRecordTransparencyFrame record(Page(), "PerfoTransparency", 0xC0001);
  QORNRETransparencyFrame other(Page(), "PerfoTransparency", 0xC0001);
  EXPECT_EQ(record.GetTransparencyMode(), 0);
  EXPECT_TRUE(Find<QORDlgRadioButton>(&record, "LowRadioButton")->GetState());
  EXPECT_EQ(other.GetTransparencyMode(), 1);
  EXPECT_TRUE(Find<QORDlgRadioButton>(&other, "LowRadioButtonNRE")->GetState());

  struct Row {
    int mode;
    const char* record;  // selected button of the record variant (null: unchanged)
    const char* other;   // of the other variant (null: none)
  };
  const Row rows[] = {{1, "HighRadioButton", "LowRadioButtonNRE"},
                      {0, "LowRadioButton", "LowRadioButtonNRE"},
                      {2, "VeryHighRadioButton", "MediumRadioButtonNRE"},
                      {4, nullptr, "HighRadioButtonNRE"},
                      {5, nullptr, "VeryLowRadioButtonNRE"},
                      {3, nullptr, nullptr}};
  const char* recordShown = "LowRadioButton";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    record.SetTransparencyMode(row.mode);
    other.SetTransparencyMode(row.mode);
    if (row.record) recordShown = row.record;
    for (const char* name : {"LowRadioButton", "HighRadioButton", "VeryHighRadioButton"})
      EXPECT_EQ(Find<QORDlgRadioButton>(&record, name)->GetState(), std::string(name) == recordShown) << name;
    for (const char* name :
         {"VeryLowRadioButtonNRE", "LowRadioButtonNRE", "MediumRadioButtonNRE", "HighRadioButtonNRE"})
      EXPECT_EQ(Find<QORDlgRadioButton>(&other, name)->GetState(),
                row.other && std::string(name) == row.other)
          << name;
    EXPECT_EQ(record.GetTransparencyMode(), row.mode);
    EXPECT_EQ(other.GetTransparencyMode(), row.mode);
  }
  EXPECT_FALSE(Written("TransparencyMode"));

  Find<QORDlgRadioButton>(&other, "VeryLowRadioButtonNRE")->Click();
  EXPECT_EQ(QORGetTransparencyMode(), 5);
  EXPECT_EQ(other.GetTransparencyMode(), 5);
  Find<QORDlgRadioButton>(&record, "VeryHighRadioButton")->Click();
  EXPECT_EQ(QORGetTransparencyMode(), 2);
  other.SetButtonsSensitivity(16);
  EXPECT_FALSE(Find<QORDlgRadioButton>(&other, "MediumRadioButtonNRE")->IsSensitive());
  EXPECT_TRUE(Find<QORDlgRadioButton>(&record, "LowRadioButton")->IsSensitive());
}

TEST_F(OptionFrameTest, ChangingOneMemoryBoxWritesBothSettings) {
  QORVisuMemoryManagementFrame frame(Page(), "VMMFrame", 0xC0001);
  Find<QORDlgCheckButton>(&frame, "MeshCompressionNormalEnableCheckButton")->Toggle();
  EXPECT_TRUE(Written("UnloadMemoryFromGPU"));
  EXPECT_EQ(QORGetUnloadMemoryFromGPU(), 0);
  EXPECT_EQ(QORGetMeshCompressionNormalEnable(), 1);
  frame.SetUnloadMemoryFromGPU(1);
  EXPECT_EQ(QORGetUnloadMemoryFromGPU(), 0);
  Find<QORDlgCheckButton>(&frame, "MeshCompressionNormalEnableCheckButton")->Toggle();
  EXPECT_EQ(QORGetUnloadMemoryFromGPU(), 1);
  EXPECT_EQ(QORGetMeshCompressionNormalEnable(), 0);
}
