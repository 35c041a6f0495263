/*
 * Tells whether a body's edges lie on one line or in one plane and whether its faces share a
 * plane, and reads a point, direction or geometry from its first suitable cell. The cell counts
 * first decide whether a question applies to the body, then its OpenCASCADE shape is explored.
 * Distances are compared with the factory's resolution, and directions with OpenCASCADE's angular
 * precision. Lines, planes and geometries are written only on success, so callers must test the
 * returned value before using them.
 */
#include "QORGSMUtilitiesBody.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <cmath>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <vector>

#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"
#include "QORTopOperators.h"

namespace {

QORMathPoint ToMath(const gp_Pnt& p) { return QORMathPoint(p.X(), p.Y(), p.Z()); }
QORMathDirection ToMath(const gp_Dir& d) { return QORMathDirection(d.X(), d.Y(), d.Z()); }

double Resolution(const QORGeoFactory* factory) {
  return factory ? factory->GetTolerance().EpsgForLengthTest() : QORGetDefaultTolerance().EpsgForLengthTest();
}

// Points of every edge of shape, fine enough to judge flatness: vertices and
// deflection samples.
std::vector<gp_Pnt> SamplePoints(const TopoDS_Shape& shape, double resolution) {
  std::vector<gp_Pnt> points;
  for (TopExp_Explorer it(shape, TopAbs_VERTEX); it.More(); it.Next())
    points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(it.Current())));
  for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    // A degenerated edge, such as the one at a sphere's pole, has no 3D curve to sample; its
    // vertices are already in the list.
    if (BRep_Tool::Degenerated(edge)) continue;
    const BRepAdaptor_Curve curve(edge);
    // With the resolution as deflection, a bulge between two vertices shows up in the samples; a
    // circular edge, for instance, may have a single vertex.
    const GCPnts_QuasiUniformDeflection sampler(curve, resolution);
    if (sampler.IsDone())
      for (int i = 1; i <= sampler.NbPoints(); ++i) points.push_back(sampler.Value(i));
  }
  return points;
}

}  // namespace

unsigned char QORGSMUtilitiesBody::IsALinearCurve(QORGeoFactory* factory, QORBody* body, QORMathLine* line,
                                                  QORSoftwareConfiguration*) {
  if (!body) return 0;
  const QORShapeData& data = *body->Data();
  // Besides refusing bodies with faces or solids, this guarantees at least one edge, so the
  // explorer below is read without asking More first.
  if (data.counts[1] == 0 || data.counts[2] > 0 || data.counts[3] > 0) return 0;
  const double resolution = Resolution(factory);
  return QORRunOCCT("IsALinearCurve", [&]() -> unsigned char {
    TopExp_Explorer edges(data.shape, TopAbs_EDGE);
    const TopoDS_Edge first = TopoDS::Edge(edges.Current());
    const BRepAdaptor_Curve firstCurve(first);
    // Judged by the type of the curve, not its shape: a spline that happens to be straight gives
    // 0.
    if (firstCurve.GetType() != GeomAbs_Line) return 0;
    const gp_Lin axis = firstCurve.Line();
    for (; edges.More(); edges.Next()) {
      const BRepAdaptor_Curve curve(TopoDS::Edge(edges.Current()));
      if (curve.GetType() != GeomAbs_Line) return 0;
      // IsParallel also accepts opposite directions, so edges drawn in opposed senses still count
      // as one line. Nothing asks the edges to touch: collinear edges with a gap between them
      // pass.
      if (!curve.Line().Direction().IsParallel(axis.Direction(), Precision::Angular())) return 0;
      if (axis.Distance(curve.Line().Location()) > resolution) return 0;
    }
    if (line) {
      // Along the first edge in the sense the body uses it.
      const TopoDS_Vertex start = TopExp::FirstVertex(first, true);
      // The true argument makes TopExp swap the vertices of a reversed edge. An edge from (0,0,0)
      // to (5,0,0) used reversed thus gives the origin (5,0,0) and the direction (-1,0,0).
      const TopoDS_Vertex end = TopExp::LastVertex(first, true);
      gp_Dir direction = axis.Direction();
      // This direction stays in use when a vertex is missing, as on an unbounded edge, or when the
      // two are too close to define one.
      if (first.Orientation() == TopAbs_REVERSED) direction.Reverse();
      gp_Pnt origin = axis.Location();
      if (!start.IsNull()) origin = BRep_Tool::Pnt(start);
      if (!start.IsNull() && !end.IsNull() &&
          BRep_Tool::Pnt(start).Distance(BRep_Tool::Pnt(end)) > resolution)
        direction = gp_Dir(gp_Vec(BRep_Tool::Pnt(start), BRep_Tool::Pnt(end)));
      line->Set(ToMath(origin), ToMath(direction));
    }
    return 1;
  });
}

