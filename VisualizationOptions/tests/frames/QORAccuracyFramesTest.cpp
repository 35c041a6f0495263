// Accuracy and level-of-detail frames.
#include <cmath>
#include <cstdlib>

#include "QOREnvironment.h"
#include "QOROptionFramesTestSupport.h"
#include "QORViewer.h"
#include "frames/QORAccuracyFrame.h"
#include "frames/QORLODFrame.h"

namespace {
// These strings are repository keys and must match the stored spelling exactly. Curve accuracy and
// the optimized mesh exist in 3D alone, hence five names here and three in the 2D list.
const char* const k3D[] = {"Viz3DAccuracyMode", "Viz3DProportionnalAccuracy", "Viz3DFixedAccuracy",
                           "Viz3DCurveAccuracy", "OptimizedMeshMode"};
const char* const k2D[] = {"Viz2DAccuracyMode", "Viz2DProportionnalAccuracy", "Viz2DFixedAccuracy"};

// Every widget of an accuracy frame changed as a user would.
void UseEveryWidget(QORAccuracyFrame& frame) {
  // Each lookup tolerates a missing widget, because a 2D frame has no curve slider and no mesh
  // box. Fixed is clicked before proportional so that the mode really changes.
  if (auto* fix = dynamic_cast<QORDlgRadioButton*>(frame.FindChild("FixRadioButton"))) fix->Click();
  if (auto* prop = dynamic_cast<QORDlgRadioButton*>(frame.FindChild("PropRadioButton"))) prop->Click();
  if (auto* slider = dynamic_cast<QORDlgSlider*>(frame.FindChild("AccuracySlider"))) slider->Drag(0.3);
  // The fixed value is expected to be written although proportional mode was chosen last.
  if (auto* spinner = dynamic_cast<QORDlgSpinner*>(frame.FindChild("AccuracySpinner"))) spinner->Enter(0.7);
  if (auto* curve = dynamic_cast<QORDlgSlider*>(frame.FindChild("AccCurveSlider"))) curve->Drag(0.5);
  if (auto* mesh = dynamic_cast<QORDlgCheckButton*>(frame.FindChild("OptimMeshCheckB"))) mesh->Toggle();
}
}  // namespace

TEST_F(OptionFrameTest, AccuracyFramesWriteOnlyTheirOwnDimension) {
  {
    // The last argument selects the dimension: 1 makes a 2D frame, and 0 or 7 a 3D one.
    QORAccuracyFrame frame(Page(), "Perfo2DAccuracy", 0xC0001, 1);
    EXPECT_TRUE(frame.Is2D());
    EXPECT_EQ(frame.FindChild("AccCurveSlider"), nullptr);
    EXPECT_EQ(frame.FindChild("OptimMeshCheckB"), nullptr);
    UseEveryWidget(frame);
    for (const char* s : k3D) EXPECT_FALSE(Written(s)) << s;
    for (const char* s : k2D) EXPECT_TRUE(Written(s)) << s;
  }
  QORAccuracyFrame frame(Page(), "PerfoAccuracy", 0xC0001, 7);  // above 1 counts as 3D
  EXPECT_FALSE(frame.Is2D());
  QORSettingRepository* repository = QORGetVisualizationRepository();
  // Drops what the 2D frame wrote. Without this the 2D settings would still count as written and
  // the check after the second pass would fail.
  ASSERT_EQ(repository->ResetToAdminValues(nullptr, 0), S_OK);
  UseEveryWidget(frame);
  for (const char* s : k2D) EXPECT_FALSE(Written(s)) << s;
  for (const char* s : k3D) EXPECT_TRUE(Written(s)) << s;
  // The checked mesh box is stored as 2, not 1.
  EXPECT_EQ(QORGetOptimizedMeshMode(), 2);
  EXPECT_FLOAT_EQ(QORGetViz3DCurveAccuracy(), 0.5f);
}

