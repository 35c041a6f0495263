// The selection and navigation option frames of the Navigation page.
#include <cmath>

#include "QORDlgLook.h"
#include "QORVisualizationSettingAccessors.h"
#include "frames/QORNavigationFrame.h"
#include "frames/QORSelectionFrame.h"

using Att = QORIVizVisualizationSettingAtt;

// ---- selection ------------------------------------------------------------

QORSelectionFrame::QORSelectionFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("SelectionFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  // One row of the container: its lock in column 0, what it guards in 1.
  auto row = [&](int r, QORDlgLock* lock, QORDlgObject* widget) {
    Place(lock, r, 0, 94);
    Place(widget, r, 1);
  };
  auto box = [&](const char* boxName, bool checked) {
    QORDlgCheckButton* b = MakeCheckButton(c, boxName);
    b->SetState(checked);
    return b;
  };

  _preSel = box("PreSelCheckButton", true);
  QORDlgLock* lock = MakeInfoLock(c, "PreSelecLock", {&Att::GetPreSelectionModeInfo});
  Guard(lock, {_preSel});
  row(0, lock, _preSel);

  QORDlgFrame* timeoutFrame = MakeSubFrame(c, "TimeoutFrame", 0xC0001);
  _timeout = Place(MakeCheckButton(timeoutFrame, "TimeoutCheckButton"), 0, 0);
  _timeout->SetState(true);
  QORDlgLabel* timeoutLabel = Place(MakeLabel(timeoutFrame, "TimeoutSpinnerLabel"), 0, 2);
  // The range from 0.1 to 10 in 99 steps gives (10 - 0.1) / 99 = 0.1 per step, which matches the
  // single decimal in the format. It starts at 5.
  _timeoutSpinner = Place(MakeSpinner(timeoutFrame, "TimeoutSpinner", 0.1, 10, 99, "%4.1f", 4, 5), 0, 1);
  // The check button and the spinner show two settings but share this lock. It is kept in a member
  // for SetOtherSelectionTimeoutActivity, which must not enable the spinner against it.
  _timeoutLock = MakeInfoLock(
      c, "TimeoutLock", {&Att::GetOtherSelectionTimeoutActivityInfo, &Att::GetOtherSelectionTimeoutInfo});
  Guard(_timeoutLock, {_timeout, timeoutLabel, _timeoutSpinner});
  row(1, _timeoutLock, timeoutFrame);

  _arrowKeys = box("PreSelNavigatorStartedByArrowKeysCheckButton", false);
  lock = MakeInfoLock(c, "PreSelNavigatorStartedByArrowKeysLock",
                      {&Att::GetPreSelNavigatorStartedByArrowKeysInfo});
  Guard(lock, {_arrowKeys});
  row(2, lock, _arrowKeys);

  _highlightActivation = box("HighlightActivationCheckButton", true);
  lock = MakeInfoLock(c, "HighlightActivationLock", {&Att::GetHighlightActivationInfo});
  Guard(lock, {_highlightActivation});
  row(3, lock, _highlightActivation);

  _zbSel = box("ZBSelCheckButton", true);
  // Kept for FollowHighlightActivation, which asks this lock before giving the button back to the
  // user.
  _zbLock = MakeInfoLock(c, "ZBLock", {&Att::GetNoZBufferSelectionModeInfo});
  Guard(_zbLock, {_zbSel});
  row(4, _zbLock, _zbSel);

  _bbSel = box("BBSelCheckButton", true);
  lock = MakeInfoLock(c, "BBLock", {&Att::GetBoundingBoxSelectionModeInfo});
  Guard(lock, {_bbSel});
  row(5, lock, _bbSel);

  // Four rows differ only in their names, information getter and target field, so they are
  // described in a table. The last column holds the address of the member pointer, which lets the
  // loop store each new button in the right field.
  struct Drill {
    const char* box;
    const char* lock;
    InfoGetter info;
    QORDlgCheckButton** member;
  };
  const Drill drills[] = {
      {"DrillListCheckButton", "DrillLock", &Att::GetDisplayDrillListInfo, &_drillList},
      {"AuxiliaryDrillViewerCheckButton", "AuxiliaryDrillViewerLock", &Att::GetAuxiliaryDrillViewerInfo,
       &_auxiliaryDrill},
      {"FaceHLDrillCheckButton", "FaceHLDrillLock", &Att::GetFaceHLDrillInfo, &_faceHLDrill},
      {"DisplayImmersiveDrillViewerCheckButton", "DisplayImmersiveDrillViewerLock",
       &Att::GetDisplayImmersiveDrillViewerInfo, &_immersiveDrill},
  };
  // The four drill rows take 7 to 10. Row 6 is left free here and filled by the manipulator frame
  // below.
  int r = 7;
  for (const Drill& d : drills) {
    *d.member = box(d.box, true);
    lock = MakeInfoLock(c, d.lock, {d.info});
    Guard(lock, {*d.member});
    row(r++, lock, *d.member);
  }

  QORDlgFrame* manipulator = MakeSubFrame(c, "ManipulatorFrame", 0xC0001);
  QORDlgLabel* first = Place(MakeLabel(manipulator, "FirstSpinnerLabel"), 0, 0);
  // With 9999999 steps from 0 to 9999999, one step is 1. Seven characters are just enough for the
  // largest value.
  _maxSpinner = Place(MakeSpinner(manipulator, "MaxSpinner", 0, 9999999, 9999999, "%7.0f", 7, 50), 0, 1);
  QORDlgLabel* end = Place(MakeLabel(manipulator, "EndSpinnerLabel"), 0, 2);
  lock = MakeInfoLock(c, "LockMax", {&Att::GetMaxSelectionMoveInfo});
  Guard(lock, {first, _maxSpinner, end});
  row(6, lock, manipulator);

  // Callbacks are attached after the default states have been set above, so those defaults are not
  // written to the settings. The buttons share OnCheck and the two spinners share OnSpinner.
  for (QORDlgCheckButton* b : {_preSel, _arrowKeys, _highlightActivation, _zbSel, _bbSel, _drillList,
                               _auxiliaryDrill, _faceHLDrill, _immersiveDrill, _timeout})
    AddAnalyseNotificationCB(b, [this](QORDlgObject* sender, int) { OnCheck(sender); });
  for (QORDlgSpinner* s : {_timeoutSpinner, _maxSpinner})
    AddAnalyseNotificationCB(s, [this](QORDlgObject* sender, int) { OnSpinner(sender); });
  ReleaseInternal();
}

