#include "LumoCSGenUXProjectionSemanticsObject.h"

#include <new>

#include "DvrTkCompatCtx.h"
#include "JSONStreams.h"
#include "LumoCSGenUXSemanticsKindHelpers.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORTopCurveOperators.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
namespace K = LumoCSGenUXKinds;

const LumoCSGenUXProjectionSemanticsObject::Keys LumoCSGenUXProjectionSemanticsObject::Vocabulary = {
    "support"};

LumoCSGenUXProjectionSemanticsObject::LumoCSGenUXProjectionSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::PROJECTION, 0) {}
LumoCSGenUXProjectionSemanticsObject::~LumoCSGenUXProjectionSemanticsObject() = default;

HRESULT LumoCSGenUXProjectionSemanticsObject::Parse(const JSON::JIStream& stream,
                                                    LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(
          stream, LumoCSGenUXOperationSemanticsObject::Vocabulary.GEOMETRY, *this, Types::GEOMETRY)) ||
      FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.SUPPORT, *this, Types::GEOMETRY)))
    return E_FAIL;
  return SetMode(1);
}

HRESULT LumoCSGenUXProjectionSemanticsObject::GetSupportAttribute(
    LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.SUPPORT, child);
}

LumoCSGenUXProjectionSemanticsProcessor::LumoCSGenUXProjectionSemanticsProcessor() = default;
LumoCSGenUXProjectionSemanticsProcessor::~LumoCSGenUXProjectionSemanticsProcessor() = default;

HRESULT LumoCSGenUXProjectionSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                             LumoCSGenUXSemanticsProcessorManager& manager) {
  const LumoCSGenUXBaseSemanticsObject* object = Object();
  int mode = 0;
  if (!object || FAILED(object->GetMode(mode))) return E_FAIL;
  QORBody_var projected, support;
  K::Body(manager, K::Child(*object, LumoCSGenUXOperationSemanticsObject::Vocabulary.GEOMETRY), projected);
  K::Body(manager, K::Child(*object, LumoCSGenUXProjectionSemanticsObject::Vocabulary.SUPPORT), support);
  if (!projected || !support) return E_FAIL;
  const QORGeoFactory_var factory = projected->GetFactory(true, 8);
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new (std::nothrow) QORSoftwareConfiguration());
  if (!configuration) return E_FAIL;
  QORTopData data(configuration.get());
  QORBody_var result;
  DvrTkCompatCtx::Run([&] {
    QORTopProject* op = QORDvrCreateTopProject(factory.get(), &data, projected.get(), support.get(), nullptr);
    if (!op) return;
    const std::unique_ptr<QORTopProject, void (*)(QORTopProject*)> owned(
        op, [](QORTopProject* p) { p->Release(); });
    op->Run();
    result = op->GetResult();
  });
  if (!result) return E_FAIL;
  body = std::move(result);
  return S_OK;
}
