// The fly and walk, mouse speed and rotation angle option frames.
#include <algorithm>
#include <cmath>

#include "QORCommandHeader.h"
#include "QORVisualizationSettingWriters.h"
#include "frames/QORFlyAndWalkFrame.h"

using Att = QORIVizVisualizationSettingAtt;

// ---- fly and walk ---------------------------------------------------------

QORFlyAndWalkFrame::QORFlyAndWalkFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("FlyAndWalkFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  _mouseFree = Place(MakeCheckButton(c, "MouseFreeButton"), 1, 1);
  Guard(Place(MakeInfoLock(c, "LockMouseFree", {&Att::GetMouseFreeModeInfo}), 1, 0, 94), {_mouseFree});
  _navigIcon = Place(MakeCheckButton(c, "NavigIconButton"), 0, 1);
  Guard(Place(MakeInfoLock(c, "LockNavigIcon", {&Att::GetNavigIconModeInfo}), 0, 0, 94), {_navigIcon});

  _fly = Place(MakeCheckButton(c, "FlyCheckButton"), 2, 1);
  // Three settings share this lock: the collision mode, its type and the sphere radius. It is a
  // member so that SetFlyCollisionMode can consult it before enabling the widgets that depend on
  // it.
  _collisionLock = Place(MakeInfoLock(c, "LockFlyCollisionMode",
                                      {&Att::GetFlyCollisionModeInfo, &Att::GetFlyCollisionTypeInfo,
                                       &Att::GetFlyCollisionSphereRadiusInfo}),
                         2, 0, 94);
  QORDlgFrame* collision = Place(MakeSubFrame(c, "CollisionTypeFrame", 0xC0001), 3, 1);
  _point = Place(MakeRadioButton(collision, "PointCollisionButton"), 1, 0);
  _sphere = Place(MakeRadioButton(collision, "SphereCollisionButton"), 2, 0);
  _radius = Place(MakeFloatEditor(collision, "SphereRadiusEditor", QORGetFlyCollisionSphereRadius()), 2, 1);
  const int type = QORGetFlyCollisionType();
  // Type 0 selects the point and type 1 the sphere; another value selects neither. These states
  // are set before the callbacks are attached, so showing them writes nothing.
  _point->SetState(type == 0);
  _sphere->SetState(type == 1);
  Guard(_collisionLock, {_fly, _point, _sphere, _radius});
  // The collision widgets and the two speed buttons share this callback, and OnFly tells them
  // apart by the sender. The slider and the two independent check buttons have their own, since
  // each just writes one value.
  auto fly = [this](QORDlgObject* sender, int) { OnFly(sender); };
  for (QORDlgObject* w : std::initializer_list<QORDlgObject*>{_fly, _point, _sphere, _radius})
    AddAnalyseNotificationCB(w, fly);
  AddAnalyseNotificationCB(_mouseFree, [this](QORDlgObject*, int) {
    if (settingCtrl) settingCtrl->put_MouseFreeMode(ToVariantBool(_mouseFree->GetState()));
  });
  AddAnalyseNotificationCB(_navigIcon, [this](QORDlgObject*, int) {
    if (settingCtrl) settingCtrl->put_NavigIconMode(ToVariantBool(_navigIcon->GetState()));
  });

  QORDlgFrame* speed = Place(MakeSubFrame(c, "SpeedFrame", 0xC0001), 4, 1);
  QORDlgLabel* label = Place(MakeLabel(speed, "SpeedLabel"), 2, 0, 126);
  _automatic = Place(MakeRadioButton(speed, "AutomaticSpeed"), 2, 1, 126);
  _custom = Place(MakeRadioButton(speed, "CustomSpeed"), 2, 2, 126);
  _speed = Place(MakeSlider(speed, "CustomSlider", 0, 1000, 1000, 0, QORGetFlySpeed()), 2, 3, 126);
  const bool custom = QORGetFlySpeedMode() != 0;
  _custom->SetState(custom);
  _automatic->SetState(!custom);
  _speedLock =
      Place(MakeInfoLock(c, "LockFlySpeed", {&Att::GetFlySpeedModeInfo, &Att::GetFlySpeedInfo}), 4, 0, 94);
  Guard(_speedLock, {label, _automatic, _custom, _speed});
  // The slider needs two conditions at once: the custom mode and a lock that allows changes. It
  // comes after Guard so that this narrower rule is applied last.
  SetSensitivity(_speed, custom && LockSensitivity(_speedLock) == kSensitive ? kSensitive : kInsensitive);
  AddAnalyseNotificationCB(_automatic, fly);
  AddAnalyseNotificationCB(_custom, fly);
  AddAnalyseNotificationCB(_speed, [this](QORDlgObject*, int) {
    if (settingCtrl) settingCtrl->put_FlySpeed(static_cast<long>(_speed->GetCurrentValue()));
  });
  ReleaseInternal();
}

