// The accuracy and level-of-detail option frames.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "QORDlgLook.h"
#include "QOREnvironment.h"
#include "QORViewer.h"  // QORVisBaseEnv
#include "QORVisualizationSettingAccessors.h"
#include "frames/QORAccuracyFrame.h"
#include "frames/QORLODFrame.h"

using Att = QORIVizVisualizationSettingAtt;

namespace {
constexpr uint32_t kPolygonAttribute = 0xFD040400;
constexpr uint32_t kReferenceAttribute = (kPolygonAttribute & 0x00FFFFFF) | 0xFF000000;
constexpr uint32_t kAttributeSecond = 255;
constexpr double kRadius = 10;
}  // namespace

// ---- accuracy -------------------------------------------------------------

QORAccuracyFrame::QORAccuracyFrame(QORDlgObject* parent, const char* name, int style, int dimension)
    : QORVisOptionFrame(parent, name, style), is2D(dimension == 1) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("AccuracyFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  const bool fine = Fine();
  _prop = Place(MakeRadioButton(c, "PropRadioButton"), 0, 1, 22);
  _fix = Place(MakeRadioButton(c, "FixRadioButton"), 1, 1);
  _slider = fine ? MakeSlider(c, "AccuracySlider", 0.001, 1, 999, 3, proportional)
                 : MakeSlider(c, "AccuracySlider", 0.01, 1, 99, 2, proportional);
  Place(_slider, 0, 2, 94);
  _spinner = fine ? MakeSpinner(c, "AccuracySpinner", 0.001, 10, 999, "%6.3f", 5, fixed)
                  : MakeSpinner(c, "AccuracySpinner", 0.01, 10, 999, "%5.2f", 4, fixed);
  Place(_spinner, 1, 2, 94);

  _viewer = Place(new QOR2DViewer(c, "AccuracyViewer", 0xC0000, 100, 100), 0, 3, 30, 1, 2);
  _viewer->SetGraduatedBackground(false);
  int r = 0, g = 0, b = 0;
  QORDlgGetSystemColor(15, r, g, b);
  _viewer->SetBackgroundColor(r / 255.0f, g / 255.0f, b / 255.0f);
  _viewer->GetColorMap()->SetColor(254, r / 255.0f, g / 255.0f, b / 255.0f);
  _referenceRep = std::make_unique<QOR2DRep>();
  _currentRep = std::make_unique<QOR2DRep>();
  const std::vector<float> reference = PolygonOfHalfAngle(std::acos(fine ? 0.9999 : 0.999));
  _referenceRep->AddGP(QOR2DLineGP(reference.data(), static_cast<int>(reference.size() / 2), 1, 2),
                       {kReferenceAttribute, kAttributeSecond});
  _viewer->AddRep(_referenceRep.get());
  _viewer->AddRep(_currentRep.get());
  _viewer->SetViewBox(-12, 12, -12, 12);

  QORDlgLock* lock = nullptr;
  if (is2D) {
    lock = MakeInfoLock(c, "AccLock",
                        {&Att::GetViz2DAccuracyModeInfo, &Att::GetViz2DProportionnalAccuracyInfo,
                         &Att::GetViz2DFixedAccuracyInfo});
    Place(lock, 0, 0, 30, 1, 2);
  } else {
    lock = MakeInfoLock(c, "AccLock",
                        {&Att::GetViz3DAccuracyModeInfo, &Att::GetViz3DProportionnalAccuracyInfo,
                         &Att::GetViz3DFixedAccuracyInfo, &Att::GetViz3DCurveAccuracyInfo});
    Place(lock, 0, 0, 30, 1, 3);
    Place(MakeLabel(c, "CurveLabel"), 2, 1, 94);
    _curveSlider = Place(MakeSlider(c, "AccCurveSlider", 0.1, 1, 90, 2, curve), 2, 2, 94);
    Place(MakeLabel(c, "CurveLabelEnd"), 2, 3, 94);
    QORDlgLock* meshLock = Place(MakeInfoLock(c, "OptimMeshLock", {&Att::GetOptimizedMeshModeInfo}), 3, 0);
    _optimMesh = Place(MakeCheckButton(c, "OptimMeshCheckB"), 3, 1, 2, 3);
    Guard(meshLock, {_optimMesh});
  }
  Guard(lock, {c});

  DrawAccuracyPolygon(proportional);
  AddAnalyseNotificationCB(
      _prop, [this](QORDlgObject* s, int) { OnMode(s); }, 0);
  AddAnalyseNotificationCB(
      _fix, [this](QORDlgObject* s, int) { OnMode(s); }, 1);
  AddAnalyseNotificationCB(_slider, [this](QORDlgObject*, int) { OnProportional(); });
  AddAnalyseNotificationCB(_spinner, [this](QORDlgObject*, int) { OnFixed(); });
  AddAnalyseNotificationCB(_curveSlider, [this](QORDlgObject*, int) { OnCurve(); });
  AddAnalyseNotificationCB(_optimMesh, [this](QORDlgObject*, int) { OnOptimizedMesh(); });
  ReleaseInternal();
}

