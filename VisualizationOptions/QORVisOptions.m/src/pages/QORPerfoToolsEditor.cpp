#include "pages/QORPerfoToolsEditor.h"

#include "QORFrmLayout.h"
#include "QORMsgCatalog.h"
#include "QORSupport.h"
#include "QORViewer.h"
#include "QORVisManager.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationRepositories.h"
#include "QORVisualizationSettingAccessors.h"
#include "pages/QORPerfoToolsFrame.h"
#include "pages/QORToolsEditorSaveReport.h"

namespace {
bool NewQuality() { return QORVisBaseEnv::IsNewQualityMgtActive() != 0; }
}  // namespace

QORPerfoToolsEditor::Accuracy QORPerfoToolsEditor::Accuracy::Read() {
  Accuracy a;
  a.proportional3D = QORGetViz3DProportionnalAccuracy();
  a.proportional2D = QORGetViz2DProportionnalAccuracy();
  a.fixed3D = QORGetViz3DFixedAccuracy();
  a.curve3D = QORGetViz3DCurveAccuracy();
  a.fixed2D = QORGetViz2DFixedAccuracy();
  a.mode3D = QORGetViz3DAccuracyMode();
  a.mode2D = QORGetViz2DAccuracyMode();
  a.optimizedMesh = static_cast<unsigned int>(QORGetOptimizedMeshMode());
  a.nbIsopars = QORGetNbIsopars();
  return a;
}

bool QORPerfoToolsEditor::Accuracy::operator==(const Accuracy& o) const {
  return proportional3D == o.proportional3D && proportional2D == o.proportional2D && fixed3D == o.fixed3D &&
         curve3D == o.curve3D && fixed2D == o.fixed2D && mode3D == o.mode3D && mode2D == o.mode2D &&
         optimizedMesh == o.optimizedMesh && nbIsopars == o.nbIsopars;
}

QORPerfoToolsEditor::QORPerfoToolsEditor() : QOREditor(ClassName()), accuracy(Accuracy::Read()) {}

QORPerfoToolsEditor::~QORPerfoToolsEditor() { pageFrame = nullptr; }

