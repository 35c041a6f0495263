// The display options, static batching, projection type, picking and
// miscellaneous option frames.
#include "QORViewer.h"
#include "QORVisualizationSettingAccessors.h"
#include "frames/QORAccuratePickingFrame.h"
#include "frames/QORMiscellaneousFrame.h"
#include "frames/QORVisuDisplayOptionsFrame.h"
#include "frames/QORVisuProjectionTypeFrame.h"
#include "frames/QORVisuStaticBatchingFrame.h"

using Att = QORIVizVisualizationSettingAtt;

// ---- current-scale display ------------------------------------------------

QORVisuDisplayOptionsFrame::QORVisuDisplayOptionsFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  // Without a setting controller the constructor stops here and no widget is built. Once the call
  // has succeeded, each way out goes through ReleaseInternal, including the early return for a
  // missing container.
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("VisuDisplayOptionsFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock =
      Place(MakeInfoLock(c, "DisplayCurrentScale", {&Att::GetDisplayCurrentScaleInfo}), 0, 0, 94);
  // The radio buttons exist only when the lock could be made, so the other methods can meet this
  // frame without them. A current value other than 0 or 1 selects neither button.
  if (lock) {
    _on = Place(MakeRadioButton(c, "On"), 0, 1);
    _off = Place(MakeRadioButton(c, "Off"), 0, 2);
    Guard(lock, {_on, _off});
    displayCurrentScale = QORGetDisplayCurrentScale();
    if (displayCurrentScale == 1) _on->SetState(true);
    if (displayCurrentScale == 0) _off->SetState(true);
    // One callback covers both buttons because it reads the state of _on: checked gives 1,
    // unchecked gives 0. It is attached after the initial SetState calls, so filling in the
    // current value does not run it. The new value goes to the setting first and then straight to
    // the open viewers.
    AddAnalyseNotificationCB(_on, [this](QORDlgObject*, int) {
      displayCurrentScale = _on->GetState() ? 1 : 0;
      if (settingCtrl) settingCtrl->put_DisplayCurrentScale(ToVariantBool(displayCurrentScale));
      PushToViewers(displayCurrentScale);
    });
  }
  ReleaseInternal();
}

// Depth counts steps up the class chain. Depth 0 answers with this class's own name, and depth 2
// calls the base with 1, so each level subtracts one until a class sees 0.
std::string QORVisuDisplayOptionsFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORVisuDisplayOptionsFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Applies the value to open viewers of the 3D navigation kind and passes over the rest.
// InitViewerClassList has to come first because it starts the walk that GetNextClassElement
// continues until it returns null. A nonzero value turns the scale on.
void QORVisuDisplayOptionsFrame::PushToViewers(int value) {
  QORViewer::InitViewerClassList();
  while (QORViewer* viewer = QORViewer::GetNextClassElement())
    if (viewer->IsAKindOf("QORNavigation3DViewer"))
      viewer->GetVizViewer()->SetCurrentScaleDisplay(value != 0);
}

// Brings the buttons and the viewers in line with a given value without writing the setting
// itself. With 1, _on is checked and _off cleared; with 0 it is the reverse. Other values leave
// the buttons as they were, though the value is still stored and passed to the viewers.
void QORVisuDisplayOptionsFrame::SetDisplayCurrentScale(int value) {
  displayCurrentScale = value;
  if (value == 1 || value == 0) {
    SetButtonState(_on, value == 1 ? kChecked : kUnchecked, 0);
    SetButtonState(_off, value == 0 ? kChecked : kUnchecked, 0);
  }
  PushToViewers(value);
}

// ---- static batching ------------------------------------------------------

