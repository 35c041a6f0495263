#include "QORTopWireOperators.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "QORGeometryOCCT.h"
#include "QOROCCTGuard.h"

// The edges of a wire in its sense, with their lengths.
struct QORWireImpl {
  struct Piece {
    TopoDS_Edge edge;  // as the wire uses it
    double first = 0;
    double last = 0;
    double length = 0;
    bool reversed = false;
  };
  std::vector<Piece> pieces;
  double total = 0;
  TopoDS_Vertex start;
  TopoDS_Vertex end;
  bool closed = false;
};

namespace {

gp_Pnt PointOf(const QORVertex* vertex) { return BRep_Tool::Pnt(TopoDS::Vertex(vertex->Impl().shape)); }

// The parameters within [u1, u2] x [v1, v2] of the surface point nearest to
// point, by a grid narrowed around its best node. For the points where the
// extremum search finds no isolated foot: a point on the axis of a surface
// of revolution sees a whole circle of nearest points, and the apex of a
// cone, where the normal is undefined, may be the nearest. False for
// unbounded limits.
bool NearestBySampling(const Handle(Geom_Surface) & surface, const gp_Pnt& point, double u1, double v1,
                       double u2, double v2, double& u, double& v) {
  if (!std::isfinite(u1) || !std::isfinite(u2) || !std::isfinite(v1) || !std::isfinite(v2)) return false;
  const double uLow = std::min(u1, u2), uHigh = std::max(u1, u2);
  const double vLow = std::min(v1, v2), vHigh = std::max(v1, v2);
  constexpr int kFirstGrid = 32;  // intervals of the first grid
  constexpr int kFineGrid = 8;    // intervals of each narrower grid
  constexpr int kNarrowings = 16;
  double best = std::numeric_limits<double>::max();
  double bestU = uLow, bestV = vLow;
  auto sample = [&](double uFrom, double uTo, double vFrom, double vTo, int intervals) {
    for (int i = 0; i <= intervals; ++i) {
      const double su = uFrom + (uTo - uFrom) * i / intervals;
      for (int j = 0; j <= intervals; ++j) {
        const double sv = vFrom + (vTo - vFrom) * j / intervals;
        const double d = point.SquareDistance(surface->Value(su, sv));
        if (d < best) {
          best = d;
          bestU = su;
          bestV = sv;
        }
      }
    }
  };
  sample(uLow, uHigh, vLow, vHigh, kFirstGrid);
  double uStep = (uHigh - uLow) / kFirstGrid, vStep = (vHigh - vLow) / kFirstGrid;
  for (int round = 0; round < kNarrowings; ++round) {
    sample(std::max(uLow, bestU - uStep), std::min(uHigh, bestU + uStep), std::max(vLow, bestV - vStep),
           std::min(vHigh, bestV + vStep), kFineGrid);
    uStep *= 2.0 / kFineGrid;
    vStep *= 2.0 / kFineGrid;
  }
  u = bestU;
  v = bestV;
  return true;
}

// The length along the wire from its start to the point of the wire nearest
// to point, and that point's distance; on a tie the earlier edge wins, so a
// closed wire's start is 0.
double AbscissaOf(const QORWireImpl& wire, const gp_Pnt& point, double* distanceOut = nullptr) {
  double best = std::numeric_limits<double>::max();
  double abscissa = 0;
  double before = 0;
  for (const QORWireImpl::Piece& piece : wire.pieces) {
    const BRepAdaptor_Curve curve(piece.edge);
    double t = piece.first;
    double distance = point.Distance(curve.Value(piece.first));
    if (const double d = point.Distance(curve.Value(piece.last)); d < distance) {
      distance = d;
      t = piece.last;
    }
    Extrema_ExtPC extrema(point, curve, piece.first, piece.last);
    if (extrema.IsDone())
      for (int i = 1; i <= extrema.NbExt(); ++i) {
        const double d = std::sqrt(extrema.SquareDistance(i));
        if (d < distance) {
          distance = d;
          t = extrema.Point(i).Parameter();
        }
      }
    if (distance < best - Precision::Confusion()) {
      best = distance;
      const double along = piece.reversed ? GCPnts_AbscissaPoint::Length(curve, t, piece.last)
                                          : GCPnts_AbscissaPoint::Length(curve, piece.first, t);
      abscissa = before + along;
    }
    before += piece.length;
  }
  if (distanceOut) *distanceOut = best;
  return abscissa;
}

gp_Pnt PointAt(const QORWireImpl& wire, double abscissa) {
  if (wire.closed && wire.total > 0) {
    abscissa = std::fmod(abscissa, wire.total);
    if (abscissa < 0) abscissa += wire.total;
  } else {
    abscissa = std::clamp(abscissa, 0.0, wire.total);
  }
  for (size_t i = 0; i < wire.pieces.size(); ++i) {
    const QORWireImpl::Piece& piece = wire.pieces[i];
    if (abscissa > piece.length && i + 1 < wire.pieces.size()) {
      abscissa -= piece.length;
      continue;
    }
    const BRepAdaptor_Curve curve(piece.edge);
    const double along = std::min(abscissa, piece.length);
    const GCPnts_AbscissaPoint at = piece.reversed ? GCPnts_AbscissaPoint(curve, -along, piece.last)
                                                   : GCPnts_AbscissaPoint(curve, along, piece.first);
    if (!at.IsDone()) throw QORModelerError("QORBodyFromLengthOnWire: no point");
    return curve.Value(at.Parameter());
  }
  throw QORModelerError("QORBodyFromLengthOnWire: empty wire");
}

}  // namespace

