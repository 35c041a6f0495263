// Replay of saved settings into the open viewers and windows, set off by
// writes through the automation interface and its SaveRepository.
#include <string>
#include <vector>

#include "QORFrmLayout.h"
#include "QORSettingRepository.h"
#include "QORViewer.h"
#include "QORViewerCallLog.h"
#include "QORVisManager.h"
#include "QORVisOptionsTestFixture.h"
#include "QORVizVisualizationSettingCtrl.h"

namespace {

// Checks what SaveRepository does to the open viewers and windows. A put through settings_ stores
// a value and records its name; the save then runs each group that owns a recorded name, and the
// group pushes its values and draws. Tests open viewers with Open, put, save, and read the result
// from the viewers, their draw counts and the call log. Viewer switches, the log and the failure
// hooks are shared by the whole process, so SetUp notes or resets them and TearDown puts them
// back.
class VisApplyTest : public VisOptionsTest {
 protected:
  void SetUp() override {
    VisOptionsTest::SetUp();
    settings_ = NewSettings();
    ASSERT_TRUE(settings_);
    // The manager serves the whole process: count its commits from here.
    QORViewerCallLog::Enable(true);
    commitsBefore_ = QORVisManager::GetVisManager()->GetCommitCount();
    sessionLod_ = QORVizViewer::GetSessionDynamicLOD();
    sessionCull_ = QORVizViewer::GetSessionDynamicCull();
  }
  void TearDown() override {
    for (QORViewer* v : viewers_) v->Release();
    // The kernel's session-wide switches, as the test found them.
    QORVisBaseEnv::SetNewQualityMgtActive(false);
    QORVizViewer::SetSessionDynamicQuality(sessionLod_, sessionCull_);
    QORViewerCallLog::Enable(false);
    QORViewerCallLog::Clear();
    // The next SetUp calls through the manager pointer, so the manager has to be available again
    // by then.
    QORVisManager::SetUnavailableForTest(false);
    QORVizVisualizationSettingCtrl::FailCreationForTest(false);
  }
  template <class V>
  V* Open() {
    // The fixture owns the viewer from here: TearDown releases it, and a test must not.
    V* v = new V();
    viewers_.push_back(v);
    return v;
  }
  // Writes straight into the repository, as another program of the session would.
  static void Store(const char* key, int32_t value) {
    QORSettingRepository* r = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(r, nullptr);
    // The write does not pass through settings_, so no name is recorded there and the next save
    // runs no group on its account.
    ASSERT_EQ(r->WriteSetting(key, &value), S_OK);
  }
  // Without this overload a bool argument would convert to int32_t and be stored as an integer.
  static void Store(const char* key, bool value) {
    QORSettingRepository* r = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->WriteSetting(key, value), S_OK);
  }

  VelmoVisualizationSettingAtt_var settings_;
  std::vector<QORViewer*> viewers_;
  int commitsBefore_ = 0;
  float sessionLod_ = 0;
  int sessionCull_ = 0;
};

