/*
 * Keeps a line as an origin and a direction normalised on entry, so that GetParameter gives a
 * signed distance from the origin; the constructor falls back to a zero direction when normalising
 * fails.
 */
#include "QORMathLine.h"

QORMathLine::QORMathLine(const QORMathPoint& origin, const QORMathVector& direction) : origin_(origin) {
  QORMathVector unit = direction;
  direction_ = SUCCEEDED(unit.Normalize()) ? unit : QORMathVector();
}

HRESULT QORMathLine::Set(const QORMathPoint& origin, const QORMathVector& direction) {
  // The direction goes first, so a refused one leaves the origin untouched too.
  RETURN_IF_FAILED(SetDirection(direction));
  origin_ = origin;
  return S_OK;
}

HRESULT QORMathLine::SetDirection(const QORMathVector& direction) {
  QORMathVector unit = direction;
  RETURN_IF_FAILED(unit.Normalize());
  direction_ = unit;
  return S_OK;
}

double QORMathLine::GetParameter(const QORMathPoint& point) const {
  return (point - origin_).Dot(direction_);
}

QORMathPoint QORMathLine::Project(const QORMathPoint& point) const {
  return origin_ + GetParameter(point) * direction_;
}
