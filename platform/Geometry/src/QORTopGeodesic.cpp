// The geodesic between two points of a surface. On a plane it is the
// segment. On any other surface a polyline of nodes on the surface is made
// shortest by minimising the sum of its squared segment lengths over the
// nodes' surface parameters (a minimiser is a polyline of equal segments
// whose every node bends only along the surface normal: a discrete
// geodesic), with damped Newton steps on the block-tridiagonal Hessian. The polyline starts straight in the
// parameters with 16 segments and is refined by halving them up to 256; it is then interpolated in the
// parameters as a curve on the surface. A path that does not settle or leaves the face is no answer; a
// pole of the face, where the parameters are singular, is crossed by two runs that meet there.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"
#include "QORTopCurveOperators.h"

namespace {

constexpr int kFirstSegments = 16;
constexpr int kLastSegments = 256;
constexpr int kMaxIterations = 60;
// A node is settled when it moves less than this fraction of the span.
constexpr double kSettled = 1e-10;

struct Node {
  double u, v;
};

struct Sample {
  gp_Pnt p;
  gp_Vec du, dv, duu, dvv, duv;
};

class Relaxation {
 public:
  Relaxation(const Handle(Geom_Surface) & surface, double span) : surface_(surface), span_(span) {}

  // Makes nodes (first and last fixed) a discrete geodesic. False when it
  // did not settle: a singular block (a pole within the path) or no end to
  // the steps.
  bool Run(std::vector<Node>& nodes) const {
    double lambda = 1e-6;
    std::vector<Sample> samples = Evaluate(nodes);
    double energy = Energy(samples);
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
      QORDvrCheckInterrupt("QORTopGeodesicPtPt");
      std::vector<Node> step;
      double largest = 0;
      if (!Solve(samples, lambda, step)) return false;
      std::vector<Node> trial = nodes;
      for (size_t k = 1; k + 1 < nodes.size(); ++k) {
        trial[k].u += step[k].u;
        trial[k].v += step[k].v;
        const gp_Vec moved = samples[k].du * step[k].u + samples[k].dv * step[k].v;
        largest = std::max(largest, moved.Magnitude());
      }
      const std::vector<Sample> trialSamples = Evaluate(trial);
      const double trialEnergy = Energy(trialSamples);
      if (trialEnergy <= energy) {
        nodes = std::move(trial);
        samples = trialSamples;
        const bool settled = largest < kSettled * span_;
        energy = trialEnergy;
        lambda = std::max(lambda * 0.1, 1e-12);
        if (settled) return true;
      } else {
        lambda *= 10;
        if (lambda > 1e12) return true;  // no descent left: as short as it gets
      }
    }
    return false;
  }

 private:
  std::vector<Sample> Evaluate(const std::vector<Node>& nodes) const {
    std::vector<Sample> samples(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) {
      Sample& x = samples[k];
      surface_->D2(nodes[k].u, nodes[k].v, x.p, x.du, x.dv, x.duu, x.dvv, x.duv);
    }
    return samples;
  }

  static double Energy(const std::vector<Sample>& samples) {
    double sum = 0;
    for (size_t k = 0; k + 1 < samples.size(); ++k) sum += samples[k].p.SquareDistance(samples[k + 1].p);
    return sum;
  }

