// Preference sync commands, started as the preference panels start them and
// driven by the preferences notifications.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "QORCommand.h"
#include "QORDefaultProjectionType.h"
#include "QOREnvironment.h"
#include "QORFrmLayout.h"
#include "QORMePrefSyncLineRepoUpdate.h"
#include "QORMePrefSyncNavigRepoUpdate.h"
#include "QORMePrefSyncPerfoRepoUpdate.h"
#include "QORMePrefSyncSelectionRepoUpdate.h"
#include "QORMePrefSyncThickRepoUpdate.h"
#include "QORMePrefSyncVindralRepoUpdate.h"
#include "QORMePrefSyncVisuRepoUpdate.h"
#include "QORSettingRepository.h"
#include "QORSettingsTestSupport.h"
#include "QORViewer.h"
#include "QORViewerCallLog.h"
#include "QORVisManager.h"
#include "QORVisualizationRepositories.h"

namespace {

using nlohmann::json;
using Manager = QORCBrelMePreferencesNotificationManager;

// Checks that preference sync commands carry changed settings to windows, viewers, the
// visualization manager and the repository files. The usual course is to create a command, call
// StartSync, write settings into a repository and send a notification through Notify; what arrived
// is then read from the window, the viewers, the call log or the saved file. Applied and reset
// leave the command subscribed, so such a test releases it itself or goes on to a cancel. Saved
// and cancelled end the command, which is then collected by ProcessDelayedDestructions. The
// current layout, the current editor, the log and the manager are shared by the process, so SetUp
// and TearDown set and clear them around each test.
class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only returns from that helper. The wrapper makes SetUp
    // return too, so that nothing goes on without the settings folder.
    ASSERT_NO_FATAL_FAILURE(qortest::UseSettingsFolder(folder_));
    // The repository is fetched after the settings folder is chosen, so keep these two steps in
    // this order.
    visu_ = QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    ASSERT_NE(visu_, nullptr);
    layout_.AddWindow(&window_);
    QORFrmLayout::SetCurrentLayout(&layout_);
    // The commands need a current editor to push to viewers and windows.
    // WithoutEditorNothingIsPushed takes it away again to show the difference.
    QORFrmEditor::SetCurrentEditor(&editor_);
    // The log and the manager serve the whole process: start from an empty
    // log and count the manager's commits from here.
    QORViewerCallLog::Clear();
    QORViewerCallLog::Enable(true);
    commitsBefore_ = QORVisManager::GetVisManager()->GetCommitCount();
  }
  // Runs before the fixture's members are destroyed. The layout and the editor are members, so the
  // process must stop pointing at them here.
  void TearDown() override {
    QORViewerCallLog::Enable(false);
    QORViewerCallLog::Clear();
    // A command that ended itself waits for this call. Draining the queue keeps a leftover from
    // being counted by the next test that checks how many were destroyed.
    QORCommand::ProcessDelayedDestructions();
    for (QORViewer* v : viewers_) v->Release();
    QORFrmLayout::SetCurrentLayout(nullptr);
    QORFrmEditor::SetCurrentEditor(nullptr);
    // GravityAgainstWorldOrientationWarnsOnce registers a frame on its own stack. If one of its
    // assertions returns early, this line is what unregisters that frame.
    QORApplicationFrame::SetApplicationFrame(nullptr);
  }
  // Creates a viewer and keeps the reference from new, which TearDown releases. The viewer is
  // attached to no window, and the fixture's window is built without one: constructing it is
  // enough for the commands to reach it.
  template <class V>
  V* Open() {
    V* v = new V();
    viewers_.push_back(v);
    return v;
  }
  static void Notify(const char* notification) {
    Manager::GetPreferencesNotificationManager()->Notify(notification);
  }
  // An integer is passed by address and a flag by value, so the two overloads use different
  // WriteSetting forms. The literal picks the overload: 3 goes to this one, true to the next. A
  // failed assertion here returns from Store only, and the test goes on.
  void Store(const char* key, int32_t value) { ASSERT_EQ(visu_->WriteSetting(key, &value), S_OK); }
  void Store(const char* key, bool value) { ASSERT_EQ(visu_->WriteSetting(key, value), S_OK); }
  // Writes the three components as one setting of three integers. Components run from 0 to 255,
  // and windows and colour maps receive them divided by 255, so 255 arrives as 1.0.
  void StoreRGB(const char* key, int32_t r, int32_t g, int32_t b) {
    const int32_t rgb[3] = {r, g, b};
    ASSERT_EQ(visu_->WriteSetting(key, rgb, 3), S_OK);
  }
  // Reads the values from the repository's file on disk and not from memory, so it shows what was
  // really saved. A missing file gives null, and looking up a key in that null gives null again,
  // so a comparison fails instead of throwing.
  json Saved(const char* repository) const {
    std::ifstream in(folder_.path() / (std::string(repository) + ".QORSetting"));
    if (!in) return nullptr;
    // The last argument turns parse exceptions off. Text that is not JSON gives a discarded value,
    // which the next line turns into null.
    const json doc = json::parse(in, nullptr, false);
    return doc.is_discarded() ? json(nullptr) : doc["values"];
  }

  // Declared first and therefore destroyed last, after the window, the layout and the editor.
  qortest::TempFolder folder_{"qorsync"};
  QORSettingRepository* visu_ = nullptr;
  int commitsBefore_ = 0;
  QORFrmWindow window_{nullptr};
  // Holds a plain pointer to window_, so it is declared after it and destroyed before it.
  QORFrmLayout layout_;
  QORFrmEditor editor_;
  std::vector<QORViewer*> viewers_;
};

