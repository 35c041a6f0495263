// Quality management frames: the hidden-parameter filter, the GPU override
// rows and their writes into the quality repository, and the tabs.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "QORDialog.h"
#include "QORDlgOptionWidgets.h"
#include "QOREnvironment.h"
#include "QORMsgCatalog.h"
#include "QORSettingsTestSupport.h"
#include "QORVisualizationRepositories.h"
#include "VisQualityGPUOverrideFrame.h"
#include "VisQualityParameterFilter.h"

namespace {

// Each test gets its own settings folder and freshly read environment flags, so stored overrides
// and variables from one test do not decide the next.
class QualityFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper only leaves the helper. The wrapper makes its failure stop SetUp
    // too, before anything uses the wrong folder.
    ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder_));
    VisQualityLoadFlags::ReadEnvironment();
  }
  // Unsets a variable the way the platform sees it: absent.
  static void Unset(const char* name) { unsetenv(name); }

  // Gives null both when no child has the name and when the child is of another widget type.
  // Checks that a widget is absent therefore use the default type, so that a widget of any kind
  // under that name would be noticed.
  template <class T = QORDlgObject>
  static T* Find(const QORDlgObject& root, const std::string& name) {
    return dynamic_cast<T*>(root.FindChild(name));
  }

  qortest::TempFolder folder_{"qorquality"};
};

TEST_F(QualityFrameTest, FilterFollowsTheEnvironment) {
  struct Row {
    const char* variable;  // set for this row, null for none
    int hardwareMode;
    const char* parameter;
    bool hidden;
  };
  // Mode 1 outweighs USE_LEGACY_CPU_GI: with the variable set, LightTracing is hidden in mode 0
  // but shown in mode 1, and GlossyThreshold does the opposite.
  const Row rows[] = {
      {nullptr, 1, "GaussSize", true},
      {nullptr, 1, "GaussFiltering", false},
      {nullptr, 1, "GaussWeight", false},
      {nullptr, 1, "GlossyThreshold", true},
      {nullptr, 1, "LightTracing", false},
      {nullptr, 1, "WavefrontCausticPhotons", false},
      {nullptr, 1, "Denoiser", false},
      {"USE_LEGACY_CPU_GI", 0, "LightTracing", true},
      {"USE_LEGACY_CPU_GI", 0, "GlossyThreshold", false},
      {"USE_LEGACY_CPU_GI", 0, "GaussSize", true},
      {"USE_LEGACY_CPU_GI", 1, "LightTracing", false},
      {"USE_LEGACY_CPU_GI", 1, "GlossyThreshold", true},
      {"VINDRAL_DISABLE_CAUSTIC_PHOTONS", 1, "WavefrontCausticPhotonsRadius", true},
      {"VINDRAL_DENOISER_UI_CHOICE", 1, "StartIteration", true},
      {"GIBATCH_ACTIVATE", 1, "SamplesPerFrame", true},
      {"GIBATCH_ACTIVATE", 1, "GaussFiltering", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.variable ? row.variable : "-") + " " + row.parameter);
    if (row.variable) {
      // An empty value is used on purpose: the expected results show that a variable counts as
      // soon as it exists, whatever its text.
      ASSERT_EQ(QORSetEnv(row.variable, ""), S_OK);
    }
    // The flags are a snapshot of the environment, so they must be read again after each change
    // and before the filter is asked.
    VisQualityLoadFlags::ReadEnvironment();
    ASSERT_EQ(QORManageVindralRepository::QORSetHardwareMode(row.hardwareMode), S_OK);
    EXPECT_EQ(VisQualityParameterFilter().IsHidden(row.parameter), row.hidden);
    // Cleared before the next row, whose own ReadEnvironment then drops the flag.
    if (row.variable) Unset(row.variable);
  }
}

TEST_F(QualityFrameTest, ControlNamesGiveTheirParameter) {
  // The whole ending has to go, including the GI part: MaxBouncesControlGIStatic gives MaxBounces,
  // not MaxBouncesControlGI. The override button's name leads to its parameter in the same way.
  const std::pair<const char*, const char*> rows[] = {{"MaxBouncesControlGIStatic", "MaxBounces"},
                                                      {"MaxBouncesControlGIDynamic", "MaxBounces"},
                                                      {"AOSamplesControlDynamic", "AOSamples"},
                                                      {"ExposureOverride", "Exposure"}};
  for (const auto& [control, parameter] : rows)
    EXPECT_EQ(VisQualityGPUOverrideFrame::ParameterName(control).str(), parameter);
}

