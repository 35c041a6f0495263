/*
 * Builds, measures and samples OpenCASCADE geometry on behalf of the modeler's operators. An
 * operator derived from the common base takes counted references to its inputs when constructed,
 * does its work in Run, and keeps the outcome in members for later reading. Mass properties and
 * face classifiers differ: their constructors do the kernel work, so creating one can already
 * throw. Kernel calls mostly go through QORRunOCCT, and failures found here are raised as
 * QORModelerError. The creation functions that need a body, face, point or factory return null
 * when it is missing, which is why several constructors dereference their inputs without a test.
 */
#include "QORTopOperators.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"

namespace {

QORMathPoint ToMath(const gp_Pnt& p) { return QORMathPoint(p.X(), p.Y(), p.Z()); }

// Running out of memory gives null instead of an exception, but whatever the constructor of T
// throws still reaches the caller. That matters for the types that compute while being
// constructed.
template <class T, class... A>
T* MakeOperator(A&&... args) {
  return new (std::nothrow) T(std::forward<A>(args)...);
}

// The reference points into the cell, which must outlive its use. There is no null test here, so
// callers check the cell first.
const TopoDS_Shape& ShapeOf(const QORCell* cell) { return cell->Impl().shape; }

}  // namespace

// --- Operator base -----------------------------------------------------------------

QORTopOperator::QORTopOperator(QORGeoFactory* factory, QORTopData* data) {
  if (factory) {
    // AddRef goes before attach so that the operator holds a count of its own and the caller's
    // count is left alone. The same pair is used for each input kept below.
    factory->AddRef();
    factory_.attach(factory);
  }
  // Only the configuration is taken from data; the data object itself is not retained. With null
  // data, or data without a configuration, configuration_ stays empty.
  if (data && data->GetSoftwareConfiguration()) {
    data->GetSoftwareConfiguration()->AddRef();
    configuration_.attach(data->GetSoftwareConfiguration());
  }
}

QORTopOperator::~QORTopOperator() = default;

// --- Vertex ------------------------------------------------------------------------

QORTopVertex::QORTopVertex(QORGeoFactory* factory, QORTopData* data, QORPoint* point)
    : QORTopOperator(factory, data) {
  if (point) {
    point->AddRef();
    point_.attach(point);
  }
}

// The point is read here and not at creation, so coordinates changed between the two are the ones
// used. Calling this without a point or a factory throws.
void QORTopVertex::Run() {
  QORDvrCheckInterrupt("QORTopVertex");
  if (!point_ || !factory_) throw QORModelerError("QORTopVertex: no point");
  const QORMathPoint p = point_->GetMathPoint();
  // The test comes before the kernel call, so a refused point leaves result_ as it was.
  if (!QORWithinReach(p.GetX(), p.GetY(), p.GetZ(), factory_->GetTolerance().EpsgForLengthTest()))
    throw QORModelerError("QORTopVertex: point out of reach");
  const TopoDS_Shape vertex = QORRunOCCT("QORTopVertex", [&] {
    return TopoDS_Shape(BRepBuilderAPI_MakeVertex(gp_Pnt(p.GetX(), p.GetY(), p.GetZ())).Vertex());
  });
  result_ = QORMakeBody(factory_.get(), vertex);
  if (!result_) throw QORModelerError("QORTopVertex: no body");
}

QORTopVertex* QORPGMCreateVertexOperator(QORGeoFactory* factory, QORTopData* data, QORPoint* point) {
  if (!factory || !point) return nullptr;
  return MakeOperator<QORTopVertex>(factory, data, point);
}

// --- Distance ----------------------------------------------------------------------

struct QORDistanceBodyBody::Result {
  // Smallest distance between the two bodies, in model units.
  double distance = 0;
  // One end of the shortest segment on each body: index 0 for the first body, 1 for the second.
  gp_Pnt points[2];
  // The vertex, edge or face on which each of these points lies, indexed in the same way.
  TopoDS_Shape supports[2];
};

