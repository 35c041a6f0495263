/*
 * Turns the JSON of a translation or a transformation into attributes, and those attributes into
 * handles. Parse records with SetMode which form it found, and BuildSpecificManipulators reads
 * that mode back, so parsing has to come first. A translation by vector yields one robot handle,
 * one by direction yields a straight handle per length, and one between two points yields none. A
 * transformation yields one robot for each of its two matrices. A handle whose position, direction
 * or matrix could not be worked out is still built, but hidden.
 */
#include "LumoCSGenUXTranslationSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXRobotManipulator.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXTransformationSemanticsObject.h"
#include "LumoCSGenUXTranslationManipulator.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Operation = LumoCSGenUXOperationSemanticsObject;
namespace K = LumoCSGenUXKinds;

// The texts fill Keys by position, so their order has to follow the order of its fields.
const LumoCSGenUXTranslationSemanticsObject::Keys LumoCSGenUXTranslationSemanticsObject::Vocabulary = {
    "origin", "destination", "vector", "direction", "length", "lengths", "orientation", "isSweeping"};

LumoCSGenUXTranslationSemanticsObject::LumoCSGenUXTranslationSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::TRANSLATION, 0) {}
LumoCSGenUXTranslationSemanticsObject::~LumoCSGenUXTranslationSemanticsObject() = default;

HRESULT LumoCSGenUXTranslationSemanticsObject::Parse(const JSON::JIStream& stream,
                                                     LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Operation::Vocabulary.GEOMETRY, *this,
                                                 Types::GEOMETRY)))
    return E_FAIL;
  uint64_t count = 0;
  // The vector form is tried first and needs exactly three numbers. With any other count, parsing
  // goes on to the two points and then to the direction.
  if (SUCCEEDED(parser.ParseArrayNumberAttribute(stream, Vocabulary.VECTOR, *this, count)) && count == 3)
    return SetMode(2);
  using Point = LumoCSGenUXPointSemanticsObject;
  if (SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.ORIGIN, *this)) &&
      SUCCEEDED(Point::ParsePointAttribute(parser, stream, Vocabulary.DESTINATION, *this)))
    return SetMode(3);
  if (FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DIRECTION, *this))) return E_FAIL;
  // A single length is preferred. The pair is looked up only without it and must hold exactly two
  // numbers, and isSweeping is read only along with a pair.
  bool lengths = SUCCEEDED(parser.ParseSingleNumberAttribute(stream, Vocabulary.LENGTH, *this));
  if (!lengths) {
    count = 0;
    lengths =
        SUCCEEDED(parser.ParseArrayNumberAttribute(stream, Vocabulary.LENGTHS, *this, count)) && count == 2;
    if (lengths) parser.ParseSingleBooleanAttribute(stream, Vocabulary.IS_SWEEPING, *this);
  }
  // Optional: the outcome is ignored, so a missing orientation does not fail the parse.
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.ORIENTATION, *this);
  if (!lengths) return E_FAIL;
  return SetMode(1);
}

HRESULT LumoCSGenUXTranslationSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  GetMode(mode);
  std::vector<LumoCSGenUXBaseSemanticsObject*> numbers;
  // Whichever form supplied the numbers, they end up in one list, so the loop below treats one,
  // two or three of them alike.
  if (FAILED(GetListAttribute(Vocabulary.VECTOR, numbers)) &&
      FAILED(GetListAttribute(Vocabulary.LENGTHS, numbers))) {
    LumoCSGenUXBaseSemanticsObject* length = nullptr;
    if (FAILED(GetSingleAttribute(Vocabulary.LENGTH, length))) return E_FAIL;
    numbers.push_back(length);
  }
  // The arrays below have three slots, so a longer list would be indexed past their end.
  if (numbers.size() > 3) numbers.resize(3);
  std::vector<QORUnicodeString> manipulated[3], related[3];
  double values[3] = {0, 0, 0};
  bool flips[3] = {false, false, false};
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (!numbers[i]) continue;
    // Slot i keeps the names, value and flip of number i together until its handle is made.
    K::AddNames(numbers[i], manipulated[i], related[i]);
    K::Number(manager, numbers[i], values[i]);
    K::Flip(manager, numbers[i], flips[i]);
  }
  QORMathPoint origin(0, 0, 0);
  LumoCSGenUXBaseSemanticsObject* geometry = K::Child(*this, Operation::Vocabulary.GEOMETRY);
  K::AddRelated(geometry, {&related[0], &related[1], &related[2]});
  const bool originKnown = geometry && K::Centre(manager, geometry, origin);
  std::vector<QORUnicodeString> allManipulated;
  for (const auto& list : manipulated) LumoCSGenUXAppendUnique(allManipulated, list);

  if (mode == 2) {
    std::vector<QORUnicodeString> allRelated;
    for (const auto& list : related) LumoCSGenUXAppendUnique(allRelated, list);
    // The merged list must hold exactly three names. If two components bring one name each and the
    // third is a plain number, the count is 2: no handle is made and the call still succeeds.
    if (allManipulated.size() != 3) return S_OK;
    auto* robot = new (std::nothrow) LumoCSGenUXRobotManipulator();
    if (!robot) return S_OK;
    robot->SetManipulatedInputNames(allManipulated);
    robot->AddRelatedInputNames(allRelated);
    robot->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Vector);
    robot->SetVectorRole(LumoCSGenUXRobotManipulator::VectorRoles.Position);
    const QORUnicodeString empty;
    // front() on an empty vector is undefined, hence the test before each call.
    robot->SetFirstElementName(manipulated[0].empty() ? empty : manipulated[0].front());
    robot->SetSecondElementName(manipulated[1].empty() ? empty : manipulated[1].front());
    robot->SetThirdElementName(manipulated[2].empty() ? empty : manipulated[2].front());
    const double a = values[0], b = values[1], c = values[2];
    robot->SetVector({a, b, c});
    // The translation sits in the last row: values 10, 20, 30 give {10, 20, 30, 1} there, with no
    // rotation.
    robot->SetMatrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {a, b, c, 1}});
    // The axis system is placed at the geometry's centre with the coordinates divided by 1000, so
    // x = 500 is stored as 0.5. The values in the matrix above are not divided.
    robot->SetReferentialAxisSystemMatrix(
        {{1, 0, 0, 0},
         {0, 1, 0, 0},
         {0, 0, 1, 0},
         {origin.GetX() / 1000, origin.GetY() / 1000, origin.GetZ() / 1000, 1}});
    robot->SetIsHidden(!originKnown);
    // The list holds raw pointers; the builder that asked for the handles deletes them after use.
    out.push_back(robot);
  } else if (mode == 1) {
    QORMathDirection direction(1, 0, 0);
    bool directionKnown = false;
    if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.DIRECTION)) {
      K::AddRelated(child, {&related[0], &related[1]});
      directionKnown = K::Vector(manager, child, direction);
    }
    if (LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, Vocabulary.ORIENTATION)) {
      K::AddRelated(child, {&related[0], &related[1]});
      bool value = true;
      // Only an orientation that can be read and is false reverses the handles. It toggles the
      // flip found for each number, so {true, false} becomes {false, true} and a double reversal
      // cancels out.
      if (K::Boolean(manager, child, value) && !value) {
        flips[0] = !flips[0];
        flips[1] = !flips[1];
      }
    }
    // There must be as many manipulated names as numbers. Two lengths driven by one shared name
    // give 1 against 2, and no handle is made.
    if (allManipulated.empty() || allManipulated.size() != numbers.size()) return S_OK;
    for (size_t i = 0; i < numbers.size(); ++i) {
      K::AddStraightHandle(out, manipulated[i], related[i], LumoCSGenUXBaseManipulator::DataTypes.Length,
                           origin, flips[i] ? K::Flipped(direction) : direction, values[i],
                           !(originKnown && directionKnown));
    }
  }
  return mode >= 1 ? S_OK : E_FAIL;
}

// --- Transformation ----------------------------------------------------------------------------

const LumoCSGenUXTransformationSemanticsObject::Keys LumoCSGenUXTransformationSemanticsObject::Vocabulary = {
    "from", "to"};

LumoCSGenUXTransformationSemanticsObject::LumoCSGenUXTransformationSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::TRANSFORMATION, 0) {}
LumoCSGenUXTransformationSemanticsObject::~LumoCSGenUXTransformationSemanticsObject() = default;

HRESULT LumoCSGenUXTransformationSemanticsObject::Parse(const JSON::JIStream& stream,
                                                        LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Operation::Vocabulary.GEOMETRY, *this,
                                                 Types::GEOMETRY)) ||
      FAILED(parser.ParseSingleMatrixAttribute(stream, Vocabulary.FROM, *this)) ||
      FAILED(parser.ParseSingleMatrixAttribute(stream, Vocabulary.TO, *this)))
    return E_FAIL;
  // There is a single form here, so mode 1 simply marks that the geometry and both matrices were
  // read.
  return SetMode(1);
}

HRESULT LumoCSGenUXTransformationSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode)) || mode != 1) return E_FAIL;
  std::vector<QORUnicodeString> related, manipulated[2];
  LumoCSGenUXRobotManipulator::Matrix matrices[2];
  bool known[2] = {false, false};
  const QORUnicodeString* keys[2] = {&Vocabulary.FROM, &Vocabulary.TO};
  for (int i = 0; i < 2; ++i) {
    LumoCSGenUXBaseSemanticsObject* child = K::Child(*this, *keys[i]);
    if (!child) continue;
    // Both matrices add to the same related list, so each robot later receives the related names
    // of the two.
    K::AddNames(child, manipulated[i], related);
    auto* processor = K::ProcessorOf<LumoCSGenUXMatrixSemanticsProcessor>(manager, child);
    known[i] = processor && SUCCEEDED(processor->GetMatrix(matrices[i], manager));
  }
  K::AddRelated(K::Child(*this, Operation::Vocabulary.GEOMETRY), {&related});
  // A second loop is needed because the related names are complete only after both matrices and
  // the geometry have been visited.
  for (int i = 0; i < 2; ++i) {
    auto* robot = new (std::nothrow) LumoCSGenUXRobotManipulator();
    if (!robot) continue;
    robot->SetManipulatedInputNames(manipulated[i]);
    robot->AddRelatedInputNames(related);
    robot->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Matrix);
    robot->SetFirstElementName(manipulated[i].empty() ? QORUnicodeString() : manipulated[i].front());
    // The reference axis system is the identity here, not the geometry's centre as for a
    // translation by vector.
    robot->SetReferentialAxisSystemMatrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    if (known[i]) robot->SetMatrix(matrices[i]);
    robot->SetIsHidden(!known[i]);
    out.push_back(robot);
  }
  return S_OK;
}
