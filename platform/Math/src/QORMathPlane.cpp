/*
 * Holds a plane as an origin and two orthogonal unit directions. The normal is derived from their
 * cross product, so the order of the two decides which way the plane faces. Parameters are dot
 * products with these directions, and Project is a round trip through them.
 */
#include "QORMathPlane.h"

#include <cmath>

QORMathPlane::QORMathPlane(const QORMathPoint& origin, const QORMathVector& normal) : origin_(origin) {
  QORMathVector n = normal;
  // A normal that cannot be normalised leaves the frame the members start with.
  if (FAILED(n.Normalize())) return;
  // The axis least aligned with the normal is the farthest from parallel to
  // it; on ties the earlier axis wins, so (0, 0, 1) picks the x axis.
  const double ax = std::fabs(n.GetX()), ay = std::fabs(n.GetY()), az = std::fabs(n.GetZ());
  QORMathVector axis(1, 0, 0);
  if (ay < ax && ay <= az)
    axis = QORMathVector(0, 1, 0);
  else if (az < ax && az < ay)
    axis = QORMathVector(0, 0, 1);
  QORMathVector first = axis - axis.Dot(n) * n;
  first.Normalize();
  first_ = first;
  // The order n x first makes first x second come back as n; the other order would give -n.
  second_ = n.Cross(first);
}

QORMathPlane::QORMathPlane(const QORMathPoint& origin, const QORMathVector& first,
                           const QORMathVector& second)
    : origin_(origin) {
  SetDirections(first, second);
}

HRESULT QORMathPlane::SetDirections(const QORMathVector& first, const QORMathVector& second) {
  QORMathVector u = first;
  QORMathVector v = second;
  RETURN_IF_FAILED(u.Normalize());
  RETURN_IF_FAILED(v.Normalize());
  // Parallel unit vectors leave nothing once the part along u is removed.
  QORMathVector w = v - v.Dot(u) * u;
  // Both vectors have unit length here, so this norm is the sine of the angle between them,
  // whatever the lengths passed in. The members are written only after the last check.
  if (w.Norm() <= 1e-12) return E_FAIL;
  RETURN_IF_FAILED(w.Normalize());
  first_ = u;
  second_ = w;
  return S_OK;
}

QORMathDirection QORMathPlane::GetNormal() const { return first_.Cross(second_); }

QORMathPoint QORMathPlane::EvalPoint(double u, double v) const {
  return origin_ + (u * first_ + v * second_);
}

void QORMathPlane::GetParams(const QORMathPoint& point, double& u, double& v) const {
  const QORMathVector offset = point - origin_;
  u = offset.Dot(first_);
  v = offset.Dot(second_);
}

QORMathPoint QORMathPlane::Project(const QORMathPoint& point) const {
  double u = 0, v = 0;
  GetParams(point, u, v);
  return EvalPoint(u, v);
}

int QORMathPlane::Intersect(const QORMathLine& line, QORMathPoint& point, double& u, double& v,
                            double tolerance) const {
  const QORMathDirection normal = GetNormal();
  const QORMathPoint origin = line.GetOrigin();
  const QORMathDirection direction = line.GetDirection();
  const double height = (origin - origin_).Dot(normal);
  const double slope = direction.Dot(normal);
  if (std::fabs(slope) <= tolerance) {
    if (std::fabs(height) > tolerance) return 0;
    point = Project(origin);
    GetParams(point, u, v);
    return 2;
  }
  // For the plane z = 5 and a line from (0, 0, 0) along (1, 0, 1), height is -5 and slope 0.7071,
  // so the step is 7.071 along the unit direction, ending at (5, 0, 5).
  const QORMathPoint crossing = origin - (height / slope) * direction;
  GetParams(crossing, u, v);
  point = crossing;
  return 1;
}
