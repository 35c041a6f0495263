/*
 * Holds the literal kinds of semantics object: boolean, number, vector and matrix. Each one either
 * carries a value in place or is parsed from a "value" child with extra parameters such as a
 * default or a flip. The ParseOwnParameters methods store the children on the object and then
 * judge whether the combination says more than the plain value would. Input names are looked up on
 * the object first and then on its value child, so a wrapped input can still be found.
 */
#include "LumoCSGenUXLiteralSemanticsObject.h"

#include <algorithm>

#include "JSONStreams.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

namespace {

// The mode of the child under key, or 0 when there is none (or it is null).
int ChildMode(const LumoCSGenUXBaseSemanticsObject& object, const QORUnicodeString& key) {
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  int mode = 0;
  if (SUCCEEDED(object.GetSingleAttribute(key, child)) && child) child->GetMode(mode);
  return mode;
}

}  // namespace

HRESULT LumoCSGenUXLiteralSemanticsObject::GetInputNames(std::vector<QORUnicodeString>& names) const {
  // The object's own input names win. Only when there are none is the object under "value" asked,
  // which covers an input wrapped together with a default or a flip.
  if (SUCCEEDED(LumoCSGenUXStructureSemanticsObject::GetInputNames(names))) return S_OK;
  int mode = 0;
  LumoCSGenUXBaseSemanticsObject* value = nullptr;
  if (FAILED(GetMode(mode)) || FAILED(GetValueAttribute(value)) || !value) return E_FAIL;
  // Only structure objects are stored under "value" by the literal readers.
  const auto* literal = dynamic_cast<const LumoCSGenUXStructureSemanticsObject*>(value);
  return literal ? literal->GetInputNames(names) : E_FAIL;
}

void LumoCSGenUXLiteralSemanticsObject::CollectInputNames(const LumoCSGenUXLiteralSemanticsObject& object,
                                                          std::vector<QORUnicodeString>& manipulated,
                                                          std::vector<QORUnicodeString>& related) {
  // Both lists indexed once: an object may relate to many inputs.
  LumoCSGenUXNameAppender manipulatedNames(manipulated);
  LumoCSGenUXNameAppender relatedNames(related);
  std::vector<QORUnicodeString> inputs;
  // The manipulated names must be complete before the related ones are filtered against them. With
  // input A and related inputs A and B, A goes to the first list and only B to the second.
  if (SUCCEEDED(object.GetInputNames(inputs)))
    for (const QORUnicodeString& name : inputs) manipulatedNames.Append(name);
  std::vector<QORUnicodeString> others;
  if (SUCCEEDED(object.GetRelatedInputs(others)))
    for (const QORUnicodeString& name : others)
      if (!manipulatedNames.Holds(name)) relatedNames.Append(name);
}

// Boolean

const LumoCSGenUXBooleanSemanticsObject::Keys LumoCSGenUXBooleanSemanticsObject::Vocabulary = {
    "value", "defaultValue", "flip"};

LumoCSGenUXBooleanSemanticsObject::LumoCSGenUXBooleanSemanticsObject()
    : LumoCSGenUXLiteralSemanticsObject(Types::BOOLEAN, 0) {}
LumoCSGenUXBooleanSemanticsObject::~LumoCSGenUXBooleanSemanticsObject() = default;

HRESULT LumoCSGenUXBooleanSemanticsObject::SetValueInPlace(bool value) {
  value_ = std::make_unique<bool>(value);
  // Storing the value and marking the object as in place go together, because readers pick the
  // stored value by the object's mode.
  SetInPlace();
  return S_OK;
}

HRESULT LumoCSGenUXBooleanSemanticsObject::GetValueInPlace(bool& value) const {
  // A null pointer means that no value was set, which keeps an unset flag apart from one that is
  // false.
  if (!value_) return E_FAIL;
  value = *value_;
  return S_OK;
}

HRESULT LumoCSGenUXBooleanSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                              LumoCSGenUXSemanticsParser& parser) {
  // Accepts a value only together with something that changes its meaning. A value with neither
  // flip nor defaultValue fails here, since it would be no more than the value alone.
  if (FAILED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.VALUE, *this))) return E_FAIL;
  const int valueMode = ChildMode(*this, Vocabulary.VALUE);
  // Parsing can succeed and still leave a null child or one without a mode; neither is usable as a
  // value.
  if (valueMode == 0) return E_FAIL;
  const bool flip = SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.FLIP, *this));
  // A flag given in place needs "flip" to mean more than the literal.
  if (valueMode == 6) return flip ? S_OK : E_FAIL;
  // This call also stores the default on the object, so it runs even when a flip has already made
  // the result valid.
  const bool byDefault =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.DEFAULT_VALUE, *this));
  return byDefault || flip ? S_OK : E_FAIL;
}

// Number

const LumoCSGenUXNumberSemanticsObject::Keys LumoCSGenUXNumberSemanticsObject::Vocabulary = {
    "value", "defaultValue", "min", "max", "flip"};

LumoCSGenUXNumberSemanticsObject::LumoCSGenUXNumberSemanticsObject(int subType)
    : LumoCSGenUXLiteralSemanticsObject(Types::NUMBER, subType) {}