// --- Base ---------------------------------------------------------------------------

QORTopWireOperator::QORTopWireOperator(QORGeoFactory* factory, QORTopData* data, QORDomain* wire)
    : QORTopOperator(factory, data) {
  if (wire) {
    wire->AddRef();
    domain_.attach(wire);
  }
}

QORTopWireOperator::~QORTopWireOperator() = default;

namespace {

// The edges of a domain of dimension 1 in the wire's sense.
std::unique_ptr<QORWireImpl> WireOf(const QORDomain* domain) {
  if (!domain || domain->GetLowDimension() != 1) throw QORModelerError("wire operator: not a wire");
  auto wire = std::make_unique<QORWireImpl>();
  QORRunOCCT("wire operator", [&] {
    const TopoDS_Shape& shape = domain->Impl().shape;
    std::vector<TopoDS_Edge> edges;
    if (shape.ShapeType() == TopAbs_WIRE) {
      for (BRepTools_WireExplorer it(TopoDS::Wire(shape)); it.More(); it.Next())
        edges.push_back(it.Current());
    } else {
      edges.push_back(TopoDS::Edge(shape));
    }
    for (const TopoDS_Edge& edge : edges) {
      if (BRep_Tool::Degenerated(edge)) continue;
      QORWireImpl::Piece piece;
      piece.edge = edge;
      BRep_Tool::Range(edge, piece.first, piece.last);
      piece.reversed = edge.Orientation() == TopAbs_REVERSED;
      piece.length = GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(edge));
      wire->total += piece.length;
      wire->pieces.push_back(piece);
    }
    if (wire->pieces.empty()) throw QORModelerError("wire operator: no edge");
    wire->start = TopExp::FirstVertex(wire->pieces.front().edge, true);
    wire->end = TopExp::LastVertex(wire->pieces.back().edge, true);
    wire->closed = !wire->start.IsNull() && wire->start.IsSame(wire->end);
  });
  return wire;
}

}  // namespace

const QORWireImpl& QORTopWireOperator::Wire() {
  if (!wire_) wire_ = WireOf(domain_.get());
  return *wire_;
}

// --- Wire status ----------------------------------------------------------------------

QORTopWireStatus::QORTopWireStatus(QORGeoFactory* factory, QORTopData* data, QORDomain* wire)
    : QORTopWireOperator(factory, data, wire) {}

void QORTopWireStatus::Run() {
  QORDvrCheckInterrupt("QORTopWireStatus");
  const QORWireImpl& wire = Wire();
  const QORVertex_var first(QORMakeCell(Domain()->Impl().body, wire.start).get());
  const QORVertex_var second(QORMakeCell(Domain()->Impl().body, wire.end).get());
  if (!first || !second) throw QORModelerError("QORTopWireStatus: no extremity");
  first_ = first;
  second_ = second;
}

