// Small geometric questions about a body or a selected B-rep element, answered
// with the geometric modeler: dimension, first cell and geometry, a
// characteristic point with a direction, straightness and planarity, the
// body behind a selection path and the tolerance of the current part.
//
// Dimensions: -1 unknown, 0 points, 1 curves, 2 surfaces, 3 volumes.
// Orientations: 1 same sense, -1 reversed, 2 unknown. The class keeps no state
// and hands out nothing that outlives a call, except the handles it fills.
#pragma once

#include "LumoCSGenUXServicesExport.h"
#include "OvnParameters.h"
#include "QORBody.h"
#include "QORCell.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"
#include "QORString.h"

class QORMathDirection;
class QORMathLine;
class QORMathPlane;
class QORMathPoint;
class QORPathElement;
class QORSoftwareConfiguration;
class QORTolerance;
class QORTopData;

class LUMO_GENUX_SERVICES_API LumoCSGenUXGeometryServices {
 public:
  // Dimension of body: 0 and 1 as the modeler reports them, 2 for surfaces
  // and volumes, -1 for a null body or any other value.
  static void GetDimensionFromBody(const QORBody_var& body, short& dimension);
  // Raises dimension to the highest dimension of body's domains; never
  // lowers it. Always S_OK.
  static HRESULT GetHigherDimensionFromBody(const QORBody_var& body, short& dimension);
  // The first cell of that dimension; null when none or for a null body.
  static QORCell_var GetFirstCellFromBody(const QORBody_var& body, int dimension);
  // Geometry of the first cell of the last domain of that dimension, with the
  // product of the cell's orientation in the domain and the geometry's.
  // E_FAIL (outputs untouched) when no domain matches or body is null.
  static HRESULT GetFirstGeometry(const QORBody_var& body, int dimension, QORGeometry_var& geometry,
                                  short& orientation);
  // As GetFirstGeometry, also giving the cell; an unknown orientation (2) on
  // either side gives the geometry's orientation unmultiplied.
  static HRESULT GetFirstCellAndGeometryInDomains(const QORBody_var& body, int dimension, QORCell_var& cell,
                                                  QORGeometry_var& geometry, short& orientation);
  // The dimension, type name ("Vertex", "Edge", "Face") and tag of the cell
  // the path designates; outputs untouched when it designates none.
  // Always S_OK.
  static HRESULT GetFirstBRepDimension(QORPathElement* path, short& dimension, QORUnicodeString& typeName,
                                       QORUnicodeString& tag);

  // Centre of the first cell of the body's dimension (vertex point, edge
  // middle, face middle), or the gravity centre of a volume. E_FAIL for a
  // null body, an unknown dimension or no such cell (centre untouched).
  static HRESULT ComputeDimensionalCenterFromBody(QORBody_var& body, QORMathPoint& centre);
  // Centre of gravity; the point of a one-vertex body. E_FAIL (centre
  // untouched) for a null or empty body or a modeler error.
  static HRESULT ComputeGravityCenterFromBody(const QORBody_var& body, QORMathPoint& centre);
  // Gravity centre of the element the path designates; centre untouched
  // when none can be computed.
  static void ComputeGravityCenter(QORPathElement& path, QORMathPoint& centre);
  // Point and normal (face), tangent (edge) or point (vertex) of the body's
  // first cell, faces first. E_FAIL for a null body or one without cells.
  static HRESULT GetFirstCellCenterAndNormal(const QORBody_var& body, QORMathPoint& point,
                                             QORMathDirection& normal);
  // The direction of GetFirstCellCenterAndNormal, and its result.
  static HRESULT GetMathDirectionFromBody(const QORBody_var& body, QORMathDirection& direction);
  // Gravity centre of a volume (normal untouched), else the modeler's first
  // cell centre and normal. E_FAIL for a null body.
  static HRESULT GetFirstGeometryCenterAndNormal(const QORBody_var& body, QORMathPoint& centre,
                                                 QORMathDirection& normal);

  // The body behind the leaf of path; null (and body reset) when none.
  static void GetBodyFromPathElement(QORPathElement* path, QORBody_var& body);
  // A one-vertex body at point, made by factory. E_FAIL (body untouched) for
  // a null factory or operator data, or a modeler error.
  static HRESULT CreateBodyFromMathPoint(QORGeoFactory_var& factory, QORTopData* data,
                                         const QORMathPoint& point, QORBody_var& body);

  // isLinear tells whether body is a straight curve; line (when given) gets
  // its origin and direction. E_FAIL when it is not.
  static HRESULT IsALinearCurve(const QORGeoFactory_var& factory, const QORBody_var& body,
                                unsigned char& isLinear, QORMathLine* line,
                                QORSoftwareConfiguration* configuration);
  // isPlanar tells whether body is a planar shell; plane gets its plane,
  // oriented as its first face lies in the shell. E_FAIL for a null factory
  // or body; the modeler's code when it is not planar.
  static HRESULT IsAPlanarSurface(const QORGeoFactory_var& factory, const QORBody_var& body,
                                  unsigned char& isPlanar, QORMathPlane& plane,
                                  QORSoftwareConfiguration* configuration);
  // status: the modeler's planar-wire status (0, 1 or 2), 0 for anything
  // else. Always S_OK.
  static HRESULT IsAPlanarWire(const QORGeoFactory_var& factory, const QORBody_var& body, QORMathPlane& plane,
                               int& status, int first, int second, QORSoftwareConfiguration* configuration);

  // Tolerance of the part behind "CurrentContextNode", else the modeler's
  // default tolerance; valid as long as the part's factory (or the modeler).
  static const QORTolerance& GetTolerance(const Ovn::Parameters& parameters);

 private:
  static HRESULT GetCellCenterAndDirection(const QORGeoFactory_var& factory, const QORCell_var& cell,
                                           int dimension, QORMathPoint& point, QORMathDirection& direction);
  LumoCSGenUXGeometryServices() = delete;
};
