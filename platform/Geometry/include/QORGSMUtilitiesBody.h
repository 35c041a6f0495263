// Shape tests and first-cell queries on bodies, built on the modeler's
// topology and evaluators.
#pragma once

#include "QORBody.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"
#include "QORGeometryExport.h"
#include "QORMathDirection.h"
#include "QORMathLine.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"
#include "QORTopData.h"

class QOR_GEOMETRY_API QORGSMUtilitiesBody {
 public:
  // Whether body is made of curves that all lie on one straight line; line
  // (when given) gets the start of the first edge and the line's direction.
  static unsigned char IsALinearCurve(QORGeoFactory* factory, QORBody* body, QORMathLine* line,
                                      QORSoftwareConfiguration* configuration);
  // Point and direction of the body's first cell, faces first, then edges,
  // then vertices: a face's point with its normal (turned as the face lies in
  // its domain), an edge's middle with its tangent, a vertex point (normal
  // untouched). E_FAIL for a null body or one without cells.
  static HRESULT GetFirstCellCenterAndNormal(QORBody* body, QORMathPoint& point, QORMathDirection& normal);
  // isPlanar: whether body is made of faces that all lie in one plane; plane
  // gets the first face's surface plane. S_OK for a surface body (planar or
  // not); E_FAIL for a null body or one without faces (isPlanar false).
  static HRESULT IsBodyAPlanarShell(QORGeoFactory* factory, QORSoftwareConfiguration* configuration,
                                    QORBody* body, unsigned char& isPlanar, QORMathPlane& plane);
  // The geometry of the first cell of the first domain of that dimension;
  // orientation is multiplied by the cell's orientation in the domain and
  // the geometry's. E_FAIL (outputs untouched) when there is none.
  static HRESULT GetFirstGeometry(QORBody* body, int dimension, QORGeometry_var& geometry,
                                  short& orientation);
  // 1: the curves of body lie in one plane (plane set); 2: they lie on one
  // line or in one point, so no single plane holds them; 0: not planar, not
  // a curve body, or null. first and second select nothing here.
  static int IsAPlanarWire(QORGeoFactory* factory, QORBody* body, QORMathPlane& plane, int first, int second,
                           QORSoftwareConfiguration* configuration);

 private:
  QORGSMUtilitiesBody() = delete;
};