TEST_F(QualityFrameTest, RasterizerRowsHaveBothColumns) {
  ASSERT_TRUE(
      SUCCEEDED(QORMsgCatalog::SetMessage("VisQualityGPUOverrideFrame", "GammaLabel", "Gamma correction")));
  QORDlgFrame root(nullptr, "Root");
  // The last argument is the mode of the static column. For this frame the dynamic column belongs
  // to mode 2, as the stored keys in the later test show.
  auto* frame = new VisQualityGPUOverrideFrame(&root, "GPUOverrideRasterizerFr", 1);
  ASSERT_TRUE(frame->HasDynamicColumn());
  EXPECT_NE(Find(root, "DynamicHdr"), nullptr);
  EXPECT_NE(Find<QORDlgFrame>(root, "AmbientOcclusionGrFrame"), nullptr);
  // Control names are built from the parameter, the word Control and the column, and the widget
  // type follows the parameter: a check button for a switch, a combo for a choice, a spinner for a
  // number.
  EXPECT_NE(Find<QORDlgCheckButton>(root, "AmbientOcclusionControlStatic"), nullptr);
  EXPECT_NE(Find<QORDlgCombo>(root, "ShadowQualityControlDynamic"), nullptr);
  // Type 7 gets no row.
  EXPECT_EQ(Find(root, "InternalCacheSizeLabel"), nullptr);
  EXPECT_EQ(Find(root, "InternalCacheSizeOverride"), nullptr);
  // Disabled in the dynamic mode only: a label with the disabled icon there.
  auto* spinner = Find<QORDlgSpinner>(root, "AOSamplesControlStatic");
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetSteps(), 63);
  EXPECT_EQ(spinner->GetFormat(), "%.0f");
  // The typed lookup matters here: the name is the same as a control would have, but the widget
  // must be a label.
  auto* disabled = Find<QORDlgLabel>(root, "AOSamplesControlDynamic");
  ASSERT_NE(disabled, nullptr);
  EXPECT_EQ(disabled->GetIconName(), "I_QMDisable");
  EXPECT_EQ(disabled->GetShortHelp().str(), "Disabled");
  auto* gamma = Find<QORDlgSpinner>(root, "GammaControlStatic");
  ASSERT_NE(gamma, nullptr);
  // The range 0.5 to 3 in 2500 steps gives (3 - 0.5) / 2500 = 0.001 for each step, which fits the
  // three decimals of the format.
  EXPECT_EQ(gamma->GetSteps(), 2500);
  EXPECT_EQ(gamma->GetFormat(), "%5.3f");
  EXPECT_EQ(gamma->GetShortHelp().str(), "0.5;3");
  // Texts come from the frame's catalog by widget name.
  EXPECT_EQ(Find(root, "GammaLabel")->GetTitle().str(), "Gamma correction");
  // A label without a catalog entry keeps an empty title and does not fall back to its widget
  // name.
  EXPECT_EQ(Find(root, "ExposureLabel")->GetTitle().str(), "");
}

TEST_F(QualityFrameTest, RayTracingWithoutDynamicGIShowsOneColumn) {
  ASSERT_EQ(QORSetEnv("VINDRAL_DISABLE_CAUSTIC_PHOTONS", "1"), S_OK);
  // The flags must be current before the frame is built, because the frame leaves out the rows of
  // hidden parameters at that point.
  VisQualityLoadFlags::ReadEnvironment();
  QORDlgFrame root(nullptr, "Root");
  auto* frame = new VisQualityGPUOverrideFrame(&root, "GPUOverrideRayTracingFr", 4);
  EXPECT_FALSE(frame->HasDynamicColumn());
  EXPECT_EQ(Find(root, "DynamicHdr"), nullptr);
  // Ray tracing controls carry GI in their names, so the column is looked up as ControlGIDynamic.
  EXPECT_EQ(Find(root, "SamplesPerFrameControlGIDynamic"), nullptr);
  EXPECT_EQ(Find(root, "WavefrontCausticPhotonsOverride"), nullptr);
  EXPECT_EQ(Find(root, "WavefrontCausticPhotonsRadiusOverride"), nullptr);
  EXPECT_EQ(Find(root, "GaussSizeOverride"), nullptr);
  EXPECT_NE(Find(root, "GaussFilteringOverride"), nullptr);
  EXPECT_NE(Find(root, "GaussWeightOverride"), nullptr);

  // Brings the controls in line with the stored overrides. Nothing is overridden yet, so the
  // control starts hidden.
  frame->RefreshOverrides();
  auto* control = Find(root, "SamplesPerFrameControlGIStatic");
  auto* button = Find<QORDlgCheckButton>(root, "SamplesPerFrameOverride");
  ASSERT_TRUE(control && button);
  EXPECT_FALSE(control->IsVisible());
  button->Toggle();
  EXPECT_TRUE(control->IsVisible());
  EXPECT_EQ(button->GetShortHelp().str(), "Override ON");
  EXPECT_EQ(button->GetIconName(), "I_QMOverride");
  // The toggle also reaches the repository: the parameter is listed under mode 4, the mode given
  // to the frame. The second toggle must take it out again and hide the control.
  const auto list = VisQualityRepository::GetOverrideParameters(4);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].str(), "SamplesPerFrame");
  button->Toggle();
  EXPECT_FALSE(control->IsVisible());
  EXPECT_EQ(button->GetIconName(), "I_QMGPU");
  EXPECT_TRUE(VisQualityRepository::GetOverrideParameters(4).empty());
  // The process environment outlives the test. The flags themselves are refreshed by the next
  // SetUp.
  Unset("VINDRAL_DISABLE_CAUSTIC_PHOTONS");
}

