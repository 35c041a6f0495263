// An arrow at an origin along a direction that flips a side or a sense. Made
// by modelers outside this library for their own handles; its result is a
// boolean result.
#pragma once

#include <cstdint>

#include "LumoCSGenUXBaseManipulator.h"
#include "QORMathDirection.h"
#include "QORMathPoint.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXInvertorManipulator : public LumoCSGenUXBaseManipulator {
 public:
  // Value 0, origin (0, 0, 0), direction (1, 0, 0).
  LumoCSGenUXInvertorManipulator();
  ~LumoCSGenUXInvertorManipulator() override;

  // The base keys, then "origin", "direction", and the value as the integers
  // "dataValue" and "value".
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
  // A LumoCSGenUXBooleanSemanticsResults: data value whether the value is
  // non-zero.
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults() override;

  // All return S_OK.
  HRESULT SetOrigin(const QORMathPoint& origin);
  HRESULT SetDirection(const QORMathDirection& direction);
  HRESULT SetValue(int32_t value);

 private:
  int32_t value_ = 0;
  QORMathPoint origin_;
  QORMathDirection direction_;
};