QORVisuStaticBatchingFrame::QORVisuStaticBatchingFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("StaticBatchingFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock = Place(MakeInfoLock(c, "_VisuStaticBatchLock", {&Att::GetStaticBatchingModeInfo}), 0, 0);
  _batch = Place(MakeCheckButton(c, "BatchCheckButton"), 0, 1);
  Guard(lock, {_batch});
  // The callback reads the button when it runs, so the state written is the one after the user's
  // click. The controller is tested on each call because the callback outlives the constructor.
  AddAnalyseNotificationCB(_batch, [this](QORDlgObject*, int) {
    if (settingCtrl) settingCtrl->put_StaticBatchingMode(ToVariantBool(_batch->GetState()));
  });
  ReleaseInternal();
}

std::string QORVisuStaticBatchingFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORVisuStaticBatchingFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Display only: the check button follows the flag, nonzero meaning checked, and the setting is
// written from the button's callback instead.
void QORVisuStaticBatchingFrame::SetStaticBatchingMode(int flag) {
  SetButtonState(_batch, flag ? kChecked : kUnchecked, 0);
}

// ---- projection type ------------------------------------------------------

namespace {
// The same key, "ProjectionType.Default", serves the reads, the lock information and the write.
// Keeping it in one place stops the lock from describing a different setting than the one being
// stored.
const QORString kProjectionKey = QORString("ProjectionType.") + QORString("Default");
}  // namespace

QORVisuProjectionTypeFrame::QORVisuProjectionTypeFrame(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {
  // This frame derives from QORDlgFrame directly and talks to a settings repository, where its
  // neighbours use a setting controller. If the repository is not available, no header or buttons
  // are created.
  _repository = QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
  if (!_repository) return;
  auto* header = new QORDlgToolsOptionsFrame(this, "VisuDisplayOptionsFrame", "", 1);
  header->SetGridConstraints(0, 0, 1, 1, 30);
  SetGridColumnResizable(0);
  QORDlgFrame* c = header->GetOptionsContainer();
  if (!c) return;
  int32_t value = 0;
  // ReadSetting has to report exactly one value read. Any other result puts value back to 0, so a
  // missing or unreadable setting selects the parallel projection whatever the call left in the
  // variable.
  if (_repository->ReadSetting(kProjectionKey.CastToCharPtr(), &value, 1) != 1) value = 0;
  QORSettingInfo info;
  _repository->GetInfo(kProjectionKey.CastToCharPtr(), info);
  auto* lock = new QORDlgLock(c, "ProjectionTypeLock", info, 0);
  lock->SetGridConstraints(0, 0, 1, 1, 30);
  _parallel = new QORDlgRadioButton(c, "Parallel", 0);
  _parallel->SetGridConstraints(0, 1, 1, 1, 30);
  _perspective = new QORDlgRadioButton(c, "Perspective", 0);
  _perspective->SetGridConstraints(0, 2, 1, 1, 30);
  lock->Associate(_parallel);
  lock->Associate(_perspective);
  // The stored choice is shown before the callback is attached below, so opening the page does not
  // write the setting back.
  Select(value);
  // Listening to _perspective is enough to know both choices: its state yields 1 when checked and
  // 0 when parallel has taken over. The value is copied to an int32_t because WriteSetting takes
  // the address of the data, here a single element.
  _perspective->SetCallback([this](QORDlgObject*) {
    projectionType = _perspective->GetState() ? 1 : 0;
    const int32_t stored = projectionType;
    // A refused write leaves the buttons as the user set them.
    _repository->WriteSetting(kProjectionKey.CastToCharPtr(), &stored, 1);
  });
}

QORVisuProjectionTypeFrame::~QORVisuProjectionTypeFrame() = default;

std::string QORVisuProjectionTypeFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORVisuProjectionTypeFrame" : QORDlgFrame::GetResourceName(depth - 1);
}

// Reduces the value to 0 or 1 before storing it, so 5 is kept as 1 and shows perspective. Both
// buttons are set explicitly to opposite states, and each is tested first because the constructor
// may have returned before creating them.
void QORVisuProjectionTypeFrame::Select(int value) {
  projectionType = value != 0 ? 1 : 0;
  if (_perspective) _perspective->SetState(value != 0);
  if (_parallel) _parallel->SetState(value == 0);
}