std::string QORFlyAndWalkFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORFlyAndWalkFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Each branch writes the setting for its sender and then adjusts the widgets that depend on it.
// Widgets are compared together with a null test, so a frame that was only partly built cannot
// match a null sender.
void QORFlyAndWalkFrame::OnFly(QORDlgObject* sender) {
  if (!settingCtrl) return;
  if (sender == _fly && _fly) {
    const bool on = _fly->GetState();
    settingCtrl->put_FlyCollisionMode(ToVariantBool(on));
    SetSensitivity(_point, on ? kSensitive : kInsensitive);
    SetSensitivity(_sphere, on ? kSensitive : kInsensitive);
    // The radius has meaning only for the sphere, so it stays grey when collision is on but the
    // point is selected.
    SetSensitivity(_radius, on && IsChecked(_sphere) ? kSensitive : kInsensitive);
  } else if (sender == _automatic && _automatic) {
    // The automatic button writes its mode only when it becomes checked. When it is cleared it
    // just frees the slider, and the custom button's branch writes mode 1.
    if (_automatic->GetState()) {
      settingCtrl->put_FlySpeedMode(0);
      SetSensitivity(_speed, kInsensitive);
    } else {
      SetSensitivity(_speed, kSensitive);
    }
  } else if (sender == _custom && _custom) {
    // The two speed commands follow the custom mode: they become available when it is on and
    // unavailable when it is off. Either header may be absent from the list, so the loop below
    // skips nulls.
    QORCommandHeader* more = QORCommandHeader::GetHeaderFromList("MoreSpeed", 1);
    QORCommandHeader* less = QORCommandHeader::GetHeaderFromList("LessSpeed", 1);
    const bool on = _custom->GetState();
    settingCtrl->put_FlySpeedMode(on ? 1 : 0);
    SetSensitivity(_speed, on ? kSensitive : kInsensitive);
    for (QORCommandHeader* header : {more, less}) {
      if (!header) continue;
      if (on)
        header->BecomeAvailable();
      else
        header->BecomeUnavailable();
    }
  } else if (sender == _point && _point) {
    if (_point->GetState()) {
      settingCtrl->put_FlyCollisionType(0);
      SetSensitivity(_radius, kInsensitive);
    } else {
      SetSensitivity(_radius, kSensitive);
    }
  } else if (sender == _sphere && _sphere) {
    if (_sphere->GetState()) {
      settingCtrl->put_FlyCollisionType(1);
      SetSensitivity(_radius, kSensitive);
    } else {
      SetSensitivity(_radius, kInsensitive);
    }
  } else if (sender == _radius && _radius) {
    // The radius is made positive and nonzero before use: -2.5 becomes 2.5 and 0 becomes 1.
    double radius = std::fabs(GetEditorValue(_radius));
    if (radius == 0) radius = 1;
    double current = 0;
    // Writes only when the radius really changed or the current one cannot be read. The entry is
    // rounded to float for the comparison because a value held in single precision would differ
    // from the typed double: 0.1 becomes about 0.100000001 as a float.
    if (FAILED(settingCtrl->get_FlyCollisionSphereRadius(&current)) || current != static_cast<float>(radius))
      settingCtrl->put_FlyCollisionSphereRadius(radius);
    // The editor is refreshed even when nothing was written, so that a corrected entry such as
    // -2.5 does not stay on screen.
    SetEditorValue(_radius, radius);
  }
}

void QORFlyAndWalkFrame::SetMouseFreeMode(int flag) {
  SetButtonState(_mouseFree, flag ? kChecked : kUnchecked, 0);
}
void QORFlyAndWalkFrame::SetNavigIconMode(int flag) {
  SetButtonState(_navigIcon, flag ? kChecked : kUnchecked, 0);
}

