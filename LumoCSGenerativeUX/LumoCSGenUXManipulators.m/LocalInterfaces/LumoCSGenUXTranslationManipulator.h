// A length handle: an arrow at an origin along a direction whose current
// length is its value. Data type "Length", or "Radius" for radii; its result
// is always a length result.
#pragma once

#include "LumoCSGenUXBaseManipulator.h"
#include "QORMathDirection.h"
#include "QORMathPoint.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXTranslationManipulator : public LumoCSGenUXBaseManipulator {
 public:
  // Origin (0, 0, 0), direction (1, 0, 0), value 0.
  LumoCSGenUXTranslationManipulator();
  ~LumoCSGenUXTranslationManipulator() override;

  // The base keys, then "origin", "direction", "dataValue" and "value".
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
  // A LumoCSGenUXLengthSemanticsResults.
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults() override;

  HRESULT SetOrigin(const QORMathPoint& origin);
  HRESULT SetDirection(const QORMathDirection& direction);
  HRESULT SetValue(double value);

 private:
  QORMathPoint origin_;
  QORMathDirection direction_;
  double value_ = 0;
};
