#include "LumoCSGenUXPolygonSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXPlaneSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXTranslationManipulator.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Curve = LumoCSGenUXCurveSemanticsObject;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXPolygonSemanticsObject::Keys LumoCSGenUXPolygonSemanticsObject::Vocabulary = {
    "center", "nbSides", "starRatio", "passingPoint", "radius"};

LumoCSGenUXPolygonSemanticsObject::LumoCSGenUXPolygonSemanticsObject()
    : LumoCSGenUXCurveSemanticsObject(Types::POLYGON, 0) {}
LumoCSGenUXPolygonSemanticsObject::~LumoCSGenUXPolygonSemanticsObject() = default;

HRESULT LumoCSGenUXPolygonSemanticsObject::Parse(const JSON::JIStream& stream,
                                                 LumoCSGenUXSemanticsParser& parser) {
  const HRESULT curve = LumoCSGenUXCurveSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(curve)) return curve;
  using Point = LumoCSGenUXPointSemanticsObject;
  if (FAILED(Point::ParsePointAttribute(parser, stream, Vocabulary.CENTER, *this))) return curve;
  int mode = 0;
  if (SUCCEEDED(parser.ParseSingleNumberAttribute(stream, Vocabulary.RADIUS, *this)))
    mode = 8;
  else if (SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.PASSING_POINT, *this)))
    mode = 9;
  // A support that is no plane is dropped without failing the polygon.
  if (!AttributeExists(Curve::Vocabulary.SUPPORT) && stream.Exist(Curve::Vocabulary.SUPPORT))
    LumoCSGenUXPlaneSemanticsObject::ParsePlaneAttribute(parser, stream, Curve::Vocabulary.SUPPORT, *this);
  parser.ParseSingleNumberAttribute(stream, Vocabulary.NB_SIDES, *this);
  parser.ParseSingleNumberAttribute(stream, Vocabulary.STAR_RATIO, *this);
  if (mode == 0) return curve;
  return SetMode(mode);
}

HRESULT LumoCSGenUXPolygonSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode)) || mode != 8) return E_FAIL;
  std::vector<QORUnicodeString> manipulated, related;
  QORMathPoint centre(0, 0, 0);
  QORMathDirection direction(1, 0, 0);
  double radius = 0;
  bool centreKnown = false, radiusKnown = false, supportKnown = false;
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.CENTER)) {
    K::AddRelated(child, {&related});
    centreKnown = K::Centre(manager, child, centre);
  }
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.RADIUS)) {
    K::AddNames(child, manipulated, related);
    K::AddRelated(child, {&related});
    radiusKnown = K::Number(manager, child, radius);
  }
  LumoCSGenUXBaseSemanticsObject* support = nullptr;
  if (SUCCEEDED(GetSupportAttribute(support)) && support) {
    K::AddRelated(support, {&related});
    QORMathPlane plane;
    auto* processor = K::ProcessorOf<LumoCSGenUXGeometrySemanticsProcessor>(manager, support);
    if (processor && SUCCEEDED(processor->GetPlane(plane, manager))) {
      direction = plane.GetFirstDirection();
      supportKnown = true;
    }
  }
  if (!manipulated.empty()) {
    K::AddStraightHandle(out, manipulated, related, LumoCSGenUXBaseManipulator::DataTypes.Radius, centre,
                         direction, radius, !(centreKnown && radiusKnown && supportKnown));
  }
  return S_OK;
}

LumoCSGenUXPolygonSemanticsProcessor::LumoCSGenUXPolygonSemanticsProcessor() = default;
LumoCSGenUXPolygonSemanticsProcessor::~LumoCSGenUXPolygonSemanticsProcessor() = default;
