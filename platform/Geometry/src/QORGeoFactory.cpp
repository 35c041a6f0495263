#include "QORGeoFactory.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS_Edge.hxx>
#include <cmath>
#include <new>

#include "QORBody.h"
#include "QORGeometryOCCT.h"
#include "QORIBRepAccess.h"
#include "QORIMmiPrtContainer.h"
#include "QOROCCTGuard.h"

const IID IID_QORGeoFactory = {0x6a1e0c03, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x23, 0x01}};
const IID IID_QORIBasicBodyFactory = {
    0x6a1e0c03, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x23, 0x02}};

namespace {

gp_Pnt ToOCCT(const QORMathPoint& p) { return gp_Pnt(p.GetX(), p.GetY(), p.GetZ()); }

bool IsUsable(const QORMathVector& v) { return std::isfinite(v.SquareNorm()) && v.Norm() > gp::Resolution(); }

}  // namespace

QORGeoFactory::QORGeoFactory(double resolution) : tolerance_(resolution) {}

QORGeoFactory::~QORGeoFactory() = default;

QORGeoFactory_var QORGeoFactory::Create(double resolution) {
  if (!(resolution > 0) || !std::isfinite(resolution)) return nullptr;
  QORGeoFactory* factory = new (std::nothrow) QORGeoFactory(resolution);
  if (!factory) return nullptr;
  QORGeoFactory_var handle(factory);
  factory->Release();
  return handle;
}

QORPoint_var QORGeoFactory::CreateCartesianPoint(const QORMathPoint& point) {
  QORPoint_var made(QORMakeGeometry(new Geom_CartesianPoint(ToOCCT(point))).get());
  if (made) held_.emplace_back(made.get());
  return made;
}

QORLine_var QORGeoFactory::CreateLine(const QORMathPoint& origin, const QORMathDirection& direction) {
  if (!IsUsable(direction)) return nullptr;
  const gp_Dir d(direction.GetX(), direction.GetY(), direction.GetZ());
  QORLine_var made(QORMakeGeometry(new Geom_Line(ToOCCT(origin), d)).get());
  if (made) held_.emplace_back(made.get());
  return made;
}

QORPlane_var QORGeoFactory::CreatePlane(const QORMathPlane& plane) {
  const QORMathDirection normal = plane.GetNormal();
  const QORMathDirection first = plane.GetFirstDirection();
  if (!IsUsable(normal) || !IsUsable(first)) return nullptr;
  try {
    const gp_Ax3 frame(ToOCCT(plane.GetOrigin()), gp_Dir(normal.GetX(), normal.GetY(), normal.GetZ()),
                       gp_Dir(first.GetX(), first.GetY(), first.GetZ()));
    QORPlane_var made(QORMakeGeometry(new Geom_Plane(frame)).get());
    if (made) held_.emplace_back(made.get());
    return made;
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

HRESULT QORGeoFactory::Remove(QORBaseUnknown* object, int /*mode: bodies keep their own geometry*/) {
  if (!object) return E_FAIL;
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (static_cast<QORBaseUnknown*>(it->get()) == object->GetImpl()) {
      held_.erase(it);
      return S_OK;
    }
  }
  const QORBody_var body(object);
  if (body && body->GetFactory().get() == this) return S_OK;
  return E_FAIL;
}

QORIBasicBodyFactory_var QORGeoFactory::GetBasicBodyFactory() { return QORIBasicBodyFactory_var(this); }

QORBody_var QORGeoFactory::CreateLine(const QORMathPoint& start, const QORMathPoint& end) {
  if (start.DistanceTo(end) <= tolerance_.EpsgForLengthTest()) return nullptr;
  try {
    BRepBuilderAPI_MakeEdge edge(ToOCCT(start), ToOCCT(end));
    if (!edge.IsDone()) return nullptr;
    return QORMakeBody(this, edge.Edge());
  } catch (const Standard_Failure&) {
    return nullptr;
  } catch (const QORModelerError&) {
    return nullptr;
  }
}

void* QORGeoFactory::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORGeoFactory) return this;
  if (iid == IID_QORIBasicBodyFactory) return static_cast<QORIBasicBodyFactory*>(this);
  return QORIBasicBodyFactory::QueryOwnInterface(iid);
}

const IID IID_QORIMmiPrtContainer = {
    0x6a1e0c03, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x23, 0x03}};
const IID IID_QORIBRepAccess = {0x6a1e0c03, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x23, 0x04}};