HRESULT QORTopWireStatus::GetExtremities(QORVertex_var& first, QORVertex_var& second) const {
  if (!first_ || !second_) return E_FAIL;
  first = first_;
  second = second_;
  return S_OK;
}

QORTopWireStatus* QORPGMCreateWireStatus(QORGeoFactory* factory, QORTopData* data, QORDomain* wire) {
  if (!factory || !wire) return nullptr;
  return new (std::nothrow) QORTopWireStatus(factory, data, wire);
}

// --- Length between two vertices ---------------------------------------------------------

QORLengthFromBodyOnWire::QORLengthFromBodyOnWire(QORGeoFactory* factory, QORTopData* data, QORDomain* wire,
                                                 QORVertex* from, QORVertex* to)
    : QORTopWireOperator(factory, data, wire), from_(from), to_(to) {}

void QORLengthFromBodyOnWire::Run() {
  QORDvrCheckInterrupt("QORLengthFromBodyOnWire");
  const QORWireImpl& wire = Wire();
  length_ = QORRunOCCT("QORLengthFromBodyOnWire", [&] {
    return AbscissaOf(wire, PointOf(to_.get())) - AbscissaOf(wire, PointOf(from_.get()));
  });
  done_ = true;
}

HRESULT QORLengthFromBodyOnWire::GetLength(double& length) const {
  if (!done_) return E_FAIL;
  length = length_;
  return S_OK;
}

QORLengthFromBodyOnWire* QORPGMCreateLengthFromBodyOnWire(QORGeoFactory* factory, QORTopData* data,
                                                          QORDomain* wire, QORVertex* from, QORVertex* to,
                                                          int /*skill*/) {
  if (!factory || !wire || !from || !to) return nullptr;
  return new (std::nothrow) QORLengthFromBodyOnWire(factory, data, wire, from, to);
}

// --- Point at a length -------------------------------------------------------------------------

QORBodyFromLengthOnWire::QORBodyFromLengthOnWire(QORGeoFactory* factory, QORTopData* data, QORDomain* wire,
                                                 QORVertex* from, double length)
    : QORTopWireOperator(factory, data, wire), from_(from), length_(length) {}

void QORBodyFromLengthOnWire::Run() {
  QORDvrCheckInterrupt("QORBodyFromLengthOnWire");
  if (!std::isfinite(length_)) throw QORModelerError("QORBodyFromLengthOnWire: bad length");
  const QORWireImpl& wire = Wire();
  const TopoDS_Shape vertex = QORRunOCCT("QORBodyFromLengthOnWire", [&] {
    const gp_Pnt at = PointAt(wire, AbscissaOf(wire, PointOf(from_.get())) + length_);
    return TopoDS_Shape(BRepBuilderAPI_MakeVertex(at).Vertex());
  });
  QORCheckWithinReach(vertex, factory_->GetTolerance().EpsgForLengthTest(), "QORBodyFromLengthOnWire");
  result_ = QORMakeBody(factory_.get(), vertex);
  if (!result_) throw QORModelerError("QORBodyFromLengthOnWire: no body");
}

QORBodyFromLengthOnWire* QORPGMCreateBodyFromLengthOnWire(QORGeoFactory* factory, QORTopData* data,
                                                          QORDomain* wire, QORVertex* from, double length,
                                                          int lengthType, int /*skill*/) {
  if (!factory || !wire || !from || lengthType != 0) return nullptr;
  return new (std::nothrow) QORBodyFromLengthOnWire(factory, data, wire, from, length);
}

// --- Nearest surface parameters ----------------------------------------------------------------

QORDistanceMinPtSur::QORDistanceMinPtSur(const QORMathPoint& point, QORSurface* surface,
                                         const QORSurLimits& limits)
    : point_(point), surface_(surface), limits_(limits) {}

