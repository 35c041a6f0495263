// The anti-aliasing, depth, halo, opaque faces, highlight, pre-highlight and
// glow option frames.
#include "QORViewer.h"  // QORVisBaseEnv
#include "QORVisGraphicsOptimizerSettings.h"
#include "QORVisualizationSettingAccessors.h"
#include "frames/QORAAliasingFrame.h"
#include "frames/QORDepthFrame.h"
#include "frames/QORGlowPoliteFrame.h"
#include "frames/QORHaloFrame.h"
#include "frames/QORHighlightModeHost.h"
#include "frames/QORHighlightRadioFrame.h"
#include "frames/QOROpaqueFacesFrame.h"

using Att = QORIVizVisualizationSettingAtt;

// ---- anti-aliasing --------------------------------------------------------

QORAAliasingFrame::QORAAliasingFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  // Read before the widgets are built, because both the full-scene rows and the block near the end
  // of the constructor depend on it.
  QORVisGraphicsOptimizerSettings::IsAAAllowed(aaAllowed);
  // After CreateSettingCtrl(true) succeeds, each way out of the constructor calls ReleaseInternal;
  // a new early return needs the same call.
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("AAliasingFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }

  _aaLock = Place(
      MakeInfoLock(c, "AAliasingLock", {&Att::GetAntiAliasingModeInfo, &Att::GetAntiAliasingOffsetInfo}), 0,
      0);
  _edgesLines = Place(MakeCheckButton(c, "EdgesLines"), 0, 1);
  QORDlgLabel* edgesLabel = Place(MakeLabel(c, "EdgesLinesLabel"), 0, 2, 126);
  _edgesSpinner = Place(MakeSpinner(c, "EdgesLinesSpinner", 0, 0.9, 9, "%3.1f", 3, 0.2), 0, 3);
  Guard(_aaLock, {_edgesLines, edgesLabel, _edgesSpinner});
  // Starts grey; OnEdges and SetAntiAliasingMode free the spinner once the edges box is ticked and
  // its lock allows it.
  SetSensitivity(_edgesSpinner, kInsensitive);

  // With the new quality management active these members get no widget, so the handlers have to
  // test them for null before use.
  if (!QORVisBaseEnv::IsNewQualityMgtActive()) {
    _fsaaLock = Place(MakeInfoLock(c, "FSAALock", {&Att::GetFullSceneAntiAliasingModeInfo}), 1, 0);
    _fullScene = Place(MakeCheckButton(c, "FullScene"), 1, 1);
    QORDlgLabel* samplesLabel = Place(MakeLabel(c, "SuperSampling"), 1, 2, 126);
    _nbSamples = Place(MakeCombo(c, "NbSamples"), 1, 3, 126);
    for (const char* line : {"4x", "8x", "16x"}) _nbSamples->SetLine(line);
    _nbSamples->SetSelect(0);
    Guard(_fsaaLock, {_fullScene, samplesLabel, _nbSamples});
    SetSensitivity(_nbSamples, kInsensitive);
    if (!aaAllowed) SetSensitivity(_fullScene, kInsensitive);

    QORDlgLock* ssaoLock = Place(MakeInfoLock(c, "AAOnSSAOLock", {&Att::GetAAOnSSAOInfo}), 2, 0, 2);
    _aaOnSSAO = Place(MakeCheckButton(c, "AAOnSSAO"), 2, 1, 2);
    Guard(ssaoLock, {_aaOnSSAO});
    SetSensitivity(_aaOnSSAO, kInsensitive);
    QORDlgLock* dynamicLock = Place(MakeInfoLock(c, "AADynamicLock", {&Att::GetAADynamicInfo}), 3, 0, 2);
    _aaDynamic = Place(MakeCheckButton(c, "AADynamic"), 3, 1, 2);
    Guard(dynamicLock, {_aaDynamic});
    SetSensitivity(_aaDynamic, kInsensitive);
  }

  // One handler serves the edges box and the full-scene box: OnEdges ignores its sender and works
  // out both groups again.
  auto edges = [this](QORDlgObject* s, int d) { OnEdges(s, d); };
  AddAnalyseNotificationCB(_edgesLines, edges);
  AddAnalyseNotificationCB(_fullScene, edges);
  AddAnalyseNotificationCB(_edgesSpinner, [this](QORDlgObject* s, int d) { OnOffset(s, d); });
  AddAnalyseNotificationCB(_nbSamples, [this](QORDlgObject* s, int d) { OnSamples(s, d); });
  AddAnalyseNotificationCB(_aaOnSSAO, [this](QORDlgObject* s, int d) { OnDependent(s, d); });
  AddAnalyseNotificationCB(_aaDynamic, [this](QORDlgObject* s, int d) { OnDependent(s, d); });

  // Has to stay behind the registrations: the last argument 1 lets a box notify, so the cleared
  // state can reach the settings through the handlers. The box is greyed first, so OnEdges already
  // finds full-scene mode off.
  if (!aaAllowed) {
    if (_fullScene) {
      SetSensitivity(_fullScene, kInsensitive);
      SetButtonState(_fullScene, kUnchecked, 1);
    }
    SetSensitivity(_nbSamples, kInsensitive);
    for (QORDlgCheckButton* box : {_aaOnSSAO, _aaDynamic}) {
      if (!box) continue;
      SetSensitivity(box, kInsensitive);
      SetButtonState(box, kUnchecked, 1);
    }
  }
  ReleaseInternal();
}

