#include "LumoCSGenUXTangentToSemanticsObject.h"

#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using NormalTo = LumoCSGenUXNormalToSemanticsObject;

LumoCSGenUXTangentToSemanticsObject::LumoCSGenUXTangentToSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::TANGENT_TO, 0) {}

LumoCSGenUXTangentToSemanticsObject::~LumoCSGenUXTangentToSemanticsObject() = default;

HRESULT LumoCSGenUXTangentToSemanticsObject::Parse(const JSON::JIStream& stream,
                                                   LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(NormalTo::ParseGeometryAndPoint(stream, parser, *this))) return E_FAIL;
  return SetMode(1);
}

HRESULT LumoCSGenUXTangentToSemanticsObject::GetPointAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(NormalTo::Vocabulary.POINT, child);
}

LumoCSGenUXTangentToSemanticsProcessor::LumoCSGenUXTangentToSemanticsProcessor() = default;
LumoCSGenUXTangentToSemanticsProcessor::~LumoCSGenUXTangentToSemanticsProcessor() = default;

HRESULT LumoCSGenUXTangentToSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                            LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXGeometrySemanticsProcessor *point = nullptr, *support = nullptr;
  if (FAILED(GetChildProcessor(manager, NormalTo::Vocabulary.POINT, point)) ||
      FAILED(GetChildProcessor(manager, LumoCSGenUXOperationSemanticsObject::Vocabulary.GEOMETRY, support)))
    return E_FAIL;
  return LumoCSGenUXNormalToSemanticsProcessor::CreateSupportLine(point, support, 0, manager, body);
}

HRESULT LumoCSGenUXTangentToSemanticsProcessor::ComputeDirection(
    QORMathDirection& direction, LumoCSGenUXSemanticsProcessorManager& manager) {
  QORBody_var body;
  if (FAILED(GetBody(body, manager))) return E_FAIL;
  return LumoCSGenUXNormalToSemanticsProcessor::GetLineDirection(body, direction);
}