TEST_F(QualityFrameTest, PowerOfTwoSpinnerSnapsToPowers) {
  QORDlgFrame root(nullptr, "Root");
  new VisQualityGPUOverrideFrame(&root, "GPUOverrideRasterizerFr", 1);
  auto* spinner = Find<QORDlgSpinner>(root, "AnisotropyControlStatic");
  ASSERT_NE(spinner, nullptr);
  struct Row {
    int from;
    bool up;
    int to;
  };
  // Going up lands on the next higher power and going down on the next lower one. The last row
  // ends at 8, which the stored value below relies on.
  const Row rows[] = {{8, true, 16}, {8, false, 4}, {2, true, 4},
                      {4, false, 2}, {4, true, 8},  {16, false, 8}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + (row.up ? " up" : " down"));
    spinner->SetCurrentValue(row.from);
    // With 15 steps the raw step is 1, so 8 goes to 9 and snaps to 16, or to 7 and snaps to 4.
    // From 4 the 10 steps are 1.5 wide: 5.5 snaps to 8 and 2.5 to 2. The result must not depend on
    // the step width.
    spinner->SetRange(1, 16, row.from == 4 ? 10 : 15);
    row.up ? spinner->StepUp() : spinner->StepDown();
    EXPECT_EQ(spinner->GetValue(), row.to);
  }
  VisQualityParameterData stored;
  // The snapped value is what gets stored, under mode 1 for the static column.
  ASSERT_EQ(VisQualityRepository::GetOverrideData(1, stored), S_OK);
  QORString value;
  ASSERT_EQ(stored.GetValue("Anisotropy", value), 0);
  EXPECT_EQ(value.str(), "8");
}

TEST_F(QualityFrameTest, ValueChangesAreStoredPerModeAndReadBack) {
  {
    // The inner scope destroys the first set of widgets, so the second frame can only get its
    // state from the repository.
    QORDlgFrame root(nullptr, "Root");
    new VisQualityGPUOverrideFrame(&root, "GPUOverrideRasterizerFr", 1);
    Find<QORDlgCheckButton>(root, "AmbientOcclusionControlStatic")->Toggle();
    Find<QORDlgCombo>(root, "ShadowQualityControlDynamic")->Select(2);
    auto* exposure = Find<QORDlgSpinner>(root, "ExposureControlStatic");
    exposure->SetCurrentValue(1.25);
    // One step is 0.01 here, taking 1.25 to the 1.26 expected in the file.
    exposure->StepUp();
    // Overriding is separate from having a value. AmbientOcclusion and Exposure both get data, but
    // only Exposure enters the Parameters list.
    Find<QORDlgCheckButton>(root, "ExposureOverride")->Toggle();
  }
  ASSERT_EQ(VisQualityRepository::Save(), S_OK);
  std::ifstream in(folder_.path() / "VisQualityRepository.QORSetting");
  // With exceptions switched off, a missing or malformed file gives a discarded value, which the
  // next check reports as an ordinary failure.
  const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(saved.is_discarded());
  EXPECT_EQ(saved["values"]["Override.1.Data"], "AmbientOcclusion=true;Exposure=1.26");
  // The combo's choice is stored as text and not as an index; reading it back has to find entry 2
  // again from "High".
  EXPECT_EQ(saved["values"]["Override.2.Data"], "ShadowQuality=High");
  EXPECT_EQ(saved["values"]["Override.1.Parameters"], "Exposure");

  // A new frame shows what is stored.
  QORDlgFrame root(nullptr, "Root");
  auto* frame = new VisQualityGPUOverrideFrame(&root, "GPUOverrideRasterizerFr", 1);
  // The override buttons and the visibility of the controls are checked only after this refresh.
  frame->RefreshOverrides();
  EXPECT_TRUE(Find<QORDlgCheckButton>(root, "ExposureOverride")->GetState());
  EXPECT_FALSE(Find<QORDlgCheckButton>(root, "GammaOverride")->GetState());
  EXPECT_DOUBLE_EQ(Find<QORDlgSpinner>(root, "ExposureControlStatic")->GetValue(), 1.26);
  EXPECT_TRUE(Find(root, "ExposureControlStatic")->IsVisible());
  EXPECT_FALSE(Find(root, "GammaControlStatic")->IsVisible());
  EXPECT_TRUE(Find<QORDlgCheckButton>(root, "AmbientOcclusionControlStatic")->GetState());
  EXPECT_EQ(Find<QORDlgCombo>(root, "ShadowQualityControlDynamic")->GetSelect(), 2);
}

