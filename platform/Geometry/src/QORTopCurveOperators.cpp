#include "QORTopCurveOperators.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_NormalProjection.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>
#include <limits>
#include <new>

#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"

const IID IID_QORPointOnCurve = {
    0x6a1e0c01, 0x51d2, 0x4f0e, {0x9a, 0x10, 0x3c, 0x51, 0x0b, 0x7e, 0x21, 0x20}};

namespace {

constexpr double kTwoPi = 2 * M_PI;

template <class T>
void Hold(QORBody* body, T& handle) {
  if (!body) return;
  body->AddRef();
  handle.attach(body);
}

// The point of the first vertex of body.
gp_Pnt PointOf(const QORBody_var& body, const char* where) {
  if (!body || !body->Data()) throw QORModelerError(std::string(where) + ": no point body");
  TopExp_Explorer vertices(body->Data()->shape, TopAbs_VERTEX);
  if (!vertices.More()) throw QORModelerError(std::string(where) + ": the body has no vertex");
  return BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()));
}

// The frame of the first face of body, which must be planar: turned over
// (normal reversed, first direction kept) when the face lies reversed.
gp_Ax2 PlaneOf(const QORBody_var& body, const char* where) {
  if (!body || !body->Data()) throw QORModelerError(std::string(where) + ": no support");
  TopExp_Explorer faces(body->Data()->shape, TopAbs_FACE);
  if (!faces.More()) throw QORModelerError(std::string(where) + ": the support has no face");
  const TopoDS_Face face = TopoDS::Face(faces.Current());
  const BRepAdaptor_Surface surface(face, false);
  if (surface.GetType() != GeomAbs_Plane) throw QORModelerError(std::string(where) + ": support not planar");
  const gp_Ax3 frame = surface.Plane().Position();
  gp_Dir normal = frame.Direction();
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return gp_Ax2(frame.Location(), normal, frame.XDirection());
}

TopoDS_Shape CompoundOf(const std::vector<TopoDS_Shape>& shapes) {
  if (shapes.size() == 1) return shapes.front();
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& shape : shapes) builder.Add(compound, shape);
  return compound;
}

const Handle(Geom_Curve) CurveOf(const QORCurve* curve) {
  return curve ? Handle(Geom_Curve)::DownCast(curve->Impl().geometry) : Handle(Geom_Curve)();
}

// t brought into [first, first + period) in one step. False when the
// period's rounding, times the number of periods removed, or the rounding of
// t itself could move the result by more than tolerance: far enough out, the
// parameter no longer tells where on the curve it is.
bool IntoPeriod(double& t, double first, double period, double tolerance) {
  const double offset = t - first;
  const double turns = std::floor(offset / period);
  const double ulpPeriod = std::nextafter(period, std::numeric_limits<double>::infinity()) - period;
  const double ulpOffset =
      std::nextafter(std::abs(offset), std::numeric_limits<double>::infinity()) - std::abs(offset);
  if (!std::isfinite(turns) || !(std::abs(turns) * ulpPeriod + ulpOffset <= tolerance)) return false;
  double reduced = std::fmod(offset, period);
  if (reduced < 0) reduced += period;
  if (reduced >= period) reduced -= period;
  t = first + reduced;
  return true;
}

template <class T, class... A>
T* MakeOperator(A&&... args) {
  return new (std::nothrow) T(std::forward<A>(args)...);
}

}  // namespace

// --- Point on a curve ----------------------------------------------------------------------------

QORPointOnCurve::QORPointOnCurve(std::unique_ptr<QORGeometryImpl> impl, QORCurve* curve, double parameter)
    : QORPoint(std::move(impl)), parameter_(parameter) {
  if (curve) {
    curve->AddRef();
    curve_.attach(curve);
  }
}

QORPointOnCurve::~QORPointOnCurve() = default;

void* QORPointOnCurve::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORPointOnCurve) return this;
  return QORPoint::QueryOwnInterface(iid);
}

const char* const* QORPointOnCurve::ClassNames() const {
  static const char* const names[] = {"QORPointOnCurve", "QORPoint", "QORGeometry", nullptr};
  return names;
}

// --- Projection ----------------------------------------------------------------------------------

QORTopProject::QORTopProject(QORGeoFactory* factory, QORTopData* data, QORBody* projected, QORBody* support,
                             const QORMathDirection* direction)
    : QORTopOperator(factory, data) {
  Hold(projected, projected_);
  Hold(support, support_);
  if (direction) {
    hasDirection_ = true;
    direction_ = *direction;
  }
}

