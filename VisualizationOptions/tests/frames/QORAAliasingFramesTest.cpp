// Anti-aliasing, depth, halo, opaque faces, highlight, pre-highlight and glow
// frames.
#include <array>

#include "QOROptionFramesTestSupport.h"
#include "QORViewer.h"
#include "QORVisGraphicsOptimizerSettings.h"
#include "frames/QORAAliasingFrame.h"
#include "frames/QORDepthFrame.h"
#include "frames/QORGlowPoliteFrame.h"
#include "frames/QORHighlightModeHost.h"
#include "frames/QORHighlightRadioFrame.h"
#include "frames/QOROpaqueFacesFrame.h"

// The refusal is read while the frame is built: the flag is already cleared when IsAAAllowed still
// answers 0, so the frame keeps the answer it got in its constructor.
TEST_F(OptionFrameTest, AntiAliasingRefusedGreysTheFullSceneRowsAndWritesThemOffAsAUserChangeWould) {
  // This flag is static and outlives the test, so it is set just around the construction and put
  // back before the first check can fail.
  QORVisGraphicsOptimizerSettings::SetAARefusedForTest(true);
  QORAAliasingFrame frame(Page(), "AAlFrame", 0xC0001);
  QORVisGraphicsOptimizerSettings::SetAARefusedForTest(false);
  EXPECT_EQ(frame.IsAAAllowed(), 0);
  for (const char* name : {"FullScene", "AAOnSSAO", "AADynamic"}) {
    SCOPED_TRACE(name);
    auto* box = Find<QORDlgCheckButton>(&frame, name);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsSensitive());
    // Each box must be both greyed and unchecked, since a greyed box that stayed checked would
    // still show anti-aliasing as on.
    EXPECT_FALSE(box->GetState());
  }
  EXPECT_FALSE(Find<QORDlgCombo>(&frame, "NbSamples")->IsSensitive());
  // The notifying state changes ran the callbacks.
  for (const char* setting : {"FullSceneAntiAliasingMode", "AAOnSSAO", "AADynamic", "AntiAliasingMode"})
    EXPECT_TRUE(Written(setting)) << setting;
  // Writing the rows off stores level 0 and does not merely grey the widgets.
  EXPECT_EQ(QORGetFullSceneAntiAliasingMode(), 0);
  // A refused full scene ignores the page's level.
  frame.SetFullSceneAntiAliasingMode(4);
  // Level 4 would check the box on an allowed frame, as the table of levels further down shows;
  // here the kept refusal wins even though the static flag is off again.
  EXPECT_FALSE(Find<QORDlgCheckButton>(&frame, "FullScene")->GetState());
}

TEST_F(OptionFrameTest, FullSceneBoxWritesTheSampleLevelAndGovernsItsDependents) {
  QORAAliasingFrame frame(Page(), "AAlFrame", 0xC0001);
  auto* fullScene = Find<QORDlgCheckButton>(&frame, "FullScene");
  auto* samples = Find<QORDlgCombo>(&frame, "NbSamples");
  auto* ssao = Find<QORDlgCheckButton>(&frame, "AAOnSSAO");
  ASSERT_TRUE(fullScene && samples && ssao);
  EXPECT_EQ(samples->GetSelect(), 0);
  EXPECT_EQ(samples->GetLine(2), QORUnicodeString("16x"));

  fullScene->Toggle();                              // on, "4x"
  EXPECT_EQ(QORGetFullSceneAntiAliasingMode(), 3);  // automation level 2
  // Toggling this box also writes settings that were not touched themselves. The edges mode is
  // still 0 afterwards, so only Written can tell that it was stored.
  EXPECT_TRUE(Written("AntiAliasingMode"));
  EXPECT_EQ(QORGetAntiAliasingMode(), 0);
  EXPECT_TRUE(Written("AAOnSSAO"));
  EXPECT_TRUE(samples->IsSensitive());
  EXPECT_TRUE(ssao->IsSensitive());

  samples->Select(2);
  // Selecting a line writes at once, without another toggle of the box: 2 + 3 = 5.
  EXPECT_EQ(QORGetFullSceneAntiAliasingMode(), 5);

  fullScene->Toggle();  // off
  EXPECT_EQ(QORGetFullSceneAntiAliasingMode(), 0);
  EXPECT_FALSE(samples->IsSensitive());
  EXPECT_FALSE(ssao->IsSensitive());
  // AADynamic depends on the full scene box just as the sample combo and the AAOnSSAO box do.
  EXPECT_FALSE(Find<QORDlgCheckButton>(&frame, "AADynamic")->IsSensitive());
}

