#include <GeomAbs_CurveType.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <cstring>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <new>

#include "QORGeometry.h"
#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"
#include "QORTolerance.h"
#include "QORTopData.h"

const IID IID_QORGeometry = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x01}};
const IID IID_QORPoint = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x02}};
const IID IID_QORCurve = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x03}};
const IID IID_QORLine = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x04}};
const IID IID_QORPolyCurve = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x05}};
const IID IID_QORSurface = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x06}};
const IID IID_QORPlane = {0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x07}};
const IID IID_QORSoftwareConfiguration = {
    0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x08}};

namespace {

QORMathPoint ToMath(const gp_Pnt& p) { return QORMathPoint(p.X(), p.Y(), p.Z()); }
QORMathDirection ToMath(const gp_Dir& d) { return QORMathDirection(d.X(), d.Y(), d.Z()); }

Handle(Geom_Curve) BasisCurve(const Handle(Geom_Geometry) & geometry) {
  Handle(Geom_Curve) curve = Handle(Geom_Curve)::DownCast(geometry);
  while (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
    curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
  return curve;
}

Handle(Geom_Surface) BasisSurface(const Handle(Geom_Geometry) & geometry) {
  Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(geometry);
  while (!surface.IsNull() && surface->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
    surface = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)->BasisSurface();
  return surface;
}

}  // namespace

// --- Values ------------------------------------------------------------------

void QORSurParam::SetParam(double ratioU, double ratioV, const QORSurLimits& limits) {
  double uLow = 0, vLow = 0, uHigh = 0, vHigh = 0;
  limits.GetExtremities(uLow, vLow, uHigh, vHigh);
  u_ = uLow + ratioU * (uHigh - uLow);
  v_ = vLow + ratioV * (vHigh - vLow);
}

const QORTolerance& QORGetDefaultTolerance() {
  static const QORTolerance tolerance;
  return tolerance;
}

void* QORSoftwareConfiguration::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORSoftwareConfiguration) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

QORTopData::QORTopData(QORSoftwareConfiguration* configuration, void* /*journal: none is kept*/) {
  if (configuration) {
    configuration->AddRef();
    configuration_.attach(configuration);
  }
}

// --- Geometry ------------------------------------------------------------------

QORGeometry::QORGeometry(std::unique_ptr<QORGeometryImpl> impl) : impl_(std::move(impl)) {}

QORGeometry::~QORGeometry() = default;

int QORGeometry::GetTypeId() const { return QORGeometryTypeId; }

const char* const* QORGeometry::ClassNames() const {
  static const char* const names[] = {"QORGeometry", nullptr};
  return names;
}

bool QORGeometry::IsATypeOf(const char* className) const {
  if (!className) return false;
  for (const char* const* name = ClassNames(); *name; ++name)
    if (std::strcmp(*name, className) == 0) return true;
  return false;
}

void* QORGeometry::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORGeometry) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

QORMathPoint QORPoint::GetMathPoint() const {
  const Handle(Geom_CartesianPoint) point = Handle(Geom_CartesianPoint)::DownCast(Impl().geometry);
  return point.IsNull() ? QORMathPoint() : ToMath(point->Pnt());
}

void* QORPoint::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORPoint) return this;
  return QORGeometry::QueryOwnInterface(iid);
}

const char* const* QORPoint::ClassNames() const {
  static const char* const names[] = {"QORPoint", "QORGeometry", nullptr};
  return names;
}

void QORCurve::GetLimits(QORCrvLimits& limits) const { limits = QORCrvLimits(Impl().first, Impl().last); }

QORCrvParam QORCurve::GetLimit(int side) const { return QORCrvParam(side == 0 ? Impl().first : Impl().last); }

HRESULT QORCurve::Eval(const QORCrvParam& parameter, QORCrvEvalCommand command,
                       QORCrvEvalLocal& local) const {
  const Handle(Geom_Curve) curve = Handle(Geom_Curve)::DownCast(Impl().geometry);
  if (curve.IsNull()) return E_FAIL;
  const double t = parameter.GetParam();
  if (!(t >= curve->FirstParameter() - Precision::PConfusion() &&
        t <= curve->LastParameter() + Precision::PConfusion()))
    return E_FAIL;
  try {
    gp_Pnt p;
    gp_Vec d1;
    if (command == QORCrvEvalCommand::EvalFirstDerivative)
      curve->D1(t, p, d1);
    else
      curve->D0(t, p);
    local.SetPoint(ToMath(p));
    if (command == QORCrvEvalCommand::EvalFirstDerivative)
      local.SetFirstDerivative(QORMathVector(d1.X(), d1.Y(), d1.Z()));
    return S_OK;
  } catch (const Standard_Failure&) {
    return E_FAIL;
  }
}

void* QORCurve::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORCurve) return this;
  return QORGeometry::QueryOwnInterface(iid);
}

const char* const* QORCurve::ClassNames() const {
  static const char* const names[] = {"QORCurve", "QORGeometry", nullptr};
  return names;
}

QORMathPoint QORLine::GetOrigin() const {
  const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(BasisCurve(Impl().geometry));
  return line.IsNull() ? QORMathPoint() : ToMath(line->Lin().Location());
}

QORMathDirection QORLine::GetDirection() const {
  const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(BasisCurve(Impl().geometry));
  return line.IsNull() ? QORMathDirection() : ToMath(line->Lin().Direction());
}

