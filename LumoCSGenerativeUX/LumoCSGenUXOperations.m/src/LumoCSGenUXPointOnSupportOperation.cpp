#include "LumoCSGenUXPointOnSupportOperation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DvrTkCompatCtx.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "QORObject.h"
#include "QORPathElement.h"
#include "QORTopData.h"
#include "QORTopOperators.h"
#include "QORTopWireOperators.h"

namespace {

constexpr const char* kPointType = "QORMathPoint";
// Published on the input when the support gives no point at the parameters.
constexpr const char* kNoPointError = "Point on support: the support has no point at the given values";
// Published on the input for requests that designate no point.
constexpr const char* kOutOfReachError =
    "Point on support: a point of the request is out of the model's reach";
constexpr const char* kValuesError =
    "Point on support: the values are not finite numbers within the model's reach";
constexpr const char* kCurveValueError = "Point on support: a curve needs one value to place the point";
constexpr const char* kSurfaceValuesError = "Point on support: a surface needs two values to place the point";
constexpr const char* kSurfaceModeError = "Point on support: a surface is measured in ratios only";
constexpr const char* kSurfaceRatiosError = "Point on support: a surface is placed at ratios from 0 to 1";

// Releases a modeler operator when the call ends, however it ends.
struct ReleaseObject {
  void operator()(QORBaseUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, ReleaseObject>;

// Whether value is a finite number whose own rounding stays within the
// modeler's resolution, so that it designates one place.
bool WithinReach(double value, const QORGeoFactory_var& factory) {
  if (!std::isfinite(value)) return false;
  const double resolution = factory->GetTolerance().EpsgForLengthTest();
  const double magnitude = std::fabs(value);
  return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude <= resolution;
}

// Whether each coordinate lies within the reach at which the modeler's
// operators place points (the vertex operator refuses any farther).
bool WithinReach(const QORMathPoint& point, const QORGeoFactory_var& factory) {
  const double reach = factory->GetTolerance().GetReach();
  return std::fabs(point.GetX()) <= reach && std::fabs(point.GetY()) <= reach &&
         std::fabs(point.GetZ()) <= reach;
}

// A ratio this close outside 0..1 is rounding, and counts as the end.
bool IsRatio(double ratio) { return ratio >= -1e-9 && ratio <= 1 + 1e-9; }

// A ratio this close to the start counts as the start itself.
double SnapRatio(double ratio) { return ratio < 0.01 ? 0 : ratio; }

// A new software configuration, released with the handle.
QORSoftwareConfiguration_var NewConfiguration() {
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new QORSoftwareConfiguration);
  return configuration;
}

// Reads a point object into point; false when it is absent or unreadable.
bool ReadPoint(const Ovn::Parameters& in, const char* name, QORMathPoint& point) {
  QORMathPoint* read = nullptr;
  OrrinTypedObjectServices::ReadObject(in, name, kPointType, read);
  const std::unique_ptr<QORMathPoint> owned(read);
  if (!owned) return false;
  point = *owned;
  return true;
}

// The order of the two surface values: 0 "U" first (or fewer than two
// entries), 1 "V" first, 2 neither.
int IsosOrder(const std::vector<QORUnicodeString>& isos) {
  if (isos.size() < 2) return 0;
  const std::string first = isos.front().ConvertToChar();
  return first == "U" ? 0 : first == "V" ? 1 : 2;
}

}  // namespace

LumoCSGenUXPointOnSupportOperation::LumoCSGenUXPointOnSupportOperation(Ovn::Node& node)
    : BrelReadOnlyOperation(kName, node) {}

HRESULT LumoCSGenUXPointOnSupportOperation::GetPointBody(const QORPoint_var& point,
                                                         const QORGeoFactory_var& factory,
                                                         QORBody_var& body) {
  if (!point || !factory) return E_FAIL;
  HRESULT hr = E_FAIL;
  const QORSoftwareConfiguration_var configuration = NewConfiguration();
  QORTopData data(configuration.get());
  DvrTkCompatCtx::Run([&] {
    const Owned<QORTopVertex> vertex(QORPGMCreateVertexOperator(factory.get(), &data, point.get()));
    if (!vertex) return;
    vertex->Run();
    body = vertex->GetResult();
    if (body) hr = S_OK;
  });
  return hr;
}

HRESULT LumoCSGenUXPointOnSupportOperation::GetPointBody(const QORMathPoint& point,
                                                         const QORGeoFactory_var& factory,
                                                         QORBody_var& body) {
  if (!factory) return E_FAIL;
  const QORPoint_var geometric = factory->CreateCartesianPoint(point);
  const HRESULT hr = GetPointBody(geometric, factory, body);
  // The vertex keeps its own position.
  if (geometric) factory->Remove(geometric.get(), 1);
  return hr;
}

HRESULT LumoCSGenUXPointOnSupportOperation::GetPointPosition(const QORBody_var& body, QORMathPoint& point) {
  const QORCell_var vertex = LumoCSGenUXGeometryServices::GetFirstCellFromBody(body, 0);
  if (!vertex) return E_FAIL;
  return SUCCEEDED(vertex->GetPoint(point)) ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXPointOnSupportOperation::GetWireLength(const QORDomain_var& wire, double& length) {
  if (!wire) return E_FAIL;
  double total = 0;
  bool measured = false;
  for (int i = 1; i <= wire->GetNbCellUses(); ++i) {
    const QOREdge_var edge(wire->GetCell(i).get());
    if (!edge) continue;
    const Owned<QORDynMassProperties1D> properties(QORPGMDynCreateMassProperties1D(edge.get()));
    if (!properties) continue;
    total += properties->GetLength();
    measured = true;
  }
  if (!measured) return E_FAIL;
  length = total;
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportOperation::GetPartialWireLength(const QORGeoFactory_var& factory,
                                                                 const QORDomain_var& wire,
                                                                 const QORVertex_var& a,
                                                                 const QORVertex_var& b, double& length) {
  if (!wire) return E_FAIL;
  HRESULT hr = E_FAIL;
  DvrTkCompatCtx::Run([&] {
    double whole = 0;
    if (FAILED(GetWireLength(wire, whole))) return;
    if (a && a->IsSame(b.get())) {
      length = whole;
      hr = S_OK;
      return;
    }
    const QORSoftwareConfiguration_var configuration = NewConfiguration();
    QORTopData data(configuration.get());
    const Owned<QORLengthFromBodyOnWire> op(
        QORPGMCreateLengthFromBodyOnWire(factory.get(), &data, wire.get(), a.get(), b.get(), 1));
    if (!op) return;
    op->Run();
    double measured = 0;
    if (FAILED(op->GetLength(measured))) return;
    length = std::fabs(measured);
    hr = S_OK;
  });
  return hr;
}

HRESULT LumoCSGenUXPointOnSupportOperation::GetLimitVertices(const QORDomain_var& wire, short orientation,
                                                             bool withOrigin, const QORMathPoint& origin,
                                                             const QORGeoFactory_var& factory,
                                                             QORVertex_var& start, QORVertex_var& end) {
  if (!wire || (orientation != 1 && orientation != -1)) return E_FAIL;
  const QORSoftwareConfiguration_var configuration = NewConfiguration();
  QORTopData data(configuration.get());
  const Owned<QORTopWireStatus> status(QORPGMCreateWireStatus(factory.get(), &data, wire.get()));
  if (!status) return E_FAIL;
  status->Run();
  QORVertex_var first, second;
  if (FAILED(status->GetExtremities(first, second))) return E_FAIL;
  start = orientation == 1 ? first : second;
  end = orientation == 1 ? second : first;
  if (withOrigin) {
    QORBody_var originBody;
    if (FAILED(GetPointBody(origin, factory, originBody))) return E_FAIL;
    start = LumoCSGenUXGeometryServices::GetFirstCellFromBody(originBody, 0).get();
  }
  return S_OK;
}

HRESULT LumoCSGenUXPointOnSupportOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  HRESULT hr = S_OK;
  std::vector<double> values;
  QORMathPoint result(0, 0, 0);

  QORUnicodeString modeler, mode;
  in.ReadString("modeler", modeler);
  in.ReadString("computationMode", mode);
  const std::string computation = mode.ConvertToChar();
  bool forward = true;
  const short orientation = SUCCEEDED(in.ReadBool("supportOrientation", forward)) ? (forward ? 1 : -1) : 2;
  bool withOrigin = false;
  in.ReadBool("withSupportOrigin", withOrigin);
  bool mustCompute = false;
  in.ReadBool("mustComputeValues", mustCompute);
  QORMathPoint origin, position;
  const bool hasOrigin = ReadPoint(in, "supportOrigin", origin);
  const bool hasPosition = ReadPoint(in, "pointPosition", position);
  std::vector<QORUnicodeString> isos;
  in.ReadStringArray("isos", isos);
  std::vector<double> current;
  in.ReadDoubleArray("currentValues", current);

  OvnSelectionObject* read = nullptr;
  OrrinTypedObjectServices::ReadObject(in, "support", OvnSelectionObject::_Type, read);
  const std::unique_ptr<OvnSelectionObject> support(read);

  // A request that designates no point gets an error on the input, and
  // nothing of what was gathered.
  bool refused = false;
  const auto refuse = [&](const char* text) {
    hr = in.PublishError(text);
    refused = true;
  };

  DvrTkCompatCtx::Run([&] {
    if (!support || !hasPosition) return;
    QORPathElement_var path;
    support->GetPathElement(*path.put());
    if (!path) return;
    LumoICSGenUXModelObjectLoader_var loader;
    {
      QORBaseUnknown_var transient;
      transient.attach(new QORObject(modeler.ConvertToChar()));
      loader = transient.get();
    }
    if (!loader) return;
    QORBody_var body;
    if (FAILED(loader->GetBodyFromSupport(path.get(), body)) || !body) return;
    const QORGeoFactory_var factory = body->GetFactory();
    const QORSoftwareConfiguration_var configuration = NewConfiguration();
    QORTopData data(configuration.get());
    QORBody_var pointBody;
    if (!factory) return;
    if (FAILED(GetPointBody(position, factory, pointBody)) || !pointBody) return refuse(kOutOfReachError);

    short dimension = -1;
    LumoCSGenUXGeometryServices::GetDimensionFromBody(body, dimension);
    if (dimension == 1) {
      QORDomain_var wire;
      if (body->GetNbDomains() < 2) {
        wire = body->GetDomain(1);
      } else {
        const Owned<QORDistanceBodyBody> distance(
            QORPGMCreateDistanceBodyBodyOp(factory.get(), &data, pointBody.get(), body.get()));
        if (!distance) return;
        distance->Run();
        for (int i = 1; i <= body->GetNbDomains() && !wire; ++i) {
          QORDomain_var domain = body->GetDomain(i);
          if (distance->IsNearestOnDomain(1, domain.get())) wire = std::move(domain);
        }
      }
      if (!wire || wire->GetLowDimension() != 1) return;

      QORVertex_var start, end;
      if (withOrigin && hasOrigin && !WithinReach(origin, factory)) return refuse(kOutOfReachError);
      hr = (withOrigin && !hasOrigin)
               ? E_FAIL
               : GetLimitVertices(wire, orientation, withOrigin, origin, factory, start, end);
      if (FAILED(hr) || !start || !end) return;

      if (mustCompute) {
        const Owned<QORDistanceBodyBody> distance(
            QORPGMCreateDistanceBodyBodyOp(factory.get(), &data, pointBody.get(), body.get()));
        if (!distance) return;
        distance->Run();
        QORMathPoint onPoint, onCurve;
        if (FAILED(distance->GetPoints(onPoint, onCurve))) return;
        QORBody_var projected;
        hr = GetPointBody(onCurve, factory, projected);
        if (FAILED(hr) || !projected) return;
        const QORVertex_var vertex(LumoCSGenUXGeometryServices::GetFirstCellFromBody(projected, 0).get());
        const Owned<QORLengthFromBodyOnWire> op(
            QORPGMCreateLengthFromBodyOnWire(factory.get(), &data, wire.get(), start.get(), vertex.get(), 0));
        if (!op) return;
        op->Run();
        double length = 0;
        op->GetLength(length);
        length = std::fabs(length);
        if (computation == "length") {
          values.push_back(length);
        } else if (computation == "ratio") {
          double whole = 0;
          // A wire without length gives no ratio rather than a division by zero.
          if (SUCCEEDED(GetPartialWireLength(factory, wire, start, end, whole)) && whole > 0)
            values.push_back(SnapRatio(length / whole));
        }
        GetPointPosition(projected, result);
      } else {
        if (current.empty()) return refuse(kCurveValueError);
        const double value = current.front();
        double length = 0;
        if (computation == "length") {
          length = value;
        } else if (computation == "ratio") {
          double whole = 0;
          if (SUCCEEDED(GetPartialWireLength(factory, wire, start, end, whole))) length = value * whole;
        }
        if (!WithinReach(value, factory) || !WithinReach(length, factory)) return refuse(kValuesError);
        length *= orientation;
        const Owned<QORBodyFromLengthOnWire> op(
            QORPGMCreateBodyFromLengthOnWire(factory.get(), &data, wire.get(), start.get(), length, 0, 0));
        if (!op) return;
        op->Run();
        const QORBody_var placed = op->GetResult();
        if (!placed) return;
        values.push_back(value);
        GetPointPosition(placed, result);
      }
    } else if (dimension == 2) {
      QORCell_var cell;
      QORGeometry_var geometry;
      short faceOrientation = 1;
      LumoCSGenUXGeometryServices::GetFirstCellAndGeometryInDomains(body, 2, cell, geometry, faceOrientation);
      const QORFace_var face(cell.get());
      const QORSurface_var surface = face ? face->GetSurface() : nullptr;
      const QORSurLimits* limits = face ? face->GetSurLimits() : nullptr;
      if (!face || !surface || !limits) return;
      const int order = IsosOrder(isos);
      // The point alone is asked of the surface: where its normal is
      // undefined (the apex of a cone) the point still is.
      const auto evaluate = [&](const QORSurParam& parameter) {
        if (SUCCEEDED(surface->EvalPoint(parameter, result)) && WithinReach(result, factory)) return true;
        refuse(kNoPointError);
        return false;
      };
      if (!mustCompute) {
        if (current.size() < 2) return refuse(kSurfaceValuesError);
        const double u = order == 1 ? current[1] : current[0];
        const double v = order == 0 ? current[1] : order == 1 ? current[0] : 0;
        if (!WithinReach(u, factory) || !WithinReach(v, factory)) return refuse(kValuesError);
        // Ratios outside 0..1 lie off the face's parameter box.
        if (!IsRatio(u) || !IsRatio(v)) return refuse(kSurfaceRatiosError);
        QORSurParam parameter;
        parameter.SetParam(std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0), *limits);
        if (!WithinReach(parameter.GetU(), factory) || !WithinReach(parameter.GetV(), factory))
          return refuse(kValuesError);
        // The box holds more than a trimmed or holed face.
        const Owned<QORFaceClassifier> classifier(QORPGMCreateFaceClassifier(face.get()));
        if (!classifier || !classifier->IsOnFace(parameter)) return refuse(kNoPointError);
        evaluate(parameter);
      } else if (computation == "ratio") {
        const Owned<QORDistanceMinPtSur> op(
            QORPGMCreateDistanceMinPtSur(factory.get(), position, surface.get(), *limits, 1, 0));
        if (!op) return;
        op->Run();
        QORSurParam found;
        if (FAILED(op->GetParams(found))) return;
        // The surface's nearest point may lie outside a trimmed or holed
        // face: the face's own nearest point is measured then.
        const Owned<QORFaceClassifier> classifier(QORPGMCreateFaceClassifier(face.get()));
        if (!classifier) return;
        if (!classifier->IsOnFace(found)) {
          const Owned<QORDistanceBodyBody> distance(
              QORPGMCreateDistanceBodyBodyOp(factory.get(), &data, pointBody.get(), body.get()));
          if (!distance) return;
          distance->Run();
          QORMathPoint onPoint, onFace;
          if (FAILED(distance->GetPoints(onPoint, onFace))) return;
          const Owned<QORDistanceMinPtSur> onSurface(
              QORPGMCreateDistanceMinPtSur(factory.get(), onFace, surface.get(), *limits, 1, 0));
          if (!onSurface) return;
          onSurface->Run();
          if (FAILED(onSurface->GetParams(found)) || !classifier->IsOnFace(found))
            return refuse(kNoPointError);
        }
        double uMin, vMin, uMax, vMax;
        limits->GetExtremities(uMin, vMin, uMax, vMax);
        const double uRatio = SnapRatio((found.GetU() - uMin) / (uMax - uMin));
        const double vRatio = SnapRatio((found.GetV() - vMin) / (vMax - vMin));
        if (!evaluate(found)) return;
        if (order == 1)
          values.insert(values.end(), {vRatio, uRatio});
        else
          values.insert(values.end(), {uRatio, order == 0 ? vRatio : 0.0});
      } else {
        refuse(kSurfaceModeError);
      }
    }
  });
  if (refused) {
    values.clear();
    result = QORMathPoint(0, 0, 0);
  }

  out.WriteDoubleArray("values", values);
  OrrinTypedObjectServices::WriteObject(out, "pointPosition", kPointType, result);
  out.WriteBool("mustUpdateValues", mustCompute);
  return hr;
}
