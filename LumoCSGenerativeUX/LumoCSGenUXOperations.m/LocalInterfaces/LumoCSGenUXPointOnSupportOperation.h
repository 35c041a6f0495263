// A point dragged along a support (a curve or a surface of the model): the
// command measures where a 3D point lies on the support (a length or a ratio
// along a curve, two parameter ratios on a surface) and gives the point
// projected onto it, or places the point that given values designate.
#pragma once

#include "BrelOperations.h"
#include "QORBody.h"
#include "QORCell.h"
#include "QORDomain.h"
#include "QORGeoFactory.h"
#include "QORMathPoint.h"

class LumoCSGenUXPointOnSupportOperation : public BrelReadOnlyOperation {
 public:
  static constexpr const char* kName = "LumoCSGenUXPointOnSupportOperation";

  explicit LumoCSGenUXPointOnSupportOperation(Ovn::Node& node);

  // Writes "values", "pointPosition" and "mustUpdateValues". S_OK, also when
  // nothing could be computed; E_FAIL for a curve without
  // "supportOrientation" or whose origin vertex cannot be built; the failure
  // of the projected point on a measured curve.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;

 private:
  // The start and end vertices of wire in the sense of orientation (1 or
  // -1), the start replaced by a vertex at origin when withOrigin.
  static HRESULT GetLimitVertices(const QORDomain_var& wire, short orientation, bool withOrigin,
                                  const QORMathPoint& origin, const QORGeoFactory_var& factory,
                                  QORVertex_var& start, QORVertex_var& end);
  // The length along wire between a and b; the whole wire when they are the
  // same vertex.
  static HRESULT GetPartialWireLength(const QORGeoFactory_var& factory, const QORDomain_var& wire,
                                      const QORVertex_var& a, const QORVertex_var& b, double& length);
  static HRESULT GetWireLength(const QORDomain_var& wire, double& length);
  static HRESULT GetPointBody(const QORMathPoint& point, const QORGeoFactory_var& factory, QORBody_var& body);
  static HRESULT GetPointBody(const QORPoint_var& point, const QORGeoFactory_var& factory, QORBody_var& body);
  static HRESULT GetPointPosition(const QORBody_var& body, QORMathPoint& point);
};
