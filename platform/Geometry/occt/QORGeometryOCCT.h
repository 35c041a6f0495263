// The modeler's own descriptions of its objects, over OpenCASCADE, and the
// bridge that makes a body from an OpenCASCADE shape. Only code built with
// OpenCASCADE includes this header: the modeler itself, and tests and
// stand-ins that build bodies from shapes.
#pragma once

#include <Geom_Geometry.hxx>
#include <Standard_Handle.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <memory>
#include <optional>
#include <vector>

#include "QORBody.h"
#include "QORCell.h"
#include "QORDomain.h"
#include "QORGeoFactory.h"
#include "QORGeometricParameters.h"
#include "QORGeometry.h"

// A body's shape with its cells numbered once: cells[tag - 1], vertices
// first, then edges, faces and solids; and its domains, flattened out of
// compounds.
struct QORShapeData {
  TopoDS_Shape shape;
  TopTools_IndexedMapOfShape cells;
  int counts[4] = {0, 0, 0, 0};
  std::vector<TopoDS_Shape> domains;
  std::vector<int> domainDimensions;
};

struct QORGeometryImpl {
  Handle(Geom_Geometry) geometry;
  // For bounded pieces of curve: the parameter range.
  double first = 0;
  double last = 0;
};

struct QORCellImpl {
  std::shared_ptr<const QORShapeData> body;
  TopoDS_Shape shape;  // oriented forward: the cell's own sense
  int dimension = -1;
  int tag = 0;
  std::optional<QORSurLimits> limits;  // faces only
};

struct QORDomainImpl {
  std::shared_ptr<const QORShapeData> body;
  TopoDS_Shape shape;
  int dimension = -1;
  std::vector<TopoDS_Shape> uses;  // cells as the domain uses them (oriented)
};

// A body of factory over shape; null for a null shape or factory. Raises
// QORModelerError when the shape cannot be explored.
QOR_GEOMETRY_API QORBody_var QORMakeBody(QORGeoFactory* factory, const TopoDS_Shape& shape);
// The cell of body data for shape (any orientation); null when the body has
// no such cell.
QOR_GEOMETRY_API QORCell_var QORMakeCell(const std::shared_ptr<const QORShapeData>& data,
                                         const TopoDS_Shape& shape);
// A geometric object of the kind geometry is (point, line, polyline, curve,
// plane, surface); null for a null handle. first/last bound a curve.
QOR_GEOMETRY_API QORGeometry_var QORMakeGeometry(const Handle(Geom_Geometry) & geometry, double first = 0,
                                                 double last = 0);
// Maps an OpenCASCADE orientation to 1, -1, or 2 (internal, external).
QOR_GEOMETRY_API short QOROrientationOf(const TopoDS_Shape& shape);