TEST_F(OptionFrameTest, FixedModeIsABooleanIn2DAndACodeIn3D) {
  // Both frames live side by side, so a click in one that reached the other's setting would show.
  QORAccuracyFrame flat(Page(), "Perfo2DAccuracy", 0xC0001, 1);
  QORAccuracyFrame solid(Page(), "PerfoAccuracy", 0xC0001, 0);
  Find<QORDlgRadioButton>(&flat, "FixRadioButton")->Click();
  Find<QORDlgRadioButton>(&solid, "FixRadioButton")->Click();
  EXPECT_EQ(QORGetViz2DAccuracyMode(), 1);
  EXPECT_EQ(QORGetViz3DAccuracyMode(), 1);
  EXPECT_EQ(solid.GetAccuracyMode(), 1);
  // Fixed mode: the spinner is the one to use.
  EXPECT_TRUE(Find<QORDlgSpinner>(&solid, "AccuracySpinner")->IsSensitive());
  // The mode decides which of the two widgets is usable: the spinner in fixed mode, the slider in
  // proportional mode.
  EXPECT_FALSE(Find<QORDlgSlider>(&solid, "AccuracySlider")->IsSensitive());
  Find<QORDlgRadioButton>(&solid, "PropRadioButton")->Click();
  EXPECT_EQ(QORGetViz3DAccuracyMode(), 0);
  EXPECT_FALSE(Find<QORDlgSpinner>(&solid, "AccuracySpinner")->IsSensitive());
}

TEST_F(OptionFrameTest, TypingTheHeldFixedAccuracyWritesNothingButRedraws) {
  // An administrator's value: held, but not written by the user.
  LockByAdministrator("VisualizationRepository", nlohmann::json::object(), {{"Viz3DFixedAccuracy", 0.5}});
  QORAccuracyFrame frame(Page(), "PerfoAccuracy", 0xC0001, 0);
  // Draws are counted from here, so those made while the frame was built do not matter.
  const int draws = frame.GetViewer()->GetDrawCount();
  // 0.5 is exact in both float and double, so rounding cannot make the typed value look different
  // from the held one.
  Find<QORDlgSpinner>(&frame, "AccuracySpinner")->Enter(0.5);
  EXPECT_FALSE(Written("Viz3DFixedAccuracy"));
  EXPECT_EQ(frame.GetViewer()->GetDrawCount(), draws + 1);
  EXPECT_DOUBLE_EQ(frame.GetFixed(), 0.5);
  // A different value does get written, which shows that the spinner is connected and the earlier
  // silence came from the equal value.
  Find<QORDlgSpinner>(&frame, "AccuracySpinner")->Enter(0.75);
  EXPECT_FLOAT_EQ(QORGetViz3DFixedAccuracy(), 0.75f);
}

TEST_F(OptionFrameTest, FixedAccuracyLowerLimitDependsOnTheFineAccuracyVariable) {
  struct Row {
    bool fine;
    int dimension;
    double shown;
  };
  // The limit is 0.01 and drops to 0.001 only when the variable is set and the frame is 3D; the
  // last row shows that 2D ignores the variable.
  for (const Row& row : {Row{false, 0, 0.01}, Row{true, 0, 0.001}, Row{true, 1, 0.01}}) {
    SCOPED_TRACE(testing::Message() << row.fine << " " << row.dimension);
    if (row.fine)
      QORSetEnv("QOR_ALLOWED_ACCURACY_10-3", "1");
    else
      unsetenv("QOR_ALLOWED_ACCURACY_10-3");
    // Built anew for every row, after the variable has been set or removed.
    QORAccuracyFrame frame(Page(), "PerfoAccuracy", 0xC0001, row.dimension);
    // 0.0005 lies below both limits, so every row is raised to its own lower limit.
    frame.SetFixedAccuracy(0.0005);
    EXPECT_DOUBLE_EQ(frame.GetFixed(), row.shown);
    EXPECT_NEAR(Find<QORDlgSpinner>(&frame, "AccuracySpinner")->GetValue(), row.shown, 1e-12);
    // The finer limit needs a third decimal, since "%5.2f" would show 0.001 as 0.00.
    EXPECT_EQ(Find<QORDlgSpinner>(&frame, "AccuracySpinner")->GetFormat(),
              row.fine && row.dimension == 0 ? "%6.3f" : "%5.2f");
    frame.SetProportionalAccuracy(0);
    EXPECT_DOUBLE_EQ(frame.GetProportional(), row.shown);
  }
  // The variable belongs to the whole process and would lower the limit in later tests.
  unsetenv("QOR_ALLOWED_ACCURACY_10-3");
}

