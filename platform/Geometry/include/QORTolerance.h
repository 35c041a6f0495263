// The tolerances of a geometric factory: the length under which two points
// are the same, and the angle (radians) under which two directions are.
#pragma once

#include <limits>

#include "QORGeometryExport.h"

class QOR_GEOMETRY_API QORTolerance {
 public:
  explicit QORTolerance(double resolution = 0.001, double angle = 1e-9)
      : resolution_(resolution), angle_(angle) {}
  double EpsgForLengthTest() const { return resolution_; }
  double EpsgForAngleTest() const { return angle_; }
  // The largest coordinate the modeler places anything at: doubles there
  // still tell apart two points one resolution away, with room for the
  // arithmetic done on them (about 7e10 for a resolution of 0.001).
  double GetReach() const { return ReachOf(resolution_); }
  static double ReachOf(double resolution) {
    return resolution / (64 * std::numeric_limits<double>::epsilon());
  }

 private:
  double resolution_;
  double angle_;
};

// The modeler's tolerance for objects outside any factory; lives as long as
// the process.
QOR_GEOMETRY_API const QORTolerance& QORGetDefaultTolerance();
