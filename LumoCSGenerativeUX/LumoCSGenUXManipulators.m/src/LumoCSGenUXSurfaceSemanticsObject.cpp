#include "LumoCSGenUXSurfaceSemanticsObject.h"

#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Geometry = LumoCSGenUXGeometrySemanticsObject;

LumoCSGenUXSurfaceSemanticsObject::LumoCSGenUXSurfaceSemanticsObject()
    : LumoCSGenUXGeometrySemanticsObject(Types::SURFACE, 0) {}

LumoCSGenUXSurfaceSemanticsObject::~LumoCSGenUXSurfaceSemanticsObject() = default;

HRESULT LumoCSGenUXSurfaceSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                              LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(parser, stream,
                                                                    Geometry::Vocabulary.REFERENCE, *this)))
    return E_FAIL;
  const bool origin = SUCCEEDED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(
      parser, stream, Geometry::Vocabulary.ORIGIN, *this));
  const bool orientation =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.ORIENTATION, *this));
  const bool infinite =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.IS_INFINITE, *this));
  return origin || orientation || infinite ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXSurfaceSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type : {&Types::TRANSLATION, &Types::ROTATION, &Types::TRANSFORMATION,
                                       &Types::DIVISION, &Types::SWEEP, &Types::OFFSET})
    types.push_back(*type);
  return S_OK;
}

LumoCSGenUXSurfaceSemanticsProcessor::LumoCSGenUXSurfaceSemanticsProcessor() = default;
LumoCSGenUXSurfaceSemanticsProcessor::~LumoCSGenUXSurfaceSemanticsProcessor() = default;
