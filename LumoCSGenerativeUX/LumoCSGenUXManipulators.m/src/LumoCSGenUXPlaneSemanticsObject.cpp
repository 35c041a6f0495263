#include "LumoCSGenUXPlaneSemanticsObject.h"

#include <cmath>
#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Geometry = LumoCSGenUXGeometrySemanticsObject;

const LumoCSGenUXPlaneSemanticsObject::Keys LumoCSGenUXPlaneSemanticsObject::Vocabulary = {
    "normal", "directionU", "directionV"};

LumoCSGenUXPlaneSemanticsObject::LumoCSGenUXPlaneSemanticsObject()
    : LumoCSGenUXGeometrySemanticsObject(Types::PLANE, 0) {}

LumoCSGenUXPlaneSemanticsObject::~LumoCSGenUXPlaneSemanticsObject() = default;

HRESULT LumoCSGenUXPlaneSemanticsObject::Parse(const JSON::JIStream& stream,
                                               LumoCSGenUXSemanticsParser& parser) {
  const HRESULT structure = LumoCSGenUXStructureSemanticsObject::Parse(stream, parser);
  if (SUCCEEDED(structure)) return structure;
  if (FAILED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(parser, stream, Geometry::Vocabulary.ORIGIN,
                                                                  *this)))
    return structure;
  if (SUCCEEDED(parser.ParseSingleVectorAttribute(stream, Vocabulary.NORMAL, *this))) return SetMode(6);
  if (SUCCEEDED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DIRECTION_U, *this)) &&
      SUCCEEDED(parser.ParseSingleVectorAttribute(stream, Vocabulary.DIRECTION_V, *this)))
    return SetMode(7);
  return structure;
}

HRESULT LumoCSGenUXPlaneSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                            LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(ParsePlaneAttribute(parser, stream, Geometry::Vocabulary.REFERENCE, *this))) return E_FAIL;
  const bool origin = SUCCEEDED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(
      parser, stream, Geometry::Vocabulary.ORIGIN, *this));
  const bool orientation =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.ORIENTATION, *this));
  return origin || orientation ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXPlaneSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type :
       {&Types::TRANSLATION, &Types::ROTATION, &Types::TRANSFORMATION, &Types::OFFSET})
    types.push_back(*type);
  return S_OK;
}

HRESULT LumoCSGenUXPlaneSemanticsObject::ParsePlaneAttribute(LumoCSGenUXSemanticsParser& parser,
                                                             const JSON::JIStream& stream,
                                                             const QORUnicodeString& key,
                                                             LumoCSGenUXBaseSemanticsObject& owner) {
  if (owner.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  auto* plane = new (std::nothrow) LumoCSGenUXPlaneSemanticsObject();
  if (!plane) return E_FAIL;
  if (FAILED(parser.ParseFreshMember(stream, key, plane)) ||
      FAILED(owner.AddSingleAttribute(key, plane))) {
    plane->Release();
    return E_FAIL;
  }
  return S_OK;
}

LumoCSGenUXPlaneSemanticsProcessor::LumoCSGenUXPlaneSemanticsProcessor() = default;
LumoCSGenUXPlaneSemanticsProcessor::~LumoCSGenUXPlaneSemanticsProcessor() = default;

HRESULT LumoCSGenUXPlaneSemanticsProcessor::IsPlanar(bool& planar, LumoCSGenUXSemanticsProcessorManager&) {
  planar = true;
  return S_OK;
}

HRESULT LumoCSGenUXPlaneSemanticsProcessor::ComputePlane(QORMathPlane& plane,
                                                         LumoCSGenUXSemanticsProcessorManager& manager) {
  int mode = 0;
  if (!Object() || FAILED(Object()->GetMode(mode))) return E_FAIL;
  if (mode < 6) return LumoCSGenUXGeometrySemanticsProcessor::ComputePlane(plane, manager);

  LumoCSGenUXGeometrySemanticsProcessor* origin = nullptr;
  QORMathPoint centre;
  const bool hasOrigin = SUCCEEDED(GetGeometryChildProcessor(manager, Geometry::Vocabulary.ORIGIN, origin)) &&
                         SUCCEEDED(origin->GetCenter(centre, manager));
  // The value of the vector child under key.
  const auto vectorOf = [&](const QORUnicodeString& key, QORMathVector& vector) {
    LumoCSGenUXVectorSemanticsProcessor* processor = nullptr;
    std::vector<double> value;
    if (FAILED(GetChildProcessor(manager, key, processor)) || FAILED(processor->GetVector(value, manager)) ||
        value.size() < 3)
      return false;
    vector = QORMathVector(value[0], value[1], value[2]);
    return true;
  };
  using Keys = LumoCSGenUXPlaneSemanticsObject;
  if (mode == 6) {
    QORMathVector normal;
    if (!hasOrigin || !vectorOf(Keys::Vocabulary.NORMAL, normal)) return E_FAIL;
    // A null normal would leave the default directions: no plane at all.
    const double length = normal.Norm();
    if (!(length > 0) || !std::isfinite(length)) return E_FAIL;
    plane = QORMathPlane(centre, normal);
    return S_OK;
  }
  if (mode == 7) {
    QORMathVector u, v;
    if (!hasOrigin || !vectorOf(Keys::Vocabulary.DIRECTION_U, u) ||
        !vectorOf(Keys::Vocabulary.DIRECTION_V, v) || !u.IsOrthogonal(v))
      return E_FAIL;
    // Null directions are orthogonal to anything, yet span no plane.
    QORMathPlane made;
    made.SetOrigin(centre);
    if (FAILED(made.SetDirections(u, v))) return E_FAIL;
    plane = made;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT LumoCSGenUXPlaneSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                        LumoCSGenUXSemanticsProcessorManager& manager) {
  int mode = 0;
  if (!Object() || FAILED(Object()->GetMode(mode))) return E_FAIL;
  if (mode < 6) return LumoCSGenUXGeometrySemanticsProcessor::ComputeBody(body, manager);
  QORMathPlane plane;
  if (FAILED(GetPlane(plane, manager))) return E_FAIL;
  return MakePlaneSkin(plane, body);
}
