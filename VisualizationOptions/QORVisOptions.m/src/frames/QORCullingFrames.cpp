// The pixel culling, back-face culling, transparency and GPU memory option
// frames.
#include "QOREnvironment.h"
#include "QORViewer.h"  // QORVisBaseEnv
#include "frames/QORBackFaceCullingFrame.h"
#include "frames/QORCullFrame.h"
#include "frames/QORTransparencyFrame.h"
#include "frames/QORVisuMemoryManagementFrame.h"

using Att = QORIVizVisualizationSettingAtt;

namespace {
bool CleverPixelCulling() { return QORGetEnv("QOR_ENABLE_CLEVER_PIXEL_CULLING") != nullptr; }
// Asked once per process: the frame's shape must not change while it lives.
bool NewQualityMgt() {
  static const bool active = QORVisBaseEnv::IsNewQualityMgtActive() != 0;
  return active;
}
}  // namespace

// ---- pixel culling --------------------------------------------------------

QORCullFrame::QORCullFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("CullFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  const bool newQM = NewQualityMgt();
  if (!newQM) {
    QORDlgLock* lock = Place(MakeInfoLock(c, "StaticCullLock", {&Att::GetStaticCullInfo}), 0, 0);
    QORDlgLabel* label = Place(MakeLabel(c, "StaticCullLabel"), 0, 1, 126);
    _staticSlider = Place(MakeSlider(c, "StaticCullSlider", 0, 400, 400, 0, 2), 1, 1);
    _staticSpinner = Place(MakeSpinner(c, "StaticCullSpinner", 0, 400, 400, "%.0f", 0, 2), 3, 1);
    Guard(lock, {label, _staticSlider, _staticSpinner});
    lock = Place(MakeInfoLock(c, "DynamicCullLock", {&Att::GetDynamicCullInfo}), 0, 2);
    label = Place(MakeLabel(c, "DynamicCullLabel"), 0, 3, 126);
    _dynamicSlider = Place(MakeSlider(c, "DynamicCullSlider", 0, 400, 400, 0, 3), 1, 3);
    _dynamicSpinner = Place(MakeSpinner(c, "DynamicCullSpinner", 0, 400, 400, "%.0f", 0, 3), 3, 3);
    Guard(lock, {label, _dynamicSlider, _dynamicSpinner});
  }
  if (CleverPixelCulling()) {
    QORDlgLock* lock =
        Place(MakeInfoLock(c, "CullVanishingRatioLock", {&Att::GetCullVanishingRatioInfo}), 0, 4);
    QORDlgLabel* label = Place(MakeLabel(c, "CullVanishingRatioLabel"), 0, 5, 126);
    _vanishingSlider = Place(MakeSlider(c, "CullVanishingRatioSlider", 0, 100, 1000, 1, 100), 1, 5);
    Guard(lock, {label, _vanishingSlider});
  }
  if (!newQM) {
    AddAnalyseNotificationCB(_staticSlider, [this](QORDlgObject*, int) { OnCull(0, true); });
    AddAnalyseNotificationCB(_staticSpinner, [this](QORDlgObject*, int) { OnCull(0, false); });
    AddAnalyseNotificationCB(_dynamicSlider, [this](QORDlgObject*, int) { OnCull(1, true); });
    AddAnalyseNotificationCB(_dynamicSpinner, [this](QORDlgObject*, int) { OnCull(1, false); });
  }
  AddAnalyseNotificationCB(_vanishingSlider, [this](QORDlgObject*, int) {
    vanishingRatio = _vanishingSlider->GetCurrentValue();
    if (settingCtrl) settingCtrl->put_CullVanishingRatio(vanishingRatio);
  });
  ReleaseInternal();
}

