#include "QORMePrefSyncSelectionRepoUpdate.h"

#include "QORFrmLayout.h"
#include "QORViewer.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationSettingAccessors.h"

QORMePrefSyncSelectionRepoUpdate::QORMePrefSyncSelectionRepoUpdate()
    : QORMePrefSyncRepoUpdate("QORMePrefSyncSelectionRepoUpdate") {
  _snapshot = Read();
}

QORMePrefSyncSelectionRepoUpdate::~QORMePrefSyncSelectionRepoUpdate() = default;

QORMePrefSyncSelectionRepoUpdate::Values QORMePrefSyncSelectionRepoUpdate::Read() {
  Values v;
  v.highlightMode = QORGetHighlightMode();
  QORGetSelectedElementRGB(v.selectedElement[0], v.selectedElement[1], v.selectedElement[2]);
  QORGetSelectedEdgeRGB(v.selectedEdge[0], v.selectedEdge[1], v.selectedEdge[2]);
  v.preHighlightMode = QORGetPreHighlightMode();
  QORGetPreselectedElementRGB(v.preselectedElement[0], v.preselectedElement[1], v.preselectedElement[2]);
  v.preselectedElementLinetype = QORGetPreselectedElementLinetype();
  QORGetAdvancedSelectedElementRGB(v.advancedSelectedElement[0], v.advancedSelectedElement[1],
                                   v.advancedSelectedElement[2]);
  QORGetAdvancedPreSelectedElementRGB(v.advancedPreselectedElement[0], v.advancedPreselectedElement[1],
                                      v.advancedPreselectedElement[2]);
  v.highlightActivation = QORGetHighlightActivation();
  v.hiddenHighlightActivation = QORGetHiddenObjectsHighlightActivation();
  v.hiddenPreHighlightActivation = QORGetHiddenObjectsPreHighlightActivation();
  v.tightReframeModeActivation = QORGetTightReframeModeActivation();
  return v;
}

void QORMePrefSyncSelectionRepoUpdate::TakeSnapshot() { _snapshot = Read(); }

void QORMePrefSyncSelectionRepoUpdate::ApplyToViewers() {
  const Values now = Read();
  const Values& was = _snapshot;
  const bool editor = QORFrmEditor::GetCurrentEditor() != nullptr;

  if (editor && (now.hiddenHighlightActivation != was.hiddenHighlightActivation ||
                 now.hiddenPreHighlightActivation != was.hiddenPreHighlightActivation)) {
    const bool on = now.hiddenHighlightActivation != 0 || now.hiddenPreHighlightActivation != 0;
    QORViewer::InitViewerClassList();
    while (QORViewer* viewer = QORViewer::GetNextClassElement()) viewer->SetHiddenObjectHighlighting(on);
  }

  if (now.selectedElement == was.selectedElement && now.selectedEdge == was.selectedEdge &&
      now.preselectedElement == was.preselectedElement && now.highlightMode == was.highlightMode &&
      now.preHighlightMode == was.preHighlightMode &&
      now.advancedSelectedElement == was.advancedSelectedElement &&
      now.advancedPreselectedElement == was.advancedPreselectedElement &&
      now.highlightActivation == was.highlightActivation &&
      now.tightReframeModeActivation == was.tightReframeModeActivation)
    return;
  if (!editor) return;

  const bool preSelection = QORGetPreSelectionMode() != 0;
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    viewer->UpdateSupportHighlightColors();
    if (QORColorMap* colors = viewer->GetQORColormap()) {
      colors->SetColor(251, now.selectedElement[0] / 255.0f, now.selectedElement[1] / 255.0f,
                       now.selectedElement[2] / 255.0f);
      colors->SetColor(239, now.selectedEdge[0] / 255.0f, now.selectedEdge[1] / 255.0f,
                       now.selectedEdge[2] / 255.0f);
    }
    QORSupport* support = viewer->GetSupport();
    if (support && now.highlightActivation != 0 && now.highlightMode < 4) {
      QORVisHighlightRenderingData data = support->GetHighlightRenderingData(0);
      QORVisRenderingQualityManager::UpdateHighlightDataFromMode(data, now.highlightMode);
      data.ComputeHighlightColor(now.selectedElement.data(), now.advancedSelectedElement.data());
      QORVisRenderingQualityManager::SetHighlightRendering(support, 0, data);
    }
    if (support && preSelection && now.preHighlightMode < 4) {
      QORVisHighlightRenderingData data = support->GetHighlightRenderingData(1);
      QORVisRenderingQualityManager::UpdatePreHighlightDataFromMode(data, now.preHighlightMode);
      QORVisRenderingQualityManager::SetHighlightRendering(support, 1, data);
    }
    viewer->Draw();
  }
}
