// A 3x3 matrix made of three column vectors: the images of the x, y and z
// axes under the linear map it stands for.
#pragma once

#include <array>

#include "QORMathExport.h"
#include "QORMathVector.h"

class QOR_MATH_API QORMath3x3Matrix {
 public:
  // The identity.
  QORMath3x3Matrix() : vectors_{QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)} {}
  QORMath3x3Matrix(const QORMathVector& first, const QORMathVector& second, const QORMathVector& third)
      : vectors_{first, second, third} {}
  // The three column vectors, in the order given.
  const std::array<QORMathVector, 3>& Vectors() const { return vectors_; }

  // The matrix applied to vector.
  QORMathVector Apply(const QORMathVector& v) const {
    return v.GetX() * vectors_[0] + v.GetY() * vectors_[1] + v.GetZ() * vectors_[2];
  }

 private:
  std::array<QORMathVector, 3> vectors_;
};
