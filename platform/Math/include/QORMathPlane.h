// A plane: an origin and two orthonormal directions; the normal is the cross
// product of the first direction by the second.
#pragma once

#include "QORMathDirection.h"
#include "QORMathExport.h"
#include "QORMathLine.h"
#include "QORMathPoint.h"
#include "QORTypes.h"

class QOR_MATH_API QORMathPlane {
 public:
  // The default plane: through the origin, directions (1, 0, 0) and
  // (0, 1, 0), normal (0, 0, 1).
  QORMathPlane() = default;
  // Through origin, normal to normal. The first direction is the axis of
  // coordinates least aligned with the normal, made orthogonal to it, and
  // the second completes a right-handed frame; the normal (0, 0, 1) thus
  // gives the default plane's directions. A null normal keeps the default
  // directions.
  QORMathPlane(const QORMathPoint& origin, const QORMathVector& normal);
  // Through origin with the directions first and second, as SetDirections.
  // Directions that SetDirections refuses keep the default ones.
  QORMathPlane(const QORMathPoint& origin, const QORMathVector& first, const QORMathVector& second);

  QORMathPoint GetOrigin() const { return origin_; }
  void SetOrigin(const QORMathPoint& origin) { origin_ = origin; }
  QORMathDirection GetFirstDirection() const { return first_; }
  QORMathDirection GetSecondDirection() const { return second_; }
  void GetDirections(QORMathDirection& first, QORMathDirection& second) const {
    first = first_;
    second = second_;
  }
  // Stores first normalised and second normalised after removing its part
  // along first, so the plane is the one the two span. E_FAIL, and the
  // plane unchanged, when either is null or not finite or they are
  // parallel.
  HRESULT SetDirections(const QORMathVector& first, const QORMathVector& second);
  // first x second: follows the two directions.
  QORMathDirection GetNormal() const;

  // The point of parameters (u, v): origin + u * first + v * second.
  QORMathPoint EvalPoint(double u, double v) const;
  // The parameters of the projection of point onto the plane.
  void GetParams(const QORMathPoint& point, double& u, double& v) const;
  // The foot of the perpendicular from point onto the plane.
  QORMathPoint Project(const QORMathPoint& point) const;

  // Intersects the plane with line. tolerance is both the distance under
  // which a point lies in the plane and the sine of the angle under which
  // the line is parallel to it. Returns
  //   0: the line is parallel to the plane and off it; outputs untouched;
  //   1: one point; point is it, (u, v) its parameters in the plane;
  //   2: the line lies in the plane; point is the line's origin projected
  //      onto the plane, (u, v) its parameters.
  // A degenerate line (null direction) counts as its origin alone: 2 when
  // the origin is on the plane, else 0.
  int Intersect(const QORMathLine& line, QORMathPoint& point, double& u, double& v, double tolerance) const;

 private:
  QORMathPoint origin_;
  QORMathDirection first_{1, 0, 0};
  QORMathDirection second_{0, 1, 0};
};
