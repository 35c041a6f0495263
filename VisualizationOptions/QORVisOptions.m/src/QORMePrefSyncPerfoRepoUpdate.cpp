#include "QORMePrefSyncPerfoRepoUpdate.h"

#include "QORFrmLayout.h"
#include "QORViewer.h"
#include "QORVisManager.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationRepositories.h"
#include "QORVisualizationSettingAccessors.h"

namespace {
// Scene-graph option of the level-of-detail target frame rate.
constexpr int kTargetFramerateOption = 10;
}  // namespace

QORMePrefSyncPerfoRepoUpdate::QORMePrefSyncPerfoRepoUpdate()
    : QORMePrefSyncRepoUpdate("QORMePrefSyncPerfoRepoUpdate") {
  _snapshot = Read();
}

QORMePrefSyncPerfoRepoUpdate::~QORMePrefSyncPerfoRepoUpdate() = default;

QORMePrefSyncPerfoRepoUpdate::Values QORMePrefSyncPerfoRepoUpdate::Read() {
  Values v;
  v.viz3DProportionalAccuracy = QORGetViz3DProportionnalAccuracy();
  v.viz2DProportionalAccuracy = QORGetViz2DProportionnalAccuracy();
  v.viz3DFixedAccuracy = QORGetViz3DFixedAccuracy();
  v.viz3DCurveAccuracy = QORGetViz3DCurveAccuracy();
  v.viz2DFixedAccuracy = QORGetViz2DFixedAccuracy();
  v.viz3DAccuracyMode = QORGetViz3DAccuracyMode();
  v.viz2DAccuracyMode = QORGetViz2DAccuracyMode();
  v.optimizedMeshMode = QORGetOptimizedMeshMode();
  v.generateLODsOnSave = QORGetGenerateLODsOnSave();
  v.cullVanishingRatio = QORGetCullVanishingRatio();
  v.nbIsopars = QORGetNbIsopars();
  v.isoparGenerationMode = QORGetIsoparGenerationMode();
  v.twoSideLightingMode = QORGetTwoSideLightingMode();
  v.backFaceCullingMode = QORGetBackFaceCullingMode();
  v.haloMode = QORGetHaloMode();
  v.unloadMemoryFromGPU = QORGetUnloadMemoryFromGPU();
  v.meshCompressionNormalEnable = QORGetMeshCompressionNormalEnable();
  v.gpuPicking = QORGetGPUPicking();
  v.fastGpuPicking = QORGetFastGPUPicking();
  return v;
}

bool QORMePrefSyncPerfoRepoUpdate::Values::SameAccuracyAndDisplay(const Values& o) const {
  return viz3DProportionalAccuracy == o.viz3DProportionalAccuracy &&
         viz2DProportionalAccuracy == o.viz2DProportionalAccuracy &&
         viz3DFixedAccuracy == o.viz3DFixedAccuracy && viz3DCurveAccuracy == o.viz3DCurveAccuracy &&
         viz2DFixedAccuracy == o.viz2DFixedAccuracy && viz3DAccuracyMode == o.viz3DAccuracyMode &&
         viz2DAccuracyMode == o.viz2DAccuracyMode && optimizedMeshMode == o.optimizedMeshMode &&
         generateLODsOnSave == o.generateLODsOnSave && cullVanishingRatio == o.cullVanishingRatio &&
         nbIsopars == o.nbIsopars && isoparGenerationMode == o.isoparGenerationMode &&
         twoSideLightingMode == o.twoSideLightingMode && backFaceCullingMode == o.backFaceCullingMode &&
         haloMode == o.haloMode && unloadMemoryFromGPU == o.unloadMemoryFromGPU &&
         meshCompressionNormalEnable == o.meshCompressionNormalEnable;
}

void QORMePrefSyncPerfoRepoUpdate::TakeSnapshot() {
  _snapshot = Read();
  QORInitRPXRepository();
}

void QORMePrefSyncPerfoRepoUpdate::ApplyToViewers() {
  const Values now = Read();
  QORFrmEditor* editor = QORFrmEditor::GetCurrentEditor();
  const bool newQuality = QORVisBaseEnv::IsNewQualityMgtActive() != 0;

  if (editor) {
    if (QORGetUndoMode() == 0)
      QORBrelLockUndoRedoTransactions(0);
    else
      QORBrelUnlockUndoRedoTransactions();
    const bool pickingChanged =
        now.gpuPicking != _snapshot.gpuPicking || now.fastGpuPicking != _snapshot.fastGpuPicking;
    QORViewer::InitViewerClassList();
    while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
      viewer->SetAccuratePickMode(QORGetAccuratePickingMode(), 1);
      viewer->SetPickWindowSize(QORGetPickingWindowSize(), 1);
      viewer->SetAccuratePickWindowSize(QORGetAccuratePickingWindowSize(), 1);
      if (QORSupport* support = viewer->GetSupport()) {
        if (!QORVisRenderingQualityManager::IsGPUPickingOverridden(support) && pickingChanged)
          support->ActivateGPUPicking(now.gpuPicking != 0, now.fastGpuPicking != 0 ? 1 : 0);
        support->SetUpdatePass(1);
      }
      if (newQuality) VisQualityServices::UpdateQuality(viewer->GetVizViewer(), 0);
      viewer->Draw();
    }
  }

  SetVideoMemoryUnloading(now.unloadMemoryFromGPU != 0);

  if (!now.SameAccuracyAndDisplay(_snapshot)) {
    const QORModify notification(nullptr, IID_QORBaseUnknown, 1);
    if (QORVisManager* manager = QORVisManager::GetVisManager()) manager->Commit(notification, nullptr);
    // The object being worked on rebuilds with the new accuracy.
    if (editor && editor->GetActivePath()) {
      QORPathElement_var path = editor->GetActivePath()->Clone();
      if (path) {
        path->InitToLeafElement();
        QORBaseUnknown_var element = path->NextFatherElement();
        QORVar<QORIModelEvents, &IID_QORIModelEvents> events(element.get());
        if (events) events->Dispatch(notification);
      }
    }
  }

  const float framerate = static_cast<float>(QORGetLDHTargetFramerate());
  if (QORSGContext* shared = QORSGContext::GetContext(0))
    shared->GetOptionManager()->SetOption(kTargetFramerateOption, framerate);
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement())
    if (QORSGContext* context = viewer->GetSGContext())
      context->GetOptionManager()->SetOption(kTargetFramerateOption, framerate);
}

void QORMePrefSyncPerfoRepoUpdate::SaveSettings() { VisQualityRepository::Save(); }
void QORMePrefSyncPerfoRepoUpdate::CommitSettings() { VisQualityRepository::Save(); }

void QORMePrefSyncPerfoRepoUpdate::RollbackSettings() {
  if (QORVisBaseEnv::IsNewQualityMgtActive()) VisQualityRepository::Rollback();
}

void QORMePrefSyncPerfoRepoUpdate::ResetSettings() {
  if (QORVisBaseEnv::IsNewQualityMgtActive()) VisQualityRepository::Init(2, 1);
}
