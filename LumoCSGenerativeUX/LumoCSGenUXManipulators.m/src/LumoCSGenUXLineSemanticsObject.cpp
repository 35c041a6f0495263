/*
 * Reads a line from JSON, makes translation handles for its two offsets and computes its body.
 * Parse settles the mode that the later steps branch on: 9 for a point with a direction, 8 for a
 * start with an end, or whatever the base curve reader accepted. BuildSpecificManipulators
 * evaluates the parsed children through the manager to place and orient the handles. ComputeBody
 * evaluates them separately and builds a straight line, a geodesic on a surface or a piece of a
 * support curve.
 */
#include "LumoCSGenUXLineSemanticsObject.h"

#include <cmath>
#include <new>

#include "DvrTkCompatCtx.h"
#include "JSONStreams.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXTranslationManipulator.h"
#include "QORTopCurveOperators.h"
#include "QORTopWireOperators.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Geometry = LumoCSGenUXGeometrySemanticsObject;
using Curve = LumoCSGenUXCurveSemanticsObject;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXLineSemanticsObject::Keys LumoCSGenUXLineSemanticsObject::Vocabulary = {
    "start", "end", "point", "direction", "isGeodesic", "offsets"};

LumoCSGenUXLineSemanticsObject::LumoCSGenUXLineSemanticsObject()
    : LumoCSGenUXCurveSemanticsObject(Types::LINE, 0) {}
LumoCSGenUXLineSemanticsObject::~LumoCSGenUXLineSemanticsObject() = default;

HRESULT LumoCSGenUXLineSemanticsObject::Parse(const JSON::JIStream& stream,
                                              LumoCSGenUXSemanticsParser& parser) {
  // The base curve forms come first; the two line forms are tried only when those fail.
  const HRESULT curve = LumoCSGenUXCurveSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(curve)) return curve;
  using Point = LumoCSGenUXPointSemanticsObject;
  int mode = 0;
  // Point and direction must both parse. If either fails, the start and end pair is tried, and if
  // that fails too, mode stays 0 and the base failure is returned.
  if (SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.POINT, *this)) &&
      SUCCEEDED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DIRECTION, *this))) {
    mode = 9;
    parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.ORIENTATION, *this);
    if (SUCCEEDED(
            parser.ParseSingleGeometryAttribute(stream, Curve::Vocabulary.SUPPORT, *this, Types::GEOMETRY)))
      parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_GEODESIC, *this);
  } else if (SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.START, *this)) &&
             SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.END, *this))) {
    mode = 8;
    parser.ParseSingleGeometryAttribute(stream, Curve::Vocabulary.SUPPORT, *this, Types::GEOMETRY);
  }
  uint64_t count = 0;
  // Offsets may be absent, but once they parse there must be exactly two: an array of 1 or 3
  // numbers rejects the whole line.
  const bool offsetsValid =
      FAILED(parser.ParseArrayNumberAttribute(stream, Vocabulary.OFFSETS, *this, count)) || count == 2;
  if (mode == 0 || !offsetsValid) return curve;
  return SetMode(mode);
}