// Four settings change before a single notification, and the counts show that they are pushed
// together: one background change and one redraw, not one for each setting.
TEST_F(SyncTest, VisualizationApplyPushesChangesOnceAndSavesFrameGeneral) {
  QORNavigation3DViewer* viewer = Open<QORNavigation3DViewer>();
  // The command lives on the heap and is reference counted. An apply does not end it, so the test
  // must give up its own reference at the end.
  auto* command = new QORMePrefSyncVisuRepoUpdate();
  command->StartSync();
  EXPECT_EQ(command->GetName().str(), "QORMePrefSyncVisuRepoUpdate");
  StoreRGB("BackgroundRGB", 0, 255, 0);
  Store("BorderEdgesThickness", 3);
  Store("DisplayCurrentScale", false);
  // The projection type is kept in FrameGeneral and not in the repository behind visu_, which is
  // why the saved value is looked up there below.
  QORSetDefaultProjectionType(1);
  Notify(Manager::SETTINGS_APPLIED());
  // 0, 255, 0 divided by 255 gives 0.0, 1.0, 0.0.
  EXPECT_EQ(window_.GetBackgroundColor(), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  EXPECT_FALSE(viewer->GetVizViewer()->GetCurrentScaleDisplay());
  EXPECT_EQ(Saved("FrameGeneral")["ProjectionType.Default"], json(1));
  // Nothing changed since: the second apply pushes nothing.
  QORViewerCallLog::Clear();
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  EXPECT_TRUE(QORViewerCallLog::Entries().empty());
  command->Release();
}

// A changed setting does not by itself cause a push. These two differ from what the command
// started with, yet neither a viewer call nor a background change follows.
TEST_F(SyncTest, VisualizationPushesNothingForAntiAliasingAlone) {
  Open<QORNavigation3DViewer>();
  auto* command = new QORMePrefSyncVisuRepoUpdate();
  command->StartSync();
  Store("AntiAliasingMode", true);
  Store("OpaqueFaces", true);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_TRUE(QORViewerCallLog::Entries().empty());
  EXPECT_EQ(window_.GetBackgroundChanges(), 0);
  command->Release();
}

TEST_F(SyncTest, VisualizationEdgeThresholdCommitsToTheManager) {
  auto* command = new QORMePrefSyncVisuRepoUpdate();
  command->StartSync();
  Store("EdgeHighCurvatureStepThresholdActivated", true);
  Notify(Manager::SETTINGS_APPLIED());
  // The whole log is compared, so the single commit is also shown to be the only call recorded.
  EXPECT_EQ(QORViewerCallLog::Entries(), std::vector<std::string>({"VisManager Commit"}));
  command->Release();
}

// Both commands are subscribed at once and get the same notification. The background and gravity
// changes are ones that do reach a window and a navigation viewer when an editor is current.
TEST_F(SyncTest, WithoutEditorNothingIsPushed) {
  QORFrmEditor::SetCurrentEditor(nullptr);
  QORNavigation3DViewer* viewer = Open<QORNavigation3DViewer>();
  auto* visu = new QORMePrefSyncVisuRepoUpdate();
  auto* navig = new QORMePrefSyncNavigRepoUpdate();
  visu->StartSync();
  navig->StartSync();
  StoreRGB("BackgroundRGB", 1, 2, 3);
  Store("Gravity", true);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(window_.GetBackgroundChanges(), 0);
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  visu->Release();
  navig->Release();
}

// The order of the steps shows in two places. The type is 1 before the notification; the file ends
// with 1 and memory with 0. Had the reset come first, the file would hold 0.
TEST_F(SyncTest, ResetSavesThenResetsTheProjectionType) {
  auto* command = new QORMePrefSyncVisuRepoUpdate();
  command->StartSync();
  QORSetDefaultProjectionType(1);
  StoreRGB("BackgroundRGB", 9, 9, 9);
  Notify(Manager::SETTINGS_RESET());
  // Saved before the reset; the viewers got the values before it.
  EXPECT_EQ(Saved("FrameGeneral")["ProjectionType.Default"], json(1));
  EXPECT_EQ(QORGetDefaultProjectionType(), 0);
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  command->Release();
}

TEST_F(SyncTest, SaveCommitsAndEndsTheCommand) {
  // Counted before the command exists, so that an equal count at the end proves the command was
  // destroyed.
  const int live = QORCommand::GetLiveCountForTest();
  auto* command = new QORMePrefSyncVisuRepoUpdate();
  command->StartSync();
  QORSetDefaultProjectionType(1);
  StoreRGB("BackgroundRGB", 0, 0, 255);
  Notify(Manager::SETTINGS_SAVED());
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
  EXPECT_EQ(Saved("FrameGeneral")["ProjectionType.Default"], json(1));
  // The save made the command give up its own life, and this call destroys it. The test therefore
  // does not release it and must not use the pointer from here on.
  EXPECT_EQ(QORCommand::ProcessDelayedDestructions(), 1);
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live);
  // Unsubscribed: later notifications reach nothing.
  StoreRGB("BackgroundRGB", 0, 255, 255);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(window_.GetBackgroundChanges(), 1);
}

