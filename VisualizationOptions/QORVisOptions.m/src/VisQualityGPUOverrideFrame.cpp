#include "VisQualityGPUOverrideFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QORDlgOptionWidgets.h"
#include "QORMsgCatalog.h"
#include "QORViewer.h"
#include "QORVisualizationRepositories.h"
#include "VisQualityControls.h"
#include "VisQualityParameterFilter.h"
#include "VisQualityUserPresetFrame.h"

namespace {

constexpr const char* kCatalog = "VisQualityGPUOverrideFrame";
constexpr int kStyleFrame = 0xC0001;
constexpr int kStyleInnerFrame = 0xC0000;
constexpr int kStyleBold = 0x100000;
constexpr int kStyleSeparator = 0x40000;

const char* ModeSuffix(int mode) {
  switch (mode) {
    case 1:
      return "Static";
    case 2:
      return "Dynamic";
    case 4:
      return "GIStatic";
    default:
      return "GIDynamic";
  }
}

// The help texts are built once for the process.
const QORUnicodeString& DisabledHelp() {
  static const QORUnicodeString text =
      QORMsgCatalog::BuildMessage(kCatalog, "ParamDisabled.Help", "Disabled");
  return text;
}
const QORUnicodeString& OverrideOnHelp() {
  static const QORUnicodeString text =
      QORMsgCatalog::BuildMessage(kCatalog, "ParamOverrideSet.Help", "Override ON");
  return text;
}
const QORUnicodeString& OverrideOffHelp() {
  static const QORUnicodeString text =
      QORMsgCatalog::BuildMessage(kCatalog, "ParamOverrideNotSet.Help", "Override OFF");
  return text;
}

}  // namespace

VisQualityGPUOverrideFrame::VisQualityGPUOverrideFrame(QORDlgObject* parent, const char* name, int mode)
    : QORDlgFrame(parent, name, 0) {
  if (mode == 4) {
    _staticMode = 4;
    _dynamicMode = 5;
  }
  auto* note = new QORDlgFrame(this, "NoteFrame", kStyleFrame);
  auto* containerFrame = new QORDlgFrame(this, "ContainerFrame", kStyleInnerFrame);

  VisQualityLabel(note, "Warning", kCatalog, nullptr)->SetIconName("I_QMWarning");
  note->FindChild("Warning")->SetGridConstraints(0, 0, 1, 3, 66);
  VisQualityLabel(note, "Spacer1", kCatalog, "  ")->SetGridConstraints(0, 1, 1, 1, 66);
  for (int i = 0; i < 3; ++i) {
    const std::string key = "Note" + std::to_string(i + 1);
    VisQualityLabel(note, key.c_str(), kCatalog, nullptr)->SetGridConstraints(i, 2, 1, 1, 66);
  }
  (new QORDlgSeparator(note, "Sep", kStyleSeparator))->SetGridConstraints(3, 0, 3, 1, 6);

  _container = new QORDlgContainer(containerFrame, "ResizeableContainer");
  _container->SetRectangle(1, 1, 705, 550);
  _container->SetAttachedOnFourSides(true);
  _container->SetGridConstraints(4, 0, 3, 1, 94);
  _paramFrame = new QORDlgFrame(_container, "ParamFrame", kStyleFrame);
  struct Header {
    const char* name;
    const char* text;
    int column;
    int style;
  };
  const Header headers[] = {{"Spacer1", "  ", 1, 0},
                            {"ParamaterHdr", nullptr, 2, kStyleBold},
                            {"Spacer2", "  ", 3, 0},
                            {"Space3", "  ", 5, 0},
                            {"StaticHdr", nullptr, 6, kStyleBold},
                            {"Spacer4", "  ", 7, 0},
                            {"DynamicHdr", nullptr, 8, kStyleBold},
                            {"Spacer5", "    ", 9, 0}};
  for (const Header& h : headers) {
    if (std::string(h.name) == "DynamicHdr" && !HasDynamicColumn()) continue;
    VisQualityLabel(_paramFrame, h.name, kCatalog, h.text, h.style)->SetGridConstraints(0, h.column, 1, 1, 2);
  }
  BuildRows();
}

