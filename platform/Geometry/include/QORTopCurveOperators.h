// Operators that make curves and move bodies: the projection of a body onto
// a support, the rigid or affine transformation of a body, the arc of a
// circle from its centre and radius, the segment from two points with its
// two limits, the minimum distance that tells the point and parameter on a
// curve, the copy of a curve, the wire on one curve between two parameters
// and the geodesic between two points of a surface. Each operator is made
// by its QOR... function (null for a missing operand), run, read and
// released by the caller; a failure of the modeler while running raises
// QORModelerError.
#pragma once

#include "QORBody.h"
#include "QORGeoFactory.h"
#include "QORGeometricParameters.h"
#include "QORGeometry.h"
#include "QORGeometryExport.h"
#include "QORMathDirection.h"
#include "QORMathTransformation.h"
#include "QORTopData.h"
#include "QORTopOperators.h"

QOR_GEOMETRY_API extern const IID IID_QORPointOnCurve;

// A point of a curve with its parameter on that curve.
class QOR_GEOMETRY_API QORPointOnCurve : public QORPoint {
 public:
  QORPointOnCurve(std::unique_ptr<QORGeometryImpl> impl, QORCurve* curve, double parameter);
  QORCrvParam GetParam() const { return QORCrvParam(parameter_); }
  // The curve the parameter is on, with a reference for the caller.
  QORCurve_var GetCurve() const { return curve_; }

 protected:
  ~QORPointOnCurve() override;
  void* QueryOwnInterface(const IID& iid) override;
  const char* const* ClassNames() const override;

 private:
  QORCurve_var curve_;
  double parameter_;
};

QOR_DECLARE_VAR(QORPointOnCurve);

// The projection of a body onto a support. Without a direction: each
// vertex of a point body goes to its nearest point on the support; curves go
// onto the support's faces along their normals (onto a curve support: their
// vertices to their nearest points). With a direction: along it, onto the
// support's faces.
class QOR_GEOMETRY_API QORTopProject : public QORTopOperator {
 public:
  QORTopProject(QORGeoFactory* factory, QORTopData* data, QORBody* projected, QORBody* support,
                const QORMathDirection* direction);
  // Raises QORModelerError when nothing lands on the support.
  void Run() override;

 protected:
  ~QORTopProject() override = default;

 private:
  QORBody_var projected_;
  QORBody_var support_;
  bool hasDirection_ = false;
  QORMathDirection direction_;
};

// A body moved by a transformation: a new body beside the operand, which
// stays as it is. A transformation that keeps lengths moves the body
// rigidly; any other invertible one deforms it.
class QOR_GEOMETRY_API QORDynTransformation : public QORTopOperator {
 public:
  QORDynTransformation(QORGeoFactory* factory, QORTopData* data, QORBody* body);
  void SetTransformation(const QORMathTransformation& transformation) { transformation_ = transformation; }
  // 1: the result is a new body beside the operand (the only mode this
  // modeler knows). Raises QORModelerError for any other mode.
  void SetNewBodyMode(int mode);
  // Raises QORModelerError for a transformation that cannot be inverted.
  void Run() override;

 protected:
  ~QORDynTransformation() override = default;

 private:
  QORBody_var body_;
  QORMathTransformation transformation_;
};

// An arc of the circle of radius around the point of a one-vertex body, in
// the plane of a planar support (the centre is projected onto that plane).
// Angles are radians from the plane's first direction towards its second;
// from start to end, a whole circle when they are 2 pi or more apart.
class QOR_GEOMETRY_API QORTopCircleCenterRadius : public QORTopOperator {
 public:
  QORTopCircleCenterRadius(QORGeoFactory* factory, QORTopData* data, QORBody* centre, QORBody* support,
                           double radius);
  void SetStartAngle(double angle) { start_ = angle; }
  void SetEndAngle(double angle) { end_ = angle; }
  // Raises QORModelerError for a support that is not planar, a radius that
  // is not positive, a radius, centre or plane so far out that the factory's
  // resolution is lost in the doubles (or not finite), or an empty arc.
  void Run() override;

 protected:
  ~QORTopCircleCenterRadius() override = default;

 private:
  QORBody_var centre_;
  QORBody_var support_;
  double radius_;
  double start_ = 0;
  double end_ = 0;
};

// The segment on the line from the point of a start body to the point of an
// end body, between two lengths measured from the start point towards the
// end point (by default 0 and the distance between the points).
class QOR_GEOMETRY_API QORTopLineFromPoints : public QORTopOperator {
 public:
  QORTopLineFromPoints(QORGeoFactory* factory, QORTopData* data, QORBody* start, QORBody* end);
  void SetStartLimit(double length) {
    startLimit_ = length;
    hasStart_ = true;
  }
  void SetEndLimit(double length) {
    endLimit_ = length;
    hasEnd_ = true;
  }
  // Raises QORModelerError when the points coincide, the limits meet, or a
  // point or an end lies out of the factory's reach (QORTolerance::GetReach).
  void Run() override;

 protected:
  ~QORTopLineFromPoints() override = default;

 private:
  QORBody_var start_;
  QORBody_var end_;
  double startLimit_ = 0, endLimit_ = 0;
  bool hasStart_ = false, hasEnd_ = false;
};

