#include "QORMePrefSyncVisuRepoUpdate.h"

#include "QORDefaultProjectionType.h"
#include "QORFrmLayout.h"
#include "QORViewer.h"
#include "QORVisManager.h"
#include "QORVisualizationSettingAccessors.h"

QORMePrefSyncVisuRepoUpdate::QORMePrefSyncVisuRepoUpdate()
    : QORMePrefSyncRepoUpdate("QORMePrefSyncVisuRepoUpdate") {
  _snapshot = Read();
}

QORMePrefSyncVisuRepoUpdate::~QORMePrefSyncVisuRepoUpdate() = default;

QORMePrefSyncVisuRepoUpdate::Values QORMePrefSyncVisuRepoUpdate::Read() {
  Values v;
  v.colorBackgroundMode = QORGetColorBackgroundMode();
  QORGetBackgroundRGB(v.background[0], v.background[1], v.background[2]);
  QORGetNoShowBackgroundRGB(v.noShowBackground[0], v.noShowBackground[1], v.noShowBackground[2]);
  QORGetUnderIntensifiedRGB(v.underIntensified[0], v.underIntensified[1], v.underIntensified[2]);
  QORGetUpdateNeededRGB(v.updateNeeded[0], v.updateNeeded[1], v.updateNeeded[2]);
  QORGetHandlesRGB(v.handles[0], v.handles[1], v.handles[2]);
  v.borderEdgesMode = QORGetBorderEdgesMode();
  QORGetBorderEdgesRGB(v.borderEdges[0], v.borderEdges[1], v.borderEdges[2]);
  v.borderEdgesThickness = QORGetBorderEdgesThickness();
  v.allZBufferElementMode = QORGetAllZBufferElementMode();
  v.antiAliasingMode = QORGetAntiAliasingMode();
  v.antiAliasingOffset = QORGetAntiAliasingOffset();
  v.edgeThresholdActivated = QORGetEdgeHighCurvatureStepThresholdActivated();
  v.edgeThreshold = QORGetEdgeHighCurvatureStepThreshold();
  v.opaqueFaces = QORGetOpaqueFaces();
  v.displayCurrentScale = QORGetDisplayCurrentScale();
  v.staticBatchingMode = QORGetStaticBatchingMode();
  return v;
}

void QORMePrefSyncVisuRepoUpdate::TakeSnapshot() { _snapshot = Read(); }

void QORMePrefSyncVisuRepoUpdate::ApplyToViewers() {
  if (!QORFrmEditor::GetCurrentEditor()) return;
  const Values now = Read();
  const Values& was = _snapshot;
  // Opaque faces and static batching are read but reach no viewer from here.
  const bool background = now.background != was.background || now.noShowBackground != was.noShowBackground ||
                          now.colorBackgroundMode != was.colorBackgroundMode;
  const bool edges = now.borderEdges != was.borderEdges || now.borderEdgesMode != was.borderEdgesMode ||
                     now.borderEdgesThickness != was.borderEdgesThickness ||
                     now.displayCurrentScale != was.displayCurrentScale ||
                     now.allZBufferElementMode != was.allZBufferElementMode;
  const bool threshold =
      now.edgeThresholdActivated != was.edgeThresholdActivated || now.edgeThreshold != was.edgeThreshold;
  const bool others = now.underIntensified != was.underIntensified || now.updateNeeded != was.updateNeeded ||
                      now.handles != was.handles || now.antiAliasingMode != was.antiAliasingMode ||
                      now.antiAliasingOffset != was.antiAliasingOffset;
  if (!background && !edges && !threshold && !others) return;

  if (background) {
    if (QORFrmLayout* layout = QORFrmLayout::GetCurrentLayout()) {
      const QORListPtrQORFrmWindow windows = layout->GetWindowList(0, 0);
      for (int i = 1; i <= windows.Size(); ++i) {
        QORFrmWindow* window = windows[i];
        if (!window) continue;
        window->SetBackgroundColor(now.background[0] / 255.0f, now.background[1] / 255.0f,
                                   now.background[2] / 255.0f);
        if (QORViewer* viewer = window->GetViewer()) viewer->InvalidInfiniteEnv(1);
      }
    }
  }
  if (edges) {
    QORViewer::InitViewerClassList();
    while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
      if (viewer->IsAKindOf("QORNavigation3DViewer"))
        if (QORViz3DViewer* viz = viewer->GetVizViewer())
          viz->SetCurrentScaleDisplay(now.displayCurrentScale != 0);
      viewer->Draw();
    }
  }
  if (threshold) {
    const QORModify notification(nullptr, IID_QORBaseUnknown, 1);
    if (QORVisManager* manager = QORVisManager::GetVisManager()) manager->Commit(notification, nullptr);
  }
}

void QORMePrefSyncVisuRepoUpdate::SaveSettings() { QORSaveFrameGeneralRepository(); }
void QORMePrefSyncVisuRepoUpdate::CommitSettings() { QORSaveFrameGeneralRepository(); }
void QORMePrefSyncVisuRepoUpdate::RollbackSettings() { QORRollbackFrameGeneralRepository(); }
void QORMePrefSyncVisuRepoUpdate::ResetSettings() { QORResetDefaultProjectionType(); }
