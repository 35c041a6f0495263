// A free vector of three doubles, copied by value. Nothing normalises it:
// a vector holds exactly what was set.
#pragma once

#include "QORMathExport.h"
#include "QORTypes.h"

class QOR_MATH_API QORMathVector {
 public:
  // The null vector.
  constexpr QORMathVector() = default;
  constexpr QORMathVector(double x, double y, double z) : x_(x), y_(y), z_(z) {}

  double GetX() const { return x_; }
  double GetY() const { return y_; }
  double GetZ() const { return z_; }
  void GetCoord(double& x, double& y, double& z) const {
    x = x_;
    y = y_;
    z = z_;
  }
  void SetX(double x) { x_ = x; }
  void SetY(double y) { y_ = y; }
  void SetZ(double z) { z_ = z; }
  void SetCoord(double x, double y, double z) {
    x_ = x;
    y_ = y;
    z_ = z;
  }

  // Euclidean length, and its square.
  double Norm() const;
  double SquareNorm() const { return x_ * x_ + y_ * y_ + z_ * z_; }
  // Divides the vector by its length. E_FAIL, and the vector unchanged, when
  // the length is zero or not finite.
  HRESULT Normalize();

  double Dot(const QORMathVector& other) const { return x_ * other.x_ + y_ * other.y_ + z_ * other.z_; }
  QORMathVector Cross(const QORMathVector& other) const {
    return QORMathVector(y_ * other.z_ - z_ * other.y_, z_ * other.x_ - x_ * other.z_,
                         x_ * other.y_ - y_ * other.x_);
  }
  // Whether the angle between the two vectors is a right angle: the cosine
  // of the angle is at most tolerance in absolute value. A null vector is
  // orthogonal to nothing.
  bool IsOrthogonal(const QORMathVector& other, double tolerance = 1e-10) const;

  QORMathVector operator-() const { return QORMathVector(-x_, -y_, -z_); }
  QORMathVector& operator+=(const QORMathVector& o) {
    x_ += o.x_;
    y_ += o.y_;
    z_ += o.z_;
    return *this;
  }
  QORMathVector& operator-=(const QORMathVector& o) {
    x_ -= o.x_;
    y_ -= o.y_;
    z_ -= o.z_;
    return *this;
  }
  QORMathVector& operator*=(double factor) {
    x_ *= factor;
    y_ *= factor;
    z_ *= factor;
    return *this;
  }
  friend QORMathVector operator+(QORMathVector a, const QORMathVector& b) { return a += b; }
  friend QORMathVector operator-(QORMathVector a, const QORMathVector& b) { return a -= b; }
  friend QORMathVector operator*(QORMathVector a, double factor) { return a *= factor; }
  friend QORMathVector operator*(double factor, QORMathVector a) { return a *= factor; }
  // Exact comparison of the three coordinates.
  friend bool operator==(const QORMathVector& a, const QORMathVector& b) {
    return a.x_ == b.x_ && a.y_ == b.y_ && a.z_ == b.z_;
  }

 private:
  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
};