QORAccuracyFrame::~QORAccuracyFrame() {
  // The viewer goes with the widget tree after this; it must not keep the
  // representations destroyed here.
  if (_viewer) {
    _viewer->RemoveRep(_referenceRep.get());
    _viewer->RemoveRep(_currentRep.get());
  }
  _currentPolygon = nullptr;
}

std::string QORAccuracyFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORAccuracyFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

bool QORAccuracyFrame::Fine() const { return !is2D && QORGetEnv("QOR_ALLOWED_ACCURACY_10-3") != nullptr; }

std::vector<float> QORAccuracyFrame::PolygonOfHalfAngle(double halfAngle) {
  int n = halfAngle > 0 ? static_cast<int>(std::numbers::pi / halfAngle + 0.5) : 3;
  n = std::max(n, 3);
  std::vector<float> xy;
  xy.reserve(2 * static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    const double a = (2 * k - 1) * std::numbers::pi / n;
    xy.push_back(static_cast<float>(kRadius * std::cos(a)));
    xy.push_back(static_cast<float>(kRadius * std::sin(a)));
  }
  return xy;
}

std::vector<float> QORAccuracyFrame::PolygonOfSag(double sag) {
  // A sag beyond the diameter gives the widest chord: a triangle.
  return PolygonOfHalfAngle(std::acos(std::clamp(1 - sag / kRadius, -1.0, 1.0)));
}

void QORAccuracyFrame::DrawAccuracyPolygon(double sag) {
  if (!_viewer || !_currentRep) return;
  if (_currentPolygon && !_currentRep->IsEmpty()) _currentRep->RemoveGP(_currentPolygon);
  _currentPolygon = nullptr;
  if (sag == 0) return;
  const std::vector<float> xy = PolygonOfSag(sag);
  const int n = static_cast<int>(xy.size() / 2);
  _currentPolygon =
      _currentRep->AddGP(QOR2DLineGP(xy.data(), n, 1, 2), {kPolygonAttribute, kAttributeSecond});
  _viewer->Draw();
}

void QORAccuracyFrame::ApplyModeSensitivity() {
  SetSensitivity(_prop, kSensitive);
  SetSensitivity(_fix, kSensitive);
  const bool proportionalMode = IsChecked(_prop);
  SetSensitivity(_spinner, proportionalMode ? kInsensitive : kSensitive);
  SetSensitivity(_slider, proportionalMode ? kSensitive : kInsensitive);
}

void QORAccuracyFrame::OnMode(QORDlgObject* sender) {
  double value = 0;
  bool chosen = false;
  if (sender == _prop && IsChecked(_prop)) {
    accuracyMode = 0;
    value = _slider ? _slider->GetCurrentValue() * 10 / 100 : 0;
    chosen = true;
  } else if (sender == _fix && IsChecked(_fix)) {
    accuracyMode = 1;
    value = _spinner ? _spinner->GetValue() : 0;
    chosen = true;
  }
  if (chosen && settingCtrl) {
    if (is2D)
      settingCtrl->put_Viz2DAccuracyMode(accuracyMode ? VARIANT_TRUE : VARIANT_FALSE);
    else
      settingCtrl->put_Viz3DAccuracyMode(accuracyMode);
    DrawAccuracyPolygon(value);
  }
  ApplyModeSensitivity();
}

void QORAccuracyFrame::OnProportional() {
  if (!_slider) return;
  proportional = _slider->GetCurrentValue();
  if (settingCtrl) {
    if (is2D)
      settingCtrl->put_Viz2DProportionnalAccuracy(proportional);
    else
      settingCtrl->put_Viz3DProportionnalAccuracy(proportional);
  }
  DrawAccuracyPolygon(proportional * 10 / 100);
}

void QORAccuracyFrame::OnFixed() {
  if (!_spinner) return;
  fixed = _spinner->GetValue();
  // Typing the value already held writes nothing.
  if (settingCtrl) {
    const float value = static_cast<float>(fixed);
    if (is2D) {
      if (value != QORGetViz2DFixedAccuracy()) settingCtrl->put_Viz2DFixedAccuracy(fixed);
    } else if (value != QORGetViz3DFixedAccuracy()) {
      settingCtrl->put_Viz3DFixedAccuracy(fixed);
    }
  }
  DrawAccuracyPolygon(fixed);
}

void QORAccuracyFrame::OnCurve() {
  if (is2D || !_curveSlider) return;
  curve = _curveSlider->GetCurrentValue();
  if (settingCtrl) settingCtrl->put_Viz3DCurveAccuracy(curve);
}

void QORAccuracyFrame::OnOptimizedMesh() {
  if (!_optimMesh) return;
  optimizedMesh = _optimMesh->GetState() ? 2 : 0;
  if (settingCtrl) settingCtrl->put_OptimizedMeshMode(optimizedMesh);
}