TEST_F(QualityFrameTest, LockedOverridesAreInsensitive) {
  // The lock is set before the frame is built, so the row is created in its locked state.
  QORSettingRepository* repository = VisQualityRepository::GetRepository();
  ASSERT_NE(repository, nullptr);
  ASSERT_EQ(
      repository->SetLock(VisQualityRepository::GetParamOverrideLockName("Gamma", 1).CastToCharPtr(), true),
      S_OK);
  QORDlgFrame root(nullptr, "Root");
  new VisQualityGPUOverrideFrame(&root, "GPUOverrideRasterizerFr", 1);
  // The lock is named for mode 1, yet it covers the whole row, including the dynamic control.
  // Other rows stay usable, as the Exposure check shows.
  for (const char* name : {"GammaLabel", "GammaOverride", "GammaControlStatic", "GammaControlDynamic"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Find(root, name)->IsSensitive());
  }
  EXPECT_TRUE(Find(root, "ExposureOverride")->IsSensitive());
}

TEST_F(QualityFrameTest, ManagementFrameReopensOnTheLastTab) {
  {
    QORDlgFrame root(nullptr, "Root");
    new VisQualityManagementFrame(&root, "QualityFr");
    auto* tabs = Find<QORDlgTabContainer>(root, "FrameContainer");
    ASSERT_NE(tabs, nullptr);
    // In a new settings folder no page has been remembered, so the first tab is selected.
    EXPECT_EQ(tabs->GetSelectedPageIndex(), 0);
    EXPECT_NE(Find(root, "GPUOverrideRasterizerFr"), nullptr);
    EXPECT_NE(Find(root, "GPUOverrideRayTracingFr"), nullptr);
    EXPECT_NE(Find<QORDlgLock>(root, "PresetEditionLock"), nullptr);
    tabs->SelectPage(Find<QORDlgTabPage>(root, "RayTracingPage"));
  }
  // Selecting a page stores its index at once: no save is called, and the first frame is already
  // gone when the value is read.
  EXPECT_EQ(VisQualityRepository::GetLastSelectedPage(), 1);
  QORDlgFrame root(nullptr, "Root");
  auto* management = new VisQualityManagementFrame(&root, "QualityFr");
  // The tabs sit in the options container of a tools-options header frame.
  auto* header = Find<QORDlgToolsOptionsFrame>(root, "VisQualityFrame");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetHeader(), "I_VisQualityMgtHdr");
  EXPECT_EQ(header->GetStyle(), 1);
  EXPECT_EQ(header->GetParent(), management);
  QORDlgObject* container = Find(root, "ContainerFrame");
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->GetParent(), header->GetOptionsContainer());
  EXPECT_EQ(Find(root, "FrameContainer")->GetParent(), container);
  // Each tab's parameters scroll in a container of the fixed rectangle.
  for (const char* tab : {"GPUOverrideRasterizerFr", "GPUOverrideRayTracingFr"}) {
    SCOPED_TRACE(tab);
    // The search starts at the tab's own frame because both tabs contain a child called
    // ResizeableContainer; searching from the root could not tell them apart.
    auto* scroll = dynamic_cast<QORDlgContainer*>(Find(root, tab)->FindChild("ResizeableContainer"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->GetRectangle(), (std::array<int, 4>{1, 1, 705, 550}));
    EXPECT_TRUE(scroll->IsAttachedOnFourSides());
  }
  EXPECT_EQ(management->GetResourceName(0), "VisQualityManagementFrame");
  // The second frame was never told which page to show, so landing on RayTracingPage proves that
  // the stored index 1 was applied while it was built.
  EXPECT_EQ(Find<QORDlgTabContainer>(root, "FrameContainer")->GetSelectedPage()->GetName(), "RayTracingPage");
}

}  // namespace
