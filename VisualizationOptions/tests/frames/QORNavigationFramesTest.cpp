// Selection, navigation, fly and walk, mouse speed and rotation angle frames
// of the Navigation page.
#include "QORCommandHeader.h"
#include "QORDlgLook.h"
#include "QOROptionFramesTestSupport.h"
#include "frames/QORFlyAndWalkFrame.h"
#include "frames/QORNavigationFrame.h"
#include "frames/QORSelectionFrame.h"

TEST_F(OptionFrameTest, SelectionBoxesWriteTheirSettings) {
  QORSelectionFrame frame(Page(), "SelectionFrame", 0xC0001);
  struct Row {
    const char* box;
    const char* setting;
  };
  const Row rows[] = {{"PreSelCheckButton", "PreSelectionMode"},
                      {"PreSelNavigatorStartedByArrowKeysCheckButton", "PreSelNavigatorStartedByArrowKeys"},
                      {"ZBSelCheckButton", "NoZBufferSelectionMode"},
                      {"BBSelCheckButton", "BoundingBoxSelectionMode"},
                      {"DrillListCheckButton", "DisplayDrillList"},
                      {"AuxiliaryDrillViewerCheckButton", "AuxiliaryDrillViewer"},
                      {"FaceHLDrillCheckButton", "FaceHLDrill"},
                      {"DisplayImmersiveDrillViewerCheckButton", "DisplayImmersiveDrillViewer"},
                      {"TimeoutCheckButton", "OtherSelectionTimeoutActivity"}};
  auto settings = NewSettings();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.box);
    auto* box = Find<QORDlgCheckButton>(&frame, row.box);
    ASSERT_NE(box, nullptr);
    box->Toggle();
    EXPECT_TRUE(Written(row.setting));
  }
  VARIANT_BOOL value = 1;
  ASSERT_EQ(settings->get_PreSelectionMode(&value), S_OK);
  EXPECT_EQ(value, 0);  // the box started checked
  ASSERT_EQ(settings->get_PreSelNavigatorStartedByArrowKeys(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);

  // Time-out off greys its spinner, whatever the lock.
  EXPECT_FALSE(Find<QORDlgSpinner>(&frame, "TimeoutSpinner")->IsSensitive());
  auto* timeout = Find<QORDlgSpinner>(&frame, "TimeoutSpinner");
  EXPECT_EQ(timeout->GetFormat(), "%4.1f");
  timeout->Enter(0);
  EXPECT_DOUBLE_EQ(timeout->GetValue(), 0.1);
  EXPECT_FLOAT_EQ(QORGetOtherSelectionTimeout(), 0.1f);
  auto* max = Find<QORDlgSpinner>(&frame, "MaxSpinner");
  max->Enter(123.9);
  EXPECT_EQ(QORGetMaxSelectionMove(), 123);
}

TEST_F(OptionFrameTest, HighlightActivationGovernsTheZBufferBoxUnderItsLock) {
  {
    QORSelectionFrame frame(Page(), "SelectionFrame", 0xC0001);
    auto* activation = Find<QORDlgCheckButton>(&frame, "HighlightActivationCheckButton");
    auto* zb = Find<QORDlgCheckButton>(&frame, "ZBSelCheckButton");
    activation->Toggle();
    EXPECT_FALSE(zb->IsSensitive());
    activation->Toggle();
    EXPECT_TRUE(zb->IsSensitive());
    frame.SetHighlightActivation(0);
    EXPECT_FALSE(zb->IsSensitive());
  }
}

TEST_F(OptionFrameTest, LockedZBufferStaysGreyWhenHighlightActivationReturns) {
  LockByAdministrator("VisualizationRepository", {{"NoZBufferSelectionMode", true}});
  QORSelectionFrame frame(Page(), "SelectionFrame", 0xC0001);
  auto* activation = Find<QORDlgCheckButton>(&frame, "HighlightActivationCheckButton");
  activation->Toggle();
  activation->Toggle();
  EXPECT_FALSE(Find<QORDlgCheckButton>(&frame, "ZBSelCheckButton")->IsSensitive());
  frame.SetOtherSelectionTimeoutActivity(1);
  EXPECT_TRUE(Find<QORDlgSpinner>(&frame, "TimeoutSpinner")->IsSensitive());
}

