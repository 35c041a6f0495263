/*
 * Reads an axis from JSON and turns it into a mathematical line or a wire body. The semantics
 * object does the parsing and records the form found as its mode; the processor later reads that
 * mode to choose its computation. In mode 6 the line comes from a point and a direction, and the
 * body is built from the line. In lower modes it runs the other way: the base class supplies the
 * body and the line is derived from it.
 */
#include "LumoCSGenUXAxisSemanticsObject.h"

#include <algorithm>
#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;

const LumoCSGenUXAxisSemanticsObject::Keys LumoCSGenUXAxisSemanticsObject::Vocabulary = {"point",
                                                                                         "direction"};

LumoCSGenUXAxisSemanticsObject::LumoCSGenUXAxisSemanticsObject()
    : LumoCSGenUXGeometrySemanticsObject(Types::AXIS, 0) {}

LumoCSGenUXAxisSemanticsObject::~LumoCSGenUXAxisSemanticsObject() = default;

// The structure form is tried first and its success is final. Otherwise both a point and a
// direction are needed for mode 6; if either is missing, the failure of the structure parse is
// returned and no mode is set here.
HRESULT LumoCSGenUXAxisSemanticsObject::Parse(const JSON::JIStream& stream,
                                              LumoCSGenUXSemanticsParser& parser) {
  const HRESULT structure = LumoCSGenUXStructureSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(structure)) return structure;
  if (FAILED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(parser, stream, Vocabulary.POINT, *this)) ||
      FAILED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DIRECTION, *this)))
    return structure;
  return SetMode(6);
}

// Appends to the caller's list without clearing it.
HRESULT LumoCSGenUXAxisSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type : {&Types::TRANSLATION, &Types::ROTATION, &Types::TRANSFORMATION})
    types.push_back(*type);
  return S_OK;
}

