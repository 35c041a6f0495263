#include "QORVisualizationRepositories.h"

#include "QORSettingRepository.h"

namespace {

QORSettingRepository* Get(const char* name) {
  return QORSettingRepository::GetRepository(name, 0, 1, nullptr);
}

}  // namespace

#define QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Kind)  \
  HRESULT QORSave##Kind##Repository() {                \
    QORSettingRepository* r = Get(#Kind "Repository"); \
    return r ? r->SaveRepository(nullptr) : E_FAIL;    \
  }                                                    \
  HRESULT QORCommit##Kind##Repository() {              \
    QORSettingRepository* r = Get(#Kind "Repository"); \
    return r ? r->Commit(0) : E_FAIL;                  \
  }                                                    \
  HRESULT QORRollback##Kind##Repository() {            \
    QORSettingRepository* r = Get(#Kind "Repository"); \
    return r ? r->Rollback() : E_FAIL;                 \
  }
#define QOR_DEFINE_WHOLE_REPOSITORY_RESET(Kind)            \
  HRESULT QORInitialize##Kind##Repository(int) {           \
    QORSettingRepository* r = Get(#Kind "Repository");     \
    return r ? r->ResetToAdminValues(nullptr, 0) : E_FAIL; \
  }

QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Visualization)
QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Linetype)
QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Thickness)
QOR_DEFINE_SETTING_REPOSITORY_FUNCTIONS(Vindral)
QOR_DEFINE_WHOLE_REPOSITORY_RESET(Linetype)
QOR_DEFINE_WHOLE_REPOSITORY_RESET(Thickness)
QOR_DEFINE_WHOLE_REPOSITORY_RESET(Vindral)

namespace {

// What each page of the options dialog shows and writes.
constexpr const char* kPerformancesSettings[] = {"Viz3DAccuracyMode",
                                                 "Viz3DProportionnalAccuracy",
                                                 "Viz3DFixedAccuracy",
                                                 "Viz3DCurveAccuracy",
                                                 "OptimizedMeshMode",
                                                 "Viz2DAccuracyMode",
                                                 "Viz2DProportionnalAccuracy",
                                                 "Viz2DFixedAccuracy",
                                                 "StaticLOD",
                                                 "DynamicLOD",
                                                 "GenerateLODsOnSave",
                                                 "StaticCull",
                                                 "DynamicCull",
                                                 "CullVanishingRatio",
                                                 "TransparencyMode",
                                                 "IsoparGenerationMode",
                                                 "NbIsopars",
                                                 "TwoSideLightingMode",
                                                 "BackFaceCullingMode",
                                                 "HaloMode",
                                                 "PickingWindowSize",
                                                 "AccuratePickingMode",
                                                 "AccuratePickingWindowSize",
                                                 "OutlinesDynamic",
                                                 "SLIMode",
                                                 "MouseDoubleClicDelay",
                                                 "OcclusionCullingMode",
                                                 nullptr};
constexpr const char* kNavigationSettings[] = {"PreSelectionMode",
                                               "OtherSelectionTimeoutActivity",
                                               "OtherSelectionTimeout",
                                               "PreSelNavigatorStartedByArrowKeys",
                                               "HighlightActivation",
                                               "NoZBufferSelectionMode",
                                               "BoundingBoxSelectionMode",
                                               "MaxSelectionMove",
                                               "DisplayDrillList",
                                               "AuxiliaryDrillViewer",
                                               "FaceHLDrill",
                                               "DisplayImmersiveDrillViewer",
                                               "Gravity",
                                               "GravityAxis",
                                               "FollowGroundMode",
                                               "FollowGroundAltitude",
                                               "ViewpointAnimationMode",
                                               "RotationSphereMode",
                                               "MouseFreeMode",
                                               "NavigIconMode",
                                               "FlyCollisionMode",
                                               "FlyCollisionType",
                                               "FlyCollisionSphereRadius",
                                               "FlySensitivity",
                                               "FlySpeedMode",
                                               "FlySpeed",
                                               "MouseSpeedValue",
                                               "KeyboardRotationAngleValue",
                                               nullptr};
constexpr const char* kVisualizationSettings[] = {"ColorBackgroundMode",
                                                  "BackgroundRGB",
                                                  "NoShowBackgroundRGB",
                                                  "SelectedElementRGB",
                                                  "AdvancedSelectedElementRGB",
                                                  "SelectedEdgeRGB",
                                                  "PreselectedElementRGB",
                                                  "AdvancedPreSelectedElementRGB",
                                                  "PreselectedElementLinetype",
                                                  "UnderIntensifiedRGB",
                                                  "UpdateNeededRGB",
                                                  "HandlesRGB",
                                                  "BorderEdgesMode",
                                                  "BorderEdgesRGB",
                                                  "BorderEdgesThickness",
                                                  "HighlightMode",
                                                  "PreHighlightMode",
                                                  "AllZBufferElementMode",
                                                  "AntiAliasingMode",
                                                  "AntiAliasingOffset",
                                                  "EdgeHighCurvatureStepThresholdActivated",
                                                  "EdgeHighCurvatureStepThreshold",
                                                  "FullSceneAntiAliasingMode",
                                                  "AAOnSSAO",
                                                  "AADynamic",
                                                  "DisplayCurrentScale",
                                                  "StaticBatchingMode",
                                                  "UnloadMemoryFromGPU",
                                                  "MeshCompressionNormalEnable",
                                                  "OpaqueFaces",
                                                  "SharpeSmoothEdgesRatio",
                                                  nullptr};

}  // namespace