std::string QORAAliasingFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORAAliasingFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORAAliasingFrame::OnEdges(QORDlgObject*, int) {
  // Full-scene mode counts as on just when the box exists, is ticked, is sensitive and its lock is
  // open. The lock is looked at last, so it is not queried when the rows were not built.
  const bool fsOn = _fullScene && _fullScene->GetState() && _fullScene->IsSensitive() &&
                    LockSensitivity(_fsaaLock) == kSensitive;
  if (fsOn) {
    SetSensitivity(_aaOnSSAO, kSensitive);
    SetSensitivity(_aaDynamic, kSensitive);
  }
  if (_edgesLines) {
    // A closed lock wins; otherwise the spinner follows the sensitivity of the box. When the
    // settings are there, an unticked box greys the spinner again below.
    SetSensitivity(_edgesSpinner, LockSensitivity(_aaLock) == kInsensitive ? kInsensitive
                                  : _edgesLines->IsSensitive()             ? kSensitive
                                                                           : kInsensitive);
    if (settingCtrl) {
      if (_edgesLines->GetState()) {
        settingCtrl->put_AntiAliasingMode(VARIANT_TRUE);
      } else {
        settingCtrl->put_AntiAliasingMode(VARIANT_FALSE);
        SetSensitivity(_edgesSpinner, kInsensitive);
      }
    }
  }
  // The full-scene rows exist only without the new quality management; they
  // write nothing when they were not built.
  if (!_fullScene) return;
  if (fsOn) {
    SetSensitivity(_nbSamples, kSensitive);
    if (settingCtrl) {
      const int line = _nbSamples ? _nbSamples->GetSelect() : 0;
      if (line < 0 || line > 2) return;
      settingCtrl->put_FullSceneAntiAliasingMode(line + 2);
    }
  } else {
    // Off is written as mode 0, whatever line the combo still shows; the line itself is kept.
    SetSensitivity(_nbSamples, kInsensitive);
    if (settingCtrl) settingCtrl->put_FullSceneAntiAliasingMode(0);
  }
  // The tick is written even while full-scene mode is off. The box goes grey but keeps its state,
  // so the user's choice is still there when full-scene mode comes back. _aaDynamic below works
  // the same way.
  if (_aaOnSSAO) {
    SetSensitivity(_aaOnSSAO, fsOn ? kSensitive : kInsensitive);
    if (settingCtrl) settingCtrl->put_AAOnSSAO(ToVariantBool(_aaOnSSAO->GetState()));
  }
  if (_aaDynamic) {
    SetSensitivity(_aaDynamic, fsOn ? kSensitive : kInsensitive);
    if (settingCtrl) settingCtrl->put_AADynamic(ToVariantBool(_aaDynamic->GetState()));
  }
}

