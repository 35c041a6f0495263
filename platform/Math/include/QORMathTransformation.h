// A transformation of space: a 3x3 matrix and a translation. The matrix's
// vectors are the images of the x, y and z axes, so a point p goes to
// p.x * v1 + p.y * v2 + p.z * v3 + t; a vector is moved by the matrix alone.
// In parameter sets a transformation travels under the type name
// "QORMathTransformation" as a nested set holding the double array
// "coefficients" (GetCoef's order); the PLM access registers that form.
#pragma once

#include <array>
#include <cmath>

#include "QORMath3x3Matrix.h"
#include "QORMathExport.h"
#include "QORMathLine.h"
#include "QORMathPoint.h"
#include "QORMathVector.h"

class QOR_MATH_API QORMathTransformation {
 public:
  // The identity.
  QORMathTransformation() = default;
  QORMathTransformation(const QORMath3x3Matrix& matrix, const QORMathVector& translation)
      : matrix_(matrix), translation_(translation) {}
  // The rotation by angle (radians, counterclockwise when looking against
  // the line's direction) around axis. A degenerate axis (null direction)
  // gives the identity.
  QORMathTransformation(double angle, const QORMathLine& axis);

  const QORMath3x3Matrix& GetMatrix() const { return matrix_; }
  const QORMathVector& GetTranslation() const { return translation_; }

  // The twelve coefficients: the matrix's three vectors, then the translation.
  std::array<double, 12> GetCoef() const {
    std::array<double, 12> coefficients{};
    for (int v = 0; v < 3; ++v)
      matrix_.Vectors()[v].GetCoord(coefficients[v * 3], coefficients[v * 3 + 1], coefficients[v * 3 + 2]);
    translation_.GetCoord(coefficients[9], coefficients[10], coefficients[11]);
    return coefficients;
  }
  // The transformation of twelve coefficients in GetCoef's order.
  static QORMathTransformation FromCoef(const std::array<double, 12>& c) {
    return QORMathTransformation(
        QORMath3x3Matrix(QORMathVector(c[0], c[1], c[2]), QORMathVector(c[3], c[4], c[5]),
                         QORMathVector(c[6], c[7], c[8])),
        QORMathVector(c[9], c[10], c[11]));
  }

  // Applies right first, then left.
  friend QORMathTransformation operator*(const QORMathTransformation& left,
                                         const QORMathTransformation& right) {
    const auto& r = right.matrix_.Vectors();
    return QORMathTransformation(
        QORMath3x3Matrix(left.matrix_.Apply(r[0]), left.matrix_.Apply(r[1]), left.matrix_.Apply(r[2])),
        left.matrix_.Apply(right.translation_) + left.translation_);
  }
  friend QORMathPoint operator*(const QORMathTransformation& t, const QORMathPoint& p) {
    return QORMathPoint() + (t.matrix_.Apply(p - QORMathPoint()) + t.translation_);
  }
  friend QORMathVector operator*(const QORMathTransformation& t, const QORMathVector& v) {
    return t.matrix_.Apply(v);
  }

  // false, and inverse untouched, when the matrix cannot be inverted or a
  // coefficient is not finite.
  bool GetInverse(QORMathTransformation& inverse) const {
    // m[row][column]: the vectors are the columns.
    double m[3][3];
    for (int v = 0; v < 3; ++v) matrix_.Vectors()[v].GetCoord(m[0][v], m[1][v], m[2][v]);
    const double cofactor[3][3] = {
        {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
         m[1][0] * m[2][1] - m[1][1] * m[2][0]},
        {m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
         m[0][1] * m[2][0] - m[0][0] * m[2][1]},
        {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
         m[0][0] * m[1][1] - m[0][1] * m[1][0]}};
    const double det = m[0][0] * cofactor[0][0] + m[0][1] * cofactor[0][1] + m[0][2] * cofactor[0][2];
    if (det == 0 || !std::isfinite(det)) return false;
    // The inverse's column v holds the cofactors of the matrix's row v, over det.
    QORMathVector columns[3];
    for (int v = 0; v < 3; ++v)
      columns[v] = QORMathVector(cofactor[v][0] / det, cofactor[v][1] / det, cofactor[v][2] / det);
    const QORMath3x3Matrix linear(columns[0], columns[1], columns[2]);
    const QORMathTransformation result(linear, -linear.Apply(translation_));
    for (double value : result.GetCoef()) {
      if (!std::isfinite(value)) return false;
    }
    inverse = result;
    return true;
  }

 private:
  QORMath3x3Matrix matrix_;
  QORMathVector translation_;
};