// Attaches the axis under key to owner. A key that owner already has counts as success and is not
// read again, while a key absent from the stream is a failure.
HRESULT LumoCSGenUXAxisSemanticsObject::ParseAxisAttribute(LumoCSGenUXSemanticsParser& parser,
                                                           const JSON::JIStream& stream,
                                                           const QORUnicodeString& key,
                                                           LumoCSGenUXBaseSemanticsObject& owner) {
  if (owner.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  auto* axis = new (std::nothrow) LumoCSGenUXAxisSemanticsObject();
  if (!axis) return E_FAIL;
  if (FAILED(parser.ParseFreshMember(stream, key, axis)) ||
      FAILED(owner.AddSingleAttribute(key, axis))) {
    // The owner takes over the reference only when AddSingleAttribute succeeds, so on either
    // failure it is still held here and must be released.
    axis->Release();
    return E_FAIL;
  }
  return S_OK;
}

LumoCSGenUXAxisSemanticsProcessor::LumoCSGenUXAxisSemanticsProcessor() = default;
LumoCSGenUXAxisSemanticsProcessor::~LumoCSGenUXAxisSemanticsProcessor() = default;

// The line goes through the axisLine_ cache, which ComputeBody shares by calling this method
// instead of ComputeAxisLine.
HRESULT LumoCSGenUXAxisSemanticsProcessor::GetAxisLine(QORMathLine& line,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  return GetCached(axisLine_, line,
                   [&](QORMathLine& computed) { return ComputeAxisLine(computed, manager); });
}

HRESULT LumoCSGenUXAxisSemanticsProcessor::ComputeAxisLine(QORMathLine& line,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  int mode = 0;
  if (!Object() || FAILED(Object()->GetMode(mode))) return E_FAIL;
  // This branch must not ask for the body: in mode 6 ComputeBody calls GetAxisLine, and the two
  // would call each other without end.
  if (mode == 6) {
    using Keys = LumoCSGenUXAxisSemanticsObject;
    LumoCSGenUXVectorSemanticsProcessor* direction = nullptr;
    std::vector<double> value;
    LumoCSGenUXGeometrySemanticsProcessor* point = nullptr;
    QORMathPoint centre;
    if (FAILED(GetChildProcessor(manager, Keys::Vocabulary.DIRECTION, direction)) ||
        FAILED(direction->GetVector(value, manager)) || value.size() < 3 ||
        FAILED(GetGeometryChildProcessor(manager, Keys::Vocabulary.POINT, point)) ||
        FAILED(point->GetCenter(centre, manager)))
      return E_FAIL;
    // Built in a local so that the caller's line stays untouched when Set fails.
    QORMathLine result;
    const HRESULT hr = result.Set(centre, QORMathVector(value[0], value[1], value[2]));
    if (SUCCEEDED(hr)) line = result;
    return hr;
  }

  QORBody_var body;
  if (FAILED(GetBody(body, manager)) || !body) return E_FAIL;
  const QORGeoFactory_var factory = body->GetFactory();
  // Stays -1 if the dimension cannot be found; such a body is then tried as a planar surface, like
  // any other that is not of dimension 1.
  short dimension = -1;
  LumoCSGenUXGeometryServices::GetDimensionFromBody(body, dimension);
  if (dimension == 1) {
    unsigned char isLinear = 0;
    QORMathLine result;
    // The call can succeed on a curve that is not straight, so both the return code and the flag
    // are checked.
    if (FAILED(LumoCSGenUXGeometryServices::IsALinearCurve(factory, body, isLinear, &result, nullptr)) ||
        !isLinear)
      return E_FAIL;
    line = result;
    return S_OK;
  }
  unsigned char isPlanar = 0;
  QORMathPlane plane;
  if (FAILED(LumoCSGenUXGeometryServices::IsAPlanarSurface(factory, body, isPlanar, plane, nullptr)) ||
      !isPlanar)
    return E_FAIL;
  // A planar face stands for the axis along its normal, through the origin of its plane.
  line = QORMathLine(plane.GetOrigin(), plane.GetNormal());
  return S_OK;
}

HRESULT LumoCSGenUXAxisSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                       LumoCSGenUXSemanticsProcessorManager& manager) {
  int mode = 0;
  if (!Object() || FAILED(Object()->GetMode(mode))) return E_FAIL;
  // Lower modes already describe geometry that the base class resolves; only the point and
  // direction form needs a wire built.
  if (mode < 6) return LumoCSGenUXGeometrySemanticsProcessor::ComputeBody(body, manager);
  QORMathLine axis;
  QORGeoFactory_var factory;
  if (FAILED(GetAxisLine(axis, manager)) || FAILED(GetGeoFactory(factory))) return E_FAIL;
  const QORLine_var curve = factory->CreateLine(axis.GetOrigin(), axis.GetDirection());
  if (!curve) return E_FAIL;
  // A new line runs without end: the wire stops UnboundedExtent along it.
  QORCrvLimits limits;
  curve->GetLimits(limits);
  // Takes the nearer of the two ends: a curve whose high limit is 10 stops at 10 if
  // UnboundedExtent is larger, and an endless one stops at UnboundedExtent.
  const double end = std::min(limits.GetHigh().GetParam(), UnboundedExtent);
  QORCrvEvalLocal start, stop;
  const bool evaluated = SUCCEEDED(curve->Eval(QORCrvParam(0.0), QORCrvEvalCommand::EvalPoint, start)) &&
                         SUCCEEDED(curve->Eval(QORCrvParam(end), QORCrvEvalCommand::EvalPoint, stop));
  // The line served only to evaluate the two end points. It is removed before the check, so that a
  // failed evaluation does not leave it behind in the factory.
  factory->Remove(curve.get(), 1);
  if (!evaluated) return E_FAIL;
  QORBody_var wire = factory->CreateLine(start.GetPoint(), stop.GetPoint());
  if (!wire) return E_FAIL;
  body = std::move(wire);
  return S_OK;
}