void QORAAliasingFrame::OnSamples(QORDlgObject*, int) {
  if (!settingCtrl) return;
  const int line = _nbSamples ? _nbSamples->GetSelect() : 0;
  if (line >= 0 && line <= 2) settingCtrl->put_FullSceneAntiAliasingMode(line + 2);
}

void QORAAliasingFrame::OnOffset(QORDlgObject*, int) {
  if (settingCtrl && _edgesSpinner) settingCtrl->put_AntiAliasingOffset(_edgesSpinner->GetValue());
}

void QORAAliasingFrame::OnDependent(QORDlgObject* sender, int) {
  if (!settingCtrl) return;
  // The second half of each test keeps a null sender from matching a member that was never built.
  if (sender == _aaOnSSAO && _aaOnSSAO) settingCtrl->put_AAOnSSAO(ToVariantBool(_aaOnSSAO->GetState()));
  if (sender == _aaDynamic && _aaDynamic) settingCtrl->put_AADynamic(ToVariantBool(_aaDynamic->GetState()));
}

// Any nonzero flag ticks the box, so VARIANT_TRUE, which is -1, works as well as 1. The spinner's
// sensitivity is set here directly and does not rely on OnEdges being run.
void QORAAliasingFrame::SetAntiAliasingMode(int flag) {
  SetButtonState(_edgesLines, flag ? kChecked : kUnchecked, 0);
  SetSensitivity(_edgesSpinner, flag && LockSensitivity(_aaLock) == kSensitive ? kSensitive : kInsensitive);
}

void QORAAliasingFrame::SetAntiAliasingOffset(double value) {
  if (_edgesSpinner) _edgesSpinner->SetCurrentValue(value);
}

void QORAAliasingFrame::SetFullSceneAntiAliasingMode(int level) {
  // A box that was not built or is grey ignores the level, so a call cannot tick it where the
  // constructor found anti-aliasing not allowed.
  if (!_fullScene || !_fullScene->IsSensitive()) return;
  // Level 0 returns without touching the selected line, so the last sample count stays in the
  // greyed combo.
  if (level == 0) {
    SetButtonState(_fullScene, kUnchecked, 1);
    for (QORDlgObject* w : {static_cast<QORDlgObject*>(_nbSamples), static_cast<QORDlgObject*>(_aaOnSSAO),
                            static_cast<QORDlgObject*>(_aaDynamic)})
      SetSensitivity(w, kInsensitive);
    return;
  }
  if (!_nbSamples) return;
  // The sample line is chosen before the box notifies, so that the box's
  // callback writes the level being shown rather than the previous one.
  if (level >= 3 && level <= 5) _nbSamples->SetSelect(level - 3);
  SetButtonState(_fullScene, kChecked, 1);
  if (level == 1) {
    SetButtonState(_fullScene, kUnchecked, 1);
    SetSensitivity(_nbSamples, kInsensitive);
  }
  SetSensitivity(_aaOnSSAO, kSensitive);
  SetSensitivity(_aaDynamic, kSensitive);
}

void QORAAliasingFrame::SetAAOnSSAO(int flag) { SetButtonState(_aaOnSSAO, flag ? kChecked : kUnchecked, 1); }
void QORAAliasingFrame::SetAADynamic(int flag) {
  SetButtonState(_aaDynamic, flag ? kChecked : kUnchecked, 1);
}

// ---- depth, halo, opaque faces -------------------------------------------

