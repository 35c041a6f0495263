// Replay of saved settings into the open viewers and windows.
#include <array>
#include <string_view>

#include "QORFrmLayout.h"
#include "QORViewer.h"
#include "QORVisManager.h"
#include "QORVisRayTracer.h"  // QORInstantiateComponent
#include "QORVisualizationSettingAccessors.h"
#include "QORVizVisualizationAutoSettingCtrl.h"
#include "QORVizVisualizationSettingCtrl.h"

namespace {

// Names are compared whole and with case against those the setters record. Each list stands for
// one replay step in ApplyModifiedSettings; a setting in none of the lists is saved but not
// replayed.
constexpr std::string_view kDisplayNames[] = {"DisplayCurrentScale", "AntiAliasingMode",
                                              "FullSceneAntiAliasingMode", "HighlightMode",
                                              "PreHighlightMode"};
constexpr std::string_view kCullingNames[] = {
    "OcclusionCullingMode", "StaticLOD",           "DynamicLOD",
    "StaticCull",           "DynamicCull",         "TransparencyMode",
    "BackFaceCullingMode",  "UnloadMemoryFromGPU", "MeshCompressionNormalEnable"};
constexpr std::string_view kGravityNames[] = {"Gravity", "GravityAxis"};
constexpr std::string_view kColorNames[] = {"ColorBackgroundMode",
                                            "BackgroundRGB",
                                            "NoShowBackgroundRGB",
                                            "SelectedElementRGB",
                                            "SelectedEdgeRGB",
                                            "PreselectedElementRGB",
                                            "PreselectedElementLinetype",
                                            "UnderIntensifiedRGB",
                                            "UpdateNeededRGB",
                                            "HandlesRGB",
                                            "BorderEdgesMode",
                                            "BorderEdgesRGB",
                                            "BorderEdgesThickness",
                                            "AdvancedPreSelectedElementRGB",
                                            "AdvancedSelectedElementRGB"};
constexpr std::string_view kAccuracyNames[] = {
    "Viz3DAccuracyMode",  "Viz3DProportionnalAccuracy", "Viz3DFixedAccuracy",
    "Viz3DCurveAccuracy", "Viz2DAccuracyMode",          "Viz2DProportionnalAccuracy",
    "Viz2DFixedAccuracy", "OptimizedMeshMode",          "NbIsopars"};

// The array is taken by reference so that its length is deduced; a name added to a list needs no
// count changed elsewhere.
template <size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// A fresh component reads what the repositories hold now.
HRESULT NewSettings(VelmoVisualizationSettingAtt_var& settings) {
  // Values come through the automation interface, so they are already converted: the anti-aliasing
  // level, for instance, is an automation level from 0 to 4 and not the internal code.
  return QORInstantiateComponent(QORVizVisualizationSettingCtrl::ClassName(),
                                 IID_VelmoVisualizationSettingAtt, settings.put_void());
}

// Jittering samples of the automation anti-aliasing levels 0 to 4.
int JitteringSamples(long level) {
  // The level is the index, so level 3 gives 8 samples. The test below keeps the index in bounds,
  // and any other level gives 0 samples.
  constexpr int kSamples[] = {0, 2, 4, 8, 16};
  return level >= 0 && level <= 4 ? kSamples[level] : 0;
}

// Kind 0 is the highlight and kind 1 the pre-highlight. The getter, the rendering data and the
// update must all follow the same kind.
void PushHighlight(VelmoVisualizationSettingAtt* settings, QORSupport* support, int kind) {
  // Starts at 0 because the getter may leave it untouched; mode 0 is then pushed unless the call
  // returned E_FAIL.
  long mode = 0;
  const HRESULT hr = kind == 0 ? settings->get_HighlightMode(&mode) : settings->get_PreHighlightMode(&mode);
  if (hr == E_FAIL || mode < 0 || mode > 3 || !support) return;
  // The support's current data is read, adjusted for the mode and set back, so that whatever the
  // mode does not decide is carried over.
  QORVisHighlightRenderingData data = support->GetHighlightRenderingData(kind);
  if (kind == 0)
    QORVisRenderingQualityManager::UpdateHighlightDataFromMode(data, static_cast<int>(mode));
  else
    QORVisRenderingQualityManager::UpdatePreHighlightDataFromMode(data, static_cast<int>(mode));
  QORVisRenderingQualityManager::SetHighlightRendering(support, kind, data);
}

}  // namespace

