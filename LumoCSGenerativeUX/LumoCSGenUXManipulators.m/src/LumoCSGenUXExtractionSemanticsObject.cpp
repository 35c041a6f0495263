/*
 * Extracts a point, a direction or a line from another geometry. Parsing turns the point and
 * direction words into small numbers and derives a mode from which of them were recognized; the
 * processor then branches on that mode and those numbers. Both compute methods begin with the same
 * step, which fetches the object, its mode, the child processor and its body. Mode 1 yields a
 * point body, modes 2 and 3 a line wire, and mode 2 can also be asked for a bare direction.
 */
#include "LumoCSGenUXExtractionSemanticsObject.h"

#include "JSONStreams.h"
#include "LumoCSGenUXDirectionOfSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"
#include "QORTopData.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using DirectionOf = LumoCSGenUXDirectionOfSemanticsProcessor;

const LumoCSGenUXExtractionSemanticsObject::Keys LumoCSGenUXExtractionSemanticsObject::Vocabulary = {
    "point", "direction"};

namespace {

struct KindName {
  const char* text;
  int32_t kind;
};
// These numbers are the ones the processor compares against, so a change here needs the same
// change there. 0 must stay free, as it means no recognized word.
constexpr KindName kPointKinds[] = {{"center", 1}, {"origin", 2}, {"middle", 3}};
constexpr KindName kDirectionKinds[] = {{"U", 1}, {"V", 2}, {"tangent", 3}};

// Compares the whole text with each entry and returns 0 when none is equal, so an unknown word is
// treated like an absent one.
template <size_t N>
int32_t KindOf(const QORUnicodeString& text, const KindName (&names)[N]) {
  for (const KindName& name : names)
    if (text == QORUnicodeString(name.text)) return name.kind;
  return 0;
}

// The plane of body's first surface, turned over with it. E_FAIL when that
// is not a plane.
HRESULT OrientedPlane(const QORBody_var& body, QORMathPoint& origin, QORMathVector& first,
                      QORMathVector& second) {
  QORGeometry_var geometry;
  short orientation = 1;
  if (FAILED(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 2, geometry, orientation)) || !geometry)
    return E_FAIL;
  const QORPlane_var plane(geometry.get());
  if (!plane) return E_FAIL;
  const QORMathPlane math = plane->GetMathPlane();
  origin = math.GetOrigin();
  first = math.GetFirstDirection();
  second = math.GetSecondDirection();
  // Turns the frame over while keeping it right-handed. With axes (1,0,0) and (0,1,0) the normal
  // becomes (0,0,-1), second becomes (0,-1,0) and first comes back as (1,0,0). The order matters,
  // since first is rebuilt from the new second.
  if (orientation == -1) {
    const QORMathVector normal = -QORMathVector(math.GetNormal());
    second = normal.Cross(first);
    first = second.Cross(normal);
  }
  return S_OK;
}

}  // namespace

LumoCSGenUXExtractionSemanticsObject::LumoCSGenUXExtractionSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::EXTRACTION, 0) {}

LumoCSGenUXExtractionSemanticsObject::~LumoCSGenUXExtractionSemanticsObject() = default;

HRESULT LumoCSGenUXExtractionSemanticsObject::Parse(const JSON::JIStream& stream,
                                                    LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(
          stream, LumoCSGenUXOperationSemanticsObject::Vocabulary.GEOMETRY, *this, Types::GEOMETRY)))
    return E_FAIL;
  if (stream.Exist(Vocabulary.POINT))
    pointKind_ = KindOf(stream.ReadString(Vocabulary.POINT.ConvertToChar()), kPointKinds);
  if (stream.Exist(Vocabulary.DIRECTION))
    directionKind_ = KindOf(stream.ReadString(Vocabulary.DIRECTION.ConvertToChar()), kDirectionKinds);
  // A point alone gives mode 1, a direction alone 2, both 3. "middle" with "tangent" gives 3; an
  // unknown point word with "U" gives 2; no recognized word fails.
  if (pointKind_) return SetMode(directionKind_ ? 3 : 1);
  if (directionKind_) return SetMode(2);
  return E_FAIL;
}

LumoCSGenUXExtractionSemanticsProcessor::LumoCSGenUXExtractionSemanticsProcessor() = default;
LumoCSGenUXExtractionSemanticsProcessor::~LumoCSGenUXExtractionSemanticsProcessor() = default;

