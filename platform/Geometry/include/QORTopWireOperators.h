// Operators along a wire (a domain of dimension 1 of a body) and onto a
// surface: the wire's extremities, the length between two vertices measured
// along it, the point at a length from a vertex, the piece between two
// points, the nearest surface
// parameters of a point, and the length of one edge. Created by their
// QORPGM... function (null for a null operand), run, read and released; a
// failure of the modeler raises QORModelerError.
//
// Lengths along a wire run in the wire's sense from its first extremity; a
// vertex of any body stands for the point of the wire nearest to it.
#pragma once

#include <memory>

#include "QORBaseUnknown.h"
#include "QORBody.h"
#include "QORCell.h"
#include "QORDomain.h"
#include "QORGeoFactory.h"
#include "QORGeometricParameters.h"
#include "QORGeometry.h"
#include "QORGeometryExport.h"
#include "QORTopData.h"
#include "QORTopOperators.h"

struct QORWireImpl;

// Base of the wire operators: the wire's edges in order.
class QOR_GEOMETRY_API QORTopWireOperator : public QORTopOperator {
 protected:
  QORTopWireOperator(QORGeoFactory* factory, QORTopData* data, QORDomain* wire);
  ~QORTopWireOperator() override;
  // The wire's edges in order; raises QORModelerError for a domain that is
  // not a wire.
  const QORWireImpl& Wire();
  QORDomain* Domain() const { return domain_.get(); }

 private:
  QORDomain_var domain_;
  std::unique_ptr<QORWireImpl> wire_;
};

class QOR_GEOMETRY_API QORTopWireStatus : public QORTopWireOperator {
 public:
  QORTopWireStatus(QORGeoFactory* factory, QORTopData* data, QORDomain* wire);
  void Run() override;
  // After Run: the first and the second extremity vertices (the same vertex
  // for a closed wire). E_FAIL (outputs untouched) before.
  HRESULT GetExtremities(QORVertex_var& first, QORVertex_var& second) const;

 protected:
  ~QORTopWireStatus() override = default;

 private:
  QORVertex_var first_;
  QORVertex_var second_;
};

class QOR_GEOMETRY_API QORLengthFromBodyOnWire : public QORTopWireOperator {
 public:
  QORLengthFromBodyOnWire(QORGeoFactory* factory, QORTopData* data, QORDomain* wire, QORVertex* from,
                          QORVertex* to);
  void Run() override;
  // After Run: the length from from to to along the wire, negative when to
  // comes first. E_FAIL before.
  HRESULT GetLength(double& length) const;

 protected:
  ~QORLengthFromBodyOnWire() override = default;

 private:
  QORVertex_var from_;
  QORVertex_var to_;
  double length_ = 0;
  bool done_ = false;
};

class QOR_GEOMETRY_API QORBodyFromLengthOnWire : public QORTopWireOperator {
 public:
  QORBodyFromLengthOnWire(QORGeoFactory* factory, QORTopData* data, QORDomain* wire, QORVertex* from,
                          double length);
  // The result is a one-vertex body at that length from from (backwards for
  // a negative length); an open wire ends the way at its extremities, a
  // closed one goes round.
  void Run() override;

 protected:
  ~QORBodyFromLengthOnWire() override = default;

 private:
  QORVertex_var from_;
  double length_;
};

// The piece of a support's wire between the points of that wire nearest to
// the first vertices of a start and an end body, on the edges it crosses,
// running from the start point to the end point. On an open wire it lies
// between them whichever comes first; on a closed wire it runs forward in
// the wire's sense from the start point (once round when the points meet).
// Orientation -1 reverses the piece.
class QOR_GEOMETRY_API QORTopWirePiece : public QORTopOperator {
 public:
  QORTopWirePiece(QORGeoFactory* factory, QORTopData* data, QORBody* support, QORBody* start, QORBody* end,
                  short orientation);
  // Raises QORModelerError when the support has no wire, when the two points
  // are nearest to different wires of it, or when the piece is empty.
  void Run() override;

 protected:
  ~QORTopWirePiece() override = default;

 private:
  QORBody_var support_;
  QORBody_var start_;
  QORBody_var end_;
  short orientation_;
};

// The parameters of the point of surface within limits nearest to point.
class QOR_GEOMETRY_API QORDistanceMinPtSur : public QORBaseUnknown {
 public:
  QORDistanceMinPtSur(const QORMathPoint& point, QORSurface* surface, const QORSurLimits& limits);
  void Run();
  // After Run: the nearest point's parameters. E_FAIL before.
  HRESULT GetParams(QORSurParam& parameters) const;

 protected:
  ~QORDistanceMinPtSur() override = default;

 private:
  QORMathPoint point_;
  QORSurface_var surface_;
  QORSurLimits limits_;
  QORSurParam found_;
  bool done_ = false;
};

// The length of one edge, computed when created.
class QOR_GEOMETRY_API QORDynMassProperties1D : public QORBaseUnknown {
 public:
  explicit QORDynMassProperties1D(QOREdge* edge);
  double GetLength() const { return length_; }

 protected:
  ~QORDynMassProperties1D() override = default;

 private:
  double length_ = 0;
};

QOR_GEOMETRY_API QORTopWireStatus* QORPGMCreateWireStatus(QORGeoFactory* factory, QORTopData* data,
                                                          QORDomain* wire);
// skill selects nothing here and is kept for the callers that pass it.
QOR_GEOMETRY_API QORLengthFromBodyOnWire* QORPGMCreateLengthFromBodyOnWire(QORGeoFactory* factory,
                                                                           QORTopData* data, QORDomain* wire,
                                                                           QORVertex* from, QORVertex* to,
                                                                           int skill);
// lengthType 0 (a length in model units) is the only one; others give null.
QOR_GEOMETRY_API QORBodyFromLengthOnWire* QORPGMCreateBodyFromLengthOnWire(QORGeoFactory* factory,
                                                                           QORTopData* data, QORDomain* wire,
                                                                           QORVertex* from, double length,
                                                                           int lengthType, int skill);
QOR_GEOMETRY_API QORTopWirePiece* QORPGMCreateTopWirePiece(QORGeoFactory* factory, QORTopData* data,
                                                           QORBody* support, QORBody* start, QORBody* end,
                                                           short orientation);
// flag and skill select nothing here.
QOR_GEOMETRY_API QORDistanceMinPtSur* QORPGMCreateDistanceMinPtSur(QORGeoFactory* factory,
                                                                   const QORMathPoint& point,
                                                                   QORSurface* surface,
                                                                   const QORSurLimits& limits, int flag,
                                                                   int skill);
// Raises QORModelerError when the edge cannot be measured.
QOR_GEOMETRY_API QORDynMassProperties1D* QORPGMDynCreateMassProperties1D(QOREdge* edge);