std::string VisQualityGPUOverrideFrame::GetResourceName(int depth) const {
  return depth == 0 ? "VisQualityGPUOverrideFrame" : QORDlgFrame::GetResourceName(depth - 1);
}

QORString VisQualityGPUOverrideFrame::ParameterName(const std::string& controlName) {
  std::string name = controlName;
  for (const char* part : {"Control", "GIStatic", "GIDynamic", "Static", "Dynamic", "Override"}) {
    const std::string p = part;
    if (const size_t at = name.find(p); at != std::string::npos) name.erase(at, p.size());
  }
  return QORString(name);
}

int VisQualityGPUOverrideFrame::SnapToPowerOfTwo(int value) { return VisQualitySnapToPowerOfTwo(value); }

void VisQualityGPUOverrideFrame::BuildRows() {
  QORSettingRepository* repository = VisQualityRepository::GetRepository();
  VisQualityRepository::GetOverrideData(_staticMode, _staticData);
  if (HasDynamicColumn()) VisQualityRepository::GetOverrideData(_dynamicMode, _dynamicData);
  const VisQualityParameterFilter filter;
  int row = 0;
  for (const QORString& parameter : VisQualitySettings::GetParamList(_staticMode)) {
    ++row;
    if (filter.IsHidden(parameter)) continue;
    const std::string& p = parameter.str();
    if (VisQualitySettings::GetParamType(parameter, _staticMode) == 5) {
      auto* group = new QORDlgFrame(_paramFrame, (p + "Frame").c_str(), kStyleFrame);
      group->SetGridConstraints(row, 0, 9, 1, 30);
      group->SetGridColumnResizable(2);
      VisQualityLabel(group, (p + "Label").c_str(), kCatalog, nullptr)->SetGridConstraints(0, 0, 1, 1, 66);
      VisQualityLabel(group, "EmptyLabel", kCatalog, "  ")->SetGridConstraints(0, 1, 1, 1, 94);
      (new QORDlgSeparator(group, "GrSeperator", kStyleSeparator))->SetGridConstraints(0, 2, 1, 1, 94);
      continue;
    }
    QORDlgObject* staticControl = MakeControl(parameter, _staticData, _staticMode);
    if (!staticControl) continue;
    VisQualityLabel(_paramFrame, (p + "Label").c_str(), kCatalog, nullptr, kStyleBold)
        ->SetGridConstraints(row, 2, 1, 1, 26);
    auto* button = new QORDlgCheckButton(_paramFrame, (p + "Override").c_str());
    button->SetTitle("  ");
    button->SetGridConstraints(row, 4, 1, 1, 30);
    button->SetCallback([this](QORDlgObject* b) { OnOverrideChanged(static_cast<QORDlgCheckButton*>(b)); });
    // Every row's lock is the rasterizer's, whatever the tab.
    auto* lock = new QORDlgLock(_paramFrame, (p + "Lock").c_str(), repository,
                                VisQualityRepository::GetParamOverrideLockName(parameter, 1));
    lock->SetGridConstraints(row, 0, 1, 1, 30);
    staticControl->SetGridConstraints(row, 6, 1, 1, 30);
    QORDlgObject* dynamicControl = nullptr;
    if (HasDynamicColumn()) {
      dynamicControl = MakeControl(parameter, _dynamicData, _dynamicMode);
      if (dynamicControl) dynamicControl->SetGridConstraints(row, 8, 1, 1, 30);
      _dynamicControls.push_back(dynamicControl);
    }
    lock->Associate(_paramFrame->FindChild(p + "Label"));
    lock->Associate(button);
    lock->Associate(staticControl);
    lock->Associate(dynamicControl);
    _staticControls.push_back(staticControl);
    _overrideButtons.push_back(button);
  }
}

