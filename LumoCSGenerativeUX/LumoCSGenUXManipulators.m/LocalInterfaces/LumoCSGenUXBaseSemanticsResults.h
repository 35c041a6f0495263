// The value side of a manipulator in self-contained form (8-bit strings,
// numbers, points, lists), for modelers that read what a handle edits without
// knowing the manipulator classes. Held only through shared pointers
// (std::make_shared); the fields are public data.
#pragma once

#include <string>
#include <vector>

#include "LumoCSGenUXManipulatorsExport.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBaseSemanticsResults {
 public:
  LumoCSGenUXBaseSemanticsResults();
  LumoCSGenUXBaseSemanticsResults(const LumoCSGenUXBaseSemanticsResults& other);
  LumoCSGenUXBaseSemanticsResults& operator=(const LumoCSGenUXBaseSemanticsResults& other);
  virtual ~LumoCSGenUXBaseSemanticsResults();

  bool isHidden = false;
  std::string operatorName;
  // "angle", "boolean", "length", "ratio", "vector" or "matrix" for the
  // concrete results; the manipulator's own data type for a base result.
  std::string dataType;
  std::vector<std::string> manipulatedInputNames;
  std::vector<std::string> relatedInputNames;
};
