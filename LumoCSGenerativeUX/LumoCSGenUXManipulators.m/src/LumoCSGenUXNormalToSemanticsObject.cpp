#include "LumoCSGenUXNormalToSemanticsObject.h"

#include "DvrTkCompatCtx.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORGeoFactory.h"
#include "QORGeometry.h"
#include "QORTopData.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Operation = LumoCSGenUXOperationSemanticsObject;

const LumoCSGenUXNormalToSemanticsObject::Keys LumoCSGenUXNormalToSemanticsObject::Vocabulary = {"point"};

LumoCSGenUXNormalToSemanticsObject::LumoCSGenUXNormalToSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::NORMAL_TO, 0) {}

LumoCSGenUXNormalToSemanticsObject::~LumoCSGenUXNormalToSemanticsObject() = default;

HRESULT LumoCSGenUXNormalToSemanticsObject::ParseGeometryAndPoint(const JSON::JIStream& stream,
                                                                  LumoCSGenUXSemanticsParser& parser,
                                                                  LumoCSGenUXBaseSemanticsObject& owner) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Operation::Vocabulary.GEOMETRY, owner,
                                                 Types::GEOMETRY)) ||
      FAILED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(parser, stream, Vocabulary.POINT, owner)))
    return E_FAIL;
  return S_OK;
}

HRESULT LumoCSGenUXNormalToSemanticsObject::Parse(const JSON::JIStream& stream,
                                                  LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(ParseGeometryAndPoint(stream, parser, *this))) return E_FAIL;
  return SetMode(1);
}

HRESULT LumoCSGenUXNormalToSemanticsObject::GetPointAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.POINT, child);
}

LumoCSGenUXNormalToSemanticsProcessor::LumoCSGenUXNormalToSemanticsProcessor() = default;
LumoCSGenUXNormalToSemanticsProcessor::~LumoCSGenUXNormalToSemanticsProcessor() = default;

HRESULT LumoCSGenUXNormalToSemanticsProcessor::CreateSupportLine(
    LumoCSGenUXGeometrySemanticsProcessor* point, LumoCSGenUXGeometrySemanticsProcessor* support, int kind,
    LumoCSGenUXSemanticsProcessorManager& manager, QORBody_var& body) {
  QORBody_var pointBody, supportBody;
  if (!point || !support || FAILED(point->GetBody(pointBody, manager)) || !pointBody ||
      FAILED(support->GetBody(supportBody, manager)) || !supportBody)
    return E_FAIL;
  const QORGeoFactory_var factory = supportBody->GetFactory();
  if (!factory) return E_FAIL;
  const QORIBasicBodyFactory_var basic = factory->GetBasicBodyFactory();
  if (!basic) return E_FAIL;
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new QORSoftwareConfiguration());
  QORTopData data(configuration.get());

  QORBody_var made;
  double start = 0.0, end = 0.0, length = -10.0;
  const bool ended = DvrTkCompatCtx::Run([&] {
    made = basic->CreateLine(&data, 0, kind, pointBody.get(), nullptr, nullptr, supportBody.get(), start, end,
                             length, static_cast<short>(1), 0, nullptr);
  });
  if (!ended) {
    // Nothing half made stays in the factory.
    if (made) factory->Remove(made.get(), 0);
    made = nullptr;
  }
  if (!made) return E_FAIL;
  body = std::move(made);
  return S_OK;
}

HRESULT LumoCSGenUXNormalToSemanticsProcessor::GetLineDirection(const QORBody_var& body,
                                                                QORMathDirection& direction) {
  QORGeometry_var first;
  short orientation = 1;
  if (!body || FAILED(LumoCSGenUXGeometryServices::GetFirstGeometry(body, 1, first, orientation)) || !first)
    return E_FAIL;
  const QORLine_var line(first.get());
  if (!line) return E_FAIL;
  direction = line->GetDirection();
  return S_OK;
}

HRESULT LumoCSGenUXNormalToSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  LumoCSGenUXGeometrySemanticsProcessor *point = nullptr, *support = nullptr;
  if (FAILED(GetChildProcessor(manager, LumoCSGenUXNormalToSemanticsObject::Vocabulary.POINT, point)) ||
      FAILED(GetChildProcessor(manager, Operation::Vocabulary.GEOMETRY, support)))
    return E_FAIL;
  return CreateSupportLine(point, support, 1, manager, body);
}

HRESULT LumoCSGenUXNormalToSemanticsProcessor::ComputeDirection(
    QORMathDirection& direction, LumoCSGenUXSemanticsProcessorManager& manager) {
  QORBody_var body;
  if (FAILED(GetBody(body, manager))) return E_FAIL;
  return GetLineDirection(body, direction);
}