HRESULT QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(QORBody* body, QORMathPoint& point,
                                                         QORMathDirection& normal) {
  if (!body) return E_FAIL;
  const QORShapeData& data = *body->Data();
  return QORRunOCCT("GetFirstCellCenterAndNormal", [&]() -> HRESULT {
    // Faces come first, then edges, then vertices; the first cell of the highest of these kinds
    // decides the answer.
    if (TopExp_Explorer faces(data.shape, TopAbs_FACE); faces.More()) {
      const TopoDS_Face& face = TopoDS::Face(faces.Current());
      const QORFace_var cell(QORMakeCell(body->Data(), face).get());
      if (!cell) return E_FAIL;
      // The middle of the parameter box, or (0, 0) without limits. Limits of 0 to 2 in u and 0 to
      // 4 in v give (1, 2). On a trimmed or holed face this point may lie off the face.
      double u = 0, v = 0;
      if (const QORSurLimits* limits = cell->GetSurLimits()) {
        double u1, v1, u2, v2;
        limits->GetExtremities(u1, v1, u2, v2);
        u = 0.5 * (u1 + u2);
        v = 0.5 * (v1 + v2);
      }
      gp_Pnt at;
      gp_Vec du, dv;
      BRep_Tool::Surface(TopoDS::Face(cell->Impl().shape))->D1(u, v, at, du, dv);
      const gp_Vec cross = du.Crossed(dv);
      // At a singular point, such as a cone's apex, the derivatives span no plane, and gp_Dir
      // would raise on a null vector.
      if (cross.Magnitude() <= gp::Resolution()) return E_FAIL;
      const QORMathPoint p = ToMath(at);
      QORMathDirection n = ToMath(gp_Dir(cross));
      // The cell's shape is oriented forward, so the sense in which the body uses the face is
      // applied here.
      if (face.Orientation() == TopAbs_REVERSED) n = -n;
      point = p;
      normal = n;
      return S_OK;
    }
    if (TopExp_Explorer edges(data.shape, TopAbs_EDGE); edges.More()) {
      const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
      const BRepAdaptor_Curve curve(edge);
      gp_Pnt p;
      gp_Vec d1;
      // The middle in parameter, which need not be halfway along the length. For an edge, normal
      // receives the tangent in the sense the body uses it.
      curve.D1(0.5 * (curve.FirstParameter() + curve.LastParameter()), p, d1);
      if (d1.Magnitude() <= gp::Resolution()) return E_FAIL;
      gp_Dir d(d1);
      if (edge.Orientation() == TopAbs_REVERSED) d.Reverse();
      point = ToMath(p);
      normal = ToMath(d);
      return S_OK;
    }
    if (TopExp_Explorer vertices(data.shape, TopAbs_VERTEX); vertices.More()) {
      // A vertex has no direction: normal keeps the caller's value although S_OK is returned.
      point = ToMath(BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current())));
      return S_OK;
    }
    return E_FAIL;
  });
}

