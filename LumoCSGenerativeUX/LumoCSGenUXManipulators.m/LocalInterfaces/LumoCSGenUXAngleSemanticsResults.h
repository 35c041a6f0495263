// Result of a rotation manipulator (data type "angle").
#pragma once

#include "LumoCSGenUXBaseSemanticsResults.h"
#include "QORMathDirection.h"
#include "QORMathPoint.h"

// Carries a rotation handle's geometry and values as plain public fields beside the common result
// data, so readers need no manipulator class.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXAngleSemanticsResults : public LumoCSGenUXBaseSemanticsResults {
 public:
  LumoCSGenUXAngleSemanticsResults();
  // Declaring the copy operations suppresses the implicit moves, so constructing from an rvalue
  // also selects this copy constructor.
  LumoCSGenUXAngleSemanticsResults(const LumoCSGenUXAngleSemanticsResults& other);
  LumoCSGenUXAngleSemanticsResults& operator=(const LumoCSGenUXAngleSemanticsResults& other);
  ~LumoCSGenUXAngleSemanticsResults() override;

  QORMathPoint center;
  QORMathDirection rotationAxis;
  QORMathDirection polarAxis;
  bool orientation = false;
  double radius = 0;
  double dataValue = 0;
  double value = 0;
};