// Reads the repository again and redisplays the result, dropping what the buttons showed before.
// With no repository or a failed read it falls back to 0, parallel, which is the same default the
// constructor uses.
void QORVisuProjectionTypeFrame::RefreshProjectionType() {
  int32_t value = 0;
  if (!_repository || _repository->ReadSetting(kProjectionKey.CastToCharPtr(), &value, 1) != 1) value = 0;
  Select(value);
}

// ---- picking --------------------------------------------------------------

QORAccuratePickingFrame::QORAccuratePickingFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("AccuratePickingFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  QORDlgLock* lock = Place(MakeInfoLock(c, "PickingWindowSizeLock", {&Att::GetPickingWindowSizeInfo}), 0, 0);
  QORDlgLabel* label = Place(MakeLabel(c, "PickingWindowSizeLabel"), 0, 1);
  // The numbers are minimum 1, maximum 100 and 99 steps between them, which makes each step (100 -
  // 1) / 99 = 1. The last argument, 4, is the starting value.
  _pickingSpinner = Place(MakeSpinner(c, "PickingWindowSizeSpinner", 1, 100, 99, "%3.f", 3, 4), 0, 2);
  Guard(lock, {label, _pickingSpinner});
  lock = Place(MakeInfoLock(c, "AccuratePickingLock", {&Att::GetAccuratePickingModeInfo}), 1, 0);
  _accurate = Place(MakeCheckButton(c, "AccuratePicking"), 1, 1);
  Guard(lock, {_accurate});
  // This lock is kept in a member because the accurate spinner is switched on and off later, and
  // each time the code must ask whether the lock still allows it.
  _accurateSizeLock =
      Place(MakeInfoLock(c, "AccuratePickingWindowSizeLock", {&Att::GetAccuratePickingWindowSizeInfo}), 2, 0);
  label = Place(MakeLabel(c, "AccuratePickingWindowSizeLabel"), 2, 1);
  // The upper bound is the current picking window size, not a constant, since the accurate window
  // may not be larger than the ordinary one. SetAccurateRange repeats the same calculation
  // whenever that size changes.
  _accurateSpinner = Place(MakeSpinner(c, "AccuratePickingWindowSizeSpinner", 1, pickingWindowSize,
                                       pickingWindowSize - 1, "%3.f", 3, 1),
                           2, 2);
  Guard(_accurateSizeLock, {label, _accurateSpinner});
  // The spinner starts greyed out and becomes usable when accurate picking is switched on, through
  // OnAccuratePicking or SetAccuratePickingMode.
  SetSensitivity(_accurateSpinner, kInsensitive);
  AddAnalyseNotificationCB(_pickingSpinner, [this](QORDlgObject*, int) { OnPickingSize(); });
  AddAnalyseNotificationCB(_accurateSpinner, [this](QORDlgObject*, int) { OnAccurateSize(); });
  AddAnalyseNotificationCB(_accurate, [this](QORDlgObject*, int) { OnAccuratePicking(); });
  ReleaseInternal();
}

std::string QORAccuratePickingFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORAccuratePickingFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Keeps one step per unit: for a size of 8 the range is 1 to 8 in 7 steps.
void QORAccuratePickingFrame::SetAccurateRange(int size) {
  if (_accurateSpinner) _accurateSpinner->SetRange(1, size, size - 1);
}