std::string QORCullFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORCullFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORCullFrame::OnCull(int kind, bool fromSlider) {
  QORDlgSlider* slider = kind == 0 ? _staticSlider : _dynamicSlider;
  QORDlgSpinner* spinner = kind == 0 ? _staticSpinner : _dynamicSpinner;
  if (fromSlider ? !slider : !spinner) return;
  // Culling sizes are whole pixels.
  const int value = static_cast<int>(fromSlider ? slider->GetCurrentValue() : spinner->GetValue());
  (kind == 0 ? staticCull : dynamicCull) = value;
  if (fromSlider && spinner) spinner->SetCurrentValue(value);
  if (!fromSlider && slider) slider->SetCurrentValue(value);
  if (!settingCtrl) return;
  if (kind == 0)
    settingCtrl->put_StaticCull(value);
  else
    settingCtrl->put_DynamicCull(value);
}

void QORCullFrame::SetStaticCull(int value) {
  staticCull = value;
  if (_staticSpinner) _staticSpinner->SetCurrentValue(value);
  if (_staticSlider) _staticSlider->SetCurrentValue(value);
}

void QORCullFrame::SetDynamicCull(int value) {
  dynamicCull = value;
  if (_dynamicSpinner) _dynamicSpinner->SetCurrentValue(value);
  if (_dynamicSlider) _dynamicSlider->SetCurrentValue(value);
}

void QORCullFrame::SetCullVanishingRatio(double value) {
  if (!CleverPixelCulling()) return;
  vanishingRatio = value;
  if (_vanishingSlider) _vanishingSlider->SetCurrentValue(value);
}

// ---- back-face culling ----------------------------------------------------

QORBackFaceCullingFrame::QORBackFaceCullingFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("BackFaceCullingFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock =
      Place(MakeInfoLock(c, "BackFaceLock", {&Att::GetBackFaceCullingModeInfo}), 0, 0, 30, 1, 2);
  _backFace = Place(MakeCheckButton(c, "BackFaceCulling"), 0, 1);
  _onSolids = Place(MakeCheckButton(c, "BackFaceCullingOnSolids"), 1, 1);
  _onSolids->SetState(true);
  Guard(lock, {c});
  auto change = [this](QORDlgObject*, int) {
    if (!settingCtrl || !_backFace || !_onSolids) return;
    const bool on = _backFace->GetState();
    const long mode = _onSolids->GetState() ? (on ? 1 : 0) : (on ? 2 : 3);
    settingCtrl->put_BackFaceCullingMode(mode);
  };
  AddAnalyseNotificationCB(_backFace, change);
  AddAnalyseNotificationCB(_onSolids, change);
  ReleaseInternal();
}

std::string QORBackFaceCullingFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORBackFaceCullingFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORBackFaceCullingFrame::SetBackFaceCullingMode(int mode) {
  if (mode < 0 || mode > 3) return;
  SetButtonState(_backFace, mode == 1 || mode == 2 ? kChecked : kUnchecked, 0);
  SetButtonState(_onSolids, mode == 0 || mode == 1 ? kChecked : kUnchecked, 0);
}

// ---- transparency ---------------------------------------------------------

QORTransparencyFrame::QORTransparencyFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {}

std::string QORTransparencyFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORTransparencyFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

bool QORTransparencyFrame::Build(const Button* buttons, int count, int initial) {
  transparencyMode = initial;
  if (!CreateSettingCtrl(true)) return false;
  QORDlgFrame* c = BuildHeader("TransparencyFrame");
  if (!c) {
    ReleaseInternal();
    return false;
  }
  QORDlgLock* lock = Place(MakeInfoLock(c, "TransLock", {&Att::GetTransparencyModeInfo}), 0, 0);
  for (int i = 0; i < count; ++i) {
    QORDlgRadioButton* button = Place(MakeRadioButton(c, buttons[i].name), 0, i + 1);
    if (buttons[i].value == initial) button->SetState(true);
    _buttons.push_back(button);
    AddAnalyseNotificationCB(
        button,
        [this, button](QORDlgObject*, int value) {
          if (!button->GetState()) return;
          transparencyMode = value;
          if (settingCtrl) settingCtrl->put_TransparencyMode(value);
        },
        buttons[i].value);
  }
  Guard(lock, {this});
  ReleaseInternal();
  return true;
}

