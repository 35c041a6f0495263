// The topological operators and evaluators of the modeler. Each is created by
// its QORPGM... function (null for a null operand), run, read and released by
// the caller. A failure of the modeler while running or evaluating raises
// QORModelerError (see DvrTkCompatCtx).
#pragma once

#include <memory>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORBody.h"
#include "QORCell.h"
#include "QORDomain.h"
#include "QORGeoFactory.h"
#include "QORGeometricParameters.h"
#include "QORGeometry.h"
#include "QORGeometryExport.h"
#include "QORMathDirection.h"
#include "QORMathPoint.h"
#include "QORTopData.h"

// Base of the operators that make a body.
class QOR_GEOMETRY_API QORTopOperator : public QORBaseUnknown {
 public:
  // Makes the result; raises QORModelerError when it cannot.
  virtual void Run() = 0;
  // The body made by Run, with a reference for the caller; null before a
  // successful Run.
  QORBody_var GetResult() const { return result_; }

 protected:
  QORTopOperator(QORGeoFactory* factory, QORTopData* data);
  ~QORTopOperator() override;
  QORGeoFactory_var factory_;
  QORSoftwareConfiguration_var configuration_;
  QORBody_var result_;
};

// A body of one vertex at a geometric point.
class QOR_GEOMETRY_API QORTopVertex : public QORTopOperator {
 public:
  QORTopVertex(QORGeoFactory* factory, QORTopData* data, QORPoint* point);
  // Raises QORModelerError for a point whose coordinates are not finite or
  // so far out that the factory's resolution is lost in them: distances to
  // it could no longer be computed.
  void Run() override;

 protected:
  ~QORTopVertex() override = default;

 private:
  QORPoint_var point_;
};

// Minimum distance between two bodies, the nearest points on each and the
// cells they lie on.
class QOR_GEOMETRY_API QORDistanceBodyBody : public QORTopOperator {
 public:
  QORDistanceBodyBody(QORGeoFactory* factory, QORTopData* data, QORBody* first, QORBody* second);
  void Run() override;
  // After Run: the distance, and the nearest points on the first and the
  // second body. E_FAIL (outputs untouched) before a successful Run.
  HRESULT GetDistance(double& distance) const;
  HRESULT GetPoints(QORMathPoint& onFirst, QORMathPoint& onSecond) const;
  // The cell of body side (0 first, 1 second) that holds its nearest point,
  // the lowest-dimensional one; null before a successful Run.
  QORCell_var GetNearestCell(int side) const;
  // Whether the nearest point of body side lies on a cell of domain.
  bool IsNearestOnDomain(int side, const QORDomain* domain) const;

 protected:
  ~QORDistanceBodyBody() override;
  // The body of side (0 first, 1 second); borrowed, may be null.
  QORBody* Body(int side) const { return side == 0 || side == 1 ? bodies_[side].get() : nullptr; }

 private:
  struct Result;
  QORBody_var bodies_[2];
  std::unique_ptr<Result> outcome_;
};

// Mass properties of a body, computed when created: by volume for a body
// with volumes, else by area, by length, or as the mean of its vertices.
class QOR_GEOMETRY_API QORDynMassProperties3D : public QORBaseUnknown {
 public:
  explicit QORDynMassProperties3D(QORBody* body);
  QORMathPoint GetCenterOfGravity() const { return centre_; }
  double GetLength() const { return length_; }
  double GetWetArea() const { return area_; }
  double GetVolume() const { return volume_; }

 protected:
  ~QORDynMassProperties3D() override = default;

 private:
  QORMathPoint centre_;
  double length_ = 0, area_ = 0, volume_ = 0;
};

// Points and local frames of cells, in the factory's tolerance.
class QOR_GEOMETRY_API QORTopMathEvalToolKit : public QORBaseUnknown {
 public:
  explicit QORTopMathEvalToolKit(QORGeoFactory* factory);
  void EvalPoint(const QORVertex* vertex, QORMathPoint& point) const;
  // At the fraction ratio (0 start, 1 end) of the edge's parameter range;
  // the tangent follows the edge's curve.
  void EvalPoint(const QOREdge* edge, double ratio, QORMathPoint& point) const;
  void EvalPointAndTangent(const QOREdge* edge, double ratio, QORMathPoint& point,
                           QORMathDirection& tangent) const;
  // At parameter on the face's surface; without one, at the middle of the
  // face's parameter box, or at the surface parameter (0, 0) for a face its
  // surface does not bound. The normal is the surface's.
  void EvalPoint(const QORFace* face, const QORSurParam* parameter, QORMathPoint& point) const;
  void EvalPointAndNormal(const QORFace* face, const QORSurParam* parameter, QORMathPoint& point,
                          QORMathDirection& normal) const;

 protected:
  ~QORTopMathEvalToolKit() override = default;

 private:
  QORGeoFactory_var factory_;
};