  // Gauss-Newton step of the free nodes 1..n-1 with damping lambda (scaled
  // by each diagonal block). Block Thomas algorithm on 2x2 blocks.
  static bool Solve(const std::vector<Sample>& s, double lambda, std::vector<Node>& step) {
    const size_t n = s.size() - 1;    // segments
    using M = std::array<double, 4>;  // row major 2x2
    using V = std::array<double, 2>;
    auto aTb = [](const gp_Vec& au, const gp_Vec& av, const gp_Vec& bu, const gp_Vec& bv) {
      return M{au.Dot(bu), au.Dot(bv), av.Dot(bu), av.Dot(bv)};
    };
    std::vector<M> diag(n + 1), upper(n + 1);
    std::vector<V> rhs(n + 1);
    for (size_t k = 1; k < n; ++k) {
      // Minus the gradient: A_k^T (r_k - r_{k-1}).
      const gp_Vec w = gp_Vec(s[k].p, s[k + 1].p) - gp_Vec(s[k - 1].p, s[k].p);
      // The full Hessian block: 2 A^T A less the surface's second
      // derivatives along w, so that the steps converge quadratically.
      M d = aTb(s[k].du, s[k].dv, s[k].du, s[k].dv);
      for (double& x : d) x *= 2;
      d[0] -= w.Dot(s[k].duu);
      d[1] -= w.Dot(s[k].duv);
      d[2] -= w.Dot(s[k].duv);
      d[3] -= w.Dot(s[k].dvv);
      const double scale = std::max(std::abs(d[0]), std::abs(d[3]));
      d[0] += lambda * scale;
      d[3] += lambda * scale;
      diag[k] = d;
      // Coupling with the next free node: -A_k^T A_{k+1}.
      const M c = aTb(s[k].du, s[k].dv, s[k + 1].du, s[k + 1].dv);
      upper[k] = M{-c[0], -c[1], -c[2], -c[3]};
      rhs[k] = V{s[k].du.Dot(w), s[k].dv.Dot(w)};
    }
    auto inverse = [](const M& m, M& out) {
      const double det = m[0] * m[3] - m[1] * m[2];
      if (!(std::abs(det) > 0) || !std::isfinite(det)) return false;
      out = M{m[3] / det, -m[1] / det, -m[2] / det, m[0] / det};
      return true;
    };
    auto mul = [](const M& a, const M& b) {
      return M{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
               a[2] * b[1] + a[3] * b[3]};
    };
    auto apply = [](const M& a, const V& x) {
      return V{a[0] * x[0] + a[1] * x[1], a[2] * x[0] + a[3] * x[1]};
    };
    // The lower block of row k+1 is the transpose of upper[k].
    auto transpose = [](const M& a) { return M{a[0], a[2], a[1], a[3]}; };
    std::vector<M> cPrime(n + 1);
    std::vector<V> dPrime(n + 1);
    for (size_t k = 1; k < n; ++k) {
      M d = diag[k];
      V r = rhs[k];
      if (k > 1) {
        const M lower = transpose(upper[k - 1]);
        const M lc = mul(lower, cPrime[k - 1]);
        for (int i = 0; i < 4; ++i) d[i] -= lc[i];
        const V ld = apply(lower, dPrime[k - 1]);
        r[0] -= ld[0];
        r[1] -= ld[1];
      }
      M inv;
      if (!inverse(d, inv)) return false;
      cPrime[k] = mul(inv, upper[k]);
      dPrime[k] = apply(inv, r);
    }
    step.assign(n + 1, Node{0, 0});
    for (size_t k = n - 1; k >= 1; --k) {
      V x = dPrime[k];
      if (k + 1 < n) {
        const V cx = apply(cPrime[k], V{step[k + 1].u, step[k + 1].v});
        x[0] -= cx[0];
        x[1] -= cx[1];
      }
      if (!std::isfinite(x[0]) || !std::isfinite(x[1])) return false;
      step[k] = Node{x[0], x[1]};
      if (k == 1) break;
    }
    return true;
  }

  Handle(Geom_Surface) surface_;
  double span_;
};

gp_Pnt PointOf(const QORBody_var& body) {
  if (!body || !body->Data()) throw QORModelerError("QORTopGeodesicPtPt: no point body");
  TopExp_Explorer vertices(body->Data()->shape, TopAbs_VERTEX);
  if (!vertices.More()) throw QORModelerError("QORTopGeodesicPtPt: a body without vertex");
  return BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()));
}

// The parameters of p on surface.
Node ParametersOf(const Handle(Geom_Surface) & surface, const gp_Pnt& p) {
  GeomAPI_ProjectPointOnSurf projection(p, surface);
  if (projection.NbPoints() < 1) throw QORModelerError("QORTopGeodesicPtPt: point off the surface");
  Node node{0, 0};
  projection.LowerDistanceParameters(node.u, node.v);
  return node;
}

// Whether the surface does not move along u (first) or v (second) at node:
// at a pole every u is the same point.
std::pair<bool, bool> Degenerate(const Handle(Geom_Surface) & surface, const Node& node) {
  gp_Pnt p;
  gp_Vec du, dv;
  surface->D1(node.u, node.v, p, du, dv);
  const double scale = std::max({du.Magnitude(), dv.Magnitude(), 1.0});
  return {du.Magnitude() <= 1e-9 * scale, dv.Magnitude() <= 1e-9 * scale};
}