QORDistanceBodyBody::QORDistanceBodyBody(QORGeoFactory* factory, QORTopData* data, QORBody* first,
                                         QORBody* second)
    : QORTopOperator(factory, data) {
  QORBody* bodies[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    // A missing body leaves its slot empty; Run reports it.
    if (!bodies[i]) continue;
    bodies[i]->AddRef();
    bodies_[i].attach(bodies[i]);
  }
}

// Defined in this source because Result is complete only here, and destroying the outcome needs
// the complete type.
QORDistanceBodyBody::~QORDistanceBodyBody() = default;

void QORDistanceBodyBody::Run() {
  QORDvrCheckInterrupt("QORDistanceBodyBody");
  if (!bodies_[0] || !bodies_[1]) throw QORModelerError("QORDistanceBodyBody: missing body");
  // Filled locally and moved to outcome_ as the last step, so a run that throws leaves an earlier
  // outcome readable and never a half-filled one.
  auto result = std::make_unique<Result>();
  QORRunOCCT("QORDistanceBodyBody", [&] {
    Handle(QORDvrProgress) progress = new QORDvrProgress;
    // This constructor performs the whole search, so the progress range has to be passed here and
    // the break can be tested directly afterwards.
    BRepExtrema_DistShapeShape distance(bodies_[0]->Data()->shape, bodies_[1]->Data()->shape,
                                        Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad, progress->Start());
    // Tested before IsDone, so that a stopped search is reported as interrupted and not as having
    // no solution.
    if (progress->UserBreak()) throw QORModelerError("QORDistanceBodyBody: interrupted");
    if (!distance.IsDone() || distance.NbSolution() < 1)
      throw QORModelerError("QORDistanceBodyBody: no solution");
    result->distance = distance.Value();
    // Several pairs of points can share the minimum, as between two parallel faces. Only the first
    // solution is kept, and points and supports must come from the same index; the kernel counts
    // solutions from 1.
    result->points[0] = distance.PointOnShape1(1);
    result->points[1] = distance.PointOnShape2(1);
    result->supports[0] = distance.SupportOnShape1(1);
    result->supports[1] = distance.SupportOnShape2(1);
  });
  outcome_ = std::move(result);
}

// Fails until a Run has succeeded, and then leaves the argument untouched.
HRESULT QORDistanceBodyBody::GetDistance(double& distance) const {
  if (!outcome_) return E_FAIL;
  distance = outcome_->distance;
  return S_OK;
}

HRESULT QORDistanceBodyBody::GetPoints(QORMathPoint& onFirst, QORMathPoint& onSecond) const {
  if (!outcome_) return E_FAIL;
  onFirst = ToMath(outcome_->points[0]);
  onSecond = ToMath(outcome_->points[1]);
  return S_OK;
}

// Side is 0 for the first body and 1 for the second, matching the order at creation. Any other
// value, or a call before a successful Run, gives null.
QORCell_var QORDistanceBodyBody::GetNearestCell(int side) const {
  if (!outcome_ || side < 0 || side > 1) return nullptr;
  return QORMakeCell(bodies_[side]->Data(), outcome_->supports[side]);
}

// Tells whether the nearest point's support is the domain itself or part of its boundary. If the
// support is a corner vertex, every face of that body that contains the vertex answers true. The
// reverse does not hold: an edge domain answers false when the support is a face, since exploring
// an edge finds no faces.
bool QORDistanceBodyBody::IsNearestOnDomain(int side, const QORDomain* domain) const {
  if (!outcome_ || side < 0 || side > 1 || !domain) return false;
  const TopoDS_Shape& support = outcome_->supports[side];
  // The domain must belong to the same body data as the chosen side; an equal-looking cell of
  // another body is not accepted.
  if (support.IsNull() || domain->Impl().body != bodies_[side]->Data()) return false;
  // IsSame ignores orientation, so an edge shared by two faces matches although one of them uses
  // it reversed.
  if (domain->Impl().shape.IsSame(support)) return true;
  for (TopExp_Explorer it(domain->Impl().shape, support.ShapeType()); it.More(); it.Next())
    if (it.Current().IsSame(support)) return true;
  return false;
}