QORDlgObject* VisQualityGPUOverrideFrame::MakeControl(const QORString& parameter,
                                                      const VisQualityParameterData& data, int mode) {
  const std::string name = parameter.str() + "Control" + ModeSuffix(mode);
  QORString reason;
  if (VisQualitySettings::IsParamDisabled(parameter, mode, reason)) {
    auto* label = VisQualityLabel(_paramFrame, name.c_str(), kCatalog, "", kStyleBold);
    label->SetIconName("I_QMDisable");
    label->SetShortHelp(DisabledHelp());
    return label;
  }
  QORString value;
  data.GetValue(parameter, value);
  return VisQualityMakeValueControl(
      _paramFrame, name, parameter, _staticMode, value,
      [this, mode](QORDlgObject* c) { OnValueChanged(c, mode); },
      [this, mode](QORDlgObject* c) { OnPowerOfTwoChanged(static_cast<QORDlgSpinner*>(c), mode); });
}

void VisQualityGPUOverrideFrame::StoreValue(const QORString& parameter, const QORString& value, int mode) {
  if (mode == _staticMode) {
    if (_staticData.SetValue(parameter, value) == 0)
      VisQualityRepository::SetOverrideData(_staticMode, _staticData);
  } else if (mode == _dynamicMode) {
    if (_dynamicData.SetValue(parameter, value) == 0)
      VisQualityRepository::SetOverrideData(_dynamicMode, _dynamicData);
  }
}

void VisQualityGPUOverrideFrame::OnValueChanged(QORDlgObject* control, int mode) {
  const QORString parameter = ParameterName(control->GetName());
  StoreValue(parameter, VisQualityControlValue(control, parameter), mode);
}

void VisQualityGPUOverrideFrame::OnPowerOfTwoChanged(QORDlgSpinner* spinner, int mode) {
  const int snapped = VisQualitySnapSpinner(spinner);
  StoreValue(ParameterName(spinner->GetName()), QORString(std::to_string(snapped)), mode);
}

void VisQualityGPUOverrideFrame::ShowOverrideState(QORDlgCheckButton* button) {
  const bool set = button->GetState();
  button->SetShortHelp(set ? OverrideOnHelp() : OverrideOffHelp());
  button->SetIconName(set ? "I_QMOverride" : "I_QMGPU");
}

void VisQualityGPUOverrideFrame::OnOverrideChanged(QORDlgCheckButton* button) {
  const QORString parameter = ParameterName(button->GetName());
  const bool set = button->GetState();
  auto it = std::find(_overrideList.begin(), _overrideList.end(), parameter);
  if (set && it == _overrideList.end()) _overrideList.push_back(parameter);
  if (!set && it != _overrideList.end()) _overrideList.erase(it);
  VisQualityRepository::SetOverrideParameters(_overrideList, _staticMode);
  ShowOverrideState(button);

  size_t e = 0;
  while (e < _overrideButtons.size() && _overrideButtons[e] != button) ++e;
  if (e == _overrideButtons.size()) return;
  // Positions count from 1 in the lists of controls.
  const size_t position = e + 1;
  const bool dynamic = HasDynamicColumn();
  if ((!dynamic && position <= _staticControls.size()) ||
      (position <= _dynamicControls.size() && position <= _staticControls.size())) {
    _staticControls[e]->SetVisibility(set);
    if (dynamic && _dynamicControls[e]) _dynamicControls[e]->SetVisibility(set);
  }
}

void VisQualityGPUOverrideFrame::ShowValue(QORDlgObject* control, const QORString& parameter,
                                           const VisQualityParameterData& data) {
  QORString value;
  if (control && data.GetValue(parameter, value) == 0) VisQualityShowValue(control, parameter, value);
}

