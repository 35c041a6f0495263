/*
 * Keeps a list of positions, an integer value and a one-byte flag for a chooser, and hands them
 * out in two forms: as JSON through Serialize and as a results object through GetResults. Both
 * start from the fields of the base manipulator and then add the three held here. The numeric
 * setters take doubles and narrow them through one helper, so that no client value reaches an
 * undefined cast.
 */
#include "LumoCSGenUXAlternativeChooser.h"

#include <cmath>
#include <limits>

#include "JSONStreams.h"
#include "LumoCSGenUXBooleanSemanticsResults.h"
#include "LumoCSGenUXManipulatorJSON.h"

using namespace LumoCSGenUXManipulatorJSON;

namespace {

// A double cast to an integer it does not fit is undefined behaviour; the
// client's value is held within range instead.
int32_t TruncateToInt32(double value) {
  // NaN fails both comparisons below, so it has to be caught first or it would reach the cast.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

LumoCSGenUXAlternativeChooser::LumoCSGenUXAlternativeChooser()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXAlternativeChooser")) {}

LumoCSGenUXAlternativeChooser::~LumoCSGenUXAlternativeChooser() = default;

// The base result is what the caller gets back, yet the fields below are written even when it is a
// failure.
HRESULT LumoCSGenUXAlternativeChooser::Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) {
  const HRESULT hr = LumoCSGenUXBaseManipulator::Serialize(parameters, output);
  std::string positions;
  SerializePositions(positions_, positions);
  output.Add("positions", QORUnicodeString(positions));
  AddFlag(output, "dataValue", dataValue_);
  output.Add("value", static_cast<int>(value_));
  return hr;
}

std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXAlternativeChooser::GetResults() {
  auto results = std::make_shared<LumoCSGenUXBooleanSemanticsResults>();
  _UpdateResults(results);
  results->positions = positions_;
  results->dataValue = dataValue_ != 0;
  results->value = value_;
  // _UpdateResults leaves the data type alone, so it is fixed here; a type given to SetDataType
  // does not show up in these results.
  results->dataType = "boolean";
  return results;
}

HRESULT LumoCSGenUXAlternativeChooser::AddPosition(const std::vector<double>& position) {
  positions_.push_back(position);
  return S_OK;
}

HRESULT LumoCSGenUXAlternativeChooser::SetPositions(const Positions& positions) {
  if (&positions != &positions_) positions_ = positions;
  return S_OK;
}

HRESULT LumoCSGenUXAlternativeChooser::GetPositions(Positions& positions) const {
  if (&positions != &positions_) positions = positions_;
  return S_OK;
}

HRESULT LumoCSGenUXAlternativeChooser::SetValue(double value) {
  value_ = TruncateToInt32(value);
  return S_OK;
}

HRESULT LumoCSGenUXAlternativeChooser::SetDataValue(double value) {
  // Only the low byte is kept: 257 becomes 1, 256 becomes 0 and -1 becomes 255, while 0.9 has
  // already been truncated to 0.
  dataValue_ = static_cast<unsigned char>(static_cast<uint32_t>(TruncateToInt32(value)) & 0xFFu);
  return S_OK;
}

HRESULT LumoCSGenUXAlternativeChooser::SerializePositions(const Positions& positions,
                                                          std::string& text) const {
  text = MatrixText(positions);
  return S_OK;
}