// An end node at a pole takes its free parameter from its neighbour, so that
// the path leaves the pole straight towards it.
void AlignEnd(const Handle(Geom_Surface) & surface, Node& end, const Node& neighbour) {
  const auto [uFree, vFree] = Degenerate(surface, end);
  if (uFree) end.u = neighbour.u;
  if (vFree) end.v = neighbour.v;
}

// The face's parameter box.
struct Box {
  double u1, u2, v1, v2;
};

// x moved by whole periods to the value nearest to reference that lies in
// [low, high] when the face does not cover the whole period (crossing the
// seam would leave the face), or nearest to reference when it does.
double Representative(double x, double reference, double period, double low, double high) {
  const double eps = Precision::PConfusion();
  const double nearest = x + period * std::round((reference - x) / period);
  if (high - low >= period - eps) return nearest;
  for (const double candidate : {nearest, nearest - period, nearest + period})
    if (candidate >= low - eps && candidate <= high + eps) return candidate;
  return nearest;
}

// (u, v) moved by periods into the face's box, for the classifier.
gp_Pnt2d IntoBox(const Handle(Geom_Surface) & surface, const Box& box, double u, double v) {
  if (surface->IsUPeriodic()) {
    const double period = surface->UPeriod();
    u -= period * std::floor((u - box.u1 + Precision::PConfusion()) / period);
  }
  if (surface->IsVPeriodic()) {
    const double period = surface->VPeriod();
    v -= period * std::floor((v - box.v1 + Precision::PConfusion()) / period);
  }
  return gp_Pnt2d(u, v);
}

// A discrete geodesic from a to b on the face: nodes straight between their
// parameters, relaxed and refined. False when it did not settle or leaves
// the face.
bool Path(const TopoDS_Face& face, const Handle(Geom_Surface) & surface, const gp_Pnt& a, const gp_Pnt& b,
          double resolution, std::vector<Node>& nodes) {
  Box box{};
  BRepTools::UVBounds(face, box.u1, box.u2, box.v1, box.v2);
  Node from = ParametersOf(surface, a), to = ParametersOf(surface, b);
  AlignEnd(surface, from, to);
  AlignEnd(surface, to, from);
  if (surface->IsUPeriodic()) {
    const double period = surface->UPeriod();
    from.u = Representative(from.u, box.u1 + period / 2, period, box.u1, box.u2);
    to.u = Representative(to.u, from.u, period, box.u1, box.u2);
  }
  if (surface->IsVPeriodic()) {
    const double period = surface->VPeriod();
    from.v = Representative(from.v, box.v1 + period / 2, period, box.v1, box.v2);
    to.v = Representative(to.v, from.v, period, box.v1, box.v2);
  }
  nodes.assign(kFirstSegments + 1, Node{0, 0});
  for (int k = 0; k <= kFirstSegments; ++k) {
    const double t = static_cast<double>(k) / kFirstSegments;
    nodes[k] = Node{from.u + t * (to.u - from.u), from.v + t * (to.v - from.v)};
  }
  const Relaxation relaxation(surface, a.Distance(b));
  const auto relax = [&] {
    const bool settled = relaxation.Run(nodes);
    AlignEnd(surface, nodes.front(), nodes[1]);
    AlignEnd(surface, nodes.back(), nodes[nodes.size() - 2]);
    return settled;
  };
  bool settled = relax();
  while (static_cast<int>(nodes.size()) - 1 < kLastSegments) {
    std::vector<Node> finer;
    finer.reserve(nodes.size() * 2);
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
      finer.push_back(nodes[k]);
      finer.push_back(Node{(nodes[k].u + nodes[k + 1].u) / 2, (nodes[k].v + nodes[k + 1].v) / 2});
    }
    finer.push_back(nodes.back());
    nodes = std::move(finer);
    settled = relax();
  }
  if (!settled) return false;
  // Every node on the face, not on the surface beyond it.
  BRepTopAdaptor_FClass2d classifier(face, resolution);
  for (const Node& node : nodes)
    if (classifier.Perform(IntoBox(surface, box, node.u, node.v)) == TopAbs_OUT) return false;
  return true;
}

double PolylineLength(const Handle(Geom_Surface) & surface, const std::vector<Node>& nodes) {
  double length = 0;
  for (size_t k = 0; k + 1 < nodes.size(); ++k)
    length += surface->Value(nodes[k].u, nodes[k].v).Distance(surface->Value(nodes[k + 1].u, nodes[k + 1].v));
  return length;
}

