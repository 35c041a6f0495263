// A geometric factory: the container that makes and holds geometric objects
// (points, lines, planes) and in which the topological operators make their
// bodies, with the tolerances they all use. Reference counted. The factory
// keeps a reference on each geometric object it made, and the shape of each
// body made in it, until Remove; bodies keep the factory alive, never the
// other way round (a body handle stays usable after its removal).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORGeometry.h"
#include "QORGeometryExport.h"
#include "QORMathDirection.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"
#include "QORTolerance.h"

QOR_GEOMETRY_API extern const IID IID_QORGeoFactory;
QOR_GEOMETRY_API extern const IID IID_QORIBasicBodyFactory;

class QORBody;
class QORTopData;
struct QORShapeData;
extern const IID IID_QORBody;
QOR_DECLARE_VAR(QORBody);

// Makes simple bodies directly, without an operator.
class QOR_GEOMETRY_API QORIBasicBodyFactory : public QORBaseUnknown {
 public:
  // A body of one straight edge from start to end; null when they coincide
  // within the factory's resolution or either lies out of its reach.
  virtual QORBody_var CreateLine(const QORMathPoint& start, const QORMathPoint& end) = 0;
  // A straight line body through the point of the one-vertex body point,
  // normal (kind 1) or tangent (kind 0) to support there: a face's normal,
  // an edge's tangent or principal normal, each in its cell's sense. The
  // line runs between the offsets start and end along that direction; when
  // they coincide, between 0 and length. mode, pointSupport, direction,
  // orientation, trim and journal are accepted for the callers that pass
  // them. Null for missing operands; QORModelerError when the support does
  // not carry the point, the direction is undefined there or an end lies out
  // of reach.
  virtual QORBody_var CreateLine(QORTopData* data, int mode, int kind, QORBody* point, QORBody* pointSupport,
                                 void* direction, QORBody* support, double& start, double& end,
                                 double& length, short orientation, int trim, void* journal) = 0;

 protected:
  ~QORIBasicBodyFactory() override = default;
};

QOR_DECLARE_VAR(QORIBasicBodyFactory);

class QORGeoFactory;
QOR_DECLARE_VAR(QORGeoFactory);

class QOR_GEOMETRY_API QORGeoFactory : public QORIBasicBodyFactory {
 public:
  // A new factory with the given resolution, carrying one reference for
  // the caller; null when the resolution is not positive and finite.
  static QORGeoFactory_var Create(double resolution = 0.001);

  // New geometric objects, held by the factory until Remove; the handle is
  // the caller's own reference. Null for a null direction or on failure.
  QORPoint_var CreateCartesianPoint(const QORMathPoint& point);
  QORLine_var CreateLine(const QORMathPoint& origin, const QORMathDirection& direction);
  QORPlane_var CreatePlane(const QORMathPlane& plane);

  // Lets go of the factory's hold on object. mode 1 removes a geometric
  // object even while bodies built on it live (they keep their own copy);
  // mode 0 removes a body or an object nothing else uses. S_OK when the
  // factory held it (or it is a body of this factory); E_FAIL otherwise.
  HRESULT Remove(QORBaseUnknown* object, int mode);

  const QORTolerance& GetTolerance() const { return tolerance_; }
  // Itself as the basic body factory, with a reference for the caller.
  QORIBasicBodyFactory_var GetBasicBodyFactory();

  QORBody_var CreateLine(const QORMathPoint& start, const QORMathPoint& end) override;
  QORBody_var CreateLine(QORTopData* data, int mode, int kind, QORBody* point, QORBody* pointSupport,
                         void* direction, QORBody* support, double& start, double& end, double& length,
                         short orientation, int trim, void* journal) override;

  // Number of geometric objects the factory holds (a check for callers that
  // must leave nothing behind).
  int GetNbHeldObjects() const { return static_cast<int>(held_.size()); }
  // Number of bodies made in the factory and not removed; whether body is
  // one of them.
  int GetNbBodies() const { return static_cast<int>(bodies_.size()); }
  bool HoldsBody(const QORBody* body) const;

  // For the modeler's own operators: keeps a geometric object they made (a
  // copy of a curve) until Remove, and the shape of a body made here.
  void Hold(const QORGeometry_var& geometry);
  void HoldBody(const std::shared_ptr<const QORShapeData>& data);

 protected:
  explicit QORGeoFactory(double resolution);
  ~QORGeoFactory() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  QORTolerance tolerance_;
  std::vector<QORGeometry_var> held_;
  std::unordered_map<const QORShapeData*, std::shared_ptr<const QORShapeData>> bodies_;
};
