// An infinite straight line: an origin and a unit direction.
#pragma once

#include "QORMathDirection.h"
#include "QORMathExport.h"
#include "QORMathPoint.h"
#include "QORTypes.h"

class QOR_MATH_API QORMathLine {
 public:
  // Through the origin along (1, 0, 0).
  QORMathLine() = default;
  // Through origin along direction, normalised. A null or non-finite
  // direction cannot be normalised and is kept as the null vector: such a
  // line is degenerate and projects every point onto its origin.
  QORMathLine(const QORMathPoint& origin, const QORMathVector& direction);

  // Sets both at once. E_FAIL, and the line unchanged, when direction is
  // null or not finite.
  HRESULT Set(const QORMathPoint& origin, const QORMathVector& direction);
  // The same rule as Set for the direction alone.
  HRESULT SetDirection(const QORMathVector& direction);
  void SetOrigin(const QORMathPoint& origin) { origin_ = origin; }

  QORMathPoint GetOrigin() const { return origin_; }
  QORMathDirection GetDirection() const { return direction_; }

  // The foot of the perpendicular from point onto the line.
  QORMathPoint Project(const QORMathPoint& point) const;
  // The signed distance from the origin to the projection of point.
  double GetParameter(const QORMathPoint& point) const;

 private:
  QORMathPoint origin_;
  QORMathDirection direction_;
};