void QORTopProject::Run() {
  QORDvrCheckInterrupt("QORTopProject");
  if (!projected_ || !support_ || !factory_) throw QORModelerError("QORTopProject: missing body");
  const TopoDS_Shape& shape = projected_->Data()->shape;
  const TopoDS_Shape& support = support_->Data()->shape;
  const bool curves = TopExp_Explorer(shape, TopAbs_EDGE).More();
  const bool faces = TopExp_Explorer(support, TopAbs_FACE).More();
  const TopoDS_Shape projection = QORRunOCCT("QORTopProject", [&]() -> TopoDS_Shape {
    if (hasDirection_ || (curves && faces)) {
      if (!faces) throw QORModelerError("QORTopProject: a support without faces");
      if (hasDirection_) {
        const double x = direction_.GetX(), y = direction_.GetY(), z = direction_.GetZ();
        if (!(std::sqrt(x * x + y * y + z * z) > gp::Resolution()))
          throw QORModelerError("QORTopProject: null direction");
        BRepProj_Projection along(shape, support, gp_Dir(x, y, z));
        if (!along.IsDone()) throw QORModelerError("QORTopProject: nothing lands on the support");
        return along.Shape();
      }
      BRepOffsetAPI_NormalProjection normal(support);
      normal.Add(shape);
      normal.Build();
      if (!normal.IsDone()) throw QORModelerError("QORTopProject: nothing lands on the support");
      return normal.Projection();
    }
    // Points (or the vertices of curves onto curves): each to its nearest
    // point of the support.
    std::vector<TopoDS_Shape> feet;
    for (TopExp_Explorer it(shape, TopAbs_VERTEX); it.More(); it.Next()) {
      BRepExtrema_DistShapeShape nearest(it.Current(), support);
      if (!nearest.IsDone() || nearest.NbSolution() < 1)
        throw QORModelerError("QORTopProject: no nearest point");
      feet.push_back(BRepBuilderAPI_MakeVertex(nearest.PointOnShape2(1)).Vertex());
    }
    if (feet.empty()) throw QORModelerError("QORTopProject: nothing to project");
    return CompoundOf(feet);
  });
  if (projection.IsNull() || (!TopExp_Explorer(projection, TopAbs_VERTEX).More()))
    throw QORModelerError("QORTopProject: nothing lands on the support");
  QORCheckWithinReach(projection, factory_->GetTolerance().EpsgForLengthTest(), "QORTopProject");
  result_ = QORMakeBody(factory_.get(), projection);
  if (!result_) throw QORModelerError("QORTopProject: no body");
}

QORTopProject* QORDvrCreateTopProject(QORGeoFactory* factory, QORTopData* data, QORBody* projected,
                                      QORBody* support, const QORMathDirection* direction) {
  if (!factory || !projected || !support) return nullptr;
  return MakeOperator<QORTopProject>(factory, data, projected, support, direction);
}

// --- Transformation ------------------------------------------------------------------------------

QORDynTransformation::QORDynTransformation(QORGeoFactory* factory, QORTopData* data, QORBody* body)
    : QORTopOperator(factory, data) {
  Hold(body, body_);
}

void QORDynTransformation::SetNewBodyMode(int mode) {
  if (mode != 1) throw QORModelerError("QORDynTransformation: only new bodies are made");
}

