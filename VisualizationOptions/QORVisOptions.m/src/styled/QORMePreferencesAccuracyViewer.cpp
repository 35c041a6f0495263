#include "styled/QORMePreferencesAccuracyViewer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "QOREnvironment.h"
#include "QORSysColors.h"

namespace {

constexpr float kRadius = 10.0f;
// Cosine of the half angle of the finest accuracy allowed: 0.999, or 0.9999
// where a finer accuracy (10^-3) is allowed.
constexpr float kReferenceCos = 0.999f;
constexpr float kFinerReferenceCos = 0.9999f;
// The kernel's attribute record of the polygons: colour index 253 for the
// current polygon, 255 for the reference.
constexpr uint32_t kPolygonAttributes = 0xFD040400u;
constexpr uint32_t kPolygonAttributes2 = 255;
constexpr int kReferenceColorIndex = 255;
constexpr int kBackgroundColorIndex = 254;

int SidesOfHalfAngle(float theta) {
  const int n = static_cast<int>(std::numbers::pi_v<float> / theta + 0.5f);
  return std::max(n, 3);
}

// The polygon of n sides inscribed in the circle, its first vertex half a
// step past the x axis.
QOR2DLineGP MakePolygon(int n) {
  const float step = std::numbers::pi_v<float> / static_cast<float>(n);
  std::vector<float> points;
  points.reserve(static_cast<size_t>(2 * n));
  for (int k = 1; k <= n; ++k) {
    const float angle = static_cast<float>(2 * k - 1) * step;
    points.push_back(kRadius * std::cos(angle));
    points.push_back(kRadius * std::sin(angle));
  }
  return QOR2DLineGP(points.data(), n, 1, 2);
}

}  // namespace

QORMePreferencesAccuracyViewer::QORMePreferencesAccuracyViewer() {
  SetCustomStyle("QORMePreferencesAccuracyViewer.QORSYPStyle", "Std", "");
}

QORMePreferencesAccuracyViewer::~QORMePreferencesAccuracyViewer() {
  for (QOR2DCustomRep* rep : {_referenceRep, _currentRep}) {
    if (!rep) continue;
    if (_hiddenViewer) _hiddenViewer->RemoveRep(rep);
    rep->Release();
  }
  _referenceRep = _currentRep = nullptr;
  _currentPolygon = nullptr;
  _hiddenViewer = nullptr;
  _ctl2dViewer = nullptr;
}

void QORMePreferencesAccuracyViewer::TemplateDataUpdated() {
  _ctl2dViewer = TryRetrieveSypNamedObject<QORVidCtl2DViewer>("_ctl2dViewer");
  if (_ctl2dViewer) SetupViewer();
}

HRESULT QORMePreferencesAccuracyViewer::SetData(QORBaseUnknown*) { return E_FAIL; }

void QORMePreferencesAccuracyViewer::OnValueChanged() {
  DrawAccuracy(static_cast<float>(GetValue()) / 100.0f);
}

int QORMePreferencesAccuracyViewer::SideCount(float sag) {
  if (!(sag > 0.0f)) return 0;
  // A sag of twice the radius or more is a half turn per side.
  const float cosine = std::max(-1.0f, 1.0f - sag / kRadius);
  return SidesOfHalfAngle(std::acos(cosine));
}

void QORMePreferencesAccuracyViewer::SetupViewer() {
  _hiddenViewer = _ctl2dViewer ? _ctl2dViewer->GetHiddenViewer() : nullptr;
  if (_hiddenViewer && !_currentRep) {
    _hiddenViewer->SetGraduatedBackground(false);
    const uint32_t face = GetSysColor(COLOR_BTNFACE);
    const float red = static_cast<float>(GetRValue(face)) / 255.0f;
    const float green = static_cast<float>(GetGValue(face)) / 255.0f;
    const float blue = static_cast<float>(GetBValue(face)) / 255.0f;
    _hiddenViewer->GetColorMap()->SetColor(kBackgroundColorIndex, red, green, blue);
    _hiddenViewer->SetBackgroundColor(red, green, blue);

    const float cosine = QORGetEnv("QOR_ALLOWED_ACCURACY_10-3") ? kFinerReferenceCos : kReferenceCos;
    _referenceRep = QOR2DCustomRep::CreateRep();
    QORGraphicAttributes reference{kPolygonAttributes, kPolygonAttributes2};
    reference.SetColorIndex(kReferenceColorIndex);
    _referenceRep->AddGP(MakePolygon(SidesOfHalfAngle(std::acos(cosine))), reference);
    _hiddenViewer->AddRep(_referenceRep);

    _currentRep = QOR2DCustomRep::CreateRep();
    _hiddenViewer->AddRep(_currentRep);

    _hiddenViewer->Reframe();
    _hiddenViewer->SetGridConstraints(0, 3, 1, 2, 30);
  }
  DrawAccuracy(5.0f);
}

void QORMePreferencesAccuracyViewer::DrawAccuracy(float sag) {
  if (_currentRep && _currentPolygon && _currentRep->GetGPCount() > 0) {
    _currentRep->RemoveGP(_currentPolygon);
    _currentPolygon = nullptr;
  }
  const int n = SideCount(sag);
  // Without a viewer there is nothing to draw into.
  if (n == 0 || !_currentRep) return;
  _currentPolygon = _currentRep->AddGP(MakePolygon(n), {kPolygonAttributes, kPolygonAttributes2});
  if (_hiddenViewer) _hiddenViewer->Draw();
}

QORMePreferencesAccuracyViewer2D::QORMePreferencesAccuracyViewer2D() {
  SetCustomStyle("QORMePreferencesAccuracyViewer2D.QORSYPStyle", "Std", "");
}
QORMePreferencesAccuracyViewer2D::~QORMePreferencesAccuracyViewer2D() = default;
QORString QORMePreferencesAccuracyViewer2D::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString("QORMePreferencesAccuracyViewer2D")
                    : QORMePreferencesAccuracyViewer::GetResourceFilename(depth - 1);
}

QORMePreferencesAccuracyViewer3D::QORMePreferencesAccuracyViewer3D() {
  SetCustomStyle("QORMePreferencesAccuracyViewer3D.QORSYPStyle", "Std", "");
}
QORMePreferencesAccuracyViewer3D::~QORMePreferencesAccuracyViewer3D() = default;
QORString QORMePreferencesAccuracyViewer3D::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString("QORMePreferencesAccuracyViewer3D")
                    : QORMePreferencesAccuracyViewer::GetResourceFilename(depth - 1);
}