TEST_F(SyncTest, CancelRollsBackAndEndsTheCommand) {
  QORSetDefaultProjectionType(1);
  // Makes projection type 1 the committed state. The cancel below has to return to it from the 0
  // written after the command started.
  QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr)->Commit(0);
  auto* command = new QORMePrefSyncVisuRepoUpdate();
  command->StartSync();
  QORSetDefaultProjectionType(0);
  StoreRGB("BackgroundRGB", 0, 0, 255);
  Notify(Manager::SETTINGS_CANCLED());
  EXPECT_EQ(QORGetDefaultProjectionType(), 1);
  EXPECT_EQ(window_.GetBackgroundChanges(), 0);
  EXPECT_EQ(QORCommand::ProcessDelayedDestructions(), 1);
  // The first cancel ended the command, so the second finds no subscriber and there is nothing
  // more to destroy.
  Notify(Manager::SETTINGS_CANCLED());
  EXPECT_EQ(QORCommand::ProcessDelayedDestructions(), 0);
}

// Opens a navigation viewer next to a plain 3D viewer to show that only the navigation viewer is
// touched. With axis 2 its viewpoint takes gravity 2, and its ground is spanned by 0,1,0 and
// 0,0,1.
TEST_F(SyncTest, NavigationPushesGravityAndGround) {
  QORNavigation3DViewer* navigation = Open<QORNavigation3DViewer>();
  QOR3DViewer* plain = Open<QOR3DViewer>();
  auto* command = new QORMePrefSyncNavigRepoUpdate();
  command->StartSync();
  Store("Gravity", true);
  Store("GravityAxis", 2);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(navigation->GetMain3DViewpoint()->GetGravity(), 2);
  EXPECT_EQ(navigation->GetGroundFirst(), (QORMathDirectionf{0, 1, 0}));
  EXPECT_EQ(navigation->GetGroundSecond(), (QORMathDirectionf{0, 0, 1}));
  EXPECT_EQ(navigation->GetDrawCount(), 1);
  EXPECT_EQ(plain->GetDrawCount(), 0);
  EXPECT_EQ(plain->GetMain3DViewpoint()->GetGravity(), 0);

  // Gravity off: the viewpoint gets the single direction, without a redraw.
  Store("Gravity", false);
  Store("GravityAxis", 1);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(navigation->GetMain3DViewpoint()->GetGravity(), 0);
  EXPECT_EQ(navigation->GetMain3DViewpoint()->GetGravityDirection(), (QORVisVector{1, 0, 0}));
  // Still the redraw of the first apply: switching gravity off changed the viewpoint but added
  // none.
  EXPECT_EQ(navigation->GetDrawCount(), 1);
  command->Release();
}