void* QORLine::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORLine) return this;
  return QORCurve::QueryOwnInterface(iid);
}

const char* const* QORLine::ClassNames() const {
  static const char* const names[] = {"QORLine", "QORCurve", "QORGeometry", nullptr};
  return names;
}

void QORPolyCurve::GetPolylinePoints(std::vector<QORMathPoint>& points) const {
  points.clear();
  const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(BasisCurve(Impl().geometry));
  if (spline.IsNull()) return;
  for (int i = 1; i <= spline->NbPoles(); ++i) points.push_back(ToMath(spline->Pole(i)));
}

void* QORPolyCurve::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORPolyCurve) return this;
  return QORCurve::QueryOwnInterface(iid);
}

const char* const* QORPolyCurve::ClassNames() const {
  static const char* const names[] = {"QORPolyCurve", "QORCurve", "QORGeometry", nullptr};
  return names;
}

HRESULT QORSurface::EvalPointAndNormal(const QORSurParam& parameter, QORMathPoint& point,
                                       QORMathDirection& normal) const {
  const Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(Impl().geometry);
  if (surface.IsNull()) return E_FAIL;
  try {
    gp_Pnt p;
    gp_Vec du, dv;
    surface->D1(parameter.GetU(), parameter.GetV(), p, du, dv);
    const gp_Vec n = du.Crossed(dv);
    if (n.Magnitude() <= gp::Resolution()) return E_FAIL;
    point = ToMath(p);
    normal = ToMath(gp_Dir(n));
    return S_OK;
  } catch (const Standard_Failure&) {
    return E_FAIL;
  }
}

HRESULT QORSurface::EvalPoint(const QORSurParam& parameter, QORMathPoint& point) const {
  const Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(Impl().geometry);
  if (surface.IsNull()) return E_FAIL;
  try {
    point = ToMath(surface->Value(parameter.GetU(), parameter.GetV()));
    return S_OK;
  } catch (const Standard_Failure&) {
    return E_FAIL;
  }
}

void* QORSurface::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORSurface) return this;
  return QORGeometry::QueryOwnInterface(iid);
}

const char* const* QORSurface::ClassNames() const {
  static const char* const names[] = {"QORSurface", "QORGeometry", nullptr};
  return names;
}

void QORPlane::GetAxis(QORMathPlane& plane) const { plane = GetMathPlane(); }

QORMathPlane QORPlane::GetMathPlane() const {
  const Handle(Geom_Plane) surface = Handle(Geom_Plane)::DownCast(BasisSurface(Impl().geometry));
  if (surface.IsNull()) return QORMathPlane();
  const gp_Ax3 frame = surface->Position();
  return QORMathPlane(ToMath(frame.Location()), ToMath(frame.XDirection()), ToMath(frame.YDirection()));
}

void* QORPlane::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORPlane) return this;
  return QORSurface::QueryOwnInterface(iid);
}

const char* const* QORPlane::ClassNames() const {
  static const char* const names[] = {"QORPlane", "QORSurface", "QORGeometry", nullptr};
  return names;
}

// --- Bridge ----------------------------------------------------------------------

QORGeometry_var QORMakeGeometry(const Handle(Geom_Geometry) & geometry, double first, double last) {
  if (geometry.IsNull()) return nullptr;
  auto impl = std::make_unique<QORGeometryImpl>();
  impl->geometry = geometry;
  QORGeometry* made = nullptr;
  if (geometry->IsKind(STANDARD_TYPE(Geom_CartesianPoint))) {
    made = new QORPoint(std::move(impl));
  } else if (const Handle(Geom_Curve) curve = Handle(Geom_Curve)::DownCast(geometry); !curve.IsNull()) {
    if (first == 0 && last == 0) {
      first = curve->FirstParameter();
      last = curve->LastParameter();
    }
    impl->first = first;
    impl->last = last;
    const Handle(Geom_Curve) basis = BasisCurve(curve);
    const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(basis);
    if (basis->IsKind(STANDARD_TYPE(Geom_Line)))
      made = new QORLine(std::move(impl));
    else if (!spline.IsNull() && spline->Degree() == 1)
      made = new QORPolyCurve(std::move(impl));
    else
      made = new QORCurve(std::move(impl));
  } else if (const Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(geometry);
             !surface.IsNull()) {
    if (BasisSurface(surface)->IsKind(STANDARD_TYPE(Geom_Plane)))
      made = new QORPlane(std::move(impl));
    else
      made = new QORSurface(std::move(impl));
  } else {
    return nullptr;
  }
  QORGeometry_var handle(made);  // the handle queries: two references now
  made->Release();
  return handle;
}

QORPoint::QORPoint(std::unique_ptr<QORGeometryImpl> impl) : QORGeometry(std::move(impl)) {}
QORCurve::QORCurve(std::unique_ptr<QORGeometryImpl> impl) : QORGeometry(std::move(impl)) {}
QORLine::QORLine(std::unique_ptr<QORGeometryImpl> impl) : QORCurve(std::move(impl)) {}
QORPolyCurve::QORPolyCurve(std::unique_ptr<QORGeometryImpl> impl) : QORCurve(std::move(impl)) {}
QORSurface::QORSurface(std::unique_ptr<QORGeometryImpl> impl) : QORGeometry(std::move(impl)) {}
QORPlane::QORPlane(std::unique_ptr<QORGeometryImpl> impl) : QORSurface(std::move(impl)) {}
