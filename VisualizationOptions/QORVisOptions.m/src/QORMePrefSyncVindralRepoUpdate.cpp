#include "QORMePrefSyncVindralRepoUpdate.h"

#include "QORFrmLayout.h"
#include "QORViewer.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationRepositories.h"

QORMePrefSyncVindralRepoUpdate::QORMePrefSyncVindralRepoUpdate()
    : QORMePrefSyncRepoUpdate("QORMePrefSyncVindralRepoUpdate") {
  _snapshot = Read();
}

QORMePrefSyncVindralRepoUpdate::~QORMePrefSyncVindralRepoUpdate() = default;

QORMePrefSyncVindralRepoUpdate::Values QORMePrefSyncVindralRepoUpdate::Read() {
  using R = QORManageVindralRepository;
  Values v;
  v.dynamicMode = R::QORGetDynamicMode();
  v.transitionFrames = R::QORGetTransitionFrames();
  v.performanceQualityMode = R::QORGetPerformanceQualityMode();
  v.hardwareMode = R::QORGetHardwareMode();
  v.distributedRendering = R::QORGetDistributedRendering() != 0;
  v.hostName = R::QORGetHostNameValue();
  v.port = R::QORGetPortValue();
  v.localHostName = R::QORGetLocalHostNameValue();
  v.enableCompression = R::QORGetEnableCompression() != 0;
  v.compressionRatio = R::QORGetCompressionRatio();
  v.disableNoShowTranslation = R::QORGetDisableNoShowTranslation() != 0;
  return v;
}

void QORMePrefSyncVindralRepoUpdate::TakeSnapshot() { _snapshot = Read(); }

void QORMePrefSyncVindralRepoUpdate::ApplyToViewers() {
  if (Read() == _snapshot || !QORFrmEditor::GetCurrentEditor()) return;
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    QORVisRenderingQualityManager::UpdateRayTracingProperties(viewer->GetSupport());
    viewer->Draw();
  }
}
