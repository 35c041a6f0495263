// Result of a robot manipulator of data type "Matrix" (data type
// "matrix").
#pragma once

#include <string>
#include <vector>

#include "LumoCSGenUXBaseSemanticsResults.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXMatrixSemanticsResults : public LumoCSGenUXBaseSemanticsResults {
 public:
  LumoCSGenUXMatrixSemanticsResults();
  LumoCSGenUXMatrixSemanticsResults(const LumoCSGenUXMatrixSemanticsResults& other);
  LumoCSGenUXMatrixSemanticsResults& operator=(const LumoCSGenUXMatrixSemanticsResults& other);
  ~LumoCSGenUXMatrixSemanticsResults() override;

  std::string firstElement;
  std::string secondElement;
  std::string thirdElement;
  std::vector<std::vector<double>> matrix;
  std::vector<std::vector<double>> referentialAxisSystemMatrix;
  std::string vectorRole;
  std::vector<std::vector<double>> dataValue;  // the matrix
  std::vector<std::vector<double>> value;      // the matrix
};