TEST_F(VisApplyTest, GroupsRunOnceInTheirOrder) {
  Open<QORNavigation3DViewer>();
  QORVisManager* manager = QORVisManager::GetVisManager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(settings_->put_NbIsopars(4), S_OK);
  ASSERT_EQ(settings_->put_Gravity(VARIANT_TRUE), S_OK);
  ASSERT_EQ(settings_->put_HighlightMode(1), S_OK);
  // The second put of the same name replaces the value but adds no second run. Four puts thus
  // leave three blocks in the log: scale display with its draw, ground with its draw, and a single
  // commit.
  ASSERT_EQ(settings_->put_NbIsopars(5), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  EXPECT_EQ(QORViewerCallLog::Entries(),
            std::vector<std::string>({"SetCurrentScaleDisplay", "Draw QORNavigation3DViewer", "SetGround",
                                      "Draw QORNavigation3DViewer", "VisManager Commit"}));
  EXPECT_EQ(manager->GetCommitCount(), commitsBefore_ + 1);
}

TEST_F(VisApplyTest, NamesOfNoGroupPushNothing) {
  QORViewer* viewer = Open<QOR3DViewer>();
  ASSERT_EQ(settings_->put_HaloMode(VARIANT_TRUE), S_OK);
  ASSERT_EQ(settings_->put_FlySpeed(3), S_OK);
  const int created = QORVizVisualizationSettingCtrl::GetCreationCountForTest();
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  EXPECT_TRUE(QORViewerCallLog::Entries().empty());
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  // A group creates a settings component of its own to read the values from. An unchanged count
  // shows that no group got even that far.
  EXPECT_EQ(QORVizVisualizationSettingCtrl::GetCreationCountForTest(), created);
}

TEST_F(VisApplyTest, AntiAliasingLevelGivesJitteringSamples) {
  QORViewer* viewer = Open<QORViewer>();
  // Each pair is the automation level and the samples the viewer must get: none for level 0,
  // otherwise two to the power of the level, so level 3 gives 8.
  const std::pair<long, int> rows[] = {{0, 0}, {1, 2}, {2, 4}, {3, 8}, {4, 16}};
  for (const auto& [level, samples] : rows) {
    SCOPED_TRACE(level);
    // No row expects -1, so a save that pushed nothing cannot pass on the samples of the row
    // before.
    viewer->GetSupport()->SetNbJitteringSamples(-1);
    ASSERT_EQ(settings_->put_FullSceneAntiAliasingMode(level), S_OK);
    ASSERT_EQ(settings_->SaveRepository(), S_OK);
    EXPECT_EQ(viewer->GetSupport()->GetNbJitteringSamples(), samples);
  }
  // Only navigation viewers are drawn by this group.
  EXPECT_EQ(viewer->GetDrawCount(), 0);
}

TEST_F(VisApplyTest, HighlightModesOutsideTheirRangeLeaveTheData) {
  QORViewer* viewer = Open<QORViewer>();
  Store("HighlightActivation", true);
  Store("PreSelectionMode", true);
  ASSERT_EQ(settings_->put_HighlightMode(2), S_OK);
  ASSERT_EQ(settings_->put_PreHighlightMode(3), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  // Index 0 holds the data for highlighting, index 1 the data for pre-highlighting.
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(0).GetMode(), 2);
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(1).GetMode(), 3);

  // The put and the save both accept 4 and -1; the range is checked only when the group pushes the
  // modes, which then leaves the earlier 2 and 3 in the viewer.
  ASSERT_EQ(settings_->put_HighlightMode(4), S_OK);
  ASSERT_EQ(settings_->put_PreHighlightMode(-1), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(0).GetMode(), 2);
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(1).GetMode(), 3);

  // With highlighting switched off nothing is pushed.
  Store("HighlightActivation", false);
  ASSERT_EQ(settings_->put_HighlightMode(0), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(0).GetMode(), 2);
}