TEST_F(OptionFrameTest, GravityAxisAndGroundFollowing) {
  QORNavigationFrame frame(Page(), "NavigationFrame", 0xC0001);
  auto* x = Find<QORDlgRadioButton>(&frame, "GravityRadioButtonX");
  auto* z = Find<QORDlgRadioButton>(&frame, "GravityRadioButtonZ");
  ASSERT_TRUE(x && z);
  x->Click();
  EXPECT_EQ(QORGetGravityAxis(), 1);
  z->Click();
  EXPECT_EQ(QORGetGravityAxis(), 0);
  for (int axis : {0, 3, -1}) {
    frame.SetGravityAxis(1);
    frame.SetGravityAxis(axis);
    EXPECT_TRUE(z->GetState()) << axis;
    EXPECT_FALSE(x->GetState()) << axis;
  }

  auto* gravity = Find<QORDlgCheckButton>(&frame, "GravityCheckButton");
  auto* follow = Find<QORDlgCheckButton>(&frame, "FollowGroundButton");
  auto* height = Find<QORDlgEditor>(&frame, "HeightEditor");
  ASSERT_TRUE(gravity && follow && height);
  gravity->Toggle();
  EXPECT_EQ(QORGetGravity(), 1);
  EXPECT_TRUE(x->IsSensitive());
  EXPECT_EQ(height->IsSensitive(), follow->GetState());
  gravity->Toggle();
  EXPECT_FALSE(x->IsSensitive());
  EXPECT_FALSE(follow->IsSensitive());

  height->Enter("-12.5");
  EXPECT_FLOAT_EQ(QORGetFollowGroundAltitude(), 12.5f);
  EXPECT_EQ(height->GetText(), QORUnicodeString("12.5"));
}

TEST_F(OptionFrameTest, BelowLookLevelTwoNavigationHasOnlyTheGravityRow) {
  QORDlgSetVisLookForTest(1);
  QORNavigationFrame frame(Page(), "NavigationFrame", 0xC0001);
  QORDlgSetVisLookForTest(2);
  for (const char* name : {"FollowGroundButton", "HeightEditor", "AVCheckButton", "RotationSphereButton"})
    EXPECT_EQ(frame.FindChild(name), nullptr) << name;
  auto* x = Find<QORDlgRadioButton>(&frame, "GravityRadioButtonX");
  const bool before = x->IsSensitive();
  frame.SetGravity(0);
  EXPECT_EQ(x->IsSensitive(), before);
  frame.SetViewpointAnimationMode(1);
  frame.SetRotationSphereMode(1);
  EXPECT_FALSE(Written("ViewpointAnimationMode"));
}

TEST_F(OptionFrameTest, SphereRadiusIsPositiveAndNeverZero) {
  QORFlyAndWalkFrame frame(Page(), "FlyAndWalkFrame", 0xC0001);
  auto* radius = Find<QORDlgEditor>(&frame, "SphereRadiusEditor");
  ASSERT_NE(radius, nullptr);
  struct Row {
    const char* typed;
    float written;
    const char* shown;
  };
  for (const Row& row : {Row{"0", 1, "1"}, Row{"-3", 3, "3"}, Row{"2.5", 2.5f, "2.5"}}) {
    SCOPED_TRACE(row.typed);
    radius->Enter(row.typed);
    EXPECT_FLOAT_EQ(QORGetFlyCollisionSphereRadius(), row.written);
    EXPECT_EQ(radius->GetText(), QORUnicodeString(row.shown));
  }
}