QORDistanceBodyBody* QORPGMCreateDistanceBodyBodyOp(QORGeoFactory* factory, QORTopData* data, QORBody* first,
                                                    QORBody* second) {
  if (!factory || !first || !second) return nullptr;
  return MakeOperator<QORDistanceBodyBody>(factory, data, first, second);
}

// --- Mass properties -----------------------------------------------------------------

QORDynMassProperties3D::QORDynMassProperties3D(QORBody* body) {
  const QORShapeData& data = *body->Data();
  QORRunOCCT("QORDynMassProperties3D", [&] {
    // Each of these starts with zero mass, so a dimension the body lacks reports 0 without a
    // special case.
    GProp_GProps linear, surface, volume;
    if (data.counts[1] > 0) BRepGProp::LinearProperties(data.shape, linear);
    if (data.counts[2] > 0) BRepGProp::SurfaceProperties(data.shape, surface);
    if (data.counts[3] > 0) BRepGProp::VolumeProperties(data.shape, volume);
    length_ = linear.Mass();
    area_ = surface.Mass();
    volume_ = volume.Mass();
    const double tiny = 1e-12;
    // The centre comes from the highest dimension whose measure is not negligible, so that no
    // division by a vanishing mass takes place. The absolute value is needed because a solid with
    // inward orientation has a negative volume. An open shell has no volume cells and falls
    // through to its area.
    if (data.counts[3] > 0 && std::fabs(volume_) > tiny) {
      centre_ = ToMath(volume.CentreOfMass());
    } else if (data.counts[2] > 0 && area_ > tiny) {
      centre_ = ToMath(surface.CentreOfMass());
    } else if (data.counts[1] > 0 && length_ > tiny) {
      centre_ = ToMath(linear.CentreOfMass());
    } else if (data.counts[0] > 0) {
      double x = 0, y = 0, z = 0;
      // Without a usable length, area or volume, the centre is the plain average of the vertices,
      // whose tags run from 1 to counts[0]. Vertices at (0,0,0) and (2,0,0) give (1,0,0).
      for (int tag = 1; tag <= data.counts[0]; ++tag) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(data.cells(tag)));
        x += p.X();
        y += p.Y();
        z += p.Z();
      }
      const double n = data.counts[0];
      centre_ = QORMathPoint(x / n, y / n, z / n);
    } else {
      throw QORModelerError("QORDynMassProperties3D: empty body");
    }
  });
}

QORDynMassProperties3D* QORPGMDynCreateMassProperties3D(QORBody* body) {
  if (!body) return nullptr;
  // The interrupt is tested before construction because the constructor does all the computing.
  QORDvrCheckInterrupt("QORDynMassProperties3D");
  return MakeOperator<QORDynMassProperties3D>(body);
}

// --- Evaluation ------------------------------------------------------------------------

QORTopMathEvalToolKit::QORTopMathEvalToolKit(QORGeoFactory* factory) {
  if (factory) {
    factory->AddRef();
    factory_.attach(factory);
  }
}

void QORTopMathEvalToolKit::EvalPoint(const QORVertex* vertex, QORMathPoint& point) const {
  if (!vertex) throw QORModelerError("EvalPoint: no vertex");
  point = QORRunOCCT("EvalPoint", [&] { return ToMath(BRep_Tool::Pnt(TopoDS::Vertex(ShapeOf(vertex)))); });
}

// The ratio runs linearly over the edge's parameter range, not over its arc length: with a range
// of 2 to 6, a ratio of 0.25 evaluates at 3. It is not clamped, so values outside 0 to 1 leave the
// range.
void QORTopMathEvalToolKit::EvalPoint(const QOREdge* edge, double ratio, QORMathPoint& point) const {
  if (!edge) throw QORModelerError("EvalPoint: no edge");
  point = QORRunOCCT("EvalPoint", [&] {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ShapeOf(edge)));
    return ToMath(
        curve.Value(curve.FirstParameter() + ratio * (curve.LastParameter() - curve.FirstParameter())));
  });
}