TEST_F(OptionFrameTest, PreviewDrawsThePolygonOfTheSagOverTheFinestOne) {
  QORAccuracyFrame frame(Page(), "PerfoAccuracy", 0xC0001, 0);
  QOR2DViewer* viewer = frame.GetViewer();
  ASSERT_NE(viewer, nullptr);
  // The polygons lie on a circle of radius 10, so this box leaves a margin of 2 on each side.
  EXPECT_EQ(viewer->GetViewBox(), (std::array<float, 4>{-12, 12, -12, 12}));
  EXPECT_FALSE(viewer->IsGraduatedBackground());
  float r, g, b;
  ASSERT_TRUE(viewer->GetColorMap()->GetColor(254, r, g, b));
  EXPECT_FLOAT_EQ(r, 240 / 255.0f);

  // The reference: the finest sag, drawn once, told apart by its attribute.
  const auto& reference = frame.GetReferenceRep()->Primitives();
  ASSERT_EQ(reference.size(), 1u);
  // A side whose sag is s on a circle of radius r spans twice acos(1 - s/r), which gives pi /
  // acos(1 - s/r) sides. For the ratio 0.001 that is about 70.24, rounded to 70.
  EXPECT_EQ(reference[0].GetCount(), static_cast<int>(std::acos(-1.0) / std::acos(0.999) + 0.5));
  EXPECT_EQ(reference[0].attribute[0], 0xFF040400u);

  // Built with the initial proportional value itself.
  ASSERT_NE(frame.GetCurrentPolygon(), nullptr);
  EXPECT_EQ(frame.GetCurrentPolygon()->GetCount(),
            static_cast<int>(std::acos(-1.0) / std::acos(1 - 0.001) + 0.5));

  struct Row {
    double sag;
    int vertices;
  };
  // With radius 10, a sag of 0.1 gives pi / acos(0.99), about 22.2, so 22 vertices. A sag of 5
  // gives pi / acos(0.5), exactly 3. For 40 the cosine would be -3, outside the range of acos, and
  // the count stays at the minimum of 3.
  for (const Row& row : {Row{0.1, 22}, Row{5, 3}, Row{40, 3}}) {
    SCOPED_TRACE(row.sag);
    frame.DrawAccuracyPolygon(row.sag);
    ASSERT_NE(frame.GetCurrentPolygon(), nullptr);
    EXPECT_EQ(frame.GetCurrentPolygon()->GetCount(), row.vertices);
    EXPECT_EQ(frame.GetCurrentPolygon()->GetClosure(), 2);
    const auto& xy = frame.GetCurrentPolygon()->GetPoints();
    EXPECT_NEAR(std::hypot(xy[0], xy[1]), 10, 1e-4);
    // The first vertex lies half a step from the x axis, for example at 60 degrees in a triangle.
    EXPECT_NEAR(std::atan2(xy[1], xy[0]), std::acos(-1.0) / row.vertices, 1e-5);
  }
  const int draws = viewer->GetDrawCount();
  // A sag of zero would need infinitely many sides. The current polygon is dropped and the viewer
  // is not redrawn.
  frame.DrawAccuracyPolygon(0);
  EXPECT_EQ(frame.GetCurrentPolygon(), nullptr);
  EXPECT_EQ(viewer->GetDrawCount(), draws);
}