void QORDistanceMinPtSur::Run() {
  QORDvrCheckInterrupt("QORDistanceMinPtSur");
  const Handle(Geom_Surface) surface = Handle(Geom_Surface)::DownCast(surface_->Impl().geometry);
  if (surface.IsNull()) throw QORModelerError("QORDistanceMinPtSur: no surface");
  double u1, v1, u2, v2;
  limits_.GetExtremities(u1, v1, u2, v2);
  const gp_Pnt p(point_.GetX(), point_.GetY(), point_.GetZ());
  found_ = QORRunOCCT("QORDistanceMinPtSur", [&] {
    GeomAPI_ProjectPointOnSurf within(p, surface, u1, u2, v1, v2);
    double u = 0, v = 0;
    if (within.NbPoints() > 0) {
      within.LowerDistanceParameters(u, v);
    } else {
      // Nearest outside the limits: the foot on the whole surface, brought
      // back onto the limits.
      GeomAPI_ProjectPointOnSurf anywhere(p, surface);
      if (anywhere.NbPoints() > 0) {
        anywhere.LowerDistanceParameters(u, v);
        u = std::clamp(u, std::min(u1, u2), std::max(u1, u2));
        v = std::clamp(v, std::min(v1, v2), std::max(v1, v2));
      } else if (!NearestBySampling(surface, p, u1, v1, u2, v2, u, v)) {
        throw QORModelerError("QORDistanceMinPtSur: no projection");
      }
    }
    return QORSurParam(u, v);
  });
  done_ = true;
}

HRESULT QORDistanceMinPtSur::GetParams(QORSurParam& parameters) const {
  if (!done_) return E_FAIL;
  parameters = found_;
  return S_OK;
}

QORDistanceMinPtSur* QORPGMCreateDistanceMinPtSur(QORGeoFactory* factory, const QORMathPoint& point,
                                                  QORSurface* surface, const QORSurLimits& limits, int, int) {
  if (!factory || !surface) return nullptr;
  return new (std::nothrow) QORDistanceMinPtSur(point, surface, limits);
}

// --- Edge length ------------------------------------------------------------------------------------

QORDynMassProperties1D::QORDynMassProperties1D(QOREdge* edge) {
  length_ = QORRunOCCT("QORDynMassProperties1D", [&] {
    return GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(TopoDS::Edge(edge->Impl().shape)));
  });
}

QORDynMassProperties1D* QORPGMDynCreateMassProperties1D(QOREdge* edge) {
  if (!edge) return nullptr;
  QORDvrCheckInterrupt("QORDynMassProperties1D");
  return new (std::nothrow) QORDynMassProperties1D(edge);
}

// --- Piece of a wire between two points -----------------------------------------------------------

namespace {

// The parameter of piece's curve at along, a length from the piece's start
// in the wire's sense.
double ParameterAt(const QORWireImpl::Piece& piece, const BRepAdaptor_Curve& curve, double along) {
  const double snap = Precision::Confusion();
  if (along <= snap) return piece.reversed ? piece.last : piece.first;
  if (along >= piece.length - snap) return piece.reversed ? piece.first : piece.last;
  const GCPnts_AbscissaPoint at = piece.reversed ? GCPnts_AbscissaPoint(curve, -along, piece.last)
                                                 : GCPnts_AbscissaPoint(curve, along, piece.first);
  if (!at.IsDone()) throw QORModelerError("QORTopWirePiece: no point on an edge");
  return at.Parameter();
}

// The edges of wire between the lengths from and to (from below to, to at
// most twice the wire's length), in the wire's sense.
std::vector<TopoDS_Edge> PieceBetween(const QORWireImpl& wire, double from, double to) {
  std::vector<TopoDS_Edge> edges;
  const int laps = wire.closed ? 2 : 1;
  double offset = 0;
  for (int lap = 0; lap < laps; ++lap) {
    for (const QORWireImpl::Piece& piece : wire.pieces) {
      const double low = std::max(from, offset), high = std::min(to, offset + piece.length);
      offset += piece.length;
      if (high - low <= Precision::Confusion()) continue;
      const BRepAdaptor_Curve adaptor(piece.edge);
      const double a = ParameterAt(piece, adaptor, low - (offset - piece.length));
      const double b = ParameterAt(piece, adaptor, high - (offset - piece.length));
      double first = 0, last = 0;
      const Handle(Geom_Curve) curve = BRep_Tool::Curve(piece.edge, first, last);
      if (curve.IsNull()) throw QORModelerError("QORTopWirePiece: an edge without curve");
      BRepBuilderAPI_MakeEdge edge(curve, std::min(a, b), std::max(a, b));
      if (!edge.IsDone()) throw QORModelerError("QORTopWirePiece: no edge");
      TopoDS_Edge made = edge.Edge();
      if (piece.reversed) made.Reverse();
      edges.push_back(made);
    }
  }
  if (edges.empty()) throw QORModelerError("QORTopWirePiece: empty piece");
  return edges;
}

// A wire of edges joined in the order given.
TopoDS_Wire Joined(const std::vector<TopoDS_Edge>& edges) {
  BRepBuilderAPI_MakeWire maker;
  for (const TopoDS_Edge& edge : edges) {
    maker.Add(edge);
    if (!maker.IsDone()) throw QORModelerError("QORTopWirePiece: the edges do not join");
  }
  return maker.Wire();
}

}  // namespace