void QORTopMathEvalToolKit::EvalPointAndTangent(const QOREdge* edge, double ratio, QORMathPoint& point,
                                                QORMathDirection& tangent) const {
  if (!edge) throw QORModelerError("EvalPointAndTangent: no edge");
  QORRunOCCT("EvalPointAndTangent", [&] {
    const BRepAdaptor_Curve curve(TopoDS::Edge(ShapeOf(edge)));
    gp_Pnt p;
    gp_Vec d1;
    // The derivative follows increasing parameter; a reversed edge does not flip the tangent.
    curve.D1(curve.FirstParameter() + ratio * (curve.LastParameter() - curve.FirstParameter()), p, d1);
    // A unit direction cannot be made from a null vector. Testing first gives a clear message and
    // leaves both outputs unassigned.
    if (d1.Magnitude() <= gp::Resolution()) throw QORModelerError("EvalPointAndTangent: no tangent");
    const gp_Dir d(d1);
    point = ToMath(p);
    tangent = QORMathDirection(d.X(), d.Y(), d.Z());
  });
}

namespace {

// Chooses where to evaluate when the caller gives no parameter: the middle of the face's limits,
// so u from 0 to 10 and v from -2 to 2 give (5, 0). That middle is not tested against the face's
// loops and may fall in a hole. A face without limits uses (0, 0).
void FaceParameters(const QORFace* face, const QORSurParam* parameter, double& u, double& v) {
  if (parameter) {
    u = parameter->GetU();
    v = parameter->GetV();
  } else if (const QORSurLimits* limits = face->GetSurLimits()) {
    double u1, v1, u2, v2;
    limits->GetExtremities(u1, v1, u2, v2);
    u = 0.5 * (u1 + u2);
    v = 0.5 * (v1 + v2);
  } else {
    u = 0;
    v = 0;
  }
}

}  // namespace

void QORTopMathEvalToolKit::EvalPoint(const QORFace* face, const QORSurParam* parameter,
                                      QORMathPoint& point) const {
  if (!face) throw QORModelerError("EvalPoint: no face");
  point = QORRunOCCT("EvalPoint", [&] {
    double u = 0, v = 0;
    FaceParameters(face, parameter, u, v);
    // The underlying surface is evaluated with the face's location applied but without its
    // trimming, so a parameter outside the loops still gives a point.
    return ToMath(BRep_Tool::Surface(TopoDS::Face(ShapeOf(face)))->Value(u, v));
  });
}

void QORTopMathEvalToolKit::EvalPointAndNormal(const QORFace* face, const QORSurParam* parameter,
                                               QORMathPoint& point, QORMathDirection& normal) const {
  if (!face) throw QORModelerError("EvalPointAndNormal: no face");
  QORRunOCCT("EvalPointAndNormal", [&] {
    double u = 0, v = 0;
    FaceParameters(face, parameter, u, v);
    gp_Pnt p;
    gp_Vec du, dv;
    BRep_Tool::Surface(TopoDS::Face(ShapeOf(face)))->D1(u, v, p, du, dv);
    // This is the normal of the surface, du cross dv; the orientation of the face is not applied
    // to it.
    const gp_Vec n = du.Crossed(dv);
    // A vanishing derivative, or two parallel ones, leaves no direction to return.
    if (n.Magnitude() <= gp::Resolution()) throw QORModelerError("EvalPointAndNormal: no normal");
    const gp_Dir d(n);
    point = ToMath(p);
    normal = QORMathDirection(d.X(), d.Y(), d.Z());
  });
}

QORTopMathEvalToolKit* QORPGMCreateTopMathEvalToolKit(QORGeoFactory* factory, QORSoftwareConfiguration*) {
  if (!factory) return nullptr;
  return MakeOperator<QORTopMathEvalToolKit>(factory);
}

// --- Curve tessellation -------------------------------------------------------------------

QORCurveTessellator::QORCurveTessellator(double sag, double angle) : sag_(sag), angle_(angle) {}