// Points of a curve within limits, closer than sag to the curve and turning
// by less than angle (radians) between neighbours.
class QOR_GEOMETRY_API QORCurveTessellator : public QORBaseUnknown {
 public:
  QORCurveTessellator(double sag, double angle);
  // Bounds the points of one tessellation (2 at least): a piece whose sag
  // needs more is refused rather than sent with fewer, which would stray
  // from the curve. Unbounded by default.
  void SetMostPoints(int most) { most_ = most < 2 ? 2 : most; }
  // Replaces points; E_FAIL (points emptied) for a null curve or bad limits.
  // Raises QORModelerError when the operator-run transaction asks to stop,
  // and when the bound is set and the sag needs more points than it.
  HRESULT Tessellate(const QORCurve* curve, const QORCrvLimits& limits,
                     std::vector<QORMathPoint>& points) const;

 protected:
  ~QORCurveTessellator() override = default;

 private:
  double sag_;
  double angle_;
  int most_ = 0;
};

// Tells which parameters of a face's surface the face covers: within its
// outer boundary and outside its holes, its boundary included. A face's
// parameter box holds more than the face when the face is trimmed or holed.
class QOR_GEOMETRY_API QORFaceClassifier : public QORBaseUnknown {
 public:
  explicit QORFaceClassifier(const QORFace* face);
  // Whether the face covers its surface at parameter; false when the face
  // cannot tell.
  bool IsOnFace(const QORSurParam& parameter) const;

 protected:
  ~QORFaceClassifier() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Splits a body by another and keeps one side of it. With a splitting body
// that has faces, side 1 is the side its first face's normal points to (as
// the face lies in that body) and side 2 the other; with a splitting body of
// points or curves, side 1 is the part connected to the start of the split
// body (the first vertex of its first cell) and side 2 the rest. The result
// holds the kept cells of the split body's dimension.
class QOR_GEOMETRY_API QORTopSplit : public QORTopOperator {
 public:
  QORTopSplit(QORGeoFactory* factory, QORTopData* data, QORBody* split, QORBody* splitting, int side);
  // The splitting body, when it was not given at creation.
  void SetSplittingBody(QORBody* splitting);
  // Raises QORModelerError without a splitting body, when the bodies do not
  // cross or when nothing lies on the kept side.
  void Run() override;

 protected:
  ~QORTopSplit() override = default;

 private:
  QORBody_var split_;
  QORBody_var splitting_;
  int side_;
};

// Factories of the operators: a new object with one reference for the
// caller, or null for a null operand.
QOR_GEOMETRY_API QORTopVertex* QORPGMCreateVertexOperator(QORGeoFactory* factory, QORTopData* data,
                                                          QORPoint* point);
QOR_GEOMETRY_API QORDistanceBodyBody* QORPGMCreateDistanceBodyBodyOp(QORGeoFactory* factory, QORTopData* data,
                                                                     QORBody* first, QORBody* second);
// Raises QORModelerError when the body's properties cannot be computed.
QOR_GEOMETRY_API QORDynMassProperties3D* QORPGMDynCreateMassProperties3D(QORBody* body);
QOR_GEOMETRY_API QORTopMathEvalToolKit* QORPGMCreateTopMathEvalToolKit(
    QORGeoFactory* factory, QORSoftwareConfiguration* configuration = nullptr);
QOR_GEOMETRY_API QORCurveTessellator* QORDvrCreateCurveTessellator(double sag, double angle);
// Null for a null face; raises QORModelerError when the face's boundary
// cannot be read or the operator-run transaction asks to stop.
QOR_GEOMETRY_API QORFaceClassifier* QORPGMCreateFaceClassifier(const QORFace* face);
// Splits of a wire, a shell and a volume. selectionMode 1 keeps side 1,
// 4 keeps side 2 (other modes give null); splitType 1 keeps side 1 and 2
// side 2. The shell split uses the splitting body as it is (extrapolation
// mode is accepted for the callers that pass it). The volume split takes its
// splitting body with SetSplittingBody.
QOR_GEOMETRY_API QORTopSplit* QORPGMCreateTopNewSplitWire(QORGeoFactory* factory, QORTopData* data,
                                                          QORBody* wire, QORBody* splitting,
                                                          int selectionMode);
QOR_GEOMETRY_API QORTopSplit* QORPGMCreateTopSplitShell(QORGeoFactory* factory, QORTopData* data,
                                                        QORBody* shell, QORBody* splitting, int selectionMode,
                                                        int extrapolationMode);
QOR_GEOMETRY_API QORTopSplit* QORPGMDynCreateSplit(QORGeoFactory* factory, QORBody* volume, int splitType,
                                                   void* journal);
// A face body on surface within limits; a wire body joining the curve
// bodies in order. Null for bad operands; QORModelerError when the modeler
// cannot make it.
QOR_GEOMETRY_API QORBody_var QORPGMCreateSkin(QORGeoFactory* factory, QORTopData* data, QORSurface* surface,
                                              const QORSurLimits& limits);
QOR_GEOMETRY_API QORBody_var QORPGMCreateWire(QORGeoFactory* factory, QORTopData* data,
                                              const std::vector<QORBody*>& curves);
