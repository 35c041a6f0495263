// The mathematics values that positions are made of: a vector, a 3x3
// matrix made of three vectors, and a transformation made of a matrix and a
// translation. The matrix's vectors are the images of the x, y and z axes, so
// a transformation takes a point p to p.x * v1 + p.y * v2 + p.z * v3 + t.
// In parameter sets a transformation travels under the type name
// "QORMathTransformation" as a nested set holding the double array
// "coefficients" (GetCoef's order); the PLM access registers that form.
#pragma once

#include <array>
#include <cmath>

struct QORMathVector {
  QORMathVector() = default;
  QORMathVector(double x, double y, double z) : coords{x, y, z} {}
  std::array<double, 3> coords{0, 0, 0};
};

class QORMath3x3Matrix {
 public:
  // The identity.
  QORMath3x3Matrix() : vectors_{QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)} {}
  QORMath3x3Matrix(const QORMathVector& first, const QORMathVector& second, const QORMathVector& third)
      : vectors_{first, second, third} {}
  // The three vectors, in the order given.
  const std::array<QORMathVector, 3>& Vectors() const { return vectors_; }

 private:
  std::array<QORMathVector, 3> vectors_;
};

class QORMathTransformation {
 public:
  QORMathTransformation() = default;
  QORMathTransformation(const QORMath3x3Matrix& matrix, const QORMathVector& translation)
      : matrix_(matrix), translation_(translation) {}
  // The twelve coefficients: the matrix's three vectors, then the translation.
  std::array<double, 12> GetCoef() const {
    std::array<double, 12> coefficients{};
    for (int v = 0; v < 3; ++v)
      for (int c = 0; c < 3; ++c) coefficients[v * 3 + c] = matrix_.Vectors()[v].coords[c];
    for (int c = 0; c < 3; ++c) coefficients[9 + c] = translation_.coords[c];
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
        QORMath3x3Matrix(left.ApplyLinear(r[0]), left.ApplyLinear(r[1]), left.ApplyLinear(r[2])),
        left.Apply(right.translation_));
  }

  // false, and inverse untouched, when the matrix cannot be inverted or a
  // coefficient is not finite.
  bool GetInverse(QORMathTransformation& inverse) const {
    // m[row][column]: the vectors are the columns.
    double m[3][3];
    for (int v = 0; v < 3; ++v)
      for (int c = 0; c < 3; ++c) m[c][v] = matrix_.Vectors()[v].coords[c];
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
      for (int c = 0; c < 3; ++c) columns[v].coords[c] = cofactor[v][c] / det;
    const QORMathTransformation linear(QORMath3x3Matrix(columns[0], columns[1], columns[2]), QORMathVector());
    const QORMathVector moved = linear.ApplyLinear(translation_);
    const QORMathTransformation result(linear.matrix_,
                                       QORMathVector(-moved.coords[0], -moved.coords[1], -moved.coords[2]));
    for (double value : result.GetCoef()) {
      if (!std::isfinite(value)) return false;
    }
    inverse = result;
    return true;
  }

 private:
  QORMathVector ApplyLinear(const QORMathVector& p) const {
    const auto& v = matrix_.Vectors();
    QORMathVector image;
    for (int c = 0; c < 3; ++c)
      image.coords[c] =
          p.coords[0] * v[0].coords[c] + p.coords[1] * v[1].coords[c] + p.coords[2] * v[2].coords[c];
    return image;
  }
  QORMathVector Apply(const QORMathVector& p) const {
    QORMathVector image = ApplyLinear(p);
    for (int c = 0; c < 3; ++c) image.coords[c] += translation_.coords[c];
    return image;
  }

  QORMath3x3Matrix matrix_;
  QORMathVector translation_;
};
