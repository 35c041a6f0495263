#include "QORMathTransformation.h"

#include <Standard_Failure.hxx>
#include <gp_Trsf.hxx>

#include "QORMathAxisOcc.h"

namespace {
void Fill(const gp_Trsf& trsf, double (&m)[3][4]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = trsf.Value(r + 1, c + 1);
}
}  // namespace

QORMathTransformation::QORMathTransformation() { Fill(gp_Trsf(), matrix_); }

QORMathTransformation::QORMathTransformation(const QORMathAxis& target) {
  gp_Trsf trsf;
  gp_Ax3 ax3;
  valid_ = target.IsValid() && qormath::MakeAx3(target, ax3);
  if (valid_) {
    try {
      trsf.SetTransformation(ax3);
    } catch (const Standard_Failure&) {
      valid_ = false;
      trsf = gp_Trsf();
    }
  }
  Fill(trsf, matrix_);
}

QORMathTransformation::Coordinates QORMathTransformation::Apply(const Coordinates& p) const {
  Coordinates out;
  for (int r = 0; r < 3; ++r)
    out[r] = matrix_[r][0] * p[0] + matrix_[r][1] * p[1] + matrix_[r][2] * p[2] + matrix_[r][3];
  return out;
}