QORTopWirePiece::QORTopWirePiece(QORGeoFactory* factory, QORTopData* data, QORBody* support, QORBody* start,
                                 QORBody* end, short orientation)
    : QORTopOperator(factory, data), support_(support), start_(start), end_(end), orientation_(orientation) {}

void QORTopWirePiece::Run() {
  QORDvrCheckInterrupt("QORTopWirePiece");
  if (!factory_ || !support_ || !start_ || !end_) throw QORModelerError("QORTopWirePiece: missing body");
  const auto pointOf = [](const QORBody_var& body) {
    TopExp_Explorer vertices(body->Data()->shape, TopAbs_VERTEX);
    if (!vertices.More()) throw QORModelerError("QORTopWirePiece: a point body without vertex");
    return BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current()));
  };
  const gp_Pnt a = pointOf(start_), b = pointOf(end_);
  // The wire of the support nearest each point: both must be on one.
  std::unique_ptr<QORWireImpl> wire;
  double from = 0, to = 0;
  double bestA = std::numeric_limits<double>::infinity(), bestB = bestA;
  int wireOfA = 0, wireOfB = 0;
  for (int i = 1; i <= support_->GetNbDomains(); ++i) {
    const QORDomain_var domain = support_->GetDomain(i);
    if (!domain || domain->GetLowDimension() != 1) continue;
    std::unique_ptr<QORWireImpl> candidate = WireOf(domain.get());
    double distanceA = 0, distanceB = 0;
    const double alongA =
        QORRunOCCT("QORTopWirePiece", [&] { return AbscissaOf(*candidate, a, &distanceA); });
    const double alongB =
        QORRunOCCT("QORTopWirePiece", [&] { return AbscissaOf(*candidate, b, &distanceB); });
    const bool nearerA = distanceA < bestA, nearerB = distanceB < bestB;
    if (nearerA) {
      bestA = distanceA;
      wireOfA = i;
      from = alongA;
    }
    if (nearerB) {
      bestB = distanceB;
      wireOfB = i;
      to = alongB;
    }
    if (nearerA || nearerB) wire = std::move(candidate);
  }
  if (!wire || wireOfA != wireOfB)
    throw QORModelerError("QORTopWirePiece: the points are on different wires");
  bool backwards = false;
  if (wire->closed) {
    if (to <= from + Precision::Confusion()) to += wire->total;  // round through the wire's start
  } else if (to < from) {
    std::swap(from, to);
    backwards = true;
  }
  if (!(to - from > Precision::Confusion())) throw QORModelerError("QORTopWirePiece: empty piece");
  const TopoDS_Shape piece = QORRunOCCT("QORTopWirePiece", [&] {
    std::vector<TopoDS_Edge> edges = PieceBetween(*wire, from, to);
    // Laid out the way it runs, so that its edges come in that order.
    if (backwards != (orientation_ == -1)) {
      std::reverse(edges.begin(), edges.end());
      for (TopoDS_Edge& edge : edges) edge.Reverse();
    }
    return TopoDS_Shape(Joined(edges));
  });
  QORCheckWithinReach(piece, factory_->GetTolerance().EpsgForLengthTest(), "QORTopWirePiece");
  result_ = QORMakeBody(factory_.get(), piece);
  if (!result_) throw QORModelerError("QORTopWirePiece: no body");
}

QORTopWirePiece* QORPGMCreateTopWirePiece(QORGeoFactory* factory, QORTopData* data, QORBody* support,
                                          QORBody* start, QORBody* end, short orientation) {
  if (!factory || !support || !start || !end) return nullptr;
  return new (std::nothrow) QORTopWirePiece(factory, data, support, start, end, orientation);
}
