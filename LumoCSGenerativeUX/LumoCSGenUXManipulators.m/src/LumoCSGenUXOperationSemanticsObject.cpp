#include "LumoCSGenUXOperationSemanticsObject.h"

#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"

const LumoCSGenUXOperationSemanticsObject::Keys LumoCSGenUXOperationSemanticsObject::Vocabulary = {
    "geometry"};

HRESULT LumoCSGenUXOperationSemanticsObject::GetGeometryAttribute(
    LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.GEOMETRY, child);
}

LumoCSGenUXOperationSemanticsProcessor::LumoCSGenUXOperationSemanticsProcessor() = default;

LumoCSGenUXOperationSemanticsProcessor::~LumoCSGenUXOperationSemanticsProcessor() {
  if (body_) {
    const QORGeoFactory_var factory = body_->GetFactory(true, 8);
    if (factory) factory->Remove(body_.get(), 0);
  }
  body_ = nullptr;
  direction_.reset();
}

HRESULT LumoCSGenUXOperationSemanticsProcessor::ComputeBody(QORBody_var&,
                                                            LumoCSGenUXSemanticsProcessorManager&) {
  return E_FAIL;
}

HRESULT LumoCSGenUXOperationSemanticsProcessor::ComputeDirection(QORMathDirection&,
                                                                 LumoCSGenUXSemanticsProcessorManager&) {
  return E_FAIL;
}

HRESULT LumoCSGenUXOperationSemanticsProcessor::GetBody(QORBody_var& body,
                                                        LumoCSGenUXSemanticsProcessorManager& manager) {
  // A body has its own guard: a direction may be read off the processor's
  // own body (normal to, tangent to) while the direction is being computed.
  if (!body_ && !computingBody_) {
    computingBody_ = true;
    QORBody_var computed;
    const HRESULT hr = ComputeBody(computed, manager);
    computingBody_ = false;
    if (SUCCEEDED(hr)) {
      // Seen here first: the geometry that takes it does not remove it too.
      manager.NoteBody(LumoCSGenUXGeometrySemanticsProcessor::IdentityOf(computed));
      body_ = computed;
    }
  }
  if (!body_) return E_FAIL;
  body = body_;
  return S_OK;
}

HRESULT LumoCSGenUXOperationSemanticsProcessor::GetDirection(QORMathDirection& direction,
                                                             LumoCSGenUXSemanticsProcessorManager& manager) {
  if (!direction_) {
    Busy busy(*this);
    QORMathDirection computed(1, 0, 0);
    if (busy.Entered() && SUCCEEDED(ComputeDirection(computed, manager)))
      direction_ = std::make_unique<QORMathDirection>(computed);
  }
  if (!direction_) return E_FAIL;
  direction = *direction_;
  return S_OK;
}
