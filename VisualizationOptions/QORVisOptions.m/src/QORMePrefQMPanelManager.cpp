#include "QORMePrefQMPanelManager.h"

#include <new>

#include "QORMsgCatalog.h"
#include "QORVisualizationRepositories.h"
#include "VisQualityGPUOverrideFrame.h"

namespace {
constexpr int kCommandMode = 3;
constexpr int kDialogStyle = 1536;
using Manager = QORCBrelMePreferencesNotificationManager;
}  // namespace

QORMePrefQMPanelManager::QORMePrefQMPanelManager(const char* name) : QORCommand(name, kCommandMode) {
  QORApplication* application = QORApplication::MainApplication();
  QORDlgDialog* mainWindow = application ? application->GetMainWindow() : nullptr;
  if (!mainWindow) {
    RequestDelayedDestruction();
    return;
  }
  const auto& [x, y, width, height] = mainWindow->GetRectangle();
  _dialog = new QORDlgDialog(mainWindow, "QMDlg", kDialogStyle);
  _dialog->SetTitle(QORMsgCatalog::BuildMessage("VisQualityManagementFrame",
                                                "VisQualityFrame.HeaderFrame.Global.Title", ""));
  _dialog->SetRectangle(x + width / 5, y + height / 6, width / 2, height / 2);
  _dialog->SetFatherCommand(this);
  _dialog->SetActionCallback(QORDlgDialog::Action::Ok, [this](QORDlgObject*) { Close(); });
  _dialog->SetActionCallback(QORDlgDialog::Action::Close, [this](QORDlgObject*) { Close(); });

  auto* tabs = new QORDlgTabContainer(_dialog, "FrameContainer");
  tabs->SetCallback([](QORDlgObject* t) {
    VisQualityRepository::SetLastSelectedPage(
        static_cast<QORDlgTabContainer*>(t)->GetSelectedPageIndex() != 0 ? 1 : 0);
  });
  auto* rasterizer = new QORDlgTabPage(tabs, "RasterizerPage");
  rasterizer->SetTitle(
      QORMsgCatalog::BuildMessage("VisQualityManagementFrame", "VisQualityFrame.RasterizerPage.Title", ""));
  auto* rayTracing = new QORDlgTabPage(tabs, "RayTracingPage");
  rayTracing->SetTitle(
      QORMsgCatalog::BuildMessage("VisQualityManagementFrame", "VisQualityFrame.RayTracingPage.Title", ""));
  BuildQualityPage(new QORDlgFrame(rasterizer, "NREVisQualityFr"), "GPUOverrideRasterizerFr", 1, false);
  BuildQualityPage(new QORDlgFrame(rayTracing, "RAYVisQualityFr"), "GPUOverrideRayTracingFr", 4, false);
  tabs->SetSelectedPage(VisQualityRepository::GetLastSelectedPage() != 0 ? rayTracing : rasterizer);
  _dialog->SetVisibility(true);

  Manager* manager = Manager::GetPreferencesNotificationManager();
  const auto ignore = static_cast<QORSubscriberMethod>(&QORMePrefQMPanelManager::OnNotification);
  const auto close = static_cast<QORSubscriberMethod>(&QORMePrefQMPanelManager::OnClose);
  _appliedId = AddCallback(manager, Manager::SETTINGS_APPLIED(), ignore);
  _savedId = AddCallback(manager, Manager::SETTINGS_SAVED(), close);
  _canceledId = AddCallback(manager, Manager::SETTINGS_CANCLED(), close);
  _resetId = AddCallback(manager, Manager::SETTINGS_RESET(), ignore);
}

QORMePrefQMPanelManager::~QORMePrefQMPanelManager() = default;

void QORMePrefQMPanelManager::Close() {
  for (int* id : {&_appliedId, &_savedId, &_canceledId, &_resetId}) {
    RemoveCallback(*id);
    *id = 0;
  }
  if (_dialog) {
    _dialog->RemoveActionCallback(QORDlgDialog::Action::Ok);
    _dialog->RemoveActionCallback(QORDlgDialog::Action::Close);
    _dialog->RequestDelayedDestruction();
  }
  _dialog = nullptr;
  RequestDelayedDestruction();
}

void OpenQM_UserOverridePanelCB() {
  // The command owns itself from here and ends by its delayed destruction.
  new (std::nothrow) QORMePrefQMPanelManager("QORMePrefQMPanelManager");
}