QORDepthFrame::QORDepthFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  // The order matters: settings first, then the header that holds the widgets, then the lock, and
  // ReleaseInternal last, because MakeInfoLock needs the internal interface that
  // CreateSettingCtrl(true) obtains. The halo and opaque faces frames keep the same order.
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("DepthFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock = Place(MakeInfoLock(c, "AZBLock", {&Att::GetAllZBufferElementModeInfo}), 0, 0);
  _checkButton = Place(MakeCheckButton(c, "AZBCheckButton"), 0, 1);
  // Set before the callback is registered, so this initial tick is not written to the settings.
  _checkButton->SetState(true);
  Guard(lock, {_checkButton});
  AddAnalyseNotificationCB(_checkButton, [this](QORDlgObject*, int) {
    if (settingCtrl) settingCtrl->put_AllZBufferElementMode(ToVariantBool(_checkButton->GetState()));
  });
  ReleaseInternal();
}

std::string QORDepthFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORDepthFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORDepthFrame::SetAllZBufferElementMode(int flag) {
  SetButtonState(_checkButton, flag ? kChecked : kUnchecked, 0);
}

QORHaloFrame::QORHaloFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("HaloFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock = Place(MakeInfoLock(c, "HaloLock", {&Att::GetHaloModeInfo}), 0, 0);
  _halo = Place(MakeCheckButton(c, "Halo"), 0, 1);
  Guard(lock, {_halo});
  AddAnalyseNotificationCB(_halo, [this](QORDlgObject*, int) {
    // haloMode follows the box even when there is no settingCtrl; just the write is skipped then.
    haloMode = _halo->GetState() ? 1 : 0;
    if (settingCtrl) settingCtrl->put_HaloMode(ToVariantBool(haloMode));
  });
  ReleaseInternal();
}

std::string QORHaloFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORHaloFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORHaloFrame::SetHaloMode(int flag) { SetButtonState(_halo, flag ? kChecked : kUnchecked, 0); }

QOROpaqueFacesFrame::QOROpaqueFacesFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("OpaqueFacesFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock = Place(MakeInfoLock(c, "OpaqueFacesLock", {&Att::GetOpaqueFacesInfo}), 0, 0, 94);
  // Without a lock no radio button is built, but ReleaseInternal below still has to run.
  if (lock) {
    _on = Place(MakeRadioButton(c, "On"), 0, 1);
    _off = Place(MakeRadioButton(c, "Off"), 0, 2);
    Guard(lock, {_on, _off});
    // The start state is shown before the callback exists, so it is not written back. A value
    // other than 0 or 1 ticks neither button.
    opaqueFaces = QORGetOpaqueFaces();
    if (opaqueFaces == 1) _on->SetState(true);
    if (opaqueFaces == 0) _off->SetState(true);
    // One callback gives both values: On ticked yields 1 and On cleared yields 0, so Off has no
    // handler of its own.
    AddAnalyseNotificationCB(_on, [this](QORDlgObject*, int) {
      opaqueFaces = _on->GetState() ? 1 : 0;
      if (settingCtrl) settingCtrl->put_OpaqueFaces(ToVariantBool(opaqueFaces));
    });
  }
  ReleaseInternal();
}

std::string QOROpaqueFacesFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QOROpaqueFacesFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// ---- highlight and pre-highlight ------------------------------------------

QORHighlightRadioFrame::QORHighlightRadioFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {}

// Called from the constructors of the derived frames rather than from the base one, since virtual
// calls made during a base constructor would not reach the derived overrides. The callbacks run
// later and reach the right WriteMode through this. With CreateSettingCtrl(false) there is no
// ReleaseInternal to call on the early returns.
void QORHighlightRadioFrame::Build(const Layout& layout) {
  // The lock comes from the repository: no internal interface is needed.
  if (!CreateSettingCtrl(false)) return;
  QORDlgFrame* c = BuildHeader(layout.header);
  if (!c) return;
  QORDlgLock* lock = Place(MakeRepositoryLock(c, layout.lockName, layout.setting), 0, 0, 94);
  // The index is also the mode number that gets written, and column i + 1 leaves column 0 to the
  // lock. Reordering layout.buttons therefore changes what a button writes: in QORHighlightFrame,
  // PoliteButton has index 2 and writes mode 2.
  for (int i = 0; i < 3; ++i) {
    _buttons[i] = Place(MakeRadioButton(c, layout.buttons[i]), 0, i + 1);
    Guard(lock, {_buttons[i]});
    AddAnalyseNotificationCB(_buttons[i], [this](QORDlgObject* sender, int) {
      // This test is what lets the WriteMode overrides use settingCtrl without checking it
      // themselves.
      if (!settingCtrl) return;
      // The state is tested as well as the sender, so a button that notifies because it was
      // cleared writes nothing and the newly ticked one decides the mode.
      for (int mode = 0; mode < 3; ++mode)
        if (sender == _buttons[mode] && _buttons[mode]->GetState()) WriteMode(mode);
    });
  }
}