TEST_F(OptionFrameTest, EdgesBoxWritesTheModeAndFreesTheOffsetSpinner) {
  QORAAliasingFrame frame(Page(), "AAlFrame", 0xC0001);
  auto* edges = Find<QORDlgCheckButton>(&frame, "EdgesLines");
  auto* spinner = Find<QORDlgSpinner>(&frame, "EdgesLinesSpinner");
  // The spinner shows its offset of 0.2 even while greyed; only the edges box makes it usable.
  EXPECT_FALSE(spinner->IsSensitive());
  EXPECT_DOUBLE_EQ(spinner->GetValue(), 0.2);
  edges->Toggle();
  EXPECT_EQ(QORGetAntiAliasingMode(), 1);
  EXPECT_TRUE(spinner->IsSensitive());
  // One step adds 0.1, so 0.2 becomes 0.3. The stored offset is compared as a float, because the
  // double 0.3 and the float 0.3f are not equal.
  spinner->StepUp();
  EXPECT_FLOAT_EQ(QORGetAntiAliasingOffset(), 0.3f);
  edges->Toggle();
  EXPECT_EQ(QORGetAntiAliasingMode(), 0);
  EXPECT_FALSE(spinner->IsSensitive());
}

TEST_F(OptionFrameTest, FullSceneLevelsFromThePageShowWithoutChangingTheStoredLevel) {
  struct Row {
    int level;
    bool checked;
    int line;
    bool samplesSensitive;
  };
  const Row rows[] = {
      {0, false, 0, false}, {1, false, 0, false}, {3, true, 0, true}, {4, true, 1, true}, {5, true, 2, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    // Every row gets a new frame, but the repository is not emptied between rows, so a frame is
    // built over the level that the row before it left stored.
    QORAAliasingFrame frame(Page(), "AAlFrame", 0xC0001);
    frame.SetFullSceneAntiAliasingMode(row.level);
    EXPECT_EQ(Find<QORDlgCheckButton>(&frame, "FullScene")->GetState(), row.checked);
    EXPECT_EQ(Find<QORDlgCombo>(&frame, "NbSamples")->GetSelect(), row.line);
    EXPECT_EQ(Find<QORDlgCombo>(&frame, "NbSamples")->IsSensitive(), row.samplesSensitive);
    // Level 1 keeps the two dependent boxes usable.
    EXPECT_EQ(Find<QORDlgCheckButton>(&frame, "AAOnSSAO")->IsSensitive(), row.level != 0);
    // The notification writes what is shown: levels 3 to 5 stay as read.
    EXPECT_EQ(QORGetFullSceneAntiAliasingMode(), row.checked ? row.level : 0);
  }
}

TEST_F(OptionFrameTest, NewQualityManagementLeavesOnlyTheEdgesRow) {
  // The switch is global and matters while the frame is built, because that is when the rows are
  // created or left out. It is put back at once so that later tests get the full frame.
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  QORAAliasingFrame frame(Page(), "AAlFrame", 0xC0001);
  QORVisBaseEnv::SetNewQualityMgtActive(false);
  EXPECT_NE(Find<QORDlgCheckButton>(&frame, "EdgesLines"), nullptr);
  for (const char* name : {"FSAALock", "FullScene", "NbSamples", "AAOnSSAO", "AADynamic"})
    EXPECT_EQ(frame.FindChild(name), nullptr) << name;
  Find<QORDlgCheckButton>(&frame, "EdgesLines")->Toggle();
  // The setter must cope with the missing full scene widgets: it neither fails nor writes its
  // setting, while the toggle of the remaining edges row is still stored.
  frame.SetFullSceneAntiAliasingMode(4);
  EXPECT_TRUE(Written("AntiAliasingMode"));
  EXPECT_FALSE(Written("FullSceneAntiAliasingMode"));
}

TEST_F(OptionFrameTest, DepthHaloAndOpaqueFacesWriteTheirFlag) {
  // Stored before the frames exist, because the opaque faces frame takes its first state from the
  // repository when it is built.
  WriteStored("VisualizationRepository", {{"OpaqueFaces", true}});
  QORDepthFrame depth(Page(), "DepFrame", 0xC0001);
  auto* azb = Find<QORDlgCheckButton>(&depth, "AZBCheckButton");
  EXPECT_TRUE(azb->GetState());
  // The box starts checked, so this one toggle switches the mode off and must store 0.
  azb->Toggle();
  EXPECT_TRUE(Written("AllZBufferElementMode"));
  EXPECT_EQ(QORGetAllZBufferElementMode(), 0);

  QOROpaqueFacesFrame opaque(Page(), "OFFrames", 0xC0001);
  auto* on = Find<QORDlgRadioButton>(&opaque, "On");
  auto* off = Find<QORDlgRadioButton>(&opaque, "Off");
  ASSERT_TRUE(on && off);
  EXPECT_TRUE(on->GetState());
  EXPECT_FALSE(off->GetState());
  off->Click();
  EXPECT_EQ(QORGetOpaqueFaces(), 0);
  // The frame's own value has to follow the click as well as the stored one.
  EXPECT_EQ(opaque.GetOpaqueFaces(), 0);
  on->Click();
  EXPECT_EQ(QORGetOpaqueFaces(), 1);
}

TEST_F(OptionFrameTest, HighlightButtonsWriteTheirModeAndIgnoreUnknownModes) {
  QORHighlightFrame highlight(Page(), "HighlightFrame", 0xC0001);
  QORPreHighlightFrame pre(Page(), "PreHighlightFrame", 0xC0001);
  EXPECT_NE(Find<QORDlgRadioButton>(&pre, "XORButton"), nullptr);
  // With no button checked at the start, the checked states seen below can only come from the
  // calls made here.
  for (int mode = 0; mode < 3; ++mode) EXPECT_FALSE(highlight.GetRadioButton(mode)->GetState());

  highlight.GetRadioButton(2)->Click();
  EXPECT_EQ(QORGetHighlightMode(), 2);
  // Both frames offer the same kind of buttons but write separate settings: pre-highlight becomes
  // 1 while highlight keeps the 2 clicked before.
  pre.GetRadioButton(1)->Click();
  EXPECT_EQ(QORGetPreHighlightMode(), 1);
  EXPECT_EQ(QORGetHighlightMode(), 2);

  // The setter moves the buttons without writing: button 0 is now checked while the stored mode is
  // still 2.
  highlight.SetHighlightMode(0);
  EXPECT_TRUE(highlight.GetRadioButton(0)->GetState());
  EXPECT_FALSE(highlight.GetRadioButton(2)->GetState());
  EXPECT_EQ(QORGetHighlightMode(), 2);  // silent
  // Mode 3 has no button in this frame; it is the value that the glow boxes write. The setter
  // leaves the previous choice, button 0, checked.
  highlight.SetHighlightMode(3);
  EXPECT_TRUE(highlight.GetRadioButton(0)->GetState());
  highlight.SetRadioSensitivity(0);
  for (int mode = 0; mode < 3; ++mode) EXPECT_FALSE(highlight.GetRadioButton(mode)->IsSensitive());
  highlight.SetRadioSensitivity(1);
  EXPECT_TRUE(highlight.GetRadioButton(1)->IsSensitive());
}

namespace {
// A page that combines the highlight frames as the Visualization page does.
class GlowPage : public QORDlgFrame, public QORHighlightModeHost {
 public:
  GlowPage() : QORDlgFrame(nullptr, "VisualizationPage", 0) {}
  // The modes are recorded in order, repeats included, so the test can check how often the page
  // was told and not just the last value.
  void SetHighlightMode(int mode) override { highlightModes.push_back(mode); }
  void SetPreHighlightMode(int mode) override { preHighlightModes.push_back(mode); }
  std::vector<int> highlightModes, preHighlightModes;
};
}  // namespace

TEST_F(OptionFrameTest, GlowBoxesWriteGlowModesAndTellThePage) {
  GlowPage page;
  // The page is passed as parent, which is how the frame reaches the host it has to tell about
  // mode changes.
  auto* glow = new QORGlowPoliteFrame(&page, "GlowPoliteFrame", 0xC0001);
  auto* highlightBox = Find<QORDlgCheckButton>(glow, "HigElementActivationButton");
  auto* preBox = Find<QORDlgCheckButton>(glow, "PreHigElementActivationButton");
  ASSERT_TRUE(highlightBox && preBox);
  highlightBox->Toggle();
  EXPECT_EQ(QORGetHighlightMode(), 3);
  highlightBox->Toggle();
  // Unchecking does not restore an earlier mode but writes a fixed one, and the two boxes differ:
  // highlight falls back to 1, pre-highlight to 0.
  EXPECT_EQ(QORGetHighlightMode(), 1);
  preBox->Toggle();
  EXPECT_EQ(QORGetPreHighlightMode(), 3);
  preBox->Toggle();
  EXPECT_EQ(QORGetPreHighlightMode(), 0);
  // One entry per toggle, equal to the value stored, and neither box reports to the other's list.
  EXPECT_EQ(page.highlightModes, (std::vector<int>{3, 1}));
  EXPECT_EQ(page.preHighlightModes, (std::vector<int>{3, 0}));

  // The colour combo is the first child of the named container, so it has to be fetched through
  // that container and cast.
  auto* color = dynamic_cast<QORVisComboColor*>(glow->FindChild("GlowColorSelected")->GetChildren().at(0));
  ASSERT_NE(color, nullptr);
  color->Choose(10, 20, 30);
  unsigned r = 0, g = 0, b = 0;
  QORGetAdvancedSelectedElementRGB(r, g, b);
  EXPECT_EQ((std::array<unsigned, 3>{r, g, b}), (std::array<unsigned, 3>{10, 20, 30}));
  // The argument is an on/off flag, not a highlight mode. The box is unchecked since its second
  // toggle, and 2 leaves it so.
  glow->SetHighlightGlow(2);  // only 1 checks
  EXPECT_FALSE(highlightBox->GetState());
  glow->SetHighlightGlow(1);
  EXPECT_TRUE(highlightBox->GetState());
}

TEST_F(OptionFrameTest, GlowLocksFollowTheRepositoryLocksOfTheirOwnSetting) {
  // The lock has to be in place before the frames are built. It covers a single setting, so only
  // the pre-highlight box and colour are greyed, and the highlight pair stays usable.
  LockByAdministrator("VisualizationRepository", {{"PreHighlight", true}});
  QORGlowPoliteFrame glow(Page(), "GlowPoliteFrame", 0xC0001);
  EXPECT_FALSE(Find<QORDlgCheckButton>(&glow, "PreHigElementActivationButton")->IsSensitive());
  EXPECT_FALSE(glow.FindChild("GlowColorPreSelected")->IsSensitive());
  EXPECT_TRUE(Find<QORDlgCheckButton>(&glow, "HigElementActivationButton")->IsSensitive());
  EXPECT_TRUE(glow.FindChild("GlowColorSelected")->IsSensitive());
  QORPreHighlightFrame pre(Page(), "PreHighlightFrame", 0xC0001);
  // The radio frame writes the same setting as the glow box, so the one lock greys it too.
  EXPECT_FALSE(pre.GetRadioButton(0)->IsSensitive());
}