TEST_F(OptionFrameTest, OptimizedMeshSetOperationNotifiesOnlyOnAChange) {
  QORAccuracyFrame frame(Page(), "PerfoAccuracy", 0xC0001, 0);
  // The mesh mode is already 0, so setting it again must not reach the repository.
  frame.SetOptimizedMeshMode(0);
  EXPECT_FALSE(Written("OptimizedMeshMode"));
  frame.SetOptimizedMeshMode(1);
  EXPECT_TRUE(Find<QORDlgCheckButton>(&frame, "OptimMeshCheckB")->GetState());
  // The setter takes 0 or 1, but the mode held and stored for "on" is 2.
  EXPECT_EQ(QORGetOptimizedMeshMode(), 2);
  EXPECT_EQ(frame.GetOptimizedMesh(), 2);
  // Curve accuracy is kept between 0.1 and 1.0: 3 comes down to 1.0, and 0.01 further on goes up
  // to 0.1.
  frame.SetCurveAccuracy(3);
  EXPECT_DOUBLE_EQ(frame.GetCurve(), 1.0);
  frame.SetCurveAccuracy(0.01);
  EXPECT_DOUBLE_EQ(Find<QORDlgSlider>(&frame, "AccCurveSlider")->GetCurrentValue(), 0.1);
}

TEST_F(OptionFrameTest, LockedAccuracyGreysTheWholeFrame) {
  // One locked 2D setting is enough to grey the whole 2D frame, its mode buttons included, while
  // the 3D frame stays usable.
  LockByAdministrator("VisualizationRepository", {{"Viz2DFixedAccuracy", true}});
  QORAccuracyFrame flat(Page(), "Perfo2DAccuracy", 0xC0001, 1);
  QORAccuracyFrame solid(Page(), "PerfoAccuracy", 0xC0001, 0);
  // Fixed mode would normally free the spinner, so this checks that the lock still wins.
  flat.SetAccuracyMode(1);
  EXPECT_FALSE(Effective(Find<QORDlgSpinner>(&flat, "AccuracySpinner")));
  EXPECT_FALSE(Effective(Find<QORDlgRadioButton>(&flat, "PropRadioButton")));
  EXPECT_TRUE(Effective(Find<QORDlgRadioButton>(&solid, "PropRadioButton")));
}

TEST_F(OptionFrameTest, LevelOfDetailSlidersAndGenerateBox) {
  {
    QORLODFrame frame(Page(), "PerfoLOD", 0xC0001);
    // Without the environment variable the box is not created, and the setter then has no effect:
    // the getter still answers 0.
    EXPECT_EQ(frame.FindChild("GenerateLODsCheckButton"), nullptr);
    frame.SetGenerateLODsOnSave(1);
    EXPECT_EQ(frame.GetGenerateLODsOnSave(), 0);
    auto* slider = Find<QORDlgSlider>(&frame, "StaticSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetSteps(), 400);
    slider->Drag(12.5);
    EXPECT_FLOAT_EQ(QORGetStaticLOD(), 12.5f);
    // This setter moves the slider silently, unlike the drag above, which stores its value.
    frame.SetDynamicLOD(7);
    EXPECT_DOUBLE_EQ(Find<QORDlgSlider>(&frame, "DynamicSlider")->GetCurrentValue(), 7);
    EXPECT_FALSE(Written("DynamicLOD"));
  }
  // The variable has to be set before the second frame is built, because the box is created or
  // left out at that point.
  ASSERT_EQ(QORSetEnv("QOR_GENERATE_LODS_ON_SAVE", ""), S_OK);
  QORLODFrame frame(Page(), "PerfoLOD", 0xC0001);
  frame.SetGenerateLODsOnSave(1);  // notifying
  EXPECT_TRUE(Find<QORDlgCheckButton>(&frame, "GenerateLODsCheckButton")->GetState());
  EXPECT_EQ(QORGetGenerateLODsOnSave(), 1);
  // Removed again so that other tests in this process get the frame without the box.
  unsetenv("QOR_GENERATE_LODS_ON_SAVE");
}