// Limits the typed size to 1 to 100, then pulls the accurate size down if it no longer fits. With
// an accurate size of 6 and a new size of 4, the range becomes 1 to 4 and the accurate spinner is
// set to 4 and notified. pickingWindowSize must be updated before that notification, because
// OnAccurateSize limits its value against it.
void QORAccuratePickingFrame::OnPickingSize() {
  if (!_pickingSpinner) return;
  int size = static_cast<int>(_pickingSpinner->GetValue());
  if (size <= 0) size = 1;
  if (size > 100) size = 100;
  pickingWindowSize = size;
  SetAccurateRange(size);
  if (size < accurateWindowSize && _accurateSpinner) {
    // The accurate spinner's own callback stores and writes the new size.
    _accurateSpinner->SetCurrentValue(size);
    _accurateSpinner->SendNotification();
  }
  _pickingSpinner->SetCurrentValue(size);
  if (settingCtrl) settingCtrl->put_PickingWindowSize(size);
}

// The limit is pickingWindowSize, so with a picking size of 4 an entry of 9 is stored as 4. The
// spinner is set again afterwards so that it shows the value that was really kept and written.
void QORAccuratePickingFrame::OnAccurateSize() {
  if (!_accurateSpinner) return;
  int size = static_cast<int>(_accurateSpinner->GetValue());
  if (size <= 0) size = 1;
  if (size > pickingWindowSize) size = pickingWindowSize;
  accurateWindowSize = size;
  _accurateSpinner->SetCurrentValue(size);
  if (settingCtrl) settingCtrl->put_AccuratePickingWindowSize(size);
}

void QORAccuratePickingFrame::OnAccuratePicking() {
  if (!_accurate) return;
  if (_accurate->GetState()) {
    accuratePicking = 1;
    // Checking the box is not enough to free the spinner: the lock on the accurate size must allow
    // it too. The mode itself is written below in either case.
    if (LockSensitivity(_accurateSizeLock) == kSensitive) SetSensitivity(_accurateSpinner, kSensitive);
  } else {
    accuratePicking = 0;
    SetSensitivity(_accurateSpinner, kInsensitive);
  }
  if (settingCtrl) settingCtrl->put_AccuratePickingMode(ToVariantBool(accuratePicking));
}

// Applies the same 1 to 100 limits as the user callback but leaves the setting and the accurate
// size alone. Call it before SetAccuratePickingWindowSize, which measures its argument against the
// size stored here; in the other order a valid accurate size could be cut to the old limit.
void QORAccuratePickingFrame::SetPickingWindowSize(int size) {
  if (size <= 0) size = 1;
  if (size > 100) size = 100;
  pickingWindowSize = size;
  SetAccurateRange(size);
  if (_pickingSpinner) _pickingSpinner->SetCurrentValue(size);
}

void QORAccuratePickingFrame::SetAccuratePickingWindowSize(int size) {
  if (size <= 0) size = 1;
  if (size > pickingWindowSize) size = pickingWindowSize;
  accurateWindowSize = size;
  if (_accurateSpinner) _accurateSpinner->SetCurrentValue(size);
}

void QORAccuratePickingFrame::SetAccuratePickingMode(int flag) {
  if (!_accurate || !_accurateSpinner) return;
  SetButtonState(_accurate, flag ? kChecked : kUnchecked, 0);
  SetSensitivity(_accurateSpinner, flag ? kSensitive : kInsensitive);
  // The lock has the last word. The line above follows the flag, and this one greys the spinner
  // again when the setting is locked.
  if (LockSensitivity(_accurateSizeLock) != kSensitive) SetSensitivity(_accurateSpinner, kInsensitive);
}

// ---- miscellaneous --------------------------------------------------------