// Gathers what both compute methods need. The outputs can be partly filled on failure, so they are
// usable after S_OK alone.
HRESULT LumoCSGenUXExtractionSemanticsProcessor::Start(LumoCSGenUXSemanticsProcessorManager& manager,
                                                       LumoCSGenUXExtractionSemanticsObject*& object,
                                                       int& mode,
                                                       LumoCSGenUXGeometrySemanticsProcessor*& geometry,
                                                       QORBody_var& body) const {
  object = dynamic_cast<LumoCSGenUXExtractionSemanticsObject*>(Object());
  if (!object || FAILED(object->GetMode(mode)) ||
      FAILED(
          GetChildProcessor(manager, LumoCSGenUXOperationSemanticsObject::Vocabulary.GEOMETRY, geometry)) ||
      FAILED(geometry->GetBody(body, manager)) || !body)
    return E_FAIL;
  return S_OK;
}

HRESULT LumoCSGenUXExtractionSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                             LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXExtractionSemanticsObject* object = nullptr;
  int mode = 0;
  LumoCSGenUXGeometrySemanticsProcessor* geometry = nullptr;
  QORBody_var source;
  if (FAILED(Start(manager, object, mode, geometry, source))) return E_FAIL;
  QORGeoFactory_var factory;

  if (mode == 1) {
    QORMathPoint point;
    // Starts as a failure so that a kind without a case ends in E_FAIL. Note that "center" asks
    // for the gravity center, while "middle" asks for GetCenter.
    HRESULT hr = E_FAIL;
    switch (object->GetPointKind()) {
      case 1:
        hr = geometry->GetGravityCenter(point, manager);
        break;
      case 2:
        hr = geometry->GetPoint(point, manager);
        break;
      case 3:
        hr = geometry->GetCenter(point, manager);
        break;
      default:
        break;
    }
    if (FAILED(hr) || FAILED(GetGeoFactory(factory)) || !factory) return E_FAIL;
    QORSoftwareConfiguration_var configuration;
    configuration.attach(new QORSoftwareConfiguration());
    QORTopData data(configuration.get());
    return LumoCSGenUXGeometryServices::CreateBodyFromMathPoint(factory, &data, point, body);
  }

  QORMathPoint through;
  // Stays zero when no branch below sets it, and Normalized then makes it (1,0,0).
  QORMathVector direction(0, 0, 0);
  if (mode == 2) {
    QORMathVector first, second;
    if (FAILED(OrientedPlane(source, through, first, second))) return E_FAIL;
    if (object->GetDirectionKind() == 1) direction = first;
    if (object->GetDirectionKind() == 2) direction = second;
  } else if (mode == 3) {
    // Mode 3 is supported for the middle point alone; "center" or "origin" with a direction is
    // refused.
    if (object->GetPointKind() != 3 || FAILED(geometry->GetCenter(through, manager))) return E_FAIL;
    QORGeometry_var first;
    short orientation = 1;
    LumoCSGenUXGeometryServices::GetFirstGeometry(source, 1, first, orientation);
    const QORCurve_var curve(first.get());
    if (curve) {
      QORCrvLimits limits;
      curve->GetLimits(limits);
      QORCrvParam middle;
      // The middle is set against the curve's own limits, so they must be read first.
      middle.SetParam(0.5, limits);
      QORCrvEvalLocal local;
      // The tangent follows the orientation of the cell: a derivative (2,0,0) on a reversed one
      // becomes (-2,0,0), then (-1,0,0) once normalized.
      if (SUCCEEDED(curve->Eval(middle, QORCrvEvalCommand::EvalFirstDerivative, local)))
        direction = orientation == -1 ? -local.GetFirstDerivative() : local.GetFirstDerivative();
    }
  } else {
    return E_FAIL;
  }
  if (FAILED(GetGeoFactory(factory)) || !factory) return E_FAIL;
  // The wire can be null although S_OK follows, so callers should test body as well.
  body = DirectionOf::MakeLineWire(factory, through, DirectionOf::Normalized(direction));
  return S_OK;
}

// Gives the plane axis without building a wire. It takes mode 2 with kind 1 or 2 and refuses the
// rest, so the choice between first and second at the end covers what is left.
HRESULT LumoCSGenUXExtractionSemanticsProcessor::ComputeDirection(
    QORMathDirection& direction, LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXExtractionSemanticsObject* object = nullptr;
  int mode = 0;
  LumoCSGenUXGeometrySemanticsProcessor* geometry = nullptr;
  QORBody_var source;
  if (FAILED(Start(manager, object, mode, geometry, source)) || mode != 2) return E_FAIL;
  const int32_t kind = object->GetDirectionKind();
  if (kind != 1 && kind != 2) return E_FAIL;
  QORMathPoint origin;
  QORMathVector first, second;
  if (FAILED(OrientedPlane(source, origin, first, second))) return E_FAIL;
  direction = DirectionOf::Normalized(kind == 1 ? first : second);
  return S_OK;
}
