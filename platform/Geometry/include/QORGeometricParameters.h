// Parameters and limits on curves and surfaces, and the curve evaluation
// request: plain values of the geometric modeler.
#pragma once

#include "QORGeometryExport.h"
#include "QORMathPoint.h"
#include "QORMathVector.h"

class QORCrvLimits;

// A parameter on a curve, in the curve's own parameterisation.
class QOR_GEOMETRY_API QORCrvParam {
 public:
  QORCrvParam() = default;
  explicit QORCrvParam(double value) : value_(value) {}
  double GetParam() const { return value_; }
  void SetParam(double value) { value_ = value; }
  // The parameter at the fraction ratio of limits: 0 the low end, 1 the high.
  void SetParam(double ratio, const QORCrvLimits& limits);

 private:
  double value_ = 0;
};

// The parameter range of a bounded piece of curve.
class QOR_GEOMETRY_API QORCrvLimits {
 public:
  QORCrvLimits() = default;
  QORCrvLimits(double low, double high) : low_(low), high_(high) {}
  QORCrvParam GetLow() const { return low_; }
  QORCrvParam GetHigh() const { return high_; }

 private:
  QORCrvParam low_;
  QORCrvParam high_;
};

inline void QORCrvParam::SetParam(double ratio, const QORCrvLimits& limits) {
  const double low = limits.GetLow().GetParam();
  value_ = low + ratio * (limits.GetHigh().GetParam() - low);
}

// The parameter box of a bounded piece of surface.
class QOR_GEOMETRY_API QORSurLimits {
 public:
  QORSurLimits() = default;
  QORSurLimits(double uLow, double vLow, double uHigh, double vHigh)
      : uLow_(uLow), vLow_(vLow), uHigh_(uHigh), vHigh_(vHigh) {}
  void GetExtremities(double& uLow, double& vLow, double& uHigh, double& vHigh) const {
    uLow = uLow_;
    vLow = vLow_;
    uHigh = uHigh_;
    vHigh = vHigh_;
  }

 private:
  double uLow_ = 0, vLow_ = 0, uHigh_ = 0, vHigh_ = 0;
};

// A parameter on a surface, in the surface's own parameterisation.
class QOR_GEOMETRY_API QORSurParam {
 public:
  QORSurParam() = default;
  QORSurParam(double u, double v) : u_(u), v_(v) {}
  // The point at the fractions (ratioU, ratioV) of limits: (0, 0) is the low
  // corner, (1, 1) the high one.
  void SetParam(double ratioU, double ratioV, const QORSurLimits& limits);
  double GetU() const { return u_; }
  double GetV() const { return v_; }

 private:
  double u_ = 0;
  double v_ = 0;
};

enum class QORCrvEvalCommand { EvalPoint = 1, EvalFirstDerivative = 2 };

// What a curve evaluation gives: the point, and the first derivative when it
// was asked for.
class QOR_GEOMETRY_API QORCrvEvalLocal {
 public:
  QORMathPoint GetPoint() const { return point_; }
  QORMathVector GetFirstDerivative() const { return firstDerivative_; }
  void SetPoint(const QORMathPoint& point) { point_ = point; }
  void SetFirstDerivative(const QORMathVector& derivative) { firstDerivative_ = derivative; }

 private:
  QORMathPoint point_;
  QORMathVector firstDerivative_;
};
