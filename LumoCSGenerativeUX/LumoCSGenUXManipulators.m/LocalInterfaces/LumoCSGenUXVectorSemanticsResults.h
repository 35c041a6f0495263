// Result of a robot manipulator of data type "Vector" (data type
// "vector").
#pragma once

#include <string>
#include <vector>

#include "LumoCSGenUXBaseSemanticsResults.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXVectorSemanticsResults : public LumoCSGenUXBaseSemanticsResults {
 public:
  LumoCSGenUXVectorSemanticsResults();
  LumoCSGenUXVectorSemanticsResults(const LumoCSGenUXVectorSemanticsResults& other);
  LumoCSGenUXVectorSemanticsResults& operator=(const LumoCSGenUXVectorSemanticsResults& other);
  ~LumoCSGenUXVectorSemanticsResults() override;

  std::string firstElement;
  std::string secondElement;
  std::string thirdElement;
  std::vector<std::vector<double>> matrix;
  std::vector<std::vector<double>> referentialAxisSystemMatrix;
  std::string vectorRole;
  std::vector<double> dataValue;           // the vector
  std::vector<std::vector<double>> value;  // the matrix
};
