#include "QORMathAxis.h"

#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>

#include "QORMathAxisOcc.h"

namespace qormath {

bool MakeAx3(const QORMathAxis& axis, gp_Ax3& ax3) {
  try {
    const auto& o = axis.GetOrigin();
    const auto& a = axis.GetFirstDirection();
    const auto& b = axis.GetSecondDirection();
    const auto& c = axis.GetThirdDirection();
    const gp_Dir x(a[0], a[1], a[2]), y(b[0], b[1], b[2]), z(c[0], c[1], c[2]);
    if (x.IsParallel(y, 1e-9) || x.IsParallel(z, 1e-9) || y.IsParallel(z, 1e-9)) return false;
    ax3 = gp_Ax3(gp_Pnt(o[0], o[1], o[2]), z, x);
    // The second direction decides the handedness.
    if (ax3.YDirection().Dot(y) < 0) ax3.YReverse();
    return true;
  } catch (const Standard_Failure&) {
    // A null direction.
    return false;
  }
}

}  // namespace qormath

QORMathAxis::QORMathAxis(const Coordinates& origin, const Coordinates& first, const Coordinates& second,
                         const Coordinates& third)
    : origin_(origin), first_(first), second_(second), third_(third) {
  gp_Ax3 ax3;
  valid_ = qormath::MakeAx3(*this, ax3);
  if (!valid_) return;
  const gp_Dir& x = ax3.XDirection();
  const gp_Dir& y = ax3.YDirection();
  const gp_Dir& z = ax3.Direction();
  first_ = {x.X(), x.Y(), x.Z()};
  second_ = {y.X(), y.Y(), y.Z()};
  third_ = {z.X(), z.Y(), z.Z()};
}

bool QORMathAxis::GetTransformationInto(QORMathTransformation& transformation) const {
  if (!valid_) return false;
  auto vector = [](const Coordinates& c) { return QORMathVector(c[0], c[1], c[2]); };
  // The axis system's placement maps its own coordinates to absolute ones.
  const QORMathTransformation placement(QORMath3x3Matrix(vector(first_), vector(second_), vector(third_)),
                                        vector(origin_));
  return placement.GetInverse(transformation);
}