HRESULT LumoCSGenUXLineSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  GetMode(mode);
  std::vector<LumoCSGenUXBaseSemanticsObject*> offsets;
  // Without an offsets list there is nothing to drag, so the call fails before any handle is made.
  if (FAILED(GetListAttribute(Vocabulary.OFFSETS, offsets))) return E_FAIL;
  std::vector<QORUnicodeString> manipulated[2], related[2];
  double values[2] = {0, 0};
  bool flips[2] = {false, false};
  // Slot 0 belongs to the start and slot 1 to the end. A null entry is skipped without shifting
  // the other one, and its empty name list later suppresses its handle.
  for (size_t i = 0; i < 2 && i < offsets.size(); ++i) {
    if (!offsets[i]) continue;
    K::AddNames(offsets[i], manipulated[i], related[i]);
    K::Number(manager, offsets[i], values[i]);
    K::Flip(manager, offsets[i], flips[i]);
  }

  bool onSupport = false;
  LumoCSGenUXBaseSemanticsObject* support = K::Child(*this, Curve::Vocabulary.SUPPORT);
  LumoCSGenUXBaseSemanticsObject* geodesic = K::Child(*this, Vocabulary.IS_GEODESIC);
  if (support) {
    // The support's inputs go to both handles as related names, because a change of support
    // affects both ends. The other children below are treated alike.
    K::AddRelated(support, {&related[0], &related[1]});
    QORBody_var body;
    if (K::Body(manager, support, body)) {
      // A support that has a body and no isGeodesic child is enough to put the line on it; when
      // the child exists, its value decides.
      if (!geodesic) {
        onSupport = true;
      } else {
        K::AddRelated(geodesic, {&related[0], &related[1]});
        bool value = false;
        if (K::Boolean(manager, geodesic, value)) onSupport = value;
      }
    }
  }

  QORMathPoint p1(0, 0, 0), p2(0, 0, 0);
  QORMathDirection d(1, 0, 0);
  bool pointKnown = false, directionKnown = false;
  if (mode == 9) {
    if (LumoCSGenUXBaseSemanticsObject* orientation = K::Child(*this, Geometry::Vocabulary.ORIENTATION)) {
      K::AddRelated(orientation, {&related[0], &related[1]});
      bool value = true;
      // A false orientation inverts the two flips and leaves d alone, so a flip that was already
      // true becomes false again.
      if (K::Boolean(manager, orientation, value) && !value) {
        flips[0] = !flips[0];
        flips[1] = !flips[1];
      }
    }
    if (LumoCSGenUXBaseSemanticsObject* point = K::Child(*this, Vocabulary.POINT)) {
      K::AddRelated(point, {&related[0], &related[1]});
      pointKnown = K::Centre(manager, point, p1);
      // This form has a single point, so both handles start from it.
      p2 = p1;
    }
    if (LumoCSGenUXBaseSemanticsObject* direction = K::Child(*this, Vocabulary.DIRECTION)) {
      K::AddRelated(direction, {&related[0], &related[1]});
      QORMathDirection value;
      if (K::Vector(manager, direction, value)) {
        d = K::Normalised(value);
        directionKnown = true;
      }
    }
  } else if (mode == 8) {
    LumoCSGenUXBaseSemanticsObject* start = K::Child(*this, Vocabulary.START);
    LumoCSGenUXBaseSemanticsObject* end = K::Child(*this, Vocabulary.END);
    K::AddRelated(start, {&related[0], &related[1]});
    pointKnown = start && K::Centre(manager, start, p1);
    K::AddRelated(end, {&related[0], &related[1]});
    const bool endKnown = end && K::Centre(manager, end, p2);
    // The direction needs both ends. With only one known, d keeps its initial value and the
    // handles get no direction.
    if (pointKnown && endKnown) {
      d = K::Normalised(p2 - p1);
      directionKnown = true;
    }
    bool value = false;
    // A geodesic need not follow the straight chord from start to end, so the chord is dropped as
    // a direction.
    if (onSupport && geodesic && K::Boolean(manager, geodesic, value) && value) directionKnown = false;
  }
  // A handle that lacks a point or a direction, or whose line lies on a support, is still created
  // with its names and value, but hidden.
  const bool hidden = !(pointKnown && directionKnown) || onSupport;

  for (int i = 0; i < 2; ++i) {
    // No manipulated name means there is no input for this handle to drive.
    if (manipulated[i].empty()) continue;
    auto* handle = new (std::nothrow) LumoCSGenUXTranslationManipulator();
    if (!handle) continue;
    handle->SetManipulatedInputNames(manipulated[i]);
    handle->AddRelatedInputNames(related[i]);
    handle->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Length);
    handle->SetOrigin(i == 0 ? p1 : p2);
    if (directionKnown) handle->SetDirection(flips[i] ? K::Flipped(d) : d);
    handle->SetValue(values[i]);
    handle->SetIsHidden(hidden);
    // The vector receives raw pointers, and this method does not delete them.
    out.push_back(handle);
  }
  return S_OK;
}

// --- Processor ---------------------------------------------------------------------------------

namespace {

// Deleter for the operators, which are given up through Release instead of delete. Holding them in
// OperatorPtr releases them on early returns too.
template <class T>
struct ReleaseOperator {
  void operator()(T* object) const {
    if (object) object->Release();
  }
};
template <class T>
using OperatorPtr = std::unique_ptr<T, ReleaseOperator<T>>;

// The piece of the support's wire between the points nearest start and end,
// on every edge it crosses (parameters of one edge's curve say nothing of
// another's, and an arc's curve goes on past the arc), in the sense of the
// support's first curve.
QORBody_var PieceOfCurve(QORGeoFactory* factory, QORTopData& data, QORBody* start, QORBody* end,
                         QORBody* support) {
  QORGeometry_var geometry;
  short orientation = 1;
  if (FAILED(LumoCSGenUXGeometryServices::GetFirstGeometry(QORBody_var(support), 1, geometry, orientation)))
    return nullptr;
  // The orientation found with the first curve is what gives the piece its sense. A null return
  // from here ends as E_FAIL in ComputeBody.
  const OperatorPtr<QORTopWirePiece> piece(
      QORPGMCreateTopWirePiece(factory, &data, support, start, end, orientation));
  if (!piece) return nullptr;
  piece->Run();
  return piece->GetResult();
}

}  // namespace