HRESULT QORGSMUtilitiesBody::IsBodyAPlanarShell(QORGeoFactory* factory, QORSoftwareConfiguration*,
                                                QORBody* body, unsigned char& isPlanar, QORMathPlane& plane) {
  isPlanar = 0;
  if (!body) return E_FAIL;
  const QORShapeData& data = *body->Data();
  // E_FAIL means there is no face to judge; a body that has faces but is not planar returns S_OK
  // with isPlanar 0.
  if (data.counts[2] == 0) return E_FAIL;
  const double resolution = Resolution(factory);
  return QORRunOCCT("IsBodyAPlanarShell", [&]() -> HRESULT {
    TopExp_Explorer faces(data.shape, TopAbs_FACE);
    const BRepAdaptor_Surface firstSurface(TopoDS::Face(faces.Current()));
    if (firstSurface.GetType() != GeomAbs_Plane) return S_OK;
    const gp_Pln reference = firstSurface.Plane();
    for (; faces.More(); faces.Next()) {
      const TopoDS_Face& face = TopoDS::Face(faces.Current());
      const BRepAdaptor_Surface surface(face);
      if (surface.GetType() != GeomAbs_Plane) return S_OK;
      if (!surface.Plane().Axis().IsParallel(reference.Axis(), Precision::Angular())) return S_OK;
      // Axes parallel within the angular precision can still drift apart far from the origin, so
      // the face's own vertices are measured too.
      for (TopExp_Explorer vertices(face, TopAbs_VERTEX); vertices.More(); vertices.Next())
        if (reference.Distance(BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()))) > resolution) return S_OK;
      // Covers a face without vertices, which the loop above does not measure.
      if (reference.Distance(surface.Plane().Location()) > resolution) return S_OK;
    }
    const gp_Ax3 frame = reference.Position();
    // The frame is that of the first face's surface; the face's orientation in the body does not
    // enter.
    plane = QORMathPlane(ToMath(frame.Location()), ToMath(frame.XDirection()), ToMath(frame.YDirection()));
    isPlanar = 1;
    return S_OK;
  });
}

HRESULT QORGSMUtilitiesBody::GetFirstGeometry(QORBody* body, int dimension, QORGeometry_var& geometry,
                                              short& orientation) {
  if (!body) return E_FAIL;
  for (int i = 1; i <= body->GetNbDomains(); ++i) {
    const QORDomain_var domain = body->GetDomain(i);
    if (!domain || domain->GetLowDimension() != dimension) continue;
    short cellOrientation = 1;
    const QORCell_var cell = domain->GetCell(1, &cellOrientation);
    if (!cell) continue;
    short geometryOrientation = 1;
    QORGeometry_var found = cell->GetGeometry(&geometryOrientation);
    if (!found) continue;
    geometry = std::move(found);
    // orientation is read as well as written, so the caller must set it first, usually to 1. From
    // 1, a cell at -1 and a geometry at -1 give 1.
    orientation = static_cast<short>(orientation * cellOrientation * geometryOrientation);
    return S_OK;
  }
  return E_FAIL;
}

// Returns 1 with the plane set, 2 when the points coincide or lie on one line and so fix no single
// plane, and 0 otherwise. A QORModelerError also ends as 0 here instead of reaching the caller.
int QORGSMUtilitiesBody::IsAPlanarWire(QORGeoFactory* factory, QORBody* body, QORMathPlane& plane, int, int,
                                       QORSoftwareConfiguration*) {
  if (!body) return 0;
  const QORShapeData& data = *body->Data();
  if (data.counts[1] == 0 || data.counts[2] > 0 || data.counts[3] > 0) return 0;
  const double resolution = Resolution(factory);
  try {
    return QORRunOCCT("IsAPlanarWire", [&]() -> int {
      const std::vector<gp_Pnt> points = SamplePoints(data.shape, resolution);
      if (points.empty()) return 0;
      const gp_Pnt& p0 = points.front();
      // The point farthest from p0, then the one farthest from their line.
      size_t far1 = 0;
      // Taking the farthest points keeps the plane from resting on nearly coincident ones. For
      // (0,0,0), (4,0,0) and (2,3,0), far1 is (4,0,0), far2 is (2,3,0) and the normal is (0,0,1).
      for (size_t i = 1; i < points.size(); ++i)
        if (p0.Distance(points[i]) > p0.Distance(points[far1])) far1 = i;
      if (p0.Distance(points[far1]) <= resolution) return 2;
      const gp_Lin axis(p0, gp_Dir(gp_Vec(p0, points[far1])));
      size_t far2 = 0;
      for (size_t i = 1; i < points.size(); ++i)
        if (axis.Distance(points[i]) > axis.Distance(points[far2])) far2 = i;
      if (axis.Distance(points[far2]) <= resolution) return 2;
      const gp_Vec first(p0, points[far1]);
      const gp_Dir normal(first.Crossed(gp_Vec(p0, points[far2])));
      const gp_Pln candidate(p0, normal);
      for (const gp_Pnt& p : points)
        if (candidate.Distance(p) > resolution) return 0;
      const gp_Dir u(first);
      // Normal crossed with u, in that order, so that u crossed with v gives the normal back.
      const gp_Dir v = normal.Crossed(u);
      plane = QORMathPlane(ToMath(p0), ToMath(u), ToMath(v));
      return 1;
    });
  } catch (const QORModelerError&) {
    return 0;
  }
}