// Earlier contents of points are dropped first, whatever the result. Unusable input and kernel
// failures return E_FAIL, while exceeding the bound most_ throws.
HRESULT QORCurveTessellator::Tessellate(const QORCurve* curve, const QORCrvLimits& limits,
                                        std::vector<QORMathPoint>& points) const {
  points.clear();
  if (!curve) return E_FAIL;
  const Handle(Geom_Curve) geometry = Handle(Geom_Curve)::DownCast(curve->Impl().geometry);
  const double low = limits.GetLow().GetParam();
  const double high = limits.GetHigh().GetParam();
  // The comparisons are written negated so that a NaN in a limit, the sag or the angle is refused
  // too. Infinite limits, as on an unbounded line, cannot be sampled.
  if (geometry.IsNull() || !(low < high) || !std::isfinite(low) || !std::isfinite(high) || !(sag_ > 0) ||
      !(angle_ > 0))
    return E_FAIL;
  QORDvrCheckInterrupt("QORCurveTessellator");
  try {
    const GeomAdaptor_Curve adaptor(geometry, low, high);
    // OpenCASCADE's own shortest segment, unless a bound asks for longer
    // ones: a sag far below the curve's size (a circle of radius 7e10)
    // would give a million points. With segments no shorter than an eighth
    // of the bound's spacing, a curve that fits the bound is sampled as
    // without it, and one that does not is told after a few times the
    // bound at most.
    double shortest = 1e-7;
    // A bound below 2 means no bound: a polyline needs two points, and the division below needs
    // most_ - 1 to be positive. With a length of 700 and a bound of 8, the shortest segment is 700
    // / (8 * 7) = 12.5.
    if (most_ >= 2) {
      const double length = GCPnts_AbscissaPoint::Length(adaptor, low, high);
      if (std::isfinite(length)) shortest = std::max(shortest, length / (8.0 * (most_ - 1)));
    }
    // The kernel takes the angle before the sag, the reverse of this class's constructor. The 2 is
    // the least number of points.
    const GCPnts_TangentialDeflection sampler(adaptor, angle_, sag_, 2, 1e-9, shortest);
    const int count = sampler.NbPoints();
    const auto refuse = [&] {
      throw QORModelerError("QORCurveTessellator: the curve needs more than " + std::to_string(most_) +
                            " points within a sag of " + std::to_string(sag_));
    };
    if (most_ >= 2 && count > most_) refuse();
    points.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) points.push_back(ToMath(sampler.Value(i)));
    if (most_ >= 2) {
      // The shortest segment allowed may have kept a piece from the sag:
      // each chord is measured at the middle of its piece.
      for (int i = 1; i < count; ++i) {
        const gp_Pnt a = sampler.Value(i), b = sampler.Value(i + 1);
        const gp_Pnt middle = adaptor.Value(0.5 * (sampler.Parameter(i) + sampler.Parameter(i + 1)));
        const gp_Vec chord(a, b);
        const gp_Vec toMiddle(a, middle);
        const double chordLength = chord.Magnitude();
        // Distance from the curve point to the line through the chord. A chord (4,0,0) and a
        // middle at (2,1,0) give 4 / 4 = 1. A piece that closes on itself has no chord direction,
        // so the distance to its start is used.
        const double off =
            chordLength > 0 ? toMiddle.Crossed(chord).Magnitude() / chordLength : toMiddle.Magnitude();
        // Twice the sag is tolerated: with a sag of 0.1, a piece is refused only beyond 0.2.
        if (off > 2 * sag_) refuse();
      }
    }
    return points.empty() ? E_FAIL : S_OK;
  } catch (const Standard_Failure&) {
    points.clear();
    return E_FAIL;
  }
}

QORCurveTessellator* QORDvrCreateCurveTessellator(double sag, double angle) {
  return MakeOperator<QORCurveTessellator>(sag, angle);
}

// --- Face classification -----------------------------------------------------------------

