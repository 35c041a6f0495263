// Expectations on mathematics values, component by component.
#pragma once

#include <gtest/gtest.h>

#include "QORMathPoint.h"
#include "QORMathVector.h"

namespace qortest {

// Absolute, not relative: coordinates near 1e8 lie about 1.5e-8 apart as doubles, so there only
// exact equality passes.
inline constexpr double kMathEps = 1e-9;

// Failures are non-fatal, so one call reports each component that differs and the test continues.
inline void ExpectPoint(const QORMathPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.GetX(), x, kMathEps);
  EXPECT_NEAR(p.GetY(), y, kMathEps);
  EXPECT_NEAR(p.GetZ(), z, kMathEps);
}

inline void ExpectVector(const QORMathVector& v, double x, double y, double z) {
  EXPECT_NEAR(v.GetX(), x, kMathEps);
  EXPECT_NEAR(v.GetY(), y, kMathEps);
  EXPECT_NEAR(v.GetZ(), z, kMathEps);
}

}  // namespace qortest
