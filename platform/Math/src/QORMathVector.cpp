/*
 * Computes lengths and the tests built on them, refusing zero and non-finite lengths before they
 * reach a division or a comparison.
 */
#include "QORMathVector.h"

#include <cmath>

double QORMathVector::Norm() const { return std::sqrt(SquareNorm()); }

HRESULT QORMathVector::Normalize() {
  const double norm = Norm();
  if (norm == 0 || !std::isfinite(norm)) return E_FAIL;
  x_ /= norm;
  y_ /= norm;
  z_ /= norm;
  return S_OK;
}

// The tolerance is scaled by both lengths, so it bounds the cosine of the angle.
bool QORMathVector::IsOrthogonal(const QORMathVector& other, double tolerance) const {
  const double norms = Norm() * other.Norm();
  if (norms == 0 || !std::isfinite(norms)) return false;
  return std::fabs(Dot(other)) <= tolerance * norms;
}