struct QORFaceClassifier::Impl {
  // The classifier is prepared once for the face and reused by each query. Its tolerance is in the
  // surface's parameter space, not a length.
  explicit Impl(const TopoDS_Face& face) : classifier(face, Precision::PConfusion()) {}
  BRepTopAdaptor_FClass2d classifier;
};

QORFaceClassifier::QORFaceClassifier(const QORFace* face)
    : impl_(QORRunOCCT("QORFaceClassifier",
                       [&] { return std::make_unique<Impl>(TopoDS::Face(ShapeOf(face))); })) {}

QORFaceClassifier::~QORFaceClassifier() = default;

// A parameter on the boundary counts as on the face, while a non-finite one or a kernel failure
// counts as off it. On a periodic surface the kernel shifts the parameter by whole periods first:
// for u from 0 to 2 pi on a cylinder, 7 is tested as about 0.717.
bool QORFaceClassifier::IsOnFace(const QORSurParam& parameter) const {
  if (!std::isfinite(parameter.GetU()) || !std::isfinite(parameter.GetV())) return false;
  try {
    const TopAbs_State state = impl_->classifier.Perform(gp_Pnt2d(parameter.GetU(), parameter.GetV()));
    return state == TopAbs_IN || state == TopAbs_ON;
  } catch (const Standard_Failure&) {
    return false;
  }
}

QORFaceClassifier* QORPGMCreateFaceClassifier(const QORFace* face) {
  if (!face) return nullptr;
  QORDvrCheckInterrupt("QORFaceClassifier");
  return MakeOperator<QORFaceClassifier>(face);
}

// --- Skin and wire -----------------------------------------------------------------------------

QORBody_var QORPGMCreateSkin(QORGeoFactory* factory, QORTopData*, QORSurface* surface,
                             const QORSurLimits& limits) {
  if (!factory || !surface) return nullptr;
  const Handle(Geom_Surface) geometry = Handle(Geom_Surface)::DownCast(surface->Impl().geometry);
  if (geometry.IsNull()) return nullptr;
  double u1, v1, u2, v2;
  limits.GetExtremities(u1, v1, u2, v2);
  // Empty, reversed or NaN ranges are refused with null, whereas a kernel failure further down
  // throws.
  if (!(u1 < u2) || !(v1 < v2)) return nullptr;
  const TopoDS_Shape face = QORRunOCCT("QORPGMCreateSkin", [&] {
    // The last argument is the tolerance for recognizing degenerated edges, such as the side of
    // the range that shrinks to a sphere's pole.
    BRepBuilderAPI_MakeFace maker(geometry, u1, u2, v1, v2, factory->GetTolerance().EpsgForLengthTest());
    if (!maker.IsDone()) throw QORModelerError("QORPGMCreateSkin: no face");
    return TopoDS_Shape(maker.Face());
  });
  return QORMakeBody(factory, face);
}

// Joins the edges of the given bodies into one wire, in the order given. Each edge must touch the
// wire built so far: segments 0-1, 2-3, 1-2 fail at the second, although 0-1, 1-2, 2-3 would
// succeed.
QORBody_var QORPGMCreateWire(QORGeoFactory* factory, QORTopData*, const std::vector<QORBody*>& curves) {
  if (!factory || curves.empty()) return nullptr;
  for (const QORBody* body : curves)
    if (!body) return nullptr;
  const TopoDS_Shape wire = QORRunOCCT("QORPGMCreateWire", [&] {
    BRepBuilderAPI_MakeWire maker;
    for (const QORBody* body : curves)
      for (TopExp_Explorer it(body->Data()->shape, TopAbs_EDGE); it.More(); it.Next()) {
        maker.Add(TopoDS::Edge(it.Current()));
        // Tested after each edge, so the failure is raised at the first edge that does not
        // connect.
        if (!maker.IsDone()) throw QORModelerError("QORPGMCreateWire: the curves do not join");
      }
    // Reached without a wire when none of the bodies contains an edge.
    if (!maker.IsDone()) throw QORModelerError("QORPGMCreateWire: no edge");
    return TopoDS_Shape(maker.Wire());
  });
  return QORMakeBody(factory, wire);
}
