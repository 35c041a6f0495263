// Which placements an instance may be given. A placement is a rotation and a
// translation: its three vectors are of unit length and perpendicular to
// each other (each within kPlacementTolerance) and right-handed, and each
// translation coordinate is a finite number no larger in size than
// kPlacementMaxOffset. Anything else (a flattened or stretched matrix, a
// mirror, an infinite or NaN value, an offset whose sums overflow) would
// leave the occurrences beneath it without a frame to be read in or moved to.
#pragma once

#include <array>

#include "QORMathTransformation.h"
#include "QORTypes.h"

class OrrinSessionErrorMgr;

inline constexpr double kPlacementTolerance = 1e-6;
inline constexpr double kPlacementMaxOffset = 1e12;

// The twelve coefficients: the three vectors of the matrix, then the translation.
bool OrrinEngIsPlacement(const std::array<double, 12>& coefficients);
bool OrrinEngIsPlacement(const QORMathTransformation& position);

// Records the refusal of a placement in errors (when given): "InvalidPosition".
void OrrinEngRecordRefusedPlacement(OrrinSessionErrorMgr* errors);
