// The mathematics values that positions are made of: a vector, a 3x3
// matrix made of three vectors, and a transformation made of a matrix and a
// translation.
#pragma once

#include <array>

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

 private:
  QORMath3x3Matrix matrix_;
  QORMathVector translation_;
};
