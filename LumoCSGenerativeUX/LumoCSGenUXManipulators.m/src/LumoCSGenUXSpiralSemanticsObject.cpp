#include "LumoCSGenUXSpiralSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXPlaneSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXTranslationManipulator.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Geometry = LumoCSGenUXGeometrySemanticsObject;
using Curve = LumoCSGenUXCurveSemanticsObject;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXSpiralSemanticsObject::Keys LumoCSGenUXSpiralSemanticsObject::Vocabulary = {
    "direction", "nbTurns", "center", "pitch", "radii", "isTrigonometric"};

LumoCSGenUXSpiralSemanticsObject::LumoCSGenUXSpiralSemanticsObject()
    : LumoCSGenUXCurveSemanticsObject(Types::SPIRAL, 0) {}
LumoCSGenUXSpiralSemanticsObject::~LumoCSGenUXSpiralSemanticsObject() = default;

HRESULT LumoCSGenUXSpiralSemanticsObject::Parse(const JSON::JIStream& stream,
                                                LumoCSGenUXSemanticsParser& parser) {
  const HRESULT curve = LumoCSGenUXCurveSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(curve)) return curve;
  if (FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DIRECTION, *this))) return curve;
  bool radiiForm = false;
  if (AttributeExists(Curve::Vocabulary.SUPPORT))
    radiiForm = true;
  else if (stream.Exist(Curve::Vocabulary.SUPPORT))
    radiiForm = SUCCEEDED(LumoCSGenUXPlaneSemanticsObject::ParsePlaneAttribute(
        parser, stream, Curve::Vocabulary.SUPPORT, *this));
  using Point = LumoCSGenUXPointSemanticsObject;
  int mode = 0;
  if (radiiForm) {
    uint64_t count = 0;
    if (SUCCEEDED(parser.ParseArrayNumberAttribute(stream, Vocabulary.RADII, *this, count)) && count == 2 &&
        SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.CENTER, *this)))
      mode = 8;
  } else if (SUCCEEDED(Point::ParsePointAttribute(parser, stream, Geometry::Vocabulary.ORIGIN, *this)) &&
             SUCCEEDED(parser.ParseSingleNumberAttribute(stream, Vocabulary.PITCH, *this)) &&
             SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.ORIENTATION, *this))) {
    mode = 9;
  }
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_TRIGONOMETRIC, *this);
  parser.ParseSingleNumberAttribute(stream, Vocabulary.NB_TURNS, *this);
  if (mode == 0) return curve;
  return SetMode(mode);
}

HRESULT LumoCSGenUXSpiralSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode)) || mode < 1) return E_FAIL;
  if (mode != 8 && mode != 9) return S_OK;  // a spiral given as an ordinary curve
  std::vector<QORUnicodeString> manipulated[2], related[2];
  double values[2] = {0, 0};
  bool flips[2] = {false, false};
  QORMathPoint centre(0, 0, 0);
  QORMathDirection direction(1, 0, 0);
  bool directionKnown = false, centreKnown = false;
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.DIRECTION)) {
    K::AddRelated(child, {&related[0], &related[1]});
    directionKnown = K::Vector(manager, child, direction);
  }
  std::vector<LumoCSGenUXBaseSemanticsObject*> numbers;
  bool hidden = true;
  if (mode == 8) {
    QORBody_var body;
    LumoCSGenUXBaseSemanticsObject* support = K::Child(*this, Curve::Vocabulary.SUPPORT);
    K::AddRelated(support, {&related[0], &related[1]});
    const bool haveBody = support && K::Body(manager, support, body);
    LumoCSGenUXBaseSemanticsObject* center = K::Child(*this, Vocabulary.CENTER);
    K::AddRelated(center, {&related[0], &related[1]});
    centreKnown = center && K::Centre(manager, center, centre);
    numbers = K::Children(*this, Vocabulary.RADII);
    hidden = !(haveBody && centreKnown && directionKnown);
  } else {
    LumoCSGenUXBaseSemanticsObject* origin = K::Child(*this, Geometry::Vocabulary.ORIGIN);
    K::AddRelated(origin, {&related[0], &related[1]});
    centreKnown = origin && K::Centre(manager, origin, centre);
    numbers.push_back(K::Child(*this, Vocabulary.PITCH));
    hidden = !(centreKnown && directionKnown);
  }
  if (numbers.size() > 2) numbers.resize(2);
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (!numbers[i]) continue;
    K::AddNames(numbers[i], manipulated[i], related[i]);
    K::Number(manager, numbers[i], values[i]);
    K::Flip(manager, numbers[i], flips[i]);
  }
  if (mode == 9) {
    if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Geometry::Vocabulary.ORIENTATION)) {
      K::AddRelated(child, {&related[0], &related[1]});
      bool value = true;
      if (K::Boolean(manager, child, value) && !value) flips[0] = !flips[0];
    }
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    K::AddStraightHandle(out, manipulated[i], related[i], LumoCSGenUXBaseManipulator::DataTypes.Length,
                         centre, flips[i] ? K::Flipped(direction) : direction, values[i], hidden);
  }
  return S_OK;
}