void QORDynTransformation::Run() {
  QORDvrCheckInterrupt("QORDynTransformation");
  if (!body_ || !factory_) throw QORModelerError("QORDynTransformation: missing body");
  QORMathTransformation inverse;
  if (!transformation_.GetInverse(inverse)) throw QORModelerError("QORDynTransformation: singular");
  const std::array<double, 12> c = transformation_.GetCoef();
  // Rows of the matrix: the coefficients hold its columns.
  const double m[3][4] = {{c[0], c[3], c[6], c[9]}, {c[1], c[4], c[7], c[10]}, {c[2], c[5], c[8], c[11]}};
  const TopoDS_Shape& shape = body_->Data()->shape;
  const TopoDS_Shape moved = QORRunOCCT("QORDynTransformation", [&]() -> TopoDS_Shape {
    // Orthonormal columns with a positive determinant: a rigid move.
    bool isRigid = true;
    for (int i = 0; i < 3 && isRigid; ++i)
      for (int j = 0; j < 3 && isRigid; ++j) {
        const double dot = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
        isRigid = std::abs(dot - (i == j ? 1.0 : 0.0)) < 1e-9;
      }
    if (isRigid) {
      gp_Trsf rigid;
      rigid.SetValues(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0],
                      m[2][1], m[2][2], m[2][3]);
      BRepBuilderAPI_Transform transform(shape, rigid, true);
      if (!transform.IsDone()) throw QORModelerError("QORDynTransformation: not moved");
      return transform.Shape();
    }
    gp_GTrsf general;
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 4; ++col) general.SetValue(r + 1, col + 1, m[r][col]);
    BRepBuilderAPI_GTransform transform(shape, general, true);
    if (!transform.IsDone()) throw QORModelerError("QORDynTransformation: not deformed");
    return transform.Shape();
  });
  QORCheckWithinReach(moved, factory_->GetTolerance().EpsgForLengthTest(), "QORDynTransformation");
  result_ = QORMakeBody(factory_.get(), moved);
  if (!result_) throw QORModelerError("QORDynTransformation: no body");
}

QORDynTransformation* QORPGMCreateDynTransformation(QORGeoFactory* factory, QORTopData* data, QORBody* body) {
  if (!factory || !body) return nullptr;
  return MakeOperator<QORDynTransformation>(factory, data, body);
}

// --- Circle --------------------------------------------------------------------------------------

QORTopCircleCenterRadius::QORTopCircleCenterRadius(QORGeoFactory* factory, QORTopData* data, QORBody* centre,
                                                   QORBody* support, double radius)
    : QORTopOperator(factory, data), radius_(radius) {
  Hold(centre, centre_);
  Hold(support, support_);
  end_ = kTwoPi;
}

void QORTopCircleCenterRadius::Run() {
  QORDvrCheckInterrupt("QORTopCircleCenterRadius");
  if (!factory_) throw QORModelerError("QORTopCircleCenterRadius: no factory");
  const double resolution = factory_->GetTolerance().EpsgForLengthTest();
  if (!(radius_ > resolution) || !std::isfinite(radius_))
    throw QORModelerError("QORTopCircleCenterRadius: radius not positive");
  if (radius_ > QORReachOf(resolution)) throw QORModelerError("QORTopCircleCenterRadius: radius too large");
  if (!std::isfinite(start_) || !std::isfinite(end_) || end_ - start_ <= 0)
    throw QORModelerError("QORTopCircleCenterRadius: empty arc");
  const TopoDS_Shape edge = QORRunOCCT("QORTopCircleCenterRadius", [&]() -> TopoDS_Shape {
    const gp_Ax2 plane = PlaneOf(support_, "QORTopCircleCenterRadius");
    const gp_Pnt centre = PointOf(centre_, "QORTopCircleCenterRadius");
    const gp_Pnt& origin = plane.Location();
    if (!QORWithinReach(centre.X(), centre.Y(), centre.Z(), resolution) ||
        !QORWithinReach(origin.X(), origin.Y(), origin.Z(), resolution))
      throw QORModelerError("QORTopCircleCenterRadius: centre or plane out of reach");
    // The centre, brought into the plane.
    const gp_Vec off(plane.Location(), centre);
    const gp_Pnt inPlane = centre.Translated(-gp_Vec(plane.Direction()) * off.Dot(gp_Vec(plane.Direction())));
    const gp_Circ circle(gp_Ax2(inPlane, plane.Direction(), plane.XDirection()), radius_);
    BRepBuilderAPI_MakeEdge maker = end_ - start_ >= kTwoPi - 1e-12
                                        ? BRepBuilderAPI_MakeEdge(circle)
                                        : BRepBuilderAPI_MakeEdge(circle, start_, end_);
    if (!maker.IsDone()) throw QORModelerError("QORTopCircleCenterRadius: no arc");
    return maker.Edge();
  });
  result_ = QORMakeBody(factory_.get(), edge);
  if (!result_) throw QORModelerError("QORTopCircleCenterRadius: no body");
}

QORTopCircleCenterRadius* QORPGMCreateTopCircleCenterRadius(QORGeoFactory* factory, QORTopData* data,
                                                            QORBody* centre, QORBody* support,
                                                            double radius) {
  if (!factory || !centre || !support) return nullptr;
  return MakeOperator<QORTopCircleCenterRadius>(factory, data, centre, support, radius);
}