HRESULT QORVizVisualizationAutoSettingCtrl::ApplyModifiedSettings(const QORListValQORUnicodeString& names) {
  const int size = names.Size();
  if (size <= 0) return S_OK;
  // The groups are collected before anything is applied, so ten changed colours cause one colour
  // replay and not ten passes over the viewers. A group once found is not searched for again.
  bool display = false, culling = false, gravity = false, colors = false, accuracy = false;
  // The platform's lists count from 1, so the last name is at Size() itself.
  for (int i = 1; i <= size; ++i) {
    // This copy has to live through the whole iteration, because the view on the next line only
    // points at its characters.
    const QORUnicodeString name = names[i];
    const std::string_view n = name.str();
    if (!display) display = Contains(kDisplayNames, n);
    if (!culling) culling = Contains(kCullingNames, n);
    if (!gravity) gravity = Contains(kGravityNames, n);
    if (!colors) colors = Contains(kColorNames, n);
    if (!accuracy) accuracy = Contains(kAccuracyNames, n);
  }
  // A group without a component is skipped; the others still reach the viewers.
  if (display) ApplyDisplaySettings();
  if (culling) ApplyCullingSettings();
  if (gravity) ApplyGravitySettings();
  if (colors) ApplyColorSettings();
  if (accuracy) {
    // The accuracy values are not read here: the visualization manager gets a modification notice
    // in place of a walk over the viewers. Without a manager the step is skipped.
    const QORModify notification(nullptr, IID_QORBaseUnknown, 1);
    if (QORVisManager* manager = QORVisManager::GetVisManager()) manager->Commit(notification, nullptr);
  }
  // The results of the group replays are not passed on, so SaveRepository reports success once the
  // save itself has succeeded.
  return S_OK;
}

HRESULT QORVizVisualizationAutoSettingCtrl::ApplyDisplaySettings() {
  VelmoVisualizationSettingAtt_var settings;
  const HRESULT created = NewSettings(settings);
  if (created == E_FAIL || !settings) return created;

  // The getters' results are not tested. The controller's getters write only on success, so the
  // value set here is the one applied when a reading fails.
  VARIANT_BOOL scaleDisplay = VARIANT_TRUE;
  settings->get_DisplayCurrentScale(&scaleDisplay);
  long level = 0;
  settings->get_FullSceneAntiAliasingMode(&level);
  const bool newQuality = QORVisBaseEnv::IsNewQualityMgtActive() != 0;

  // The walk has one position for the whole viewer class: this call resets it and each
  // GetNextClassElement advances it, until null ends the loop. Nothing inside the loop may start
  // another walk.
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    QORSupport* support = viewer->GetSupport();
    // Level 2 asks for 4 samples. While the new quality management is active, the support's sample
    // count is left alone.
    if (!newQuality && support) support->SetNbJitteringSamples(JitteringSamples(level));
    if (QORGetHighlightActivation() != 0) PushHighlight(settings.get(), support, 0);
    if (QORGetPreSelectionMode() != 0) PushHighlight(settings.get(), support, 1);
    // Only these viewers show the scale and are redrawn here; the others receive the support
    // changes without a redraw.
    if (viewer->IsAKindOf("QORNavigation3DViewer")) {
      if (QORViz3DViewer* viz = viewer->GetVizViewer())
        viz->SetCurrentScaleDisplay(scaleDisplay == VARIANT_TRUE);
      viewer->Draw();
    }
  }
  return S_OK;
}

HRESULT QORVizVisualizationAutoSettingCtrl::ApplyCullingSettings() {
  VelmoVisualizationSettingAtt_var settings;
  const HRESULT created = NewSettings(settings);
  if (created == E_FAIL || !settings) return created;

  // The quality values are the same for all viewers, so they are read once before the walk. These
  // presets apply if a reading fails.
  double staticLod = 0.5;
  long staticCull = 2;
  settings->get_StaticLOD(&staticLod);
  settings->get_StaticCull(&staticCull);
  double dynamicLod = 3.0;
  long dynamicCull = 3;
  settings->get_DynamicLOD(&dynamicLod);
  settings->get_DynamicCull(&dynamicCull);
  VARIANT_BOOL unload = VARIANT_FALSE;
  settings->get_UnloadMemoryFromGPU(&unload);
  // Takes no viewer, so it is called once, ahead of the walk.
  SetVideoMemoryUnloading(unload == VARIANT_TRUE);
  // Read for completeness; no viewer operation takes it.
  VARIANT_BOOL meshCompression = VARIANT_FALSE;
  settings->get_MeshCompressionNormalEnable(&meshCompression);

  const bool newQuality = QORVisBaseEnv::IsNewQualityMgtActive() != 0;
  // Sets the session's dynamic quality; the viewers already open are given the same pair one by
  // one in the loop below.
  if (!newQuality)
    QORVizViewer::SetSessionDynamicQuality(static_cast<float>(dynamicLod), static_cast<int>(dynamicCull));

  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    VARIANT_BOOL occlusion = VARIANT_TRUE;
    // The controller's getter answers VARIANT_FALSE whatever was written, so the preset is
    // replaced and each viewer has its occlusion mode switched off.
    settings->get_OcclusionCullingMode(&occlusion);
    viewer->SetOcclusionMode(occlusion == VARIANT_TRUE);
    if (!newQuality) {
      long transparency = 0;
      settings->get_TransparencyMode(&transparency);
      viewer->SetTransparencyMode(static_cast<int>(transparency));
      viewer->SetStaticQuality(static_cast<float>(staticLod), static_cast<int>(staticCull));
      viewer->SetDynamicQuality(static_cast<float>(dynamicLod), static_cast<int>(dynamicCull));
    }
    viewer->Draw();
  }
  return S_OK;
}

