// A point of space: three doubles, copied by value. The difference of two
// points is a vector; a point moved by a vector is a point.
#pragma once

#include "QORMathVector.h"

class QOR_MATH_API QORMathPoint {
 public:
  // The origin.
  constexpr QORMathPoint() = default;
  constexpr QORMathPoint(double x, double y, double z) : x_(x), y_(y), z_(z) {}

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

  double DistanceTo(const QORMathPoint& other) const { return (*this - other).Norm(); }
  double SquareDistanceTo(const QORMathPoint& other) const { return (*this - other).SquareNorm(); }

  friend QORMathVector operator-(const QORMathPoint& a, const QORMathPoint& b) {
    return QORMathVector(a.x_ - b.x_, a.y_ - b.y_, a.z_ - b.z_);
  }
  friend QORMathPoint operator+(const QORMathPoint& p, const QORMathVector& v) {
    return QORMathPoint(p.x_ + v.GetX(), p.y_ + v.GetY(), p.z_ + v.GetZ());
  }
  friend QORMathPoint operator-(const QORMathPoint& p, const QORMathVector& v) {
    return QORMathPoint(p.x_ - v.GetX(), p.y_ - v.GetY(), p.z_ - v.GetZ());
  }
  // Exact comparison of the three coordinates.
  friend bool operator==(const QORMathPoint& a, const QORMathPoint& b) {
    return a.x_ == b.x_ && a.y_ == b.y_ && a.z_ == b.z_;
  }

 private:
  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
};