HRESULT QORPerfoToolsEditor::BuildFrame(QORDlgObject* parent) {
  if (!parent) return E_INVALIDARG;
  try {
    pageFrame = new QORPerfoToolsFrame(parent, ClassName(), 0xC0001);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

QORUnicodeString QORPerfoToolsEditor::GetTitle() {
  return QORMsgCatalog::BuildMessage(ClassName(), "TabPage.Title", "Performances");
}

HRESULT QORPerfoToolsEditor::Refresh() {
  accuracy = Accuracy::Read();
  const int transparencyMode = QORGetTransparencyMode();
  const float staticLod = QORGetStaticLOD();
  const float dynamicLod = QORGetDynamicLOD();
  const int generateLods = QORGetGenerateLODsOnSave();
  const int staticCull = QORGetStaticCull();
  const int dynamicCull = QORGetDynamicCull();
  const float vanishingRatio = QORGetCullVanishingRatio();
  const int sliMode = QORGetSLIMode();
  const int isoparGeneration = QORGetIsoparGenerationMode();
  const int haloMode = QORGetHaloMode();
  const int accuratePicking = QORGetAccuratePickingMode();
  const int twoSideLighting = QORGetTwoSideLightingMode();
  const int backFaceCulling = QORGetBackFaceCullingMode();
  const int doubleClickDelay = QORGetMouseDoubleClicDelay();
  const int pickingWindow = QORGetPickingWindowSize();
  const int accuratePickingWindow = QORGetAccuratePickingWindowSize();
  const int outlinesDynamic = QORGetOutlinesDynamic();
  QORPerfoToolsFrame* f = pageFrame;
  if (!f) return S_OK;
  const Accuracy& a = accuracy;
  f->SetViz3DProportionnalAccuracy(a.proportional3D);
  f->SetViz3DFixedAccuracy(a.fixed3D);
  f->SetViz3DCurveAccuracy(a.curve3D);
  f->SetViz3DAccuracyMode(a.mode3D);
  f->SetViz2DProportionnalAccuracy(a.proportional2D);
  f->SetViz2DFixedAccuracy(a.fixed2D);
  f->SetViz2DAccuracyMode(a.mode2D);
  f->SetOptimizedMeshMode(static_cast<int>(a.optimizedMesh));
  f->SetStaticLOD(staticLod);
  f->SetDynamicLOD(dynamicLod);
  f->SetGenerateLODsOnSave(generateLods);
  f->SetStaticCull(staticCull);
  f->SetDynamicCull(dynamicCull);
  f->SetCullVanishingRatio(vanishingRatio);
  f->SetTransparencyMode(transparencyMode);
  f->SetSLIMode(sliMode);
  f->SetInstantIsoparGeneration(isoparGeneration);
  f->SetHaloMode(haloMode);
  f->SetAccuratePickingMode(accuratePicking);
  f->SetTwoSideLightingMode(twoSideLighting);
  f->SetBackFaceCullingMode(backFaceCulling);
  f->SetMouseDoubleClicDelay(doubleClickDelay);
  f->SetPickingWindowSize(pickingWindow);
  f->SetAccuratePickingWindowSize(accuratePickingWindow);
  f->SetNbIsopars(a.nbIsopars);
  f->SetOutlinesDynamic(outlinesDynamic);
  f->RefreshPages();
  f->SetVisibility(true);
  return S_OK;
}

HRESULT QORPerfoToolsEditor::Commit() {
  if (QORApplicationFrame* frame = QORApplicationFrame::GetApplicationFrame()) frame->SetBusyCursor();
  const int transparencyMode = QORGetTransparencyMode();
  const float staticLod = QORGetStaticLOD();
  const float dynamicLod = QORGetDynamicLOD();
  const int undoMode = QORGetUndoMode();
  const bool newQuality = NewQuality();
  if (!newQuality) QORVizViewer::SetSessionDynamicQuality(dynamicLod, QORGetDynamicCull());

  if (QORFrmEditor::GetCurrentEditor()) {
    if (undoMode != 0)
      QORVudUnlockUndoRedoTransactions();
    else
      QORVudLockUndoRedoTransactions(0);
    const int staticCull = QORGetStaticCull();
    const int dynamicCull = QORGetDynamicCull();
    const float vanishingRatio = QORGetCullVanishingRatio();
    const int accuratePicking = QORGetAccuratePickingMode();
    const int pickingWindow = QORGetPickingWindowSize();
    const int accuratePickingWindow = QORGetAccuratePickingWindowSize();
    QORViewer::InitViewerClassList();
    while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
      viewer->SetAccuratePickMode(accuratePicking, 1);
      viewer->SetPickWindowSize(pickingWindow, 1);
      viewer->SetAccuratePickWindowSize(accuratePickingWindow, 1);
      QORSupport* support = viewer->GetSupport();
      if (support) support->SetUpdatePass(1);
      if (newQuality) VisQualityServices::UpdateQuality(viewer->GetVizViewer(), 0);
      // Every open viewer is a 2D one (QORViewer) or a 3D one.
      if (!newQuality) {
        if (viewer->IsAKindOf("QOR3DViewer")) viewer->SetTransparencyMode(transparencyMode);
        viewer->SetStaticQuality(staticLod, staticCull);
        viewer->SetDynamicQuality(dynamicLod, dynamicCull);
      }
      viewer->SetCullVanishingRatio(vanishingRatio / 100.0f);
      if (support) support->SetLightViewerMode(1);
      viewer->Draw();
    }
  }

  if (!newQuality) {
    QORVisDynamicRenderingQualityData quality = QORVisRenderingQualityManager::GetDefaultDynamicQuality(0);
    const bool outlinesOff = QORGetOutlinesDynamic() == 0;
    quality.words[4] = (quality.words[4] & ~1u) | (outlinesOff ? 1u : 0u);
    QORVisRenderingQualityManager::SetDefaultDynamicQuality(quality);
  }

  const Accuracy now = Accuracy::Read();
  if (!(now == accuracy)) {
    const QORModify notification(nullptr, IID_QORBaseUnknown, 1);
    if (QORVisManager* manager = QORVisManager::GetVisManager()) manager->Commit(notification, nullptr);
    accuracy = now;
  }
  const HRESULT visualization =
      QORReportPageSave(QORSaveVisualizationRepository(), ClassName(), "VisualizationRepository");
  const HRESULT quality = QORReportPageSave(VisQualityRepository::Save(), ClassName(), "VisQualityRepository");
  return FAILED(visualization) ? visualization : quality;
}

HRESULT QORPerfoToolsEditor::Rollback() {
  QORRollbackVisualizationRepository();
  if (NewQuality()) VisQualityRepository::Rollback();
  return S_OK;
}

HRESULT QORPerfoToolsEditor::ResetToAdminValues() {
  QORInitializeVisualizationRepository(2, QORVisualizationPagePerformances);
  if (NewQuality()) VisQualityRepository::Init(2, 1);
  return S_OK;
}