LumoCSGenUXNumberSemanticsObject::~LumoCSGenUXNumberSemanticsObject() = default;

HRESULT LumoCSGenUXNumberSemanticsObject::SetValueInPlace(double value) {
  value_ = std::make_unique<double>(value);
  SetInPlace();
  return S_OK;
}

HRESULT LumoCSGenUXNumberSemanticsObject::GetValueInPlace(double& value) const {
  if (!value_) return E_FAIL;
  value = *value_;
  return S_OK;
}

HRESULT LumoCSGenUXNumberSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                             LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleNumberAttribute(stream, Vocabulary.VALUE, *this))) return E_FAIL;
  const int valueMode = ChildMode(*this, Vocabulary.VALUE);
  if (valueMode == 0) return E_FAIL;
  const bool flip = SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.FLIP, *this));
  // A number given in place returns here, so its defaultValue, min and max are not read.
  if (valueMode == 6) return flip ? S_OK : E_FAIL;
  bool any = flip;
  // The loop does not stop at the first success, because each key that parses is also stored on
  // the object. One of the three is enough, so a value with only a max is accepted.
  for (const QORUnicodeString* key : {&Vocabulary.DEFAULT_VALUE, &Vocabulary.MIN, &Vocabulary.MAX})
    if (SUCCEEDED(parser.ParseSingleNumberAttribute(stream, *key, *this))) any = true;
  return any ? S_OK : E_FAIL;
}

// Vector

const LumoCSGenUXVectorSemanticsObject::Keys LumoCSGenUXVectorSemanticsObject::Vocabulary = {
    "value", "defaultValue", "flip"};

LumoCSGenUXVectorSemanticsObject::LumoCSGenUXVectorSemanticsObject()
    : LumoCSGenUXLiteralSemanticsObject(Types::VECTOR, 0) {}
LumoCSGenUXVectorSemanticsObject::~LumoCSGenUXVectorSemanticsObject() = default;

HRESULT LumoCSGenUXVectorSemanticsObject::SetValueInPlace(const std::vector<double>& value) {
  // Exactly three components are required. Any other size is refused before the stored value or
  // the mode is touched.
  if (value.size() != 3) return E_FAIL;
  value_ = std::make_unique<double[]>(3);
  std::copy(value.begin(), value.end(), value_.get());
  SetInPlace();
  return S_OK;
}

HRESULT LumoCSGenUXVectorSemanticsObject::GetValueInPlace(std::vector<double>& value) const {
  if (!value_) return E_FAIL;
  // The array was allocated with three elements, so the fixed length is in range whenever the
  // pointer is set.
  value.assign(value_.get(), value_.get() + 3);
  return S_OK;
}

HRESULT LumoCSGenUXVectorSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                             LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.VALUE, *this))) return E_FAIL;
  const int valueMode = ChildMode(*this, Vocabulary.VALUE);
  if (valueMode == 0) return E_FAIL;
  const bool flip = SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Vocabulary.FLIP, *this));
  // Follows the boolean rule: a vector in place needs a flip, while any other value needs a flip
  // or a default.
  if (valueMode == 6) return flip ? S_OK : E_FAIL;
  const bool byDefault =
      SUCCEEDED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DEFAULT_VALUE, *this));
  return byDefault || flip ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXVectorSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  // The names are appended in this order, and whatever the caller's list already holds is kept.
  for (const QORUnicodeString* type : {&Types::DIRECTION_OF, &Types::EXTRACTION, &Types::NORMAL_TO,
                                       &Types::TANGENT_TO, &Types::CROSS_PRODUCT})
    types.push_back(*type);
  return S_OK;
}

// Matrix

const LumoCSGenUXMatrixSemanticsObject::Keys LumoCSGenUXMatrixSemanticsObject::Vocabulary = {
    "value", "hasDefaultValue"};

LumoCSGenUXMatrixSemanticsObject::LumoCSGenUXMatrixSemanticsObject()
    : LumoCSGenUXLiteralSemanticsObject(Types::MATRIX, 0) {}
LumoCSGenUXMatrixSemanticsObject::~LumoCSGenUXMatrixSemanticsObject() = default;

HRESULT LumoCSGenUXMatrixSemanticsObject::GetValueInPlace(std::vector<std::vector<double>>& rows) const {
  // Empty rows mean that no matrix was set, so an empty matrix cannot be told apart from a missing
  // one.
  if (rows_.empty()) return E_FAIL;
  rows = rows_;
  return S_OK;
}

HRESULT LumoCSGenUXMatrixSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                             LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleMatrixAttribute(stream, Vocabulary.VALUE, *this))) return E_FAIL;
  const int valueMode = ChildMode(*this, Vocabulary.VALUE);
  // There is no flip for a matrix, so a value in place has nothing to be combined with and is
  // refused. Any other usable value is accepted by itself.
  if (valueMode == 0 || valueMode == 6) return E_FAIL;
  // The flag is optional and its result is ignored; when it is true, the matrix processor falls
  // back to the identity.
  parser.ParseSingleBooleanAttribute(stream, Vocabulary.HAS_DEFAULT_VALUE, *this);
  return S_OK;
}
