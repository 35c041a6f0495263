// A chooser among positions, one per alternative, holding the chosen one;
// data type "Boolean". Its result is a boolean result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LumoCSGenUXBaseManipulator.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXAlternativeChooser : public LumoCSGenUXBaseManipulator {
 public:
  using Positions = std::vector<std::vector<double>>;

  // No positions; value and data value 0.
  LumoCSGenUXAlternativeChooser();
  ~LumoCSGenUXAlternativeChooser() override;

  // The base keys, then "positions" (the matrix text of the positions),
  // "dataValue" (a flag) and "value" (an integer).
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
  // A LumoCSGenUXBooleanSemanticsResults.
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults() override;

  // All return S_OK.
  // Appends position as a new alternative.
  HRESULT AddPosition(const std::vector<double>& position);
  HRESULT SetPositions(const Positions& positions);
  HRESULT GetPositions(Positions& positions) const;
  // Truncates toward zero; a value beyond the 32-bit range stops at its
  // bound and a NaN counts as 0.
  HRESULT SetValue(double value);
  // Truncates toward zero as SetValue and keeps the low eight bits.
  HRESULT SetDataValue(double value);
  // The matrix text of positions: one row per position.
  HRESULT SerializePositions(const Positions& positions, std::string& text) const;

 private:
  Positions positions_;
  int32_t value_ = 0;
  unsigned char dataValue_ = 0;
};