std::string QORSelectionFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORSelectionFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Turning highlighting off greys the depth buffer button without asking the lock, while turning it
// on enables the button only if its lock agrees. The checked state is not touched, so the user's
// choice survives a round trip.
void QORSelectionFrame::FollowHighlightActivation(bool on) {
  if (!on)
    SetSensitivity(_zbSel, kInsensitive);
  else if (LockSensitivity(_zbLock) == kSensitive)
    SetSensitivity(_zbSel, kSensitive);
}

void QORSelectionFrame::OnCheck(QORDlgObject* sender) {
  if (!settingCtrl) return;
  // The notification delivers a general dialog object. The cast gives access to the state and,
  // being null for other kinds, also guarantees that b cannot match a member that was left null.
  auto* b = dynamic_cast<QORDlgCheckButton*>(sender);
  if (!b) return;
  const VARIANT_BOOL on = ToVariantBool(b->GetState());
  if (b == _preSel) {
    settingCtrl->put_PreSelectionMode(on);
  } else if (b == _arrowKeys) {
    settingCtrl->put_PreSelNavigatorStartedByArrowKeys(on);
  } else if (b == _highlightActivation) {
    settingCtrl->put_HighlightActivation(on);
    FollowHighlightActivation(b->GetState());
  } else if (b == _zbSel) {
    // The state is written as it is, without inversion, and SetNoZBufferSelectionMode shows it the
    // same way.
    settingCtrl->put_NoZBufferSelectionMode(on);
  } else if (b == _bbSel) {
    settingCtrl->put_BoundingBoxSelectionMode(on);
  } else if (b == _drillList) {
    settingCtrl->put_DisplayDrillList(on);
  } else if (b == _auxiliaryDrill) {
    settingCtrl->put_AuxiliaryDrillViewer(on);
  } else if (b == _faceHLDrill) {
    settingCtrl->put_FaceHLDrill(on);
  } else if (b == _immersiveDrill) {
    settingCtrl->put_DisplayImmersiveDrillViewer(on);
  } else if (b == _timeout) {
    settingCtrl->put_OtherSelectionTimeoutActivity(on);
    // The limit value can be edited only while the timeout is active. Its number stays in the
    // spinner when it is greyed out.
    SetSensitivity(_timeoutSpinner, b->GetState() ? kSensitive : kInsensitive);
  }
}

