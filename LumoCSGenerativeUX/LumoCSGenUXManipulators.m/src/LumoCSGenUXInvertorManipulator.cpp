/*
 * Holds the state of a handle, which is an origin, a direction and an integer value, and gives it
 * out as JSON or as a results object. The setters only store what they receive and return S_OK.
 * Serialize and GetResults read those same three fields, so they report whatever the latest setter
 * calls left.
 */
#include "LumoCSGenUXInvertorManipulator.h"

#include "JSONStreams.h"
#include "LumoCSGenUXBooleanSemanticsResults.h"
#include "LumoCSGenUXManipulatorJSON.h"

using namespace LumoCSGenUXManipulatorJSON;

LumoCSGenUXInvertorManipulator::LumoCSGenUXInvertorManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXInvertorManipulator")) {}

LumoCSGenUXInvertorManipulator::~LumoCSGenUXInvertorManipulator() = default;

HRESULT LumoCSGenUXInvertorManipulator::Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) {
  const HRESULT hr = LumoCSGenUXBaseManipulator::Serialize(parameters, output);
  // These fields are added even when the base call fails; its code is still what the caller gets.
  output.Add("origin", PointObject(origin_));
  output.Add("direction", PointObject(direction_));
  output.Add("dataValue", static_cast<int>(value_));
  output.Add("value", static_cast<int>(value_));
  return hr;
}

std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXInvertorManipulator::GetResults() {
  auto results = std::make_shared<LumoCSGenUXBooleanSemanticsResults>();
  _UpdateResults(results);
  results->origin = origin_;
  results->direction = direction_;
  // A stored 2 gives dataValue true here, while value keeps the 2.
  results->dataValue = value_ != 0;
  results->value = value_;
  results->dataType = "boolean";
  return results;
}

HRESULT LumoCSGenUXInvertorManipulator::SetOrigin(const QORMathPoint& origin) {
  origin_ = origin;
  return S_OK;
}

HRESULT LumoCSGenUXInvertorManipulator::SetDirection(const QORMathDirection& direction) {
  direction_ = direction;
  return S_OK;
}

HRESULT LumoCSGenUXInvertorManipulator::SetValue(int32_t value) {
  value_ = value;
  return S_OK;
}