TEST_F(SyncTest, GravityAgainstWorldOrientationWarnsOnce) {
  QORApplicationFrame frame;
  QORApplicationFrame::SetApplicationFrame(&frame);
  // Two viewers with the same conflicting orientation, so that a warning given per viewer would
  // show up as two notifications instead of one.
  for (int i = 0; i < 2; ++i) Open<QORNavigation3DViewer>()->SetWorldOrientation(1);
  auto* command = new QORMePrefSyncNavigRepoUpdate();
  command->StartSync();
  Store("Gravity", true);
  Store("GravityAxis", 0);
  Notify(Manager::SETTINGS_APPLIED());
  // Fatal on purpose, because the next lines read the first entry of the list.
  ASSERT_EQ(frame.GetNotifications().size(), 1u);
  EXPECT_EQ(frame.GetNotifications()[0].name, "WorldOrientationVersusFly");
  EXPECT_EQ(frame.GetNotifications()[0].style, 0x8100000);
  // Axis 2 agrees with orientation 1: no warning.
  Store("GravityAxis", 2);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(frame.GetNotifications().size(), 1u);
  // Without a frame nothing is shown.
  Store("GravityAxis", 0);
  QORApplicationFrame::SetApplicationFrame(nullptr);
  Notify(Manager::SETTINGS_APPLIED());
  // The frame object is still alive and only unregistered, so its unchanged count shows that the
  // warning did not reach it.
  EXPECT_EQ(frame.GetNotifications().size(), 1u);
  command->Release();
}

// Runs the same steps on two commands that each look after a whole repository: an apply saves the
// file, and a cancel returns to the last committed values and ends the command.
TEST_F(SyncTest, LineAndThicknessCommandsKeepTheirRepositories) {
  struct Row {
    QORMePrefSyncRepoUpdate* command;
    const char* repository;
  };
  const Row rows[] = {{new QORMePrefSyncLineRepoUpdate(), "LinetypeRepository"},
                      {new QORMePrefSyncThickRepoUpdate(), "ThicknessRepository"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.repository);
    QORSettingRepository* repository = QORSettingRepository::GetRepository(row.repository, 0, 1, nullptr);
    ASSERT_NE(repository, nullptr);
    row.command->StartSync();
    const int32_t one = 1, two = 2;
    ASSERT_EQ(repository->WriteSetting("Pattern", &one), S_OK);
    Notify(Manager::SETTINGS_APPLIED());
    EXPECT_EQ(Saved(row.repository)["Pattern"], json(1));
    // Moves the rollback point to 1. The 2 written next is then dropped by the cancel, and the
    // value read back is 1.
    ASSERT_EQ(repository->Commit(0), S_OK);
    ASSERT_EQ(repository->WriteSetting("Pattern", &two), S_OK);
    Notify(Manager::SETTINGS_CANCLED());
    int32_t read = 0;
    // ReadSetting answers 1 when it found a stored value, so this is not the value that is read.
    ASSERT_EQ(repository->ReadSetting("Pattern", &read), 1);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(QORCommand::ProcessDelayedDestructions(), 1);
  }
}