// The timeout keeps its decimals, for example 2.5, while the maximum move is cut to a whole number
// before it is written.
void QORSelectionFrame::OnSpinner(QORDlgObject* sender) {
  if (!settingCtrl) return;
  if (sender == _timeoutSpinner && _timeoutSpinner)
    settingCtrl->put_OtherSelectionTimeout(_timeoutSpinner->GetValue());
  else if (sender == _maxSpinner && _maxSpinner)
    settingCtrl->put_MaxSelectionMove(static_cast<long>(_maxSpinner->GetValue()));
}

void QORSelectionFrame::SetPreSelectionMode(int flag) {
  SetButtonState(_preSel, flag ? kChecked : kUnchecked, 0);
}

// Shows the stored activity and enables the spinner only if the timeout is on and its lock allows
// changes. The setting is not written here.
void QORSelectionFrame::SetOtherSelectionTimeoutActivity(unsigned flag) {
  if (!_timeout) return;
  SetButtonState(_timeout, flag ? kChecked : kUnchecked, 0);
  SetSensitivity(_timeoutSpinner,
                 flag && LockSensitivity(_timeoutLock) == kSensitive ? kSensitive : kInsensitive);
}

void QORSelectionFrame::SetOtherSelectionTimeout(float value) {
  if (_timeoutSpinner) _timeoutSpinner->SetCurrentValue(value);
}

void QORSelectionFrame::SetPreSelNavigatorStartedByArrowKeys(int flag) {
  SetButtonState(_arrowKeys, flag ? kChecked : kUnchecked, 0);
}

// Repeats the dependency applied by OnCheck, so the depth buffer button ends up in the same state
// whether the change came from the user or from stored settings.
void QORSelectionFrame::SetHighlightActivation(int flag) {
  if (!_highlightActivation) return;
  SetButtonState(_highlightActivation, flag ? kChecked : kUnchecked, 0);
  FollowHighlightActivation(flag != 0);
}

void QORSelectionFrame::SetNoZBufferSelectionMode(int flag) {
  SetButtonState(_zbSel, flag ? kChecked : kUnchecked, 0);
}
void QORSelectionFrame::SetBoundingBoxSelectionMode(int flag) {
  SetButtonState(_bbSel, flag ? kChecked : kUnchecked, 0);
}
void QORSelectionFrame::SetMaxSelectionMove(int value) {
  if (_maxSpinner) _maxSpinner->SetCurrentValue(value);
}
void QORSelectionFrame::SetDisplayDrillList(int flag) {
  SetButtonState(_drillList, flag ? kChecked : kUnchecked, 0);
}
void QORSelectionFrame::SetAuxiliaryDrillViewer(int flag) {
  SetButtonState(_auxiliaryDrill, flag ? kChecked : kUnchecked, 0);
}
void QORSelectionFrame::SetFaceHLDrill(int flag) {
  SetButtonState(_faceHLDrill, flag ? kChecked : kUnchecked, 0);
}
void QORSelectionFrame::SetDisplayImmersiveDrillViewer(int flag) {
  SetButtonState(_immersiveDrill, flag ? kChecked : kUnchecked, 0);
}

