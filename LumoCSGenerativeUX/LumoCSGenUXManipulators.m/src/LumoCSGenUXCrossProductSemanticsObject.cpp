/*
 * Turns two vector operands read from JSON into one direction, their cross product. Parsing stores
 * the operands under the Vocabulary keys and sets the mode; computing finds the operand processors
 * again by those same keys, so both sides must keep to one vocabulary. The result goes through the
 * direction-of processor's normalization, so it is a direction and carries no length.
 */
#include "LumoCSGenUXCrossProductSemanticsObject.h"

#include "LumoCSGenUXDirectionOfSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

const LumoCSGenUXCrossProductSemanticsObject::Keys LumoCSGenUXCrossProductSemanticsObject::Vocabulary = {
    "firstVector", "secondVector"};

LumoCSGenUXCrossProductSemanticsObject::LumoCSGenUXCrossProductSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::CROSS_PRODUCT, 0) {}

LumoCSGenUXCrossProductSemanticsObject::~LumoCSGenUXCrossProductSemanticsObject() = default;

HRESULT LumoCSGenUXCrossProductSemanticsObject::Parse(const JSON::JIStream& stream,
                                                      LumoCSGenUXSemanticsParser& parser) {
  // Both operands are required: the mode is set once the two are stored, and a failure on the
  // first leaves the second unread.
  if (FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.FIRST_VECTOR, *this)) ||
      FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.SECOND_VECTOR, *this)))
    return E_FAIL;
  return SetMode(1);
}

LumoCSGenUXCrossProductSemanticsProcessor::LumoCSGenUXCrossProductSemanticsProcessor() = default;
LumoCSGenUXCrossProductSemanticsProcessor::~LumoCSGenUXCrossProductSemanticsProcessor() = default;

HRESULT LumoCSGenUXCrossProductSemanticsProcessor::ComputeDirection(
    QORMathDirection& direction, LumoCSGenUXSemanticsProcessorManager& manager) {
  using Keys = LumoCSGenUXCrossProductSemanticsObject;
  LumoCSGenUXVectorSemanticsProcessor *first = nullptr, *second = nullptr;
  std::vector<double> a{0, 0, 0}, b{0, 0, 0};
  if (FAILED(GetChildProcessor(manager, Keys::Vocabulary.FIRST_VECTOR, first)) ||
      FAILED(first->GetVector(a, manager)) ||
      FAILED(GetChildProcessor(manager, Keys::Vocabulary.SECOND_VECTOR, second)) ||
      FAILED(second->GetVector(b, manager)) || a.size() < 3 || b.size() < 3)
    return E_FAIL;
  // Operand order sets the sign: (1,0,0) by (0,1,0) gives (0,0,1), and swapping them gives
  // (0,0,-1). Parallel operands give a zero vector, which Normalized turns into (1,0,0).
  const QORMathVector product = QORMathVector(a[0], a[1], a[2]).Cross(QORMathVector(b[0], b[1], b[2]));
  direction = LumoCSGenUXDirectionOfSemanticsProcessor::Normalized(product);
  return S_OK;
}