void VisQualityGPUOverrideFrame::RefreshOverrides() {
  _overrideList = VisQualityRepository::GetOverrideParameters(_staticMode);
  VisQualityRepository::GetOverrideData(_staticMode, _staticData);
  VisQualityRepository::GetOverrideData(_dynamicMode, _dynamicData);
  auto overridden = [this](const QORString& p) {
    return std::find(_overrideList.begin(), _overrideList.end(), p) != _overrideList.end();
  };
  for (QORDlgCheckButton* button : _overrideButtons) {
    button->SetState(overridden(ParameterName(button->GetName())));
    ShowOverrideState(button);
  }
  for (auto [controls, data] :
       {std::pair{&_staticControls, &_staticData}, std::pair{&_dynamicControls, &_dynamicData}}) {
    for (QORDlgObject* control : *controls) {
      if (!control) continue;
      const QORString parameter = ParameterName(control->GetName());
      control->SetVisibility(overridden(parameter));
      ShowValue(control, parameter, *data);
    }
  }
}

void BuildQualityPage(QORDlgFrame* frame, const char* name, int mode, bool grid) {
  const std::string title = std::string("VisQualityFrame.") + name + ".Global.Title";
  frame->SetTitle(QORMsgCatalog::BuildMessage("VisQualityManagementFrame", title.c_str(), ""));
  QORSettingRepository* repository = VisQualityRepository::GetRepository();
  auto* overrideLock = new QORDlgLock(frame, "ParamOverrideLock", repository,
                                      VisQualityRepository::GetParamOverrideLockName("", mode));
  auto* overrides = new VisQualityGPUOverrideFrame(frame, name, mode);
  overrideLock->Associate(overrides->GetParamFrame());
  auto* presetLock = new QORDlgLock(frame, "PresetEditionLock", repository,
                                    VisQualityRepository::GetUserPresetLockName(mode));
  auto* presets = new VisQualityUserPresetFrame(frame, "UserPresetMgtFr", mode);
  presets->AttachEditionLock(presetLock);
  if (grid) {
    overrideLock->SetGridConstraints(0, 0, 1, 1, 30);
    overrides->SetGridConstraints(0, 1, 2, 1, 30);
    presetLock->SetGridConstraints(0, 3, 1, 1, 30);
    presets->SetGridConstraints(0, 4, 1, 1, 30);
  }
  overrides->RefreshOverrides();
  presets->RefreshPresetList();
}

VisQualityManagementFrame::VisQualityManagementFrame(QORDlgObject* parent, const char* name)
    : QORDlgFrame(parent, name, kStyleFrame) {
  auto* options = new QORDlgToolsOptionsFrame(this, "VisQualityFrame", "I_VisQualityMgtHdr", 1);
  options->SetGridConstraints(0, 0, 1, 1, 30);
  SetGridRowResizable(0);
  auto* containerFrame = new QORDlgFrame(options->GetOptionsContainer(), "ContainerFrame", kStyleInnerFrame);
  containerFrame->SetGridConstraints(0, 0, 1, 1, 30);
  auto* tabs = new QORDlgTabContainer(containerFrame, "FrameContainer");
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
  BuildQualityPage(new QORDlgFrame(rasterizer, "NREVisQualityFr"), "GPUOverrideRasterizerFr", 1);
  BuildQualityPage(new QORDlgFrame(rayTracing, "RAYVisQualityFr"), "GPUOverrideRayTracingFr", 4);
  tabs->SetSelectedPage(VisQualityRepository::GetLastSelectedPage() != 0 ? rayTracing : rasterizer);
}

std::string VisQualityManagementFrame::GetResourceName(int depth) const {
  return depth == 0 ? "VisQualityManagementFrame" : QORDlgFrame::GetResourceName(depth - 1);
}

void VisQualityManagementFrame::RefreshPages() {
  // The tabs' frames read the repository when they are built; no sub-frame
  // is referenced here, so there is nothing to refresh.
  if (_userPresetFrame) _userPresetFrame->RefreshPresetList();
  if (_gpuOverrideFrame) _gpuOverrideFrame->RefreshOverrides();
}