// --- Segment from two points ---------------------------------------------------------------------

QORTopLineFromPoints::QORTopLineFromPoints(QORGeoFactory* factory, QORTopData* data, QORBody* start,
                                           QORBody* end)
    : QORTopOperator(factory, data) {
  Hold(start, start_);
  Hold(end, end_);
}

void QORTopLineFromPoints::Run() {
  QORDvrCheckInterrupt("QORTopLineFromPoints");
  if (!factory_) throw QORModelerError("QORTopLineFromPoints: no factory");
  const double resolution = factory_->GetTolerance().EpsgForLengthTest();
  const TopoDS_Shape edge = QORRunOCCT("QORTopLineFromPoints", [&]() -> TopoDS_Shape {
    const gp_Pnt a = PointOf(start_, "QORTopLineFromPoints");
    const gp_Pnt b = PointOf(end_, "QORTopLineFromPoints");
    if (!QORWithinReach(a, resolution) || !QORWithinReach(b, resolution))
      throw QORModelerError("QORTopLineFromPoints: point out of reach");
    const double length = a.Distance(b);
    if (!(length > resolution)) throw QORModelerError("QORTopLineFromPoints: the points coincide");
    const gp_Vec along = gp_Vec(a, b) / length;
    const double from = hasStart_ ? startLimit_ : 0.0;
    const double to = hasEnd_ ? endLimit_ : length;
    if (!std::isfinite(from) || !std::isfinite(to) || std::abs(to - from) <= resolution)
      throw QORModelerError("QORTopLineFromPoints: the limits meet");
    const gp_Pnt first = a.Translated(along * from), last = a.Translated(along * to);
    if (!QORWithinReach(first, resolution) || !QORWithinReach(last, resolution))
      throw QORModelerError("QORTopLineFromPoints: end out of reach");
    BRepBuilderAPI_MakeEdge maker(first, last);
    if (!maker.IsDone()) throw QORModelerError("QORTopLineFromPoints: no edge");
    return maker.Edge();
  });
  result_ = QORMakeBody(factory_.get(), edge);
  if (!result_) throw QORModelerError("QORTopLineFromPoints: no body");
}

QORTopLineFromPoints* QORPGMCreateTopLineOperatorFromPoints(QORGeoFactory* factory, QORTopData* data,
                                                            QORBody* start, QORBody* end) {
  if (!factory || !start || !end) return nullptr;
  return MakeOperator<QORTopLineFromPoints>(factory, data, start, end);
}

// --- Minimum distance with the point on a curve --------------------------------------------------

QORDistanceMinBodyBody::QORDistanceMinBodyBody(QORGeoFactory* factory, QORTopData* data, QORBody* first,
                                               QORBody* second)
    : QORDistanceBodyBody(factory, data, first, second) {}

QORPointOnCurve_var QORDistanceMinBodyBody::GetPointOnCurve(int side) const {
  QORMathPoint points[2];
  if (side < 0 || side > 1 || FAILED(GetPoints(points[0], points[1]))) return nullptr;
  QORBody* body = Body(side);
  if (!body) return nullptr;
  const gp_Pnt p(points[side].GetX(), points[side].GetY(), points[side].GetZ());
  // The edge nearest the point: the cell itself, or one that ends at it.
  QORListPtrQORCell edges;
  body->GetAllCells(edges, 1);
  QORCurve_var best;
  double bestParameter = 0, bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= edges.Size(); ++i) {
    const QOREdge_var edge(edges[i]);
    if (!edge) continue;
    const QORCurve_var curve = edge->GetCurve(nullptr);
    const Handle(Geom_Curve) geometry = CurveOf(curve.get());
    if (geometry.IsNull()) continue;
    try {
      GeomAPI_ProjectPointOnCurve projection(p, geometry, curve->Impl().first, curve->Impl().last);
      if (projection.NbPoints() < 1 || !(projection.LowerDistance() < bestDistance)) continue;
      bestDistance = projection.LowerDistance();
      bestParameter = projection.LowerDistanceParameter();
      best = curve;
    } catch (const Standard_Failure&) {
    }
  }
  if (!best) return nullptr;
  auto impl = std::make_unique<QORGeometryImpl>();
  impl->geometry = new Geom_CartesianPoint(p);
  QORPointOnCurve* made = new (std::nothrow) QORPointOnCurve(std::move(impl), best.get(), bestParameter);
  if (!made) return nullptr;
  QORPointOnCurve_var handle(made);
  made->Release();
  return handle;
}