LumoCSGenUXLineSemanticsProcessor::LumoCSGenUXLineSemanticsProcessor() = default;
LumoCSGenUXLineSemanticsProcessor::~LumoCSGenUXLineSemanticsProcessor() = default;

HRESULT LumoCSGenUXLineSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  using Keys = LumoCSGenUXLineSemanticsObject;
  const LumoCSGenUXBaseSemanticsObject* object = Object();
  int mode = 0;
  if (!object || FAILED(object->GetMode(mode))) return E_FAIL;

  std::vector<LumoCSGenUXBaseSemanticsObject*> offsets = K::Children(*object, Keys::Vocabulary.OFFSETS);
  double values[2] = {0, 0};
  bool flips[2] = {false, false};
  for (size_t i = 0; i < 2 && i < offsets.size(); ++i) {
    if (!offsets[i]) continue;
    // A failed read falls back to a neutral offset of 0 with no flip, whatever the helper left in
    // the variable.
    if (!K::Number(manager, offsets[i], values[i])) values[i] = 0;
    if (!K::Flip(manager, offsets[i], flips[i])) flips[i] = false;
  }

  bool geodesic = false;
  QORBody_var support;
  // A support body makes the line geodesic by default; only an isGeodesic that evaluates to false
  // turns that off.
  if (K::Body(manager, K::Child(*object, Curve::Vocabulary.SUPPORT), support)) {
    geodesic = true;
    bool value = true;
    if (K::Boolean(manager, K::Child(*object, Keys::Vocabulary.IS_GEODESIC), value)) geodesic = value;
  }
  // Only the start and end form yields a body here; the other modes fail.
  if (mode != 8) return E_FAIL;

  QORBody_var start, end;
  if (!K::Body(manager, K::Child(*object, Keys::Vocabulary.START), start) ||
      !K::Body(manager, K::Child(*object, Keys::Vocabulary.END), end))
    return E_FAIL;

  QORSoftwareConfiguration_var configuration;
  configuration.attach(new (std::nothrow) QORSoftwareConfiguration());
  if (!configuration) return E_FAIL;
  // The data is built on a raw pointer to the configuration, so the configuration is declared
  // first and destroyed after it.
  QORTopData data(configuration.get());
  QORBody_var result;
  // A return inside the lambda leaves only the lambda. Failures therefore show up as a null
  // result, which is tested after the run.
  DvrTkCompatCtx::Run([&] {
    if (geodesic) {
      short dimension = -1;
      // Dimension 1 cuts a piece out of the support curve and dimension 2 runs a geodesic over the
      // surface. Any other dimension leaves the result null. The offsets play no part in this
      // branch.
      LumoCSGenUXGeometryServices::GetDimensionFromBody(support, dimension);
      const QORGeoFactory_var factory = support->GetFactory();
      if (dimension == 1) {
        result = PieceOfCurve(factory.get(), data, start.get(), end.get(), support.get());
      } else if (dimension == 2) {
        const OperatorPtr<QORTopGeodesicPtPt> op(
            QORPGMCreateTopGeodesicPtPt(factory.get(), &data, start.get(), end.get(), support.get()));
        if (!op) return;
        op->Run();
        result = op->GetResult();
      }
      return;
    }
    const QORGeoFactory_var factory = start->GetFactory();
    // Unflipped offsets shorten the line and flipped ones extend it. With ends 10 apart and
    // offsets 2 and 3, the limits are 2 and 10 - 3 = 7; with both flipped they are -2 and 13.
    const double first = flips[0] ? -values[0] : values[0];
    double last = flips[1] ? values[1] : -values[1];
    if (const OperatorPtr<QORDistanceMinBodyBody> distance{
            QORPGMCreateDistanceMinBodyBody(factory.get(), &data, start.get(), end.get())}) {
      distance->Run();
      double length = 0;
      // Both limits count from the start, so the distance between the two ends has to be added to
      // the end limit.
      if (SUCCEEDED(distance->GetDistance(length))) last += length;
    }
    const OperatorPtr<QORTopLineFromPoints> line(
        QORPGMCreateTopLineOperatorFromPoints(factory.get(), &data, start.get(), end.get()));
    if (!line) return;
    line->SetStartLimit(first);
    line->SetEndLimit(last);
    line->Run();
    result = line->GetResult();
  });
  if (!result) return E_FAIL;
  body = std::move(result);
  return S_OK;
}