TEST_F(SyncTest, SelectionPushesHighlightChangesOnce) {
  QORViewer* viewer = Open<QORViewer>();
  auto* command = new QORMePrefSyncSelectionRepoUpdate();
  command->StartSync();
  StoreRGB("SelectedElementRGB", 255, 0, 0);
  StoreRGB("SelectedEdgeRGB", 0, 0, 255);
  Store("HighlightMode", 3);
  Store("PreHighlightMode", 4);
  Notify(Manager::SETTINGS_APPLIED());
  std::array<float, 3> rgb{};
  // Entry 251 of the colour map takes the selected element colour and entry 239 the selected edge
  // colour.
  ASSERT_TRUE(viewer->GetQORColormap()->GetColor(251, rgb[0], rgb[1], rgb[2]));
  EXPECT_EQ(rgb, (std::array<float, 3>{1, 0, 0}));
  ASSERT_TRUE(viewer->GetQORColormap()->GetColor(239, rgb[0], rgb[1], rgb[2]));
  EXPECT_EQ(rgb, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(0).GetMode(), 3);
  // Pre-highlight mode 4 is beyond the styles: its data stays.
  EXPECT_EQ(viewer->GetSupport()->GetHighlightRenderingData(1).GetMode(), -1);
  EXPECT_EQ(viewer->GetSupportHighlightColorUpdates(), 1);
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  // Nothing was written since the first apply, so the command finds no difference and the redraw
  // count stays at 1.
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  command->Release();
}

TEST_F(SyncTest, SelectionComputesTheHighlightColourOfTheMode) {
  QORViewer* viewer = Open<QORViewer>();
  auto* command = new QORMePrefSyncSelectionRepoUpdate();
  command->StartSync();
  StoreRGB("SelectedElementRGB", 200, 10, 20);
  StoreRGB("AdvancedSelectedElementRGB", 30, 40, 250);
  struct Row {
    int mode;
    std::array<int, 3> color;
  };
  // The colours stay the same and only the mode varies. Modes 3 and 1 use the advanced colour,
  // mode 0 the plain one. Neighbouring rows differ in mode, so each apply after the first has a
  // change to push.
  const Row rows[] = {{3, {30, 40, 250}}, {0, {200, 10, 20}}, {1, {30, 40, 250}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    Store("HighlightMode", row.mode);
    Notify(Manager::SETTINGS_APPLIED());
    const QORVisHighlightRenderingData& data = viewer->GetSupport()->GetHighlightRenderingData(0);
    EXPECT_EQ(data.GetMode(), row.mode);
    const int* color = data.GetHighlightColor();
    EXPECT_EQ((std::array<int, 3>{color[0], color[1], color[2]}), row.color);
  }
  command->Release();
}

// The flag must reach the viewer in both directions, on and then off, although it asks for no
// redraw when it is switched on.
TEST_F(SyncTest, SelectionHiddenObjectHighlightingAloneDrawsNothing) {
  QORViewer* viewer = Open<QORViewer>();
  auto* command = new QORMePrefSyncSelectionRepoUpdate();
  command->StartSync();
  Store("HiddenObjectsPreHighlightActivation", true);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_TRUE(viewer->GetHiddenObjectHighlighting());
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  Store("HiddenObjectsPreHighlightActivation", false);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_FALSE(viewer->GetHiddenObjectHighlighting());
  command->Release();
}

TEST_F(SyncTest, RendererChangesReloadRayTracingOnce) {
  QORViewer* viewer = Open<QORViewer>();
  auto* command = new QORMePrefSyncVindralRepoUpdate();
  command->StartSync();
  // These settings are written through their own repository functions and not through visu_. Two
  // of them change here, and one redraw covers both.
  ASSERT_EQ(QORManageVindralRepository::QORSetHostNameValue("render-host"), S_OK);
  ASSERT_EQ(QORManageVindralRepository::QORSetHardwareMode(0), S_OK);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(viewer->GetSupport()->GetRenderingSettings().rayTracing.hardware.useGPU, 0);
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  // The same host name again is no change.
  ASSERT_EQ(QORManageVindralRepository::QORSetHostNameValue("render-host"), S_OK);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  command->Release();
}

// A document object that counts the modification notifications it receives.
class ModelObject : public QORIModelEvents {
 public:
  HRESULT Dispatch(const QORModify&) override {
    ++received;
    return S_OK;
  }
  int received = 0;

 protected:
  // Answers the events interface itself, with the pointer converted to that interface, and leaves
  // other identifiers to the base class. Without this answer a query for the events interface
  // would depend on the base class alone.
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIModelEvents) return static_cast<QORIModelEvents*>(this);
    return QORIModelEvents::QueryOwnInterface(iid);
  }
};