// ---- navigation -----------------------------------------------------------

QORNavigationFrame::QORNavigationFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style), lookLevel(GetVisLook()) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("NavigationFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  // The gravity button takes column 1 and the three axes follow in columns 2, 3 and 4, since the
  // loop places index i at i + 2. A single lock covers the mode and the axis.
  _gravity = Place(MakeCheckButton(c, "GravityCheckButton"), 0, 1);
  const char* axisNames[] = {"GravityRadioButtonX", "GravityRadioButtonY", "GravityRadioButtonZ"};
  for (int i = 0; i < 3; ++i) _axes[i] = Place(MakeRadioButton(c, axisNames[i]), 0, i + 2);
  _gravityLock =
      Place(MakeInfoLock(c, "GravityLock", {&Att::GetGravityInfo, &Att::GetGravityAxisInfo}), 0, 0, 94);
  Guard(_gravityLock, {_gravity, _axes[0], _axes[1], _axes[2]});
  // Shows the current axis before the callbacks exist, so the selection is not taken for a user
  // change.
  SelectAxis(QORGetGravityAxis());
  auto change = [this](QORDlgObject* sender, int) { OnChange(sender); };
  AddAnalyseNotificationCB(_gravity, change);
  for (QORDlgRadioButton* axis : _axes) AddAnalyseNotificationCB(axis, change);

  // The ground, animation and sphere rows are built only above look level 1. The level is read
  // once at construction, and later setters rely on the same stored value to decide whether these
  // widgets apply.
  if (lookLevel > 1) {
    _followGround = Place(MakeCheckButton(c, "FollowGroundButton"), 1, 1);
    _followGround->SetState(QORGetFollowGroundMode() != 0);
    _height = Place(MakeFloatEditor(c, "HeightEditor", QORGetFollowGroundAltitude()), 1, 2, 30, 3);
    QORDlgLock* lock = Place(MakeInfoLock(c, "FollowGroundLock",
                                          {&Att::GetFollowGroundModeInfo, &Att::GetFollowGroundAltitudeInfo}),
                             1, 0, 94);
    Guard(lock, {_followGround, _height});
    AddAnalyseNotificationCB(_followGround, change);
    AddAnalyseNotificationCB(_height, change);

    _animation = Place(MakeCheckButton(c, "AVCheckButton"), 2, 1);
    Guard(Place(MakeInfoLock(c, "AVLock", {&Att::GetViewpointAnimationModeInfo}), 2, 0, 94), {_animation});
    AddAnalyseNotificationCB(_animation, change);

    _rotationSphere = Place(MakeCheckButton(c, "RotationSphereButton"), 3, 1);
    Guard(Place(MakeInfoLock(c, "RotationSphereLock", {&Att::GetRotationSphereModeInfo}), 3, 0, 94),
          {_rotationSphere});
    AddAnalyseNotificationCB(_rotationSphere, change);
  }
  ReleaseInternal();
}

std::string QORNavigationFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORNavigationFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Turns a stored axis into a button index: 1 gives index 0, 2 gives index 1, and 0 or any unknown
// value gives index 2, the Z button. All three buttons are then set, so exactly one is requested
// as checked.
void QORNavigationFrame::SelectAxis(int axis) {
  const int index = axis == 1 ? 0 : axis == 2 ? 1 : 2;
  for (int i = 0; i < 3; ++i) SetButtonState(_axes[i], i == index ? kChecked : kUnchecked, 0);
}

