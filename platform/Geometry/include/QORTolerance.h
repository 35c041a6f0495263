// The tolerances of a geometric factory: the length under which two points
// are the same, and the angle (radians) under which two directions are.
#pragma once

#include "QORGeometryExport.h"

class QOR_GEOMETRY_API QORTolerance {
 public:
  explicit QORTolerance(double resolution = 0.001, double angle = 1e-9)
      : resolution_(resolution), angle_(angle) {}
  double EpsgForLengthTest() const { return resolution_; }
  double EpsgForAngleTest() const { return angle_; }

 private:
  double resolution_;
  double angle_;
};

// The modeler's tolerance for objects outside any factory; lives as long as
// the process.
QOR_GEOMETRY_API const QORTolerance& QORGetDefaultTolerance();