TEST_F(SyncTest, PerformancePushesPickingAndFrameRateEveryTime) {
  QORViewer* viewer = Open<QORViewer>();
  QORViewer* overridden = Open<QOR3DViewer>();
  // The override must win over the setting: the same apply switches GPU picking on for the first
  // viewer and leaves it off for this one.
  overridden->GetSupport()->SetGPUPickingOverride(true);
  QORSGContext context;
  viewer->SetSGContext(&context);
  auto* command = new QORMePrefSyncPerfoRepoUpdate();
  command->StartSync();
  Store("UndoMode", 0);
  Store("PickingWindowSize", 7);
  Store("AccuratePickingWindowSize", 9);
  Store("AccuratePickingMode", true);
  Store("FastGPUPicking", 1);
  Store("LDHTargetFramerate", 24);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_TRUE(QORBrelAreUndoRedoTransactionsLocked());
  EXPECT_EQ(viewer->GetPickWindowSize(), 7);
  EXPECT_EQ(viewer->GetAccuratePickWindowSize(), 9);
  EXPECT_EQ(viewer->GetAccuratePickMode(), 1);
  EXPECT_TRUE(viewer->GetSupport()->IsGPUPickingActive());
  EXPECT_EQ(viewer->GetSupport()->GetGPUPickingMode(), 1);
  EXPECT_FALSE(overridden->GetSupport()->IsGPUPickingActive());
  EXPECT_EQ(viewer->GetSupport()->GetUpdatePass(), 1);
  float option = 0;
  // Option 10 carries the target frame rate. It is read from the viewer's own context here and
  // from context 0 below, since both must receive the 24.
  ASSERT_TRUE(context.GetOptionManager()->GetOption(10, option));
  EXPECT_EQ(option, 24.0f);
  ASSERT_TRUE(QORSGContext::GetContext(0)->GetOptionManager()->GetOption(10, option));
  EXPECT_EQ(option, 24.0f);
  // Picking is only switched on a change; the rest is pushed every time.
  viewer->GetSupport()->ActivateGPUPicking(false, 0);
  Store("UndoMode", 1);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_FALSE(viewer->GetSupport()->IsGPUPickingActive());
  EXPECT_FALSE(QORBrelAreUndoRedoTransactionsLocked());
  EXPECT_EQ(viewer->GetDrawCount(), 2);
  // No accuracy was changed in this test, so the manager must not have been asked to commit, even
  // though the other values were pushed twice.
  EXPECT_TRUE(std::count(QORViewerCallLog::Entries().begin(), QORViewerCallLog::Entries().end(),
                         "VisManager Commit") == 0);
  command->Release();
}