QORDistanceMinBodyBody* QORPGMCreateDistanceMinBodyBody(QORGeoFactory* factory, QORTopData* data,
                                                        QORBody* first, QORBody* second) {
  if (!factory || !first || !second) return nullptr;
  return MakeOperator<QORDistanceMinBodyBody>(factory, data, first, second);
}

// --- Clone manager -------------------------------------------------------------------------------

QORCloneManager::QORCloneManager(QORGeoFactory* factory, int type) : type_(type) {
  if (factory) {
    factory->AddRef();
    factory_.attach(factory);
  }
}

QORGeometry_var QORCloneManager::Clone(QORGeometry* geometry) {
  if (type_ != 1 || !factory_) return nullptr;
  const QORCurve_var curve(geometry);
  const Handle(Geom_Curve) original = CurveOf(curve.get());
  if (original.IsNull()) return nullptr;
  try {
    const Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(original->Copy());
    QORGeometry_var made = QORMakeGeometry(copy, curve->Impl().first, curve->Impl().last);
    if (made) factory_->Hold(made);
    return made;
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

QORCloneManager* QORCreateCloneManager(QORGeoFactory* factory, int type) {
  if (!factory) return nullptr;
  return MakeOperator<QORCloneManager>(factory, type);
}

// --- Wire on one curve ---------------------------------------------------------------------------

QORTopWire::QORTopWire(QORGeoFactory* factory, QORTopData* data, QORCurve* curve, const QORCrvLimits& limits,
                       short orientation)
    : QORTopOperator(factory, data), limits_(limits), orientation_(orientation) {
  if (curve) {
    curve->AddRef();
    curve_.attach(curve);
  }
}

void QORTopWire::Run() {
  QORDvrCheckInterrupt("QORTopWire");
  if (!factory_) throw QORModelerError("QORTopWire: no factory");
  const Handle(Geom_Curve) curve = CurveOf(curve_.get());
  if (curve.IsNull()) throw QORModelerError("QORTopWire: no curve");
  double low = limits_.GetLow().GetParam(), high = limits_.GetHigh().GetParam();
  if (!std::isfinite(low) || !std::isfinite(high)) throw QORModelerError("QORTopWire: bad limits");
  bool reversed = orientation_ == -1;
  const TopoDS_Shape wire = QORRunOCCT("QORTopWire", [&]() -> TopoDS_Shape {
    if (curve->IsPeriodic()) {
      const double period = curve->Period();
      const double tolerance =
          GeomAdaptor_Curve(curve).Resolution(factory_->GetTolerance().EpsgForLengthTest());
      if (!IntoPeriod(low, curve->FirstParameter(), period, tolerance) ||
          !IntoPeriod(high, curve->FirstParameter(), period, tolerance))
        throw QORModelerError("QORTopWire: limits too far from the curve's period");
      if (high <= low) high += period;
    } else if (high < low) {
      std::swap(low, high);
      reversed = !reversed;
    }
    if (!(high - low > Precision::PConfusion())) throw QORModelerError("QORTopWire: empty edge");
    if (!curve->IsPeriodic() && (low < curve->FirstParameter() - Precision::PConfusion() ||
                                 high > curve->LastParameter() + Precision::PConfusion()))
      throw QORModelerError("QORTopWire: limits outside the curve");
    BRepBuilderAPI_MakeEdge edge(curve, low, high);
    if (!edge.IsDone()) throw QORModelerError("QORTopWire: no edge");
    TopoDS_Edge made = edge.Edge();
    if (reversed) made.Reverse();
    BRepBuilderAPI_MakeWire maker(made);
    if (!maker.IsDone()) throw QORModelerError("QORTopWire: no wire");
    return maker.Wire();
  });
  result_ = QORMakeBody(factory_.get(), wire);
  if (!result_) throw QORModelerError("QORTopWire: no body");
}

QORTopWire* QORDvrCreateTopWire(QORGeoFactory* factory, QORTopData* data, QORCurve* curve,
                                const QORCrvLimits& limits, short orientation) {
  if (!factory || !curve) return nullptr;
  return MakeOperator<QORTopWire>(factory, data, curve, limits, orientation);
}
