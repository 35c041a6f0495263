/*
 * Decides whether twelve coefficients form a rotation followed by a translation, and words the
 * error for a position that does not. Coefficients 0 to 8 are three vectors of three, and 9 to 11
 * the translation. The test itself records nothing, so a caller that wants the message asks for it
 * separately.
 */
#include "OrrinEngPlacement.h"

#include <cmath>

#include "OrrinSessionErrorMgr.h"

bool OrrinEngIsPlacement(const std::array<double, 12>& c) {
  // Must come first: a comparison with NaN is false, so NaN would slip through the tolerance tests
  // below.
  for (double v : c) {
    if (!std::isfinite(v)) return false;
  }
  const auto dot = [&](int a, int b) { return c[a] * c[b] + c[a + 1] * c[b + 1] + c[a + 2] * c[b + 2]; };
  for (int a = 0; a < 9; a += 3) {
    if (std::fabs(dot(a, a) - 1) > kPlacementTolerance) return false;
    for (int b = a + 3; b < 9; b += 3) {
      if (std::fabs(dot(a, b)) > kPlacementTolerance) return false;
    }
  }
  // Right-handed: the third vector goes the way of the first crossed with the second.
  const double handedness = (c[1] * c[5] - c[2] * c[4]) * c[6] + (c[2] * c[3] - c[0] * c[5]) * c[7] +
                            (c[0] * c[4] - c[1] * c[3]) * c[8];
  // The identity gives 1. Turning its third vector to (0, 0, -1) gives -1, a mirror image that the
  // length and angle tests alone would accept.
  if (handedness <= 0) return false;
  for (int i = 9; i < 12; ++i) {
    if (std::fabs(c[i]) > kPlacementMaxOffset) return false;
  }
  return true;
}

bool OrrinEngIsPlacement(const QORMathTransformation& position) {
  return OrrinEngIsPlacement(position.GetCoef());
}

void OrrinEngRecordRefusedPlacement(OrrinSessionErrorMgr* errors) {
  if (!errors) return;
  errors->AddError(
      0, QORString(), "InvalidPosition",
      QORUnicodeString("The position is not a rotation and a translation: its three vectors must "
                       "be of unit length, perpendicular and right-handed, and each coordinate "
                       "of its translation finite and within 1e12."),
      QORUnicodeString());
}