QORMiscellaneousFrame::QORMiscellaneousFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("MiscellaneousFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  // One lock stands for both the isoparametric mode and the number, so a restriction reported for
  // this pair covers the check button, the label and the spinner together.
  _isoparLock =
      Place(MakeInfoLock(c, "IsoparLock", {&Att::GetIsoparGenerationModeInfo, &Att::GetNbIsoparsInfo}), 0, 0);
  _isopar = Place(MakeCheckButton(c, "PerfoIsopar"), 0, 1);
  QORDlgLabel* label = Place(MakeLabel(c, "PerfoNbIsoparsLabel"), 1, 1);
  _nbIsopars = Place(MakeSpinner(c, "PerfoNbIsopars", 0, 10, 10, "%3.f", 3, 1), 1, 2);
  Guard(_isoparLock, {_isopar, label, _nbIsopars});
  SetSensitivity(_nbIsopars, kInsensitive);
  QORDlgLock* lock = Place(MakeInfoLock(c, "TwoSideLock", {&Att::GetTwoSideLightingModeInfo}), 2, 0);
  _twoSide = Place(MakeCheckButton(c, "TwoSideLighting"), 2, 1);
  _twoSide->SetState(true);
  Guard(lock, {_twoSide});
  // Row 4 is built only when the new quality management is inactive, so _disableOutlines may have
  // no widget behind it. OnChange tests the pointer before using it for that reason.
  if (!QORVisBaseEnv::IsNewQualityMgtActive()) {
    lock = Place(MakeInfoLock(c, "DynOutlineLock", {&Att::GetOutlinesDynamicInfo}), 4, 0);
    _disableOutlines = Place(MakeCheckButton(c, "DisableDynOutlines"), 4, 1);
    Guard(lock, {_disableOutlines});
  }
  for (QORDlgObject* w :
       std::initializer_list<QORDlgObject*>{_isopar, _nbIsopars, _twoSide, _disableOutlines})
    AddAnalyseNotificationCB(w, [this](QORDlgObject* sender, int) { OnChange(sender); });
  ReleaseInternal();
}

std::string QORMiscellaneousFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORMiscellaneousFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

// Finds the setting to write by comparing the sender with each widget. The extra test of the
// member keeps a null sender from matching a widget that was not created.
void QORMiscellaneousFrame::OnChange(QORDlgObject* sender) {
  if (!settingCtrl) return;
  if (sender == _isopar && _isopar) {
    const bool on = _isopar->GetState();
    settingCtrl->put_IsoparGenerationMode(ToVariantBool(on));
    SetSensitivity(_nbIsopars, on && LockSensitivity(_isoparLock) == kSensitive ? kSensitive : kInsensitive);
    // The count is written along with the mode, so the stored number agrees with the spinner even
    // if the user never touched it.
    if (_nbIsopars) settingCtrl->put_NbIsopars(static_cast<long>(_nbIsopars->GetValue()));
  } else if (sender == _nbIsopars && _nbIsopars) {
    settingCtrl->put_NbIsopars(static_cast<long>(_nbIsopars->GetValue()));
  } else if (sender == _twoSide && _twoSide) {
    settingCtrl->put_TwoSideLightingMode(ToVariantBool(_twoSide->GetState()));
  } else if (sender == _disableOutlines && _disableOutlines) {
    // The button says the opposite of the setting: checked means disable, so it writes
    // VARIANT_FALSE, and unchecked writes VARIANT_TRUE. SetOutlinesDynamic makes the same
    // inversion in the other direction.
    settingCtrl->put_OutlinesDynamic(_disableOutlines->GetState() ? VARIANT_FALSE : VARIANT_TRUE);
  }
}

void QORMiscellaneousFrame::SetIsoparGenerationMode(int flag) {
  SetButtonState(_isopar, flag ? kChecked : kUnchecked, 0);
  SetSensitivity(_nbIsopars, flag && LockSensitivity(_isoparLock) == kSensitive ? kSensitive : kInsensitive);
}

void QORMiscellaneousFrame::SetNbIsopars(int count) {
  if (_nbIsopars) _nbIsopars->SetCurrentValue(count);
}

void QORMiscellaneousFrame::SetTwoSideLightingMode(int flag) {
  SetButtonState(_twoSide, flag ? kChecked : kUnchecked, 0);
}

// Only the value 1 clears the button; 0 or any other number checks it.
void QORMiscellaneousFrame::SetOutlinesDynamic(int value) {
  SetButtonState(_disableOutlines, value == 1 ? kUnchecked : kChecked, 0);
}
