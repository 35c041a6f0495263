#include "LumoCSGenUXOffsetSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXTranslationManipulator.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Operation = LumoCSGenUXOperationSemanticsObject;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXOffsetSemanticsObject::Keys LumoCSGenUXOffsetSemanticsObject::Vocabulary = {
    "length", "lengths", "orientation", "isSweeping"};

LumoCSGenUXOffsetSemanticsObject::LumoCSGenUXOffsetSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::OFFSET, 0) {}
LumoCSGenUXOffsetSemanticsObject::~LumoCSGenUXOffsetSemanticsObject() = default;

HRESULT LumoCSGenUXOffsetSemanticsObject::Parse(const JSON::JIStream& stream,
                                                LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Operation::Vocabulary.GEOMETRY, *this,
                                                 Types::GEOMETRY)))
    return E_FAIL;
  if (SUCCEEDED(parser.ParseSingleNumberAttribute(stream, Vocabulary.LENGTH, *this))) {
    parser.ParseSingleBooleanAttribute(stream, Vocabulary.ORIENTATION, *this);
    return SetMode(1);
  }
  uint64_t count = 0;
  if (SUCCEEDED(parser.ParseArrayNumberAttribute(stream, Vocabulary.LENGTHS, *this, count)) && count == 2) {
    parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_SWEEPING, *this);
    parser.ParseSingleBooleanAttribute(stream, Vocabulary.ORIENTATION, *this);
    return SetMode(1);
  }
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.ORIENTATION, *this);
  return E_FAIL;
}

HRESULT LumoCSGenUXOffsetSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode)) || mode < 1) return E_FAIL;
  std::vector<QORUnicodeString> manipulated[2], related[2];
  double values[2] = {0, 0};
  bool flips[2] = {false, false};
  QORMathPoint centre(0, 0, 0);
  QORMathDirection normal(1, 0, 0);
  LumoCSGenUXBaseSemanticsObject* geometry = K::Child(*this, Operation::Vocabulary.GEOMETRY);
  K::AddRelated(geometry, {&related[0], &related[1]});
  QORBody_var body;
  const bool haveBody = geometry && K::Body(manager, geometry, body);
  if (haveBody) {
    QORMathPoint c(0, 0, 0);
    QORMathDirection n(1, 0, 0);
    if (SUCCEEDED(LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(body, c, n))) {
      centre = c;
      normal = n;
    }
  }
  std::vector<LumoCSGenUXBaseSemanticsObject*> numbers;
  if (FAILED(GetListAttribute(Vocabulary.LENGTHS, numbers))) {
    LumoCSGenUXBaseSemanticsObject* length = nullptr;
    if (SUCCEEDED(GetSingleAttribute(Vocabulary.LENGTH, length))) numbers.push_back(length);
  }
  if (numbers.size() > 2) numbers.resize(2);
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (!numbers[i]) continue;
    K::AddNames(numbers[i], manipulated[i], related[i]);
    K::Number(manager, numbers[i], values[i]);
    K::Flip(manager, numbers[i], flips[i]);
  }
  if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.ORIENTATION)) {
    K::AddRelated(child, {&related[0], &related[1]});
    bool value = true;
    if (K::Boolean(manager, child, value) && !value) {
      flips[0] = !flips[0];
      flips[1] = !flips[1];
    }
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    K::AddStraightHandle(out, manipulated[i], related[i], LumoCSGenUXBaseManipulator::DataTypes.Length,
                         centre, flips[i] ? K::Flipped(normal) : normal, values[i], !haveBody);
  }
  return S_OK;
}

// --- Sweep -------------------------------------------------------------------------------------

const LumoCSGenUXSweepSemanticsObject::Keys LumoCSGenUXSweepSemanticsObject::Vocabulary = {
    "profile", "guide", "reference", "moveProfile"};

LumoCSGenUXSweepSemanticsObject::LumoCSGenUXSweepSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::SWEEP, 0) {}
LumoCSGenUXSweepSemanticsObject::~LumoCSGenUXSweepSemanticsObject() = default;

HRESULT LumoCSGenUXSweepSemanticsObject::Parse(const JSON::JIStream& stream,
                                               LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.PROFILE, *this, Types::CURVE)) ||
      FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.GUIDE, *this, Types::CURVE)))
    return E_FAIL;
  LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, stream, Vocabulary.REFERENCE, *this);
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.MOVE_PROFILE, *this);
  return SetMode(1);
}
