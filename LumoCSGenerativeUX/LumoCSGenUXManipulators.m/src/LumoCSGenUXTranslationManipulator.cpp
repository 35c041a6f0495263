/*
 * Keeps a point, a direction and one number for a handle and gives them out in two forms: JSON
 * from Serialize and a new length result from GetResults. Both let the base class handle the
 * shared part first and then add the three values kept here. The setters store what they are given
 * without checking it.
 */
#include "LumoCSGenUXTranslationManipulator.h"

#include "JSONStreams.h"
#include "LumoCSGenUXLengthSemanticsResults.h"
#include "LumoCSGenUXManipulatorJSON.h"

using namespace LumoCSGenUXManipulatorJSON;

LumoCSGenUXTranslationManipulator::LumoCSGenUXTranslationManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXTranslationManipulator")) {}

LumoCSGenUXTranslationManipulator::~LumoCSGenUXTranslationManipulator() = default;

HRESULT LumoCSGenUXTranslationManipulator::Serialize(const Ovn::Parameters& parameters,
                                                     JSON::JOStream& output) {
  const HRESULT hr = LumoCSGenUXBaseManipulator::Serialize(parameters, output);
  output.Add("origin", PointObject(origin_));
  output.Add("direction", PointObject(direction_));
  // One number feeds both keys, so they agree in the JSON as they do in the result.
  output.Add("dataValue", value_);
  output.Add("value", value_);
  return hr;
}

std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXTranslationManipulator::GetResults() {
  auto results = std::make_shared<LumoCSGenUXLengthSemanticsResults>();
  _UpdateResults(results);
  results->origin = origin_;
  results->direction = direction_;
  results->dataValue = {value_};
  results->value = {value_};
  // Fixed text, independent of the type name set on the handle.
  results->dataType = "length";
  return results;
}

HRESULT LumoCSGenUXTranslationManipulator::SetOrigin(const QORMathPoint& origin) {
  origin_ = origin;
  return S_OK;
}

HRESULT LumoCSGenUXTranslationManipulator::SetDirection(const QORMathDirection& direction) {
  direction_ = direction;
  return S_OK;
}

HRESULT LumoCSGenUXTranslationManipulator::SetValue(double value) {
  value_ = value;
  return S_OK;
}