// Whether curve, made to run through the nodes, is as long as they are
// within what 256 chords of a geodesic lose (a few millionths).
bool FollowsNodes(const TopoDS_Edge& edge, double polyline) {
  const double length = GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(edge));
  return length >= polyline * (1 - 1e-9) && length <= polyline * (1 + 2e-5);
}

// The curve on the surface through the nodes, parameterised by length.
TopoDS_Edge CurveOnSurface(const Handle(Geom_Surface) & surface, const std::vector<Node>& nodes) {
  Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, static_cast<int>(nodes.size()));
  Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, static_cast<int>(nodes.size()));
  double length = 0;
  gp_Pnt previous = surface->Value(nodes[0].u, nodes[0].v);
  for (size_t k = 0; k < nodes.size(); ++k) {
    const gp_Pnt p = surface->Value(nodes[k].u, nodes[k].v);
    if (k > 0) length += previous.Distance(p);
    previous = p;
    points->SetValue(static_cast<int>(k) + 1, gp_Pnt2d(nodes[k].u, nodes[k].v));
    parameters->SetValue(static_cast<int>(k) + 1, length);
  }
  Geom2dAPI_Interpolate interpolation(points, parameters, false, Precision::PConfusion());
  interpolation.Perform();
  if (!interpolation.IsDone()) throw QORModelerError("QORTopGeodesicPtPt: no curve through the nodes");
  BRepBuilderAPI_MakeEdge onSurface(interpolation.Curve(), surface);
  if (!onSurface.IsDone()) throw QORModelerError("QORTopGeodesicPtPt: no edge on the surface");
  TopoDS_Edge made = onSurface.Edge();
  BRepLib::BuildCurves3d(made);
  return made;
}

// The 3D curve through points, parameterised by length: for a path through
// a pole, where the surface's parameters jump.
TopoDS_Edge CurveThrough(const std::vector<gp_Pnt>& points) {
  Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
  Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, static_cast<int>(points.size()));
  double length = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    if (k > 0) length += points[k - 1].Distance(points[k]);
    through->SetValue(static_cast<int>(k) + 1, points[k]);
    parameters->SetValue(static_cast<int>(k) + 1, length);
  }
  GeomAPI_Interpolate interpolation(through, parameters, false, Precision::Confusion());
  interpolation.Perform();
  if (!interpolation.IsDone()) throw QORModelerError("QORTopGeodesicPtPt: no curve through the nodes");
  BRepBuilderAPI_MakeEdge edge(interpolation.Curve());
  if (!edge.IsDone()) throw QORModelerError("QORTopGeodesicPtPt: no edge");
  return edge.Edge();
}

// The shortest geodesic from a to b through a pole of the face: two runs
// that go straight through the pole. Empty when there is no such pole.
std::vector<gp_Pnt> ThroughAPole(const TopoDS_Face& face, const Handle(Geom_Surface) & surface,
                                 const gp_Pnt& a, const gp_Pnt& b, double resolution) {
  std::vector<gp_Pnt> shortest;
  double shortestLength = std::numeric_limits<double>::infinity();
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    if (!BRep_Tool::Degenerated(edge)) continue;
    const gp_Pnt pole = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
    if (pole.Distance(a) <= resolution || pole.Distance(b) <= resolution) continue;
    std::vector<Node> in, out;
    if (!Path(face, surface, a, pole, resolution, in) || !Path(face, surface, pole, b, resolution, out))
      continue;
    std::vector<gp_Pnt> points;
    for (const Node& node : in) points.push_back(surface->Value(node.u, node.v));
    for (size_t k = 1; k < out.size(); ++k) points.push_back(surface->Value(out[k].u, out[k].v));
    // Straight through the pole: the runs may bend there along the
    // surface's normal (taken at the regular nodes either side), as every
    // geodesic does, but not across it beyond what keeps the length within
    // a millionth or so of the geodesic.
    const Node& before = in[in.size() - 2];
    const Node& after = out[1];
    gp_Pnt p;
    gp_Vec du, dv, normal;
    surface->D1(before.u, before.v, p, du, dv);
    normal = du.Crossed(dv);
    surface->D1(after.u, after.v, p, du, dv);
    normal += du.Crossed(dv);
    const gp_Vec arriving(points[in.size() - 2], pole), leaving(pole, points[in.size()]);
    if (normal.Magnitude() <= gp::Resolution() || arriving.Magnitude() <= gp::Resolution() ||
        leaving.Magnitude() <= gp::Resolution())
      continue;
    normal.Normalize();
    const gp_Vec turn = leaving.Normalized() - arriving.Normalized();
    if ((turn - normal * turn.Dot(normal)).Magnitude() > 2e-3) continue;
    double length = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k) length += points[k].Distance(points[k + 1]);
    if (length < shortestLength) {
      shortestLength = length;
      shortest = std::move(points);
    }
  }
  return shortest;
}

}  // namespace