void QORNavigationFrame::OnChange(QORDlgObject* sender) {
  if (!settingCtrl) return;
  if (sender == _gravity && _gravity) {
    const bool on = _gravity->GetState();
    for (QORDlgRadioButton* axis : _axes) SetSensitivity(axis, on ? kSensitive : kInsensitive);
    SetSensitivity(_followGround, on ? kSensitive : kInsensitive);
    // The height depends on two switches, gravity and following the ground. With gravity on but
    // the second box clear, it stays grey.
    SetSensitivity(_height, on && IsChecked(_followGround) ? kSensitive : kInsensitive);
    settingCtrl->put_Gravity(ToVariantBool(on));
    return;
  }
  // The mapping here is the reverse of SelectAxis. Moving from X to Z can notify both buttons: the
  // cleared X writes nothing, and the checked Z writes 0, so the order of the two notifications
  // does not matter.
  for (int i = 0; i < 3; ++i) {
    if (sender == _axes[i] && _axes[i]) {
      // X 1, Y 2, Z 0.
      if (_axes[i]->GetState()) settingCtrl->put_GravityAxis(i == 2 ? 0 : i + 1);
      return;
    }
  }
  if (sender == _animation && _animation) {
    settingCtrl->put_ViewpointAnimationMode(ToVariantBool(_animation->GetState()));
  } else if (sender == _rotationSphere && _rotationSphere) {
    settingCtrl->put_RotationSphereMode(ToVariantBool(_rotationSphere->GetState()));
  } else if (sender == _followGround && _followGround) {
    SetSensitivity(_height, _followGround->GetState() ? kSensitive : kInsensitive);
    settingCtrl->put_FollowGroundMode(ToVariantBool(_followGround->GetState()));
  } else if (sender == _height && _height) {
    // The sign is dropped, so -1.7 becomes 1.7, but zero is accepted as a height. The stored value
    // is compared with the float form of the entry to avoid a write when nothing changed at single
    // precision, and the editor then shows the corrected number.
    const double height = std::fabs(GetEditorValue(_height));
    double current = 0;
    if (FAILED(settingCtrl->get_FollowGroundAltitude(&current)) || current != static_cast<float>(height))
      settingCtrl->put_FollowGroundAltitude(height);
    SetEditorValue(_height, height);
  }
}

void QORNavigationFrame::SetGravity(int flag) {
  if (!_gravity) return;
  SetButtonState(_gravity, flag ? kChecked : kUnchecked, 0);
  if (!_axes[0] || !_axes[1] || !_axes[2] || !_followGround || !_height) return;
  // A locked setting keeps the dependent widgets grey even when gravity is on. The height also
  // needs the ground button checked, so it is worth showing that mode before calling this method.
  const bool on = flag && LockSensitivity(_gravityLock) == kSensitive;
  for (QORDlgRadioButton* axis : _axes) SetSensitivity(axis, on ? kSensitive : kInsensitive);
  SetSensitivity(_followGround, on ? kSensitive : kInsensitive);
  SetSensitivity(_height, on && _followGround->GetState() ? kSensitive : kInsensitive);
}

void QORNavigationFrame::SetGravityAxis(int axis) { SelectAxis(axis); }

// Only 1 counts as on here; other nonzero values clear the button, unlike the setters that test
// for any nonzero flag.
void QORNavigationFrame::SetFollowGroundMode(int flag) {
  SetButtonState(_followGround, flag == 1 ? kChecked : kUnchecked, 0);
}

void QORNavigationFrame::SetFollowGroundAltitude(float value) { SetEditorValue(_height, value); }

void QORNavigationFrame::SetViewpointAnimationMode(int flag) {
  // The button was created only above look level 1, so below that there is nothing to update.
  if (lookLevel > 1) SetButtonState(_animation, flag ? kChecked : kUnchecked, 0);
}

void QORNavigationFrame::SetRotationSphereMode(int flag) {
  if (lookLevel > 1) SetButtonState(_rotationSphere, flag ? kChecked : kUnchecked, 0);
}
