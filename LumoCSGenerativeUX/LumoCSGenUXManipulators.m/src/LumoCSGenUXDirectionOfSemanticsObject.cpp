/*
 * Finds the direction of a straight curve or a plane, together with a point on it, and can show
 * the two as a line wire. One routine works out direction and point from the child geometry's
 * body, and both the direction and the body requests go through it, so they agree. The
 * normalization and wire helpers are static because the cross product and extraction processors
 * use them too.
 */
#include "LumoCSGenUXDirectionOfSemanticsObject.h"

#include <algorithm>

#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Operation = LumoCSGenUXOperationSemanticsObject;

namespace {

// How far the wire of an unbounded line is shown.
constexpr double kShownLength = 1000.0;

}  // namespace

LumoCSGenUXDirectionOfSemanticsObject::LumoCSGenUXDirectionOfSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::DIRECTION_OF, 0) {}

LumoCSGenUXDirectionOfSemanticsObject::~LumoCSGenUXDirectionOfSemanticsObject() = default;

HRESULT LumoCSGenUXDirectionOfSemanticsObject::Parse(const JSON::JIStream& stream,
                                                     LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.GEOMETRY, *this, Types::GEOMETRY)))
    return E_FAIL;
  return SetMode(1);
}

LumoCSGenUXDirectionOfSemanticsProcessor::LumoCSGenUXDirectionOfSemanticsProcessor() = default;
LumoCSGenUXDirectionOfSemanticsProcessor::~LumoCSGenUXDirectionOfSemanticsProcessor() = default;

// Scales a vector to unit length: (3,4,0) has square norm 25 and norm 5, giving (0.6,0.8,0). A
// vector whose square is exactly 1 is passed on without rescaling, and a zero vector becomes
// (1,0,0) so that nothing is divided by zero.
QORMathDirection LumoCSGenUXDirectionOfSemanticsProcessor::Normalized(const QORMathVector& vector) {
  const double square = vector.SquareNorm();
  if (square == 1.0) return QORMathDirection(vector);
  if (square == 0.0) return QORMathDirection(1, 0, 0);
  return QORMathDirection(vector * (1.0 / vector.Norm()));
}

// Builds a bounded wire by way of a temporary line, which is used to evaluate the two end points.
// Null is returned when the factory, the line or an evaluation is lacking, so callers must test
// the wire.
QORBody_var LumoCSGenUXDirectionOfSemanticsProcessor::MakeLineWire(const QORGeoFactory_var& factory,
                                                                   const QORMathPoint& point,
                                                                   const QORMathDirection& direction) {
  if (!factory) return nullptr;
  const QORLine_var line = factory->CreateLine(point, direction);
  if (!line) return nullptr;
  // The line runs without end: the wire stops kShownLength along it.
  QORCrvLimits limits;
  line->GetLimits(limits);
  // The smaller value wins: a line whose high limit is 250 stops at 250, one running past 1000
  // stops at 1000. The start is parameter 0 in both cases.
  const double end = std::min(limits.GetHigh().GetParam(), kShownLength);
  QORCrvEvalLocal start, stop;
  const bool evaluated = SUCCEEDED(line->Eval(QORCrvParam(0.0), QORCrvEvalCommand::EvalPoint, start)) &&
                         SUCCEEDED(line->Eval(QORCrvParam(end), QORCrvEvalCommand::EvalPoint, stop));
  // Removed before the evaluation result is tested, so the temporary line does not stay in the
  // factory when evaluation failed.
  factory->Remove(line.get(), 1);
  if (!evaluated) return nullptr;
  return factory->CreateLine(start.GetPoint(), stop.GetPoint());
}

HRESULT LumoCSGenUXDirectionOfSemanticsProcessor::ComputeDirectionAndPoint(
    QORMathDirection& direction, QORMathPoint& point, LumoCSGenUXSemanticsProcessorManager& manager) {
  int mode = 0;
  if (!Object() || FAILED(Object()->GetMode(mode))) return E_FAIL;
  LumoCSGenUXGeometrySemanticsProcessor* geometry = nullptr;
  QORBody_var body;
  if (FAILED(GetChildProcessor(manager, Operation::Vocabulary.GEOMETRY, geometry)) ||
      FAILED(geometry->GetBody(body, manager)) || !body)
    return E_FAIL;

  QORGeometry_var first;
  short orientation = 1;
  QORMathVector found;
  // The outcome is judged by first alone: when it stays null, the body is tried as a surface
  // instead.
  LumoCSGenUXGeometryServices::GetFirstGeometry(body, 1, first, orientation);
  if (first) {
    // A curve that is not straight gives no direction, even on a planar body.
    const QORLine_var line(first.get());
    if (!line) return E_FAIL;
    found = line->GetDirection();
    point = line->GetOrigin();
  } else {
    short surfaceOrientation = 1;
    if (FAILED(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 2, first, surfaceOrientation)) || !first)
      return E_FAIL;
    const QORPlane_var plane(first.get());
    if (!plane) return E_FAIL;
    const QORMathPlane math = plane->GetMathPlane();
    found = math.GetNormal();
    point = math.GetOrigin();
    // Copied so that the one flip below serves curves and planes alike.
    orientation = surfaceOrientation;
  }
  // A reversed cell turns its direction over: a plane normal (0,0,1) with orientation -1 gives
  // (0,0,-1). The point is the same either way.
  direction = orientation == -1 ? Normalized(-found) : QORMathDirection(found);
  return S_OK;
}

HRESULT LumoCSGenUXDirectionOfSemanticsProcessor::ComputeDirection(
    QORMathDirection& direction, LumoCSGenUXSemanticsProcessorManager& manager) {
  // Worked out in locals, so the caller's direction is untouched on failure.
  QORMathDirection found(1, 0, 0);
  QORMathPoint point(0, 0, 0);
  if (FAILED(ComputeDirectionAndPoint(found, point, manager))) return E_FAIL;
  direction = found;
  return S_OK;
}

HRESULT LumoCSGenUXDirectionOfSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                              LumoCSGenUXSemanticsProcessorManager& manager) {
  QORMathDirection direction(1, 0, 0);
  QORMathPoint point(0, 0, 0);
  if (FAILED(ComputeDirectionAndPoint(direction, point, manager))) return E_FAIL;
  QORGeoFactory_var factory;
  // Success means the direction was found; body is left as it was when there is no factory and can
  // be null when no wire is made. Callers should test the body besides the result.
  if (SUCCEEDED(GetGeoFactory(factory))) body = MakeLineWire(factory, point, direction);
  return S_OK;
}
