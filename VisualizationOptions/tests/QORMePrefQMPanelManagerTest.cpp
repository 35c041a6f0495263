// The stand-alone quality management dialog, opened through the library's
// export as outside code opens it.
#include "QORCommand.h"
#include "QORDialog.h"
#include "QORVisOptionsTestFixture.h"
#include "QORVisualizationRepositories.h"

namespace {

using OpenFunction = void (*)();
using Manager = QORCBrelMePreferencesNotificationManager;

class QMPanelTest : public VisOptionsTest {
 protected:
  void SetUp() override {
    VisOptionsTest::SetUp();
    void* handle = nullptr;
    ASSERT_EQ(QORLibrary::Load("QORVisOptions", handle), S_OK);
    open_ = reinterpret_cast<OpenFunction>(QORLibrary::GetFunction(handle, "OpenQM_UserOverridePanelCB"));
    ASSERT_NE(open_, nullptr);
    mainWindow_.SetRectangle(100, 50, 1000, 600);
    application_.SetMainWindow(&mainWindow_);
    QORApplication::SetMainApplication(&application_);
  }
  void TearDown() override {
    QORCommand::ProcessDelayedDestructions();
    QORDlgObject::ProcessDelayedDestructions();
    QORApplication::SetMainApplication(nullptr);
  }
  QORDlgDialog* Dialog(int index = 0) {
    int found = 0;
    for (QORDlgObject* child : mainWindow_.GetChildren())
      if (child->GetName() == "QMDlg" && found++ == index) return dynamic_cast<QORDlgDialog*>(child);
    return nullptr;
  }
  static void Idle() {
    QORCommand::ProcessDelayedDestructions();
    QORDlgObject::ProcessDelayedDestructions();
  }

  OpenFunction open_ = nullptr;
  QORDlgDialog mainWindow_{nullptr, "MainWindow"};
  QORApplication application_;
};

TEST_F(QMPanelTest, DialogSitsOverTheMainWindowWithBothTabs) {
  const int live = QORCommand::GetLiveCountForTest();
  open_();
  QORDlgDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetRectangle(), (std::array<int, 4>{300, 150, 500, 300}));
  EXPECT_EQ(dialog->GetStyle(), 1536);
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live + 1);
  for (const char* name : {"GPUOverrideRasterizerFr", "GPUOverrideRayTracingFr", "UserPresetMgtFr",
                           "ParamOverrideLock", "PresetEditionLock"})
    EXPECT_NE(dialog->FindChild(name), nullptr) << name;
  auto* tabs = dynamic_cast<QORDlgTabContainer*>(dialog->FindChild("FrameContainer"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetSelectedPage()->GetName(), "RasterizerPage");
  for (const char* tab : {"GPUOverrideRasterizerFr", "GPUOverrideRayTracingFr"}) {
    SCOPED_TRACE(tab);
    auto* scroll = dynamic_cast<QORDlgContainer*>(dialog->FindChild(tab)->FindChild("ResizeableContainer"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->GetRectangle(), (std::array<int, 4>{1, 1, 705, 550}));
    EXPECT_TRUE(scroll->IsAttachedOnFourSides());
  }
  tabs->SelectPage(dynamic_cast<QORDlgTabPage*>(dialog->FindChild("RayTracingPage")));
  EXPECT_EQ(VisQualityRepository::GetLastSelectedPage(), 1);

  dialog->Press(QORDlgDialog::Action::Ok);
  Idle();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live);
}

TEST_F(QMPanelTest, SaveAndCancelCloseApplyAndResetDoNot) {
  const int live = QORCommand::GetLiveCountForTest();
  open_();
  open_();
  ASSERT_NE(Dialog(1), nullptr);  // two independent dialogs
  Manager* manager = Manager::GetPreferencesNotificationManager();
  manager->Notify(Manager::SETTINGS_APPLIED());
  manager->Notify(Manager::SETTINGS_RESET());
  Idle();
  EXPECT_NE(Dialog(1), nullptr);
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live + 2);
  manager->Notify(Manager::SETTINGS_CANCLED());
  Idle();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live);
  // Nothing listens any more.
  EXPECT_EQ(manager->Notify(Manager::SETTINGS_SAVED()), 0);
}

TEST_F(QMPanelTest, WithoutMainWindowNothingIsShown) {
  const int live = QORCommand::GetLiveCountForTest();
  application_.SetMainWindow(nullptr);
  open_();
  EXPECT_EQ(Dialog(), nullptr);
  Idle();
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live);
  QORApplication::SetMainApplication(nullptr);
  open_();
  Idle();
  EXPECT_EQ(QORCommand::GetLiveCountForTest(), live);
}

}  // namespace