// The minimum distance between two bodies, with the nearest points; on a
// body of curves the nearest point also knows its curve and parameter.
class QOR_GEOMETRY_API QORDistanceMinBodyBody : public QORDistanceBodyBody {
 public:
  QORDistanceMinBodyBody(QORGeoFactory* factory, QORTopData* data, QORBody* first, QORBody* second);
  // After Run: the nearest point of body side (0 first, 1 second) when it
  // lies on an edge, with the parameter on that edge's curve (the curve the
  // edge's geometry gives); null otherwise.
  QORPointOnCurve_var GetPointOnCurve(int side) const;

 protected:
  ~QORDistanceMinBodyBody() override = default;
};

// Copies of geometry. Type 1 copies curves.
class QOR_GEOMETRY_API QORCloneManager : public QORBaseUnknown {
 public:
  QORCloneManager(QORGeoFactory* factory, int type);
  // A new curve equal to curve, held by the factory; null for another type
  // of manager or of geometry.
  QORGeometry_var Clone(QORGeometry* geometry);

 protected:
  ~QORCloneManager() override = default;

 private:
  QORGeoFactory_var factory_;
  int type_;
};

// A wire of one edge on a curve between two parameters. On a periodic curve
// the edge runs forward from the first parameter to the second (once round
// at most); on another curve between them. Orientation -1 reverses the
// edge.
class QOR_GEOMETRY_API QORTopWire : public QORTopOperator {
 public:
  QORTopWire(QORGeoFactory* factory, QORTopData* data, QORCurve* curve, const QORCrvLimits& limits,
             short orientation);
  // Raises QORModelerError for limits that are not finite, limits outside a
  // bounded curve, limits on a periodic curve so far out that the period's
  // rounding moves them by more than the factory's resolution, or an empty
  // edge.
  void Run() override;

 protected:
  ~QORTopWire() override = default;

 private:
  QORCurve_var curve_;
  QORCrvLimits limits_;
  short orientation_;
};

// The geodesic from the point of a start body to the point of an end body on
// a support of one or more faces (both points on one face): the locally
// shortest curve on the face between them. On a plane it is the segment.
// Elsewhere it is found numerically: a polyline of points on the surface is
// relaxed until it is shortest (every point on the surface, none moving by
// more than 1e-10 times the span), refined by halving its segments up to 256
// of them, then interpolated in the surface's parameters as a curve on the
// surface. Across a periodic surface it takes the seam only where the face
// covers it. Through a pole of the face (where the surface's parameters are
// singular) it is made of two runs that go straight through the pole,
// interpolated in space, when that is shorter. Its length is within 1e-5
// relative of the true geodesic for surfaces whose curvature radii are not
// below a tenth of the span; its 3D curve stays within 1e-5 of the face and
// passes through both points.
class QOR_GEOMETRY_API QORTopGeodesicPtPt : public QORTopOperator {
 public:
  QORTopGeodesicPtPt(QORGeoFactory* factory, QORTopData* data, QORBody* start, QORBody* end,
                     QORBody* support);
  // Raises QORModelerError when the points are not on one face of the
  // support or coincide, and when no path within the face settles into a
  // geodesic (rather than give one that is not).
  void Run() override;

 protected:
  ~QORTopGeodesicPtPt() override = default;

 private:
  QORBody_var start_;
  QORBody_var end_;
  QORBody_var support_;
};

// Factories: a new operator with one reference for the caller; null for a
// null operand.
QOR_GEOMETRY_API QORTopProject* QORDvrCreateTopProject(QORGeoFactory* factory, QORTopData* data,
                                                       QORBody* projected, QORBody* support,
                                                       const QORMathDirection* direction);
QOR_GEOMETRY_API QORDynTransformation* QORPGMCreateDynTransformation(QORGeoFactory* factory, QORTopData* data,
                                                                     QORBody* body);
QOR_GEOMETRY_API QORTopCircleCenterRadius* QORPGMCreateTopCircleCenterRadius(QORGeoFactory* factory,
                                                                             QORTopData* data,
                                                                             QORBody* centre,
                                                                             QORBody* support, double radius);
QOR_GEOMETRY_API QORTopLineFromPoints* QORPGMCreateTopLineOperatorFromPoints(QORGeoFactory* factory,
                                                                             QORTopData* data, QORBody* start,
                                                                             QORBody* end);
QOR_GEOMETRY_API QORDistanceMinBodyBody* QORPGMCreateDistanceMinBodyBody(QORGeoFactory* factory,
                                                                         QORTopData* data, QORBody* first,
                                                                         QORBody* second);
QOR_GEOMETRY_API QORCloneManager* QORCreateCloneManager(QORGeoFactory* factory, int type);
QOR_GEOMETRY_API QORTopWire* QORDvrCreateTopWire(QORGeoFactory* factory, QORTopData* data, QORCurve* curve,
                                                 const QORCrvLimits& limits, short orientation);
QOR_GEOMETRY_API QORTopGeodesicPtPt* QORPGMCreateTopGeodesicPtPt(QORGeoFactory* factory, QORTopData* data,
                                                                 QORBody* start, QORBody* end,
                                                                 QORBody* support);