HRESULT QORVizVisualizationAutoSettingCtrl::ApplyGravitySettings() {
  VelmoVisualizationSettingAtt_var settings;
  const HRESULT created = NewSettings(settings);
  if (created == E_FAIL || !settings) return created;

  VARIANT_BOOL gravity = VARIANT_FALSE;
  long axis = 0;
  settings->get_Gravity(&gravity);
  settings->get_GravityAxis(&axis);
  // The second direction is the axis that follows the first in the cycle x, y, z. Axis 0 gives z
  // and x, axis 1 gives x and y, axis 2 gives y and z; any other code is treated as 0.
  QORMathDirectionf first{0, 0, 1}, second{1, 0, 0};
  if (axis == 1) {
    first = {1, 0, 0};
    second = {0, 1, 0};
  } else if (axis == 2) {
    first = {0, 1, 0};
    second = {0, 0, 1};
  }

  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    if (viewer->IsAKindOf("QOR3DViewer")) {
      auto* viewer3D = static_cast<QOR3DViewer*>(viewer);
      // A missing main viewpoint skips only the gravity switch. The ground directions are set all
      // the same, even when gravity is off.
      if (QOR3DViewpoint* viewpoint = viewer3D->GetMain3DViewpoint())
        viewpoint->SetGravity(gravity == VARIANT_TRUE ? 2 : 0);
      viewer3D->SetGround(first, second);
    }
    viewer->Draw();
  }
  return S_OK;
}

HRESULT QORVizVisualizationAutoSettingCtrl::ApplyColorSettings() {
  VelmoVisualizationSettingAtt_var settings;
  const HRESULT created = NewSettings(settings);
  if (created == E_FAIL || !settings) return created;

  // One triple serves every reading: a failed reading keeps the one before.
  long red = 0, green = 0, blue = 0;
  // Without a current layout there are no windows to paint, but the viewers' colour maps below are
  // still updated.
  if (QORFrmLayout* layout = QORFrmLayout::GetCurrentLayout()) {
    settings->GetBackgroundRGB(&red, &green, &blue);
    const QORListPtrQORFrmWindow windows = layout->GetWindowList(0, 0);
    for (int i = 1; i <= windows.Size(); ++i) {
      QORFrmWindow* window = windows[i];
      if (!window) continue;
      // Components from 0 to 255 become fractions from 0 to 1: 51 gives 0.2. The float divisor
      // matters, as an integer division would leave only 0 or 1.
      window->SetBackgroundColor(red / 255.0f, green / 255.0f, blue / 255.0f);
      if (QORViewer* viewer = window->GetViewer()) viewer->InvalidInfiniteEnv(1);
    }
  }

  using Reader = HRESULT (VelmoVisualizationSettingAtt::*)(long*, long*, long*);
  // Ties a colour getter to the colour map index it fills, so another replayed colour needs only a
  // row in the table below.
  struct Entry {
    Reader read;
    int index;
  };
  static constexpr Entry kEntries[] = {
      {&VelmoVisualizationSettingAtt::GetSelectedElementRGB, 251},
      {&VelmoVisualizationSettingAtt::GetSelectedEdgeRGB, 239},
      {&VelmoVisualizationSettingAtt::GetUnderIntensifiedRGB, 252},
      {&VelmoVisualizationSettingAtt::GetHandlesRGB, 241},
      {&VelmoVisualizationSettingAtt::GetUpdateNeededRGB, 240},
  };
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
    QORColorMap* colors = viewer->GetQORColormap();
    for (const Entry& e : kEntries) {
      (settings.get()->*e.read)(&red, &green, &blue);
      // A viewer without a colour map has nothing to store into but is still redrawn after the
      // loop.
      if (colors) colors->SetColor(e.index, red / 255.0f, green / 255.0f, blue / 255.0f);
    }
    viewer->Draw();
  }
  return S_OK;
}