// The active path is root, then leaf. Only the object at its end is notified, so the leaf counts 1
// and the root 0. A second apply without a new accuracy adds neither a commit nor a notification.
TEST_F(SyncTest, PerformanceAccuracyChangeNotifiesTheManagerAndTheActiveObject) {
  ModelObject* root = new ModelObject();
  ModelObject* leaf = new ModelObject();
  QORPathElement_var path;
  path.attach(new QORPathElement());
  ASSERT_EQ(path->AddChildElement(root), S_OK);
  ASSERT_EQ(path->AddChildElement(leaf), S_OK);
  editor_.SetActivePath(path);
  auto* command = new QORMePrefSyncPerfoRepoUpdate();
  command->StartSync();
  const float accuracy = 0.05f;
  ASSERT_EQ(visu_->WriteSetting("Viz3DFixedAccuracy", &accuracy), S_OK);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(QORVisManager::GetVisManager()->GetCommitCount(), commitsBefore_ + 1);
  EXPECT_EQ(leaf->received, 1);
  EXPECT_EQ(root->received, 0);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(QORVisManager::GetVisManager()->GetCommitCount(), commitsBefore_ + 1);
  command->Release();
  // The editor lets go of the path before the test gives up its references to the two objects in
  // it.
  editor_.SetActivePath(nullptr);
  root->Release();
  leaf->Release();
}

// Video memory unloading and the frame rate of context 0 do not depend on an open document. The
// viewer, by contrast, gets no redraw and keeps its pick window size of 0.
TEST_F(SyncTest, PerformanceWithoutEditorStillSetsMemoryAndFrameRate) {
  QORFrmEditor::SetCurrentEditor(nullptr);
  QORViewer* viewer = Open<QORViewer>();
  auto* command = new QORMePrefSyncPerfoRepoUpdate();
  command->StartSync();
  Store("UnloadMemoryFromGPU", true);
  Store("LDHTargetFramerate", 12);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_TRUE(GetVideoMemoryUnloading());
  float option = 0;
  ASSERT_TRUE(QORSGContext::GetContext(0)->GetOptionManager()->GetOption(10, option));
  EXPECT_EQ(option, 12.0f);
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  EXPECT_EQ(viewer->GetPickWindowSize(), 0);
  command->Release();
}

TEST_F(SyncTest, PerformanceKeepsTheQualityRepository) {
  // The performance command is checked here with the new quality management on, the state in which
  // the quality repository takes part.
  QORVisBaseEnv::SetNewQualityMgtActive(true);
  QORSettingRepository* quality = QORSettingRepository::GetRepository("VisQualityRepository", 0, 1, nullptr);
  ASSERT_NE(quality, nullptr);
  auto* command = new QORMePrefSyncPerfoRepoUpdate();
  command->StartSync();
  const int32_t five = 5;
  ASSERT_EQ(quality->WriteSetting("RenderMode", &five), S_OK);
  Notify(Manager::SETTINGS_APPLIED());
  EXPECT_EQ(Saved("VisQualityRepository")["RenderMode"], json(5));
  Notify(Manager::SETTINGS_RESET());
  int32_t mode = 0;
  ASSERT_EQ(quality->ReadSetting("RenderMode", &mode), 1);
  EXPECT_EQ(mode, 1);
  // The reset brought the mode to 1, and this makes 1 the committed state. The 5 written next must
  // be gone after the cancel.
  ASSERT_EQ(quality->Commit(0), S_OK);
  ASSERT_EQ(quality->WriteSetting("RenderMode", &five), S_OK);
  Notify(Manager::SETTINGS_CANCLED());
  ASSERT_EQ(quality->ReadSetting("RenderMode", &mode), 1);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(QORCommand::ProcessDelayedDestructions(), 1);
}

}  // namespace