QORTopGeodesicPtPt::QORTopGeodesicPtPt(QORGeoFactory* factory, QORTopData* data, QORBody* start, QORBody* end,
                                       QORBody* support)
    : QORTopOperator(factory, data) {
  QORBody* bodies[3] = {start, end, support};
  QORBody_var* handles[3] = {&start_, &end_, &support_};
  for (int i = 0; i < 3; ++i) {
    if (!bodies[i]) continue;
    bodies[i]->AddRef();
    handles[i]->attach(bodies[i]);
  }
}

void QORTopGeodesicPtPt::Run() {
  QORDvrCheckInterrupt("QORTopGeodesicPtPt");
  if (!factory_ || !support_ || !support_->Data()) throw QORModelerError("QORTopGeodesicPtPt: missing body");
  const double resolution = factory_->GetTolerance().EpsgForLengthTest();
  const TopoDS_Shape edge = QORRunOCCT("QORTopGeodesicPtPt", [&]() -> TopoDS_Shape {
    const gp_Pnt a = PointOf(start_), b = PointOf(end_);
    const double span = a.Distance(b);
    if (!(span > resolution)) throw QORModelerError("QORTopGeodesicPtPt: the points coincide");
    // The face that carries both points.
    TopoDS_Face face;
    const TopoDS_Vertex va = BRepBuilderAPI_MakeVertex(a).Vertex(),
                        vb = BRepBuilderAPI_MakeVertex(b).Vertex();
    for (TopExp_Explorer it(support_->Data()->shape, TopAbs_FACE); it.More() && face.IsNull(); it.Next()) {
      BRepExtrema_DistShapeShape toA(va, it.Current()), toB(vb, it.Current());
      if (toA.IsDone() && toB.IsDone() && toA.Value() <= resolution && toB.Value() <= resolution)
        face = TopoDS::Face(it.Current());
    }
    if (face.IsNull()) throw QORModelerError("QORTopGeodesicPtPt: the points are not on one face");
    if (BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane) {
      BRepBuilderAPI_MakeEdge segment(a, b);
      if (!segment.IsDone()) throw QORModelerError("QORTopGeodesicPtPt: no segment");
      return segment.Edge();
    }
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    // The path across the face, and the one through a pole when it is
    // straight there: the shorter of the two, or none rather than a path
    // that is not the geodesic.
    TopoDS_Edge direct;
    double directLength = std::numeric_limits<double>::infinity();
    std::vector<Node> nodes;
    if (Path(face, surface, a, b, resolution, nodes)) {
      const double polyline = PolylineLength(surface, nodes);
      TopoDS_Edge made = CurveOnSurface(surface, nodes);
      if (FollowsNodes(made, polyline)) {
        direct = made;
        directLength = polyline;
      }
    }
    const std::vector<gp_Pnt> points = ThroughAPole(face, surface, a, b, resolution);
    double polyline = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k) polyline += points[k].Distance(points[k + 1]);
    if (points.empty() || !(polyline < directLength)) {
      if (direct.IsNull()) throw QORModelerError("QORTopGeodesicPtPt: no geodesic within the face");
      return direct;
    }
    const TopoDS_Edge made = CurveThrough(points);
    if (!FollowsNodes(made, polyline))
      throw QORModelerError("QORTopGeodesicPtPt: no curve through the nodes");
    return made;
  });
  result_ = QORMakeBody(factory_.get(), edge);
  if (!result_) throw QORModelerError("QORTopGeodesicPtPt: no body");
}

QORTopGeodesicPtPt* QORPGMCreateTopGeodesicPtPt(QORGeoFactory* factory, QORTopData* data, QORBody* start,
                                                QORBody* end, QORBody* support) {
  if (!factory || !start || !end || !support) return nullptr;
  return new (std::nothrow) QORTopGeodesicPtPt(factory, data, start, end, support);
}