void QORAccuracyFrame::SetAccuracyMode(int mode) {
  double value = 0;
  if (mode != 0) {
    SetButtonState(_fix, kChecked, 0);
    SetButtonState(_prop, kUnchecked, 0);
    value = _spinner ? _spinner->GetValue() : 0;
  } else {
    SetButtonState(_prop, kChecked, 0);
    SetButtonState(_fix, kUnchecked, 0);
    value = _slider ? _slider->GetCurrentValue() * 10 / 100 : 0;
  }
  accuracyMode = mode != 0 ? 1 : 0;
  DrawAccuracyPolygon(value);
  ApplyModeSensitivity();
}

void QORAccuracyFrame::SetProportionalAccuracy(double value) {
  value = std::max(value, LowerLimit());
  proportional = value;
  if (_slider) _slider->SetCurrentValue(value);
  if (accuracyMode == 0) DrawAccuracyPolygon(value * 10 / 100);
}

void QORAccuracyFrame::SetFixedAccuracy(double value) {
  value = std::max(value, LowerLimit());
  fixed = value;
  if (_spinner) _spinner->SetCurrentValue(value);
  if (accuracyMode != 0) DrawAccuracyPolygon(value);
}

void QORAccuracyFrame::SetCurveAccuracy(double value) {
  if (is2D) return;
  curve = std::clamp(value, 0.1, 1.0);
  if (_curveSlider) _curveSlider->SetCurrentValue(curve);
}

void QORAccuracyFrame::SetOptimizedMeshMode(int value) {
  if (value == optimizedMesh) return;
  optimizedMesh = value;
  SetButtonState(_optimMesh, value ? kChecked : kUnchecked, 1);
}

// ---- level of detail ------------------------------------------------------

namespace {
bool GenerateLODsOnSaveShown() { return QORGetEnv("QOR_GENERATE_LODS_ON_SAVE") != nullptr; }
// Asked once per process: the frame's shape must not change while it lives.
bool NewQualityMgtForLOD() {
  static const bool active = QORVisBaseEnv::IsNewQualityMgtActive() != 0;
  return active;
}
}  // namespace

QORLODFrame::QORLODFrame(QORDlgObject* parent, const char* name, int style)
    : QORVisOptionFrame(parent, name, style) {
  if (!CreateSettingCtrl(true)) return;
  QORDlgFrame* c = BuildHeader("LODFrame");
  if (!c) {
    ReleaseInternal();
    return;
  }
  if (!NewQualityMgtForLOD()) {
    QORDlgLock* lock = Place(MakeInfoLock(c, "StaticLock", {&Att::GetStaticLODInfo}), 0, 0);
    QORDlgLabel* label = Place(MakeLabel(c, "StaticLabel"), 0, 1, 126);
    _staticSlider = Place(MakeSlider(c, "StaticSlider", 0, 40, 400, 1, 0), 1, 1);
    Guard(lock, {label, _staticSlider});
    lock = Place(MakeInfoLock(c, "DynamicLock", {&Att::GetDynamicLODInfo}), 0, 2);
    label = Place(MakeLabel(c, "DynamicLabel"), 0, 3, 126);
    _dynamicSlider = Place(MakeSlider(c, "DynamicSlider", 0, 40, 400, 1, 0), 1, 3);
    Guard(lock, {label, _dynamicSlider});
  }
  if (GenerateLODsOnSaveShown()) {
    QORDlgLock* lock = Place(MakeInfoLock(c, "GenerateLODsLock", {&Att::GetGenerateLODsOnSaveInfo}), 2, 0);
    _generate = Place(MakeCheckButton(c, "GenerateLODsCheckButton"), 2, 1, 2, 4);
    Guard(lock, {_generate});
  }
  AddAnalyseNotificationCB(_staticSlider, [this](QORDlgObject*, int) {
    staticLOD = _staticSlider->GetCurrentValue();
    if (settingCtrl) settingCtrl->put_StaticLOD(staticLOD);
  });
  AddAnalyseNotificationCB(_dynamicSlider, [this](QORDlgObject*, int) {
    dynamicLOD = _dynamicSlider->GetCurrentValue();
    if (settingCtrl) settingCtrl->put_DynamicLOD(dynamicLOD);
  });
  AddAnalyseNotificationCB(_generate, [this](QORDlgObject*, int) {
    generateLODs = _generate->GetState() ? 1 : 0;
    if (settingCtrl) settingCtrl->put_GenerateLODsOnSave(ToVariantBool(generateLODs));
  });
  ReleaseInternal();
}

std::string QORLODFrame::GetResourceName(int depth) const {
  return depth == 0 ? "QORLODFrame" : QORVisOptionFrame::GetResourceName(depth - 1);
}

void QORLODFrame::SetStaticLOD(double value) {
  staticLOD = value;
  if (_staticSlider) _staticSlider->SetCurrentValue(value);
}

void QORLODFrame::SetDynamicLOD(double value) {
  dynamicLOD = value;
  if (_dynamicSlider) _dynamicSlider->SetCurrentValue(value);
}

void QORLODFrame::SetGenerateLODsOnSave(int flag) {
  if (!GenerateLODsOnSaveShown()) return;
  generateLODs = flag ? 1 : 0;
  SetButtonState(_generate, flag ? kChecked : kUnchecked, 1);
}