// Mode 1 ticks button 1 and clears 0 and 2. A mode outside 0 to 2 leaves the buttons as they are;
// that includes 3, which the glow frame writes when its box is ticked.
void QORHighlightRadioFrame::SelectMode(int mode) {
  if (mode < 0 || mode > 2) return;
  for (int i = 0; i < 3; ++i) SetButtonState(_buttons[i], i == mode ? kChecked : kUnchecked, 0);
}

// Exactly 1 frees the buttons. Other values grey them, even a nonzero one such as VARIANT_TRUE,
// which is -1.
void QORHighlightRadioFrame::SetRadioSensitivity(int flag) {
  for (QORDlgRadioButton* b : _buttons) SetSensitivity(b, flag == 1 ? kSensitive : kInsensitive);
}

QORHighlightFrame::QORHighlightFrame(QORDlgObject* parent, const char* name, int style)
    : QORHighlightRadioFrame(parent, name, style) {
  Build({"HighlightFrame", "HighlightLock", "Highlight", {"BasicButton", "AdvancedButton", "PoliteButton"}});
}

std::string QORHighlightFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORHighlightFrame" : QORHighlightRadioFrame::GetResourceName(depth - 1);
}

HRESULT QORHighlightFrame::WriteMode(long mode) { return settingCtrl->put_HighlightMode(mode); }

QORPreHighlightFrame::QORPreHighlightFrame(QORDlgObject* parent, const char* name, int style)
    : QORHighlightRadioFrame(parent, name, style) {
  // The names stand in mode order, so XORButton writes 0, AdvancedButton 1 and PoliteButton 2.
  Build({"PreHighlightFrame",
         "PreHighlightLock",
         "PreHighlight",
         {"XORButton", "AdvancedButton", "PoliteButton"}});
}

std::string QORPreHighlightFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORPreHighlightFrame" : QORHighlightRadioFrame::GetResourceName(depth - 1);
}

HRESULT QORPreHighlightFrame::WriteMode(long mode) { return settingCtrl->put_PreHighlightMode(mode); }

// ---- glow -----------------------------------------------------------------

QORGlowPoliteFrame::QORGlowPoliteFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(false)) return;
  QORDlgFrame* c = BuildHeader("GlowPoliteFrame");
  if (!c) return;
  // MakeColorCombo hands back the frame around the combo through holder, and that frame is what
  // gets placed and guarded. The variable is used for both rows, so the first holder must be
  // placed and guarded before the second MakeColorCombo call overwrites it.
  QORDlgFrame* holder = nullptr;
  QORDlgLock* preLock = Place(MakeRepositoryLock(c, "PreHighlightGlowLock", "PreHighlight"), 0, 0, 94);
  _preHighlightButton = Place(MakeCheckButton(c, "PreHigElementActivationButton"), 0, 1);
  _preSelectedColor = MakeColorCombo(c, "GlowColorPreSelected", 0, holder);
  Place(holder, 0, 2);
  Guard(preLock, {_preHighlightButton, holder});
  QORDlgLock* lock = Place(MakeRepositoryLock(c, "HighlightGlowLock", "Highlight"), 1, 0, 94);
  _highlightButton = Place(MakeCheckButton(c, "HigElementActivationButton"), 1, 1);
  _selectedColor = MakeColorCombo(c, "GlowColorSelected", 0, holder);
  Place(holder, 1, 2);
  Guard(lock, {_highlightButton, holder});
  auto change = [this](QORDlgObject* s, int d) { OnChange(s, d); };
  // The list type is spelled out because the pointers are of different widget types, and a bare
  // braced list could not be deduced.
  for (QORDlgObject* w : std::initializer_list<QORDlgObject*>{_preHighlightButton, _preSelectedColor,
                                                              _highlightButton, _selectedColor})
    AddAnalyseNotificationCB(w, change);
}