TEST_F(OptionFrameTest, CollisionTypeAndFlyBoxGovernTheRadiusEditor) {
  QORFlyAndWalkFrame frame(Page(), "FlyAndWalkFrame", 0xC0001);
  auto* fly = Find<QORDlgCheckButton>(&frame, "FlyCheckButton");
  auto* point = Find<QORDlgRadioButton>(&frame, "PointCollisionButton");
  auto* sphere = Find<QORDlgRadioButton>(&frame, "SphereCollisionButton");
  auto* radius = Find<QORDlgEditor>(&frame, "SphereRadiusEditor");
  ASSERT_TRUE(fly && point && sphere && radius);
  sphere->Click();
  EXPECT_EQ(QORGetFlyCollisionType(), 1);
  EXPECT_TRUE(radius->IsSensitive());
  point->Click();
  EXPECT_EQ(QORGetFlyCollisionType(), 0);
  EXPECT_FALSE(radius->IsSensitive());
  sphere->Click();
  frame.SetFlyCollisionMode(0);
  EXPECT_FALSE(point->IsSensitive());
  EXPECT_FALSE(sphere->IsSensitive());
  EXPECT_FALSE(radius->IsSensitive());
  fly->Toggle();
  EXPECT_EQ(QORGetFlyCollisionMode(), 1);
  EXPECT_TRUE(radius->IsSensitive());
}

TEST_F(OptionFrameTest, FlySpeedSetOperationsStoreOnlyWhatDiffers) {
  QORCommandHeader more("MoreSpeed");
  more.BecomeUnavailable();
  QORFlyAndWalkFrame frame(Page(), "FlyAndWalkFrame", 0xC0001);
  auto* slider = Find<QORDlgSlider>(&frame, "CustomSlider");
  ASSERT_NE(slider, nullptr);
  frame.SetFlySpeed(QORGetFlySpeed());
  EXPECT_FALSE(Written("FlySpeed"));
  frame.SetFlySpeed(1500);
  EXPECT_DOUBLE_EQ(slider->GetCurrentValue(), 1000);
  EXPECT_EQ(QORGetFlySpeed(), 1000);

  Find<QORDlgRadioButton>(&frame, "CustomSpeed")->Click();
  EXPECT_EQ(QORGetFlySpeedMode(), 1);
  EXPECT_TRUE(slider->IsSensitive());
  EXPECT_TRUE(more.IsAvailable());
  slider->Drag(321.7);
  EXPECT_EQ(QORGetFlySpeed(), 321);
  Find<QORDlgRadioButton>(&frame, "AutomaticSpeed")->Click();
  EXPECT_EQ(QORGetFlySpeedMode(), 0);
  EXPECT_FALSE(slider->IsSensitive());
  EXPECT_FALSE(more.IsAvailable());
  frame.SetFlySpeedMode(1);
  EXPECT_TRUE(Find<QORDlgRadioButton>(&frame, "CustomSpeed")->GetState());
  EXPECT_EQ(QORGetFlySpeedMode(), 1);
}

TEST_F(OptionFrameTest, MouseSpeedAndRotationAngleClampWithoutWriting) {
  QORMouseSpeedFrame mouse(Page(), "MouseSpeedFrame", 0xC0001);
  QORRotationAngleFrame angle(Page(), "RotationAngleFrame", 0xC0001);
  auto* spinner = Find<QORDlgSpinner>(&angle, "RotationAngleSlider");
  auto* slider = Find<QORDlgSlider>(&mouse, "MouseSpeedSlider");
  ASSERT_TRUE(spinner && slider);
  for (auto [value, shown] : {std::pair{400, 360}, std::pair{-5, 0}, std::pair{90, 90}}) {
    angle.SetKeyboardRotationAngleValue(value);
    EXPECT_DOUBLE_EQ(spinner->GetValue(), shown) << value;
  }
  mouse.SetMouseSpeedValue(150);
  EXPECT_DOUBLE_EQ(slider->GetCurrentValue(), 100);
  EXPECT_FALSE(Written("KeyboardRotationAngleValue"));
  EXPECT_FALSE(Written("MouseSpeedValue"));
  spinner->Enter(45.6);
  EXPECT_EQ(QORGetKeyboardRotationAngleValue(), 45);
  slider->Drag(35.9);
  EXPECT_EQ(QORGetMouseSpeedValue(), 35);
}
