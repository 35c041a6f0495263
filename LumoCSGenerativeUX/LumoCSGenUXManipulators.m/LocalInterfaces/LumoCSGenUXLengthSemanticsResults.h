// Result of a point-on-support manipulator of data type "Length", or of a
// translation manipulator (data type "length"). The length and the ratio
// results have the same fields but are unrelated classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LumoCSGenUXBaseSemanticsResults.h"
#include "QORMathDirection.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"

class QORPathElement;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXLengthSemanticsResults : public LumoCSGenUXBaseSemanticsResults {
 public:
  LumoCSGenUXLengthSemanticsResults();
  LumoCSGenUXLengthSemanticsResults(const LumoCSGenUXLengthSemanticsResults& other);
  LumoCSGenUXLengthSemanticsResults& operator=(const LumoCSGenUXLengthSemanticsResults& other);
  ~LumoCSGenUXLengthSemanticsResults() override;

  // The manipulator's support path, without a reference of the result's own:
  // valid only while the manipulator that made the result lives.
  QORPathElement* supportReference = nullptr;
  std::vector<QORMathPoint> supportPoints;
  bool orientation = false;
  QORMathPoint origin;
  bool withOrigin = false;
  QORMathPlane plane;
  int32_t supportType = 0;
  QORMathPoint pointPosition;
  QORMathDirection direction;
  std::vector<std::string> isos;
  std::vector<std::string> dataNamesForIsos;
  std::vector<double> dataValue;
  std::vector<double> value;
};
