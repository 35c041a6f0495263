#include "QORMathTransformation.h"

#include <cmath>

QORMathTransformation::QORMathTransformation(double angle, const QORMathLine& axis) {
  const QORMathVector k = axis.GetDirection();
  if (k.SquareNorm() == 0) return;
  // Rodrigues' formula: v' = v cos a + (k x v) sin a + k (k . v)(1 - cos a),
  // applied to the three axes; the line's origin stays in place.
  const double c = std::cos(angle), s = std::sin(angle);
  auto rotate = [&](const QORMathVector& v) { return c * v + s * k.Cross(v) + (k.Dot(v) * (1 - c)) * k; };
  matrix_ = QORMath3x3Matrix(rotate(QORMathVector(1, 0, 0)), rotate(QORMathVector(0, 1, 0)),
                             rotate(QORMathVector(0, 0, 1)));
  const QORMathVector o = axis.GetOrigin() - QORMathPoint();
  translation_ = o - matrix_.Apply(o);
}
