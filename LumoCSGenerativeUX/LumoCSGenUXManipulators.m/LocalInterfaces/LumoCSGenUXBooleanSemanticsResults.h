// Result of an alternative chooser (positions) or an invertor (origin and
// direction); data type "boolean".
#pragma once

#include <cstdint>
#include <vector>

#include "LumoCSGenUXBaseSemanticsResults.h"
#include "QORMathDirection.h"
#include "QORMathPoint.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBooleanSemanticsResults
    : public LumoCSGenUXBaseSemanticsResults {
 public:
  LumoCSGenUXBooleanSemanticsResults();
  LumoCSGenUXBooleanSemanticsResults(const LumoCSGenUXBooleanSemanticsResults& other);
  LumoCSGenUXBooleanSemanticsResults& operator=(const LumoCSGenUXBooleanSemanticsResults& other);
  ~LumoCSGenUXBooleanSemanticsResults() override;

  std::vector<std::vector<double>> positions;
  QORMathPoint origin;
  QORMathDirection direction;
  bool dataValue = false;
  int32_t value = 0;
};