void QORTransparencyFrame::SetButtons(QORDlgRadioButton* selected) {
  for (QORDlgRadioButton* b : _buttons) SetButtonState(b, b == selected ? kChecked : kUnchecked, 0);
}

QORRecordTransparencyFrame::QORRecordTransparencyFrame(QORDlgObject* parent, const char* name, int style)
    : QORTransparencyFrame(parent, name, style) {
  static constexpr Button kButtons[] = {
      {"LowRadioButton", 0}, {"HighRadioButton", 1}, {"VeryHighRadioButton", 2}};
  Build(kButtons, 3, 0);
}

void QORRecordTransparencyFrame::SetTransparencyMode(int mode) {
  transparencyMode = mode;
  if (mode >= 0 && mode <= 2 && static_cast<size_t>(mode) < _buttons.size()) SetButtons(_buttons[mode]);
}

void QORRecordTransparencyFrame::SetButtonsSensitivity(int sensitivity) {
  for (QORDlgRadioButton* b : _buttons) SetSensitivity(b, sensitivity);
}

QORNRETransparencyFrame::QORNRETransparencyFrame(QORDlgObject* parent, const char* name, int style)
    : QORTransparencyFrame(parent, name, style) {
  static constexpr Button kButtons[] = {{"VeryLowRadioButtonNRE", 5},
                                        {"LowRadioButtonNRE", 1},
                                        {"MediumRadioButtonNRE", 2},
                                        {"HighRadioButtonNRE", 4}};
  Build(kButtons, 4, 1);
}

void QORNRETransparencyFrame::SetTransparencyMode(int mode) {
  transparencyMode = mode;
  if (_buttons.size() != 4) return;
  // Buttons in the order very low, low, medium, high.
  QORDlgRadioButton* selected = mode == 0 || mode == 1 ? _buttons[1]
                                : mode == 2            ? _buttons[2]
                                : mode == 4            ? _buttons[3]
                                : mode == 5            ? _buttons[0]
                                                       : nullptr;
  SetButtons(selected);
}

void QORNRETransparencyFrame::SetButtonsSensitivity(int sensitivity) {
  for (QORDlgRadioButton* b : _buttons) SetSensitivity(b, sensitivity);
}

// ---- GPU memory -----------------------------------------------------------

QORVisuMemoryManagementFrame::QORVisuMemoryManagementFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("ManageVideoMemoryFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock =
      Place(MakeInfoLock(c, "_visuUnloadFromGPULock", {&Att::GetUnloadMemoryFromGPUInfo}), 0, 0);
  _unload = Place(MakeCheckButton(c, "UnloadMemoryFromGPUCheckButton"), 0, 1);
  Guard(lock, {_unload});
  lock = Place(
      MakeInfoLock(c, "_visuMeshCompressionNormalEnableLock", {&Att::GetMeshCompressionNormalEnableInfo}), 1,
      0);
  _compression = Place(MakeCheckButton(c, "MeshCompressionNormalEnableCheckButton"), 1, 1);
  Guard(lock, {_compression});
  auto change = [this](QORDlgObject*, int) {
    if (!settingCtrl) return;
    settingCtrl->put_UnloadMemoryFromGPU(ToVariantBool(IsChecked(_unload)));
    settingCtrl->put_MeshCompressionNormalEnable(ToVariantBool(IsChecked(_compression)));
  };
  AddAnalyseNotificationCB(_unload, change);
  AddAnalyseNotificationCB(_compression, change);
  ReleaseInternal();
}

std::string QORVisuMemoryManagementFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORVisuMemoryManagementFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORVisuMemoryManagementFrame::SetUnloadMemoryFromGPU(int flag) {
  SetButtonState(_unload, flag ? kChecked : kUnchecked, 0);
}

void QORVisuMemoryManagementFrame::SetMeshCompressionNormalEnable(int flag) {
  SetButtonState(_compression, flag ? kChecked : kUnchecked, 0);
}