TEST_F(VisApplyTest, CullingReachesEveryViewerWithOcclusionOff) {
  QORViewer* a = Open<QORViewer>();
  QORViewer* b = Open<QORNavigation3DViewer>();
  ASSERT_EQ(settings_->put_StaticLOD(0.25), S_OK);
  ASSERT_EQ(settings_->put_DynamicCull(7), S_OK);
  ASSERT_EQ(settings_->put_TransparencyMode(4), S_OK);
  ASSERT_EQ(settings_->put_UnloadMemoryFromGPU(VARIANT_TRUE), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  for (QORViewer* v : {a, b}) {
    SCOPED_TRACE(v->IsA());
    EXPECT_FALSE(v->GetOcclusionMode());
    EXPECT_EQ(v->GetTransparencyMode(), 4);
    EXPECT_EQ(v->GetStaticLOD(), 0.25f);
    // The static cull and the dynamic LOD were never put. The group pushes its whole set of
    // values, so the stored defaults 2 and 3.0 arrive along with the written ones.
    EXPECT_EQ(v->GetStaticCull(), 2);
    EXPECT_EQ(v->GetDynamicLOD(), 3.0f);
    EXPECT_EQ(v->GetDynamicCull(), 7);
    // Four names of the same group were put, yet each viewer is drawn once.
    EXPECT_EQ(v->GetDrawCount(), 1);
  }
  // The dynamic values also go to the switches shared by the session, which is why the fixture
  // saves and restores them.
  EXPECT_EQ(QORVizViewer::GetSessionDynamicCull(), 7);
  EXPECT_TRUE(GetVideoMemoryUnloading());
}

TEST_F(VisApplyTest, NewQualityManagementKeepsQualityToItself) {
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  // 1.5 is neither the 9.0 put below nor the default 3.0, so finding it again proves that the
  // session value was not touched.
  QORVizViewer::SetSessionDynamicQuality(1.5f, 1);
  QORNavigation3DViewer* viewer = Open<QORNavigation3DViewer>();
  ASSERT_EQ(settings_->put_FullSceneAntiAliasingMode(3), S_OK);
  ASSERT_EQ(settings_->put_DisplayCurrentScale(VARIANT_TRUE), S_OK);
  ASSERT_EQ(settings_->put_DynamicLOD(9.0), S_OK);
  ASSERT_EQ(settings_->put_TransparencyMode(2), S_OK);
  ASSERT_EQ(settings_->put_GravityAxis(1), S_OK);
  ASSERT_EQ(settings_->SetSelectedElementRGB(255, 0, 0), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  // Level 3 would have given 8 samples had the quality values been pushed.
  EXPECT_EQ(viewer->GetSupport()->GetNbJitteringSamples(), 0);
  EXPECT_EQ(viewer->GetTransparencyMode(), 0);
  EXPECT_EQ(viewer->GetDynamicLOD(), 0.0f);
  EXPECT_EQ(QORVizViewer::GetSessionDynamicLOD(), 1.5f);
  // What the new quality management does not own still arrives.
  EXPECT_TRUE(viewer->GetVizViewer()->GetCurrentScaleDisplay());
  EXPECT_FALSE(viewer->GetOcclusionMode());
  EXPECT_EQ(viewer->GetGroundFirst(), (QORMathDirectionf{1, 0, 0}));
  float r = 0, g = 0, b = 0;
  ASSERT_TRUE(viewer->GetQORColormap()->GetColor(251, r, g, b));
  EXPECT_EQ(r, 1.0f);
}

TEST_F(VisApplyTest, GravityAxisChoosesTheGround) {
  QOR3DViewer* viewer = Open<QOR3DViewer>();
  QORViewer* flat = Open<QORViewer>();
  struct Row {
    long axis;
    QORMathDirectionf first, second;
  };
  // Axis 1 gives a ground spanned by X and Y, axis 2 by Y and Z, and any other value, such as 5 or
  // 0 here, by Z and X.
  const Row rows[] = {{1, {1, 0, 0}, {0, 1, 0}},
                      {2, {0, 1, 0}, {0, 0, 1}},
                      {5, {0, 0, 1}, {1, 0, 0}},
                      {0, {0, 0, 1}, {1, 0, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.axis);
    ASSERT_EQ(settings_->put_GravityAxis(row.axis), S_OK);
    // Odd axes switch gravity on and even ones off, so the viewpoint's gravity must alternate
    // between 2 and 0 from row to row.
    ASSERT_EQ(settings_->put_Gravity(row.axis % 2 ? VARIANT_TRUE : 0), S_OK);
    ASSERT_EQ(settings_->SaveRepository(), S_OK);
    EXPECT_EQ(viewer->GetGroundFirst(), row.first);
    EXPECT_EQ(viewer->GetGroundSecond(), row.second);
    EXPECT_EQ(viewer->GetMain3DViewpoint()->GetGravity(), row.axis % 2 ? 2 : 0);
  }
  // The 2D viewer is drawn each time but gets no ground.
  EXPECT_EQ(flat->GetDrawCount(), 4);
  const auto& log = QORViewerCallLog::Entries();
  // The log is not cleared between the rows, so it holds one ground per save, all from the 3D
  // viewer.
  EXPECT_EQ(std::count(log.begin(), log.end(), "SetGround"), 4);
}

TEST_F(VisApplyTest, ColoursReachWindowsAndColourMaps) {
  QORViewer* viewer = Open<QORViewer>();
  QORFrmWindow shown(viewer);
  QORFrmWindow empty(nullptr);
  QORFrmLayout layout;
  layout.AddWindow(&shown);
  // A null entry between two windows must be passed over without ending the walk, so the window
  // behind it still gets its colour.
  layout.AddWindow(nullptr);
  layout.AddWindow(&empty);
  QORFrmLayout::SetCurrentLayout(&layout);
  // Bytes are divided by 255 on their way to a window: 255 becomes 1.0 and 51 becomes 0.2.
  ASSERT_EQ(settings_->SetBackgroundRGB(255, 0, 51), S_OK);
  ASSERT_EQ(settings_->SetSelectedElementRGB(0, 255, 0), S_OK);
  ASSERT_EQ(settings_->SetHandlesRGB(0, 0, 255), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  // The layout is a local, so it must not stay current after the test returns.
  QORFrmLayout::SetCurrentLayout(nullptr);

  for (QORFrmWindow* w : {&shown, &empty}) {
    EXPECT_EQ(w->GetBackgroundColor(), (std::array<float, 3>{1.0f, 0.0f, 0.2f}));
    EXPECT_EQ(w->GetBackgroundChanges(), 1);
  }
  // Both windows were repainted, but only one of them shows a viewer, so there is one
  // invalidation.
  EXPECT_EQ(viewer->GetInfiniteEnvInvalidations(), 1);
  struct Row {
    int index;
    std::array<float, 3> rgb;
  };
  // Defaults of the kernel for the colours not written.
  const Row rows[] = {{251, {0, 1, 0}},
                      {239, {1, 128 / 255.0f, 0}},
                      {252, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f}},
                      {241, {0, 0, 1}},
                      {240, {1, 0, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    std::array<float, 3> rgb{-1, -1, -1};
    ASSERT_TRUE(viewer->GetQORColormap()->GetColor(row.index, rgb[0], rgb[1], rgb[2]));
    EXPECT_EQ(rgb, row.rgb);
  }
  EXPECT_EQ(viewer->GetDrawCount(), 1);
}

TEST_F(VisApplyTest, ColoursWithoutLayoutStillReachTheViewers) {
  QORViewer* viewer = Open<QORViewer>();
  ASSERT_EQ(settings_->SetBorderEdgesRGB(10, 10, 10), S_OK);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  float r, g, b;
  EXPECT_TRUE(viewer->GetQORColormap()->GetColor(240, r, g, b));
  // No window shows this viewer, and its infinite environment is left as it is.
  EXPECT_EQ(viewer->GetInfiniteEnvInvalidations(), 0);
}

TEST_F(VisApplyTest, GroupWithoutComponentIsSkippedAndTheListStillEmptied) {
  QOR3DViewer* viewer = Open<QOR3DViewer>();
  ASSERT_EQ(settings_->put_GravityAxis(2), S_OK);
  ASSERT_EQ(settings_->put_Viz3DFixedAccuracy(0.5), S_OK);
  // Set only now, because settings_ itself had to be created first. From here the gravity group
  // cannot get a component to read from and is left out, while the save still reports success.
  QORVizVisualizationSettingCtrl::FailCreationForTest(true);
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  QORVizVisualizationSettingCtrl::FailCreationForTest(false);
  // The accuracy step needs no component and still ran.
  EXPECT_EQ(QORViewerCallLog::Entries(), std::vector<std::string>({"VisManager Commit"}));
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  QORViewerCallLog::Clear();
  // A second save finds no names left: the skipped group is not kept for a later try.
  ASSERT_EQ(settings_->SaveRepository(), S_OK);
  EXPECT_TRUE(QORViewerCallLog::Entries().empty());
}

TEST_F(VisApplyTest, AccuracyWithoutManagerIsDropped) {
  QORVisManager::SetUnavailableForTest(true);
  ASSERT_EQ(settings_->put_OptimizedMeshMode(1), S_OK);
  // The value is saved as usual; only the commit is left out, and its absence does not turn the
  // save into a failure.
  EXPECT_EQ(settings_->SaveRepository(), S_OK);
  EXPECT_TRUE(QORViewerCallLog::Entries().empty());
}

}  // namespace
