// Geometric objects of the modeler: points, curves (lines, polylines) and
// surfaces (planes). Each is reference counted and answers the identifiers of
// its own kind and of the kinds it derives from, so assigning one to a handle
// of another kind gives a null handle (the callers' type test).
#pragma once

#include <memory>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORGeometricParameters.h"
#include "QORGeometryExport.h"
#include "QORMathDirection.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"

QOR_GEOMETRY_API extern const IID IID_QORGeometry;
QOR_GEOMETRY_API extern const IID IID_QORPoint;
QOR_GEOMETRY_API extern const IID IID_QORCurve;
QOR_GEOMETRY_API extern const IID IID_QORLine;
QOR_GEOMETRY_API extern const IID IID_QORPolyCurve;
QOR_GEOMETRY_API extern const IID IID_QORSurface;
QOR_GEOMETRY_API extern const IID IID_QORPlane;

// Type identifiers of GetTypeId.
inline constexpr int QORGeometryTypeId = 0x9100000;
inline constexpr int QORPointTypeId = 0x9100001;
inline constexpr int QORCurveTypeId = 0x9100002;
inline constexpr int QORPolyCurveTypeId = 0x9100003;
inline constexpr int QORLineTypeId = 0x9100004;
inline constexpr int QORSurfaceTypeId = 0x9100005;
inline constexpr int QORPlaneTypeId = 0x9100006;

struct QORGeometryImpl;

class QOR_GEOMETRY_API QORGeometry : public QORBaseUnknown {
 public:
  // The most derived kind's identifier.
  virtual int GetTypeId() const;
  // Whether the object is of the class named className or derives from it
  // ("QORGeometry", "QORPoint", "QORCurve", "QORLine", "QORPolyCurve",
  // "QORSurface", "QORPlane"); false for null or any other name.
  bool IsATypeOf(const char* className) const;
  // The modeler's own description; for the modeler's own code.
  QORGeometryImpl& Impl() const { return *impl_; }

 protected:
  explicit QORGeometry(std::unique_ptr<QORGeometryImpl> impl);
  ~QORGeometry() override;
  void* QueryOwnInterface(const IID& iid) override;
  virtual const char* const* ClassNames() const;  // most derived first, null-terminated

 private:
  std::unique_ptr<QORGeometryImpl> impl_;
};

class QOR_GEOMETRY_API QORPoint : public QORGeometry {
 public:
  explicit QORPoint(std::unique_ptr<QORGeometryImpl> impl);
  QORMathPoint GetMathPoint() const;
  int GetTypeId() const override { return QORPointTypeId; }

 protected:
  ~QORPoint() override = default;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;
};

class QOR_GEOMETRY_API QORCurve : public QORGeometry {
 public:
  explicit QORCurve(std::unique_ptr<QORGeometryImpl> impl);
  // The parameter range of the curve as it was bounded when made.
  void GetLimits(QORCrvLimits& limits) const;
  // One limit parameter: the low one for side 0, the high one otherwise.
  QORCrvParam GetLimit(int side) const;
  // Evaluates the curve at parameter: the point, and the first derivative
  // for EvalFirstDerivative. E_FAIL (local untouched) outside the curve's
  // parameter domain or on a modeler failure.
  HRESULT Eval(const QORCrvParam& parameter, QORCrvEvalCommand command, QORCrvEvalLocal& local) const;
  int GetTypeId() const override { return QORCurveTypeId; }

 protected:
  ~QORCurve() override = default;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;
};

class QOR_GEOMETRY_API QORLine : public QORCurve {
 public:
  explicit QORLine(std::unique_ptr<QORGeometryImpl> impl);
  QORMathPoint GetOrigin() const;
  QORMathDirection GetDirection() const;
  int GetTypeId() const override { return QORLineTypeId; }

 protected:
  ~QORLine() override = default;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;
};

// A curve made of straight segments between vertex points.
class QOR_GEOMETRY_API QORPolyCurve : public QORCurve {
 public:
  explicit QORPolyCurve(std::unique_ptr<QORGeometryImpl> impl);
  // The vertex points, in the curve's order.
  void GetPolylinePoints(std::vector<QORMathPoint>& points) const;
  int GetTypeId() const override { return QORPolyCurveTypeId; }

 protected:
  ~QORPolyCurve() override = default;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;
};

class QOR_GEOMETRY_API QORSurface : public QORGeometry {
 public:
  explicit QORSurface(std::unique_ptr<QORGeometryImpl> impl);
  // The point and unit normal (du x dv) at parameter. E_FAIL (outputs
  // untouched) where the normal is undefined or on a modeler failure.
  HRESULT EvalPointAndNormal(const QORSurParam& parameter, QORMathPoint& point,
                             QORMathDirection& normal) const;
  // The point at parameter, also where the normal is undefined (the apex of
  // a cone). E_FAIL (point untouched) on a modeler failure.
  HRESULT EvalPoint(const QORSurParam& parameter, QORMathPoint& point) const;
  int GetTypeId() const override { return QORSurfaceTypeId; }

 protected:
  ~QORSurface() override = default;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;
};

class QOR_GEOMETRY_API QORPlane : public QORSurface {
 public:
  explicit QORPlane(std::unique_ptr<QORGeometryImpl> impl);
  // The plane's own frame: origin, first and second directions (u and v).
  void GetAxis(QORMathPlane& plane) const;
  QORMathPlane GetMathPlane() const;
  int GetTypeId() const override { return QORPlaneTypeId; }

 protected:
  ~QORPlane() override = default;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;
};

QOR_DECLARE_VAR(QORGeometry);
QOR_DECLARE_VAR(QORPoint);
QOR_DECLARE_VAR(QORCurve);
QOR_DECLARE_VAR(QORLine);
QOR_DECLARE_VAR(QORPolyCurve);
QOR_DECLARE_VAR(QORSurface);
QOR_DECLARE_VAR(QORPlane);
