// A direction: a vector whose meaning is an orientation. It is a vector in
// every respect (copied by value, never normalised behind the caller's
// back); only its default value differs: the x axis.
#pragma once

#include "QORMathVector.h"

class QOR_MATH_API QORMathDirection : public QORMathVector {
 public:
  // (1, 0, 0).
  constexpr QORMathDirection() : QORMathVector(1, 0, 0) {}
  constexpr QORMathDirection(double x, double y, double z) : QORMathVector(x, y, z) {}
  // Any vector result (a difference, a cross product) is a direction.
  constexpr QORMathDirection(const QORMathVector& vector) : QORMathVector(vector) {}
};
