#include "LumoCSGenUXGeometryServices.h"

#include <cstdio>
#include <memory>

#include "DvrTkCompatCtx.h"
#include "LumoCSGenUXPLMDataServices.h"
#include "LumoCSGenUXTrace.h"
#include "QORGSMUtilitiesBody.h"
#include "QORIBRepAccess.h"
#include "QORIContainer.h"
#include "QORIGeometricalElement.h"
#include "QORIMmiPrtContainer.h"
#include "QORMathLine.h"
#include "QORMathPlane.h"
#include "QORPathElement.h"
#include "QORTolerance.h"
#include "QORTopOperators.h"

namespace {

// Releases a modeler operator or toolkit when the call ends, however it ends.
struct ReleaseObject {
  void operator()(QORBaseUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, ReleaseObject>;

// The modeler's raw dimension of body (-1 when it has none).
int RawDimension(const QORBody& body) {
  int dimension = -1;
  int homogeneous = 0;
  body.GetDimension(dimension, homogeneous, 0, 0);
  return dimension;
}

// Walks the domains of body of the given dimension; the last match wins.
template <class Visit>
bool WalkMatchingDomains(const QORBody& body, int dimension, Visit&& visit) {
  bool matched = false;
  for (int i = 1; i <= body.GetNbDomains(); ++i) {
    const QORDomain_var domain = body.GetDomain(i);
    if (!domain || domain->GetLowDimension() != dimension) continue;
    if (visit(*domain.get())) matched = true;
  }
  return matched;
}

}  // namespace

void LumoCSGenUXGeometryServices::GetDimensionFromBody(const QORBody_var& body, short& dimension) {
  dimension = -1;
  LUMO_GENUX_CHECK_HANDLER(body);
  if (!body) return;
  const int raw = RawDimension(*body.get());
  if (raw == 0 || raw == 1)
    dimension = static_cast<short>(raw);
  else if (raw == 2 || raw == 3)
    dimension = 2;  // a volume is answered as a surface
}

HRESULT LumoCSGenUXGeometryServices::GetHigherDimensionFromBody(const QORBody_var& body, short& dimension) {
  if (!body) return S_OK;
  for (int i = 1; i <= body->GetNbDomains(); ++i) {
    const QORDomain_var domain = body->GetDomain(i);
    if (domain && domain->GetLowDimension() > dimension)
      dimension = static_cast<short>(domain->GetLowDimension());
  }
  return S_OK;
}

QORCell_var LumoCSGenUXGeometryServices::GetFirstCellFromBody(const QORBody_var& body, int dimension) {
  if (!body) return nullptr;
  QORListPtrQORCell cells;
  body->GetAllCells(cells, dimension);
  if (cells.Size() < 1) return nullptr;
  return QORCell_var(cells[1]);
}

HRESULT LumoCSGenUXGeometryServices::GetFirstGeometry(const QORBody_var& body, int dimension,
                                                      QORGeometry_var& geometry, short& orientation) {
  if (!body || body->GetNbDomains() < 1) return E_FAIL;
  const bool matched = WalkMatchingDomains(*body.get(), dimension, [&](const QORDomain& domain) {
    short cellOrientation = 1;
    const QORCell_var cell = domain.GetCell(1, &cellOrientation);
    if (!cell) return false;
    short geometryOrientation = 1;
    geometry = cell->GetGeometry(&geometryOrientation);
    orientation = static_cast<short>(cellOrientation * geometryOrientation);
    return true;
  });
  return matched ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXGeometryServices::GetFirstCellAndGeometryInDomains(const QORBody_var& body, int dimension,
                                                                      QORCell_var& cell,
                                                                      QORGeometry_var& geometry,
                                                                      short& orientation) {
  if (!body || body->GetNbDomains() < 1) return E_FAIL;
  short cellOrientation = 2;
  const bool matched = WalkMatchingDomains(*body.get(), dimension, [&](const QORDomain& domain) {
    QORCell_var first = domain.GetCell(1, &cellOrientation);
    if (!first) return false;
    short geometryOrientation = 1;
    geometry = first->GetGeometry(&geometryOrientation);
    cell = std::move(first);
    // An unknown sense on either side leaves the geometry's own.
    orientation = (cellOrientation != 2 && geometryOrientation != 2)
                      ? static_cast<short>(cellOrientation * geometryOrientation)
                      : geometryOrientation;
    return true;
  });
  return matched ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXGeometryServices::GetFirstBRepDimension(QORPathElement* path, short& dimension,
                                                           QORUnicodeString& typeName,
                                                           QORUnicodeString& tag) {
  if (!path) return S_OK;
  path->InitToLeafElement();
  QORCell_var cell;
  QORIBRepAccess_var access;
  path->Search(IID_QORIBRepAccess, access.put_void());
  if (access) {
    cell = access->GetSelectingCell();
  } else {
    path->Search(IID_QORCell, cell.put_void());
  }
  if (!cell) return S_OK;
  char text[16];
  std::snprintf(text, sizeof text, "%d", cell->GetPersistentTag());
  tag = QORUnicodeString(text);
  dimension = static_cast<short>(cell->GetDimension());
  static const char* const names[] = {"Vertex", "Edge", "Face"};
  if (dimension >= 0 && dimension <= 2) typeName = QORUnicodeString(names[dimension]);
  return S_OK;
}

HRESULT LumoCSGenUXGeometryServices::ComputeDimensionalCenterFromBody(QORBody_var& body,
                                                                      QORMathPoint& centre) {
  if (!body) return E_FAIL;
  const int dimension = RawDimension(*body.get());
  const QORGeoFactory_var factory = body->GetFactory();
  const Owned<QORTopMathEvalToolKit> toolkit(QORPGMCreateTopMathEvalToolKit(factory.get(), nullptr));
  if (dimension == -1) return E_FAIL;
  const QORCell_var cell = GetFirstCellFromBody(body, dimension);
  if (!cell) return E_FAIL;
  switch (dimension) {
    case 0: {
      const QORVertex_var vertex(cell.get());
      if (!vertex) return E_FAIL;
      if (toolkit) toolkit->EvalPoint(vertex.get(), centre);
      return S_OK;
    }
    case 1: {
      const QOREdge_var edge(cell.get());
      if (!edge) return E_FAIL;
      if (toolkit) toolkit->EvalPoint(edge.get(), 0.5, centre);
      return S_OK;
    }
    case 2: {
      const QORFace_var face(cell.get());
      if (!face) return E_FAIL;
      if (toolkit) {
        if (const QORSurLimits* limits = face->GetSurLimits()) {
          QORSurParam parameter;
          parameter.SetParam(0.5, 0.5, *limits);
          toolkit->EvalPoint(face.get(), &parameter, centre);
        } else {
          toolkit->EvalPoint(face.get(), nullptr, centre);
        }
      }
      return S_OK;
    }
    case 3:
      return ComputeGravityCenterFromBody(body, centre);
    default:
      return E_FAIL;
  }
}

HRESULT LumoCSGenUXGeometryServices::ComputeGravityCenterFromBody(const QORBody_var& body,
                                                                  QORMathPoint& centre) {
  if (!body) return E_FAIL;
  int vertices = 0, edges = 0, faces = 0, volumes = 0;
  body->GetCellsNumber(vertices, edges, faces, volumes);
  if (vertices == 1 && edges == 0 && faces == 0) {
    // A lone point: its own position, without the mass operator.
    const std::unique_ptr<QORCellHashTable> table = body->GetCellTable();
    QORCell* cell = table ? table->Get(0) : nullptr;
    if (!cell) return E_FAIL;
    return SUCCEEDED(cell->GetPoint(centre)) ? S_OK : E_FAIL;
  }
  if (vertices + edges + faces <= 0) return E_FAIL;
  HRESULT hr = E_FAIL;
  DvrTkCompatCtx::Run([&] {
    const Owned<QORDynMassProperties3D> properties(QORPGMDynCreateMassProperties3D(body.get()));
    if (!properties) return;
    centre = properties->GetCenterOfGravity();
    hr = S_OK;
  });
  return hr;
}

void LumoCSGenUXGeometryServices::ComputeGravityCenter(QORPathElement& path, QORMathPoint& centre) {
  path.InitToLeafElement();
  QORIBRepAccess_var access;
  path.Search(IID_QORIBRepAccess, access.put_void());
  if (access) {
    if (const QORCell_var cell = access->GetSelectingCell()) {
      cell->GetPoint(centre);
      return;
    }
    ComputeGravityCenterFromBody(access->GetBody(), centre);
    return;
  }
  QORIGeometricalElement_var element;
  path.Search(IID_QORIGeometricalElement, element.put_void());
  QORBody_var body;
  if (element) body = element->GetBodyResult().get();
  ComputeGravityCenterFromBody(body, centre);
}

HRESULT LumoCSGenUXGeometryServices::GetCellCenterAndDirection(const QORGeoFactory_var& factory,
                                                               const QORCell_var& cell, int dimension,
                                                               QORMathPoint& point,
                                                               QORMathDirection& direction) {
  const Owned<QORTopMathEvalToolKit> toolkit(QORPGMCreateTopMathEvalToolKit(factory.get(), nullptr));
  if (dimension == 2) {
    const QORFace_var face(cell.get());
    if (!face) return E_FAIL;
    if (toolkit) {
      if (const QORSurLimits* limits = face->GetSurLimits()) {
        QORSurParam parameter;
        parameter.SetParam(0.5, 0.5, *limits);
        toolkit->EvalPointAndNormal(face.get(), &parameter, point, direction);
      } else {
        toolkit->EvalPointAndNormal(face.get(), nullptr, point, direction);
      }
    }
    return S_OK;
  }
  if (dimension == 1) {
    const QOREdge_var edge(cell.get());
    if (!edge) return E_FAIL;
    if (toolkit) toolkit->EvalPointAndTangent(edge.get(), 0.5, point, direction);
    return S_OK;
  }
  if (dimension == 0) {
    const QORVertex_var vertex(cell.get());
    if (!vertex) return E_FAIL;
    if (toolkit) toolkit->EvalPoint(vertex.get(), point);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT LumoCSGenUXGeometryServices::GetFirstCellCenterAndNormal(const QORBody_var& body, QORMathPoint& point,
                                                                 QORMathDirection& normal) {
  if (!body) return E_FAIL;
  const QORGeoFactory_var factory = body->GetFactory();
  for (int dimension = 2; dimension >= 0; --dimension) {
    const QORCell_var cell = GetFirstCellFromBody(body, dimension);
    if (cell) return GetCellCenterAndDirection(factory, cell, dimension, point, normal);
  }
  return E_FAIL;
}

HRESULT LumoCSGenUXGeometryServices::GetMathDirectionFromBody(const QORBody_var& body,
                                                              QORMathDirection& direction) {
  QORMathPoint point(0, 0, 0);
  return GetFirstCellCenterAndNormal(body, point, direction);
}

HRESULT LumoCSGenUXGeometryServices::GetFirstGeometryCenterAndNormal(const QORBody_var& body,
                                                                     QORMathPoint& centre,
                                                                     QORMathDirection& normal) {
  if (!body) return E_FAIL;
  if (RawDimension(*body.get()) == 3) return ComputeGravityCenterFromBody(body, centre);
  return QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(body.get(), centre, normal);
}

void LumoCSGenUXGeometryServices::GetBodyFromPathElement(QORPathElement* path, QORBody_var& body) {
  body = nullptr;
  LUMO_GENUX_CHECK_POINTER(path);
  if (!path) return;
  path->InitToLeafElement();
  const QORBaseUnknown_var leaf = path->NextFatherElement();
  if (leaf) {
    if (const QORIBRepAccess_var access(leaf.get()); access) {
      body = access->GetBody();
    } else if (const QORIGeometricalElement_var element(leaf.get()); element) {
      body = element->GetBodyResult().get();
    } else {
      body = leaf.get();
    }
  }
  LUMO_GENUX_CHECK_HANDLER(body);
}

HRESULT LumoCSGenUXGeometryServices::CreateBodyFromMathPoint(QORGeoFactory_var& factory, QORTopData* data,
                                                             const QORMathPoint& point, QORBody_var& body) {
  if (!factory || !data) return E_FAIL;
  HRESULT hr = E_FAIL;
  QORPoint_var geometricPoint;
  DvrTkCompatCtx::Run([&] {
    geometricPoint = factory->CreateCartesianPoint(point);
    const Owned<QORTopVertex> vertex(QORPGMCreateVertexOperator(factory.get(), data, geometricPoint.get()));
    if (!vertex) return;
    vertex->Run();
    body = vertex->GetResult();
    hr = S_OK;
  });
  // The vertex keeps its own position: the temporary point can go, whatever
  // happened above.
  if (geometricPoint) factory->Remove(geometricPoint.get(), 1);
  return hr;
}

HRESULT LumoCSGenUXGeometryServices::IsALinearCurve(const QORGeoFactory_var& factory, const QORBody_var& body,
                                                    unsigned char& isLinear, QORMathLine* line,
                                                    QORSoftwareConfiguration* configuration) {
  isLinear = QORGSMUtilitiesBody::IsALinearCurve(factory.get(), body.get(), line, configuration);
  if (!isLinear) return E_FAIL;
  QORMathPoint point(0, 0, 0);
  QORMathDirection direction(1, 0, 0);
  QORGSMUtilitiesBody::GetFirstCellCenterAndNormal(body.get(), point, direction);
  if (line) line->SetDirection(direction);
  return S_OK;
}

HRESULT LumoCSGenUXGeometryServices::IsAPlanarSurface(const QORGeoFactory_var& factory,
                                                      const QORBody_var& body, unsigned char& isPlanar,
                                                      QORMathPlane& plane,
                                                      QORSoftwareConfiguration* configuration) {
  isPlanar = 0;
  if (!factory || !body) return E_FAIL;
  const HRESULT hr =
      QORGSMUtilitiesBody::IsBodyAPlanarShell(factory.get(), configuration, body.get(), isPlanar, plane);
  if (!isPlanar) return hr;
  QORGeometry_var geometry;
  short orientation = 1;
  QORGSMUtilitiesBody::GetFirstGeometry(body.get(), 2, geometry, orientation);
  if (const QORPlane_var surface(geometry.get()); surface) {
    isPlanar = 1;
    plane = surface->GetMathPlane();
    QORMathDirection first, second;
    plane.GetDirections(first, second);
    if (orientation == -1) {
      // Turned over: the normal reverses, the first direction stays.
      const QORMathVector normal = -1.0 * plane.GetNormal();
      const QORMathVector newSecond = normal.Cross(first);
      const QORMathVector newFirst = newSecond.Cross(normal);
      plane.SetDirections(newFirst, newSecond);
    }
  }
  return S_OK;
}

HRESULT LumoCSGenUXGeometryServices::IsAPlanarWire(const QORGeoFactory_var& factory, const QORBody_var& body,
                                                   QORMathPlane& plane, int& status, int first, int second,
                                                   QORSoftwareConfiguration* configuration) {
  status = 0;
  const int found =
      QORGSMUtilitiesBody::IsAPlanarWire(factory.get(), body.get(), plane, first, second, configuration);
  if (found == 0 || found == 1 || found == 2) status = found;
  return S_OK;
}

const QORTolerance& LumoCSGenUXGeometryServices::GetTolerance(const Ovn::Parameters& parameters) {
  QORIContainer_var container;
  if (SUCCEEDED(LumoCSGenUXPLMDataServices::GetActiveContainer(
          parameters, QORUnicodeString("CurrentContextNode"), container)) &&
      container) {
    const QORIMmiPrtContainer_var part(container.get());
    if (part) {
      const QORGeoFactory_var factory = part->GetGeometricContainer();
      // The part holds its factory, so the tolerance outlives this call.
      if (factory) return factory->GetTolerance();
    }
  }
  return QORGetDefaultTolerance();
}