// Shows the mode and works out which widgets may be used. The point and sphere need the flag and
// an open lock; the radius also needs the sphere to be selected, so the type should be shown
// before this is called.
void QORFlyAndWalkFrame::SetFlyCollisionMode(int flag) {
  if (!_fly) return;
  SetButtonState(_fly, flag ? kChecked : kUnchecked, 0);
  if (!_point || !_sphere || !_radius) return;
  const bool on = flag && LockSensitivity(_collisionLock) == kSensitive;
  SetSensitivity(_point, on ? kSensitive : kInsensitive);
  SetSensitivity(_sphere, on ? kSensitive : kInsensitive);
  SetSensitivity(_radius, on && _sphere->GetState() ? kSensitive : kInsensitive);
}

void QORFlyAndWalkFrame::SetFlyCollisionType(int type) {
  SetButtonState(_point, type == 1 ? kUnchecked : kChecked, 0);
}

void QORFlyAndWalkFrame::SetFlyCollisionSphereRadius(float value) { SetEditorValue(_radius, value); }

// Zero means automatic and any other mode means custom. Unlike most display setters here, it also
// updates the setting, but only when the mode differs from the current one. If the custom button
// or the slider is missing, it returns before that update.
void QORFlyAndWalkFrame::SetFlySpeedMode(int mode) {
  SetButtonState(_automatic, mode == 0 ? kChecked : kUnchecked, 0);
  SetButtonState(_custom, mode == 0 ? kUnchecked : kChecked, 0);
  if (!_custom || !_speed) return;
  SetSensitivity(_speed, mode != 0 && LockSensitivity(_speedLock) == kSensitive ? kSensitive : kInsensitive);
  if (mode != QORGetFlySpeedMode()) QORSetFlySpeedMode(mode);
}

void QORFlyAndWalkFrame::SetFlySpeed(int speed) {
  // Out of range speeds are moved to the nearest end, so 1500 becomes 1000 and -5 becomes 0. Both
  // the slider and the comparison with the current setting use the limited value.
  speed = std::clamp(speed, 0, 1000);
  if (!_speed) return;
  _speed->SetCurrentValue(speed);
  if (speed != QORGetFlySpeed()) QORSetFlySpeed(speed);
}

// ---- mouse speed ----------------------------------------------------------

QORMouseSpeedFrame::QORMouseSpeedFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("MouseSpeedFrame");
  // A missing container just skips the widgets, which lets ReleaseInternal be called from a single
  // place at the end.
  if (c) {
    QORDlgLock* lock =
        Place(MakeInfoLock(c, "LockMouseSpeedValue", {&Att::GetMouseSpeedValueInfo}), 0, 0, 94);
    _slider = Place(MakeSlider(c, "MouseSpeedSlider", 0, 100, 20, 0, QORGetMouseSpeedValue()), 0, 1);
    Guard(lock, {_slider});
    AddAnalyseNotificationCB(_slider, [this](QORDlgObject*, int) {
      if (settingCtrl) settingCtrl->put_MouseSpeedValue(static_cast<long>(_slider->GetCurrentValue()));
    });
  }
  ReleaseInternal();
}

std::string QORMouseSpeedFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORMouseSpeedFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORMouseSpeedFrame::SetMouseSpeedValue(int value) {
  // The limits match the slider's own range, so a stored 130 is shown as 100.
  if (_slider) _slider->SetCurrentValue(std::clamp(value, 0, 100));
}

// ---- rotation angle -------------------------------------------------------

QORRotationAngleFrame::QORRotationAngleFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("RotationAngleFrame");
  if (c) {
    QORDlgLock* lock =
        Place(MakeInfoLock(c, "LockRotationAngle", {&Att::GetKeyboardRotationAngleValueInfo}), 0, 0, 94);
    // The range 0 to 360 is divided into 360 steps, so each click changes the angle by 1. The
    // current setting supplies the starting value.
    _spinner = Place(
        MakeSpinner(c, "RotationAngleSlider", 0, 360, 360, "%.0f", 3, QORGetKeyboardRotationAngleValue()), 0,
        1);
    Guard(lock, {_spinner});
    AddAnalyseNotificationCB(_spinner, [this](QORDlgObject*, int) {
      if (settingCtrl) settingCtrl->put_KeyboardRotationAngleValue(static_cast<long>(_spinner->GetValue()));
    });
  }
  ReleaseInternal();
}

std::string QORRotationAngleFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORRotationAngleFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Angles are limited, not wrapped around: 370 is shown as 360 rather than 10, and -15 as 0.
void QORRotationAngleFrame::SetKeyboardRotationAngleValue(int value) {
  if (_spinner) _spinner->SetCurrentValue(std::clamp(value, 0, 360));
}