const char* const* QORGetVisualizationPageSettings(int page) {
  switch (page) {
    case QORVisualizationPagePerformances:
      return kPerformancesSettings;
    case QORVisualizationPageNavigation:
      return kNavigationSettings;
    case QORVisualizationPageVisualization:
      return kVisualizationSettings;
    default:
      return nullptr;
  }
}

HRESULT QORInitializeVisualizationRepository(int, int page) {
  const char* const* names = QORGetVisualizationPageSettings(page);
  if (!names) return E_INVALIDARG;
  QORSettingRepository* r = Get("VisualizationRepository");
  if (!r) return E_FAIL;
  int count = 0;
  while (names[count]) ++count;
  return r->ResetToAdminValues(names, count);
}

#define QOR_VINDRAL_INT(N, fallback)                            \
  int QORManageVindralRepository::QORGet##N() {                 \
    int32_t value = fallback;                                   \
    if (QORSettingRepository* r = Get("VindralRepository"))     \
      if (r->ReadSetting(#N, &value, 1) != 1) value = fallback; \
    return value;                                               \
  }                                                             \
  HRESULT QORManageVindralRepository::QORSet##N(int value) {    \
    QORSettingRepository* r = Get("VindralRepository");         \
    const int32_t stored = value;                               \
    return r ? r->WriteSetting(#N, &stored, 1, 0) : E_FAIL;     \
  }
#define QOR_VINDRAL_TEXT(N)                                                            \
  QORUnicodeString QORManageVindralRepository::QORGet##N() {                           \
    QORUnicodeString value;                                                            \
    if (QORSettingRepository* r = Get("VindralRepository")) r->ReadSetting(#N, value); \
    return value;                                                                      \
  }                                                                                    \
  HRESULT QORManageVindralRepository::QORSet##N(const QORUnicodeString& value) {       \
    QORSettingRepository* r = Get("VindralRepository");                                \
    return r ? r->WriteSetting(#N, value, 0) : E_FAIL;                                 \
  }

QOR_VINDRAL_INT(DynamicMode, 0)
QOR_VINDRAL_INT(TransitionFrames, 8)
QOR_VINDRAL_INT(PerformanceQualityMode, 1)
QOR_VINDRAL_INT(HardwareMode, 1)
QOR_VINDRAL_INT(DistributedRendering, 0)
QOR_VINDRAL_TEXT(HostNameValue)
QOR_VINDRAL_INT(PortValue, 5000)
QOR_VINDRAL_TEXT(LocalHostNameValue)
QOR_VINDRAL_INT(EnableCompression, 0)
QOR_VINDRAL_INT(CompressionRatio, 50)
QOR_VINDRAL_INT(DisableNoShowTranslation, 0)

HRESULT VisQualityRepository::Save() {
  QORSettingRepository* r = Get("VisQualityRepository");
  return r ? r->SaveRepository(nullptr) : E_FAIL;
}

HRESULT VisQualityRepository::Rollback() {
  QORSettingRepository* r = Get("VisQualityRepository");
  return r ? r->Rollback() : E_FAIL;
}

HRESULT VisQualityRepository::Init(int, int renderMode) {
  QORSettingRepository* r = Get("VisQualityRepository");
  if (!r) return E_FAIL;
  RETURN_IF_FAILED(r->ResetToAdminValues(nullptr, 0));
  const int32_t mode = renderMode;
  return r->WriteSetting("RenderMode", &mode, 1, 0);
}

HRESULT QORInitRPXRepository() { return Get("RPXRepository") ? S_OK : E_FAIL; }
