#include "QORGeoFactory.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLProp_CLProps.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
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
  if (body && body->Data() && bodies_.erase(body->Data().get()) == 1) return S_OK;
  return E_FAIL;
}

bool QORGeoFactory::HoldsBody(const QORBody* body) const {
  return body && body->Data() && bodies_.count(body->Data().get()) == 1;
}

void QORGeoFactory::Hold(const QORGeometry_var& geometry) {
  if (geometry) held_.push_back(geometry);
}

void QORGeoFactory::HoldBody(const std::shared_ptr<const QORShapeData>& data) {
  if (data) bodies_.emplace(data.get(), data);
}

QORIBasicBodyFactory_var QORGeoFactory::GetBasicBodyFactory() { return QORIBasicBodyFactory_var(this); }

QORBody_var QORGeoFactory::CreateLine(const QORMathPoint& start, const QORMathPoint& end) {
  const double resolution = tolerance_.EpsgForLengthTest();
  if (!QORWithinReach(start.GetX(), start.GetY(), start.GetZ(), resolution) ||
      !QORWithinReach(end.GetX(), end.GetY(), end.GetZ(), resolution) || start.DistanceTo(end) <= resolution)
    return nullptr;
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

namespace {

// The first cell of kind in support that carries p within tolerance.
TopoDS_Shape CellCarrying(const TopoDS_Shape& support, TopAbs_ShapeEnum kind, const TopoDS_Vertex& p,
                          double tolerance) {
  for (TopExp_Explorer it(support, kind); it.More(); it.Next()) {
    BRepExtrema_DistShapeShape distance(p, it.Current());
    if (distance.IsDone() && distance.NbSolution() > 0 && distance.Value() <= tolerance) return it.Current();
  }
  return TopoDS_Shape();
}

// Normal (kind 1) or tangent (kind 0) of support at p, in its cell's sense.
gp_Dir DirectionAt(const TopoDS_Shape& support, int kind, const TopoDS_Vertex& vertex, double tolerance) {
  const gp_Pnt p = BRep_Tool::Pnt(vertex);
  const TopoDS_Shape face = CellCarrying(support, TopAbs_FACE, vertex, tolerance);
  if (!face.IsNull()) {
    if (kind != 1) throw QORModelerError("CreateLine: no single tangent to a surface");
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(face));
    GeomAPI_ProjectPointOnSurf projection(p, surface);
    if (projection.NbPoints() < 1) throw QORModelerError("CreateLine: point not on the surface");
    double u = 0, v = 0;
    projection.LowerDistanceParameters(u, v);
    gp_Pnt at;
    gp_Vec du, dv;
    surface->D1(u, v, at, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (normal.Magnitude() <= gp::Resolution()) throw QORModelerError("CreateLine: normal undefined");
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return gp_Dir(normal);
  }
  const TopoDS_Shape edge = CellCarrying(support, TopAbs_EDGE, vertex, tolerance);
  if (edge.IsNull()) throw QORModelerError("CreateLine: the support has no curve or surface at the point");
  const BRepAdaptor_Curve curve(TopoDS::Edge(edge));
  double first = 0, last = 0;
  const Handle(Geom_Curve) geometry = BRep_Tool::Curve(TopoDS::Edge(edge), first, last);
  if (geometry.IsNull()) throw QORModelerError("CreateLine: edge without curve");
  GeomAPI_ProjectPointOnCurve projection(p, geometry, first, last);
  if (projection.NbPoints() < 1) throw QORModelerError("CreateLine: point not on the curve");
  BRepLProp_CLProps properties(curve, projection.LowerDistanceParameter(), 2, tolerance);
  gp_Dir direction;
  if (kind == 1) {
    if (!properties.IsTangentDefined() || properties.Curvature() <= gp::Resolution())
      throw QORModelerError("CreateLine: no principal normal on a straight curve");
    properties.Normal(direction);
  } else {
    if (!properties.IsTangentDefined()) throw QORModelerError("CreateLine: tangent undefined");
    properties.Tangent(direction);
    if (edge.Orientation() == TopAbs_REVERSED) direction.Reverse();
  }
  return direction;
}

}  // namespace

QORBody_var QORGeoFactory::CreateLine(QORTopData*, int, int kind, QORBody* point, QORBody*, void*,
                                      QORBody* support, double& start, double& end, double& length, short,
                                      int, void*) {
  if (!point || !support || !point->Data() || !support->Data()) return nullptr;
  const TopoDS_Shape& pointShape = point->Data()->shape;
  TopExp_Explorer vertices(pointShape, TopAbs_VERTEX);
  if (!vertices.More()) return nullptr;
  const TopoDS_Vertex vertex = TopoDS::Vertex(vertices.Current());
  const double tolerance = std::max(tolerance_.EpsgForLengthTest(), BRep_Tool::Tolerance(vertex));
  return QORRunOCCT("CreateLine", [&]() -> QORBody_var {
    const gp_Dir direction = DirectionAt(support->Data()->shape, kind, vertex, tolerance);
    const double from = start != end ? start : std::min(0.0, length);
    const double to = start != end ? end : std::max(0.0, length);
    const gp_Pnt p = BRep_Tool::Pnt(vertex);
    const gp_Pnt a = p.Translated(gp_Vec(direction) * std::min(from, to));
    const gp_Pnt b = p.Translated(gp_Vec(direction) * std::max(from, to));
    if (a.Distance(b) <= tolerance_.EpsgForLengthTest()) throw QORModelerError("CreateLine: empty line");
    if (!QORWithinReach(a, tolerance_.EpsgForLengthTest()) ||
        !QORWithinReach(b, tolerance_.EpsgForLengthTest()))
      throw QORModelerError("CreateLine: end out of reach");
    BRepBuilderAPI_MakeEdge edge(a, b);
    if (!edge.IsDone()) throw QORModelerError("CreateLine: edge not made");
    return QORMakeBody(this, edge.Edge());
  });
}

void* QORGeoFactory::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORGeoFactory) return this;
  if (iid == IID_QORIBasicBodyFactory) return static_cast<QORIBasicBodyFactory*>(this);
  return QORIBasicBodyFactory::QueryOwnInterface(iid);
}

const IID IID_QORIMmiPrtContainer = {
    0x6a1e0c03, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x23, 0x03}};
const IID IID_QORIBRepAccess = {0x6a1e0c03, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x23, 0x04}};