std::string QORGlowPoliteFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORGlowPoliteFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

namespace {
// The page holding the frame (the nearest ancestor that combines the
// highlight frames); null when the frame stands alone.
QORHighlightModeHost* FindHost(QORDlgObject* frame) {
  // The search starts at the parent, so the frame itself is not considered. It runs again for each
  // mode change, and no host pointer is kept that could outlive the page.
  for (QORDlgObject* p = frame->GetParent(); p; p = p->GetParent())
    if (auto* host = dynamic_cast<QORHighlightModeHost*>(p)) return host;
  return nullptr;
}
}  // namespace

// Sorts out which of the four widgets has changed. A mode goes to the settings first and then to
// the host page, if there is one; a colour goes to the settings alone. Testing the member beside
// the sender keeps a null sender from matching a widget that was not built.
void QORGlowPoliteFrame::OnChange(QORDlgObject* sender, int) {
  if (!settingCtrl) return;
  if (sender == _highlightButton && _highlightButton) {
    // Ticked means mode 3. Clearing the box falls back to 1, the number that belongs to
    // AdvancedButton in QORHighlightFrame, and not to the mode that was set before the glow.
    const int mode = _highlightButton->GetState() ? 3 : 1;
    settingCtrl->put_HighlightMode(mode);
    if (QORHighlightModeHost* host = FindHost(this)) host->SetHighlightMode(mode);
  } else if (sender == _preHighlightButton && _preHighlightButton) {
    // The fallback differs from the highlight one: clearing this box gives 0, which is XORButton
    // in QORPreHighlightFrame.
    const int mode = _preHighlightButton->GetState() ? 3 : 0;
    settingCtrl->put_PreHighlightMode(mode);
    if (QORHighlightModeHost* host = FindHost(this)) host->SetPreHighlightMode(mode);
  } else if (sender == _selectedColor && _selectedColor) {
    int r, g, b;
    _selectedColor->GetSelectedColor(r, g, b);
    settingCtrl->SetAdvancedSelectedElementRGB(r, g, b);
  } else if (sender == _preSelectedColor && _preSelectedColor) {
    int r, g, b;
    _preSelectedColor->GetSelectedColor(r, g, b);
    settingCtrl->SetAdvancedPreSelectedElementRGB(r, g, b);
  }
}

// Expects a flag and not a mode: just 1 ticks the box, so passing the glow mode 3 itself, or
// VARIANT_TRUE, would clear it. SetPreHighlightGlow follows the same rule.
void QORGlowPoliteFrame::SetHighlightGlow(int flag) {
  SetButtonState(_highlightButton, flag == 1 ? kChecked : kUnchecked, 0);
}

void QORGlowPoliteFrame::SetPreHighlightGlow(int flag) {
  SetButtonState(_preHighlightButton, flag == 1 ? kChecked : kUnchecked, 0);
}

// The combo is missing when the constructor left early, for example without settings; the colour
// is then dropped.
void QORGlowPoliteFrame::SetAdvancedSelectedElementRGB(int red, int green, int blue) {
  if (_selectedColor) _selectedColor->SetSelectedColor(red, green, blue);
}

void QORGlowPoliteFrame::SetAdvancedPreSelectedElementRGB(int red, int green, int blue) {
  if (_preSelectedColor) _preSelectedColor->SetSelectedColor(red, green, blue);
}
