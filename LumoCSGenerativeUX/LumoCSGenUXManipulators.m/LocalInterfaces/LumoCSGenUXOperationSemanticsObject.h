// Base of the operation kinds (projection, translation, direction of, ...):
// a value obtained by applying an operation to the operand under "geometry".
// Its processor caches a computed body or direction and takes the body out
// of its geometric factory when the processor dies.
#pragma once

#include <memory>

#include "LumoCSGenUXComputableSemanticsProcessor.h"
#include "LumoCSGenUXSemanticsProcessorManager.h"
#include "QORBody.h"
#include "QORMathDirection.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXOperationSemanticsObject
    : public LumoCSGenUXComputableSemanticsObject {
 public:
  struct Keys {
    QORUnicodeString GEOMETRY;
  };
  static const Keys Vocabulary;

  // The single attribute "geometry" (borrowed, may be null); E_FAIL when
  // absent.
  HRESULT GetGeometryAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;

 protected:
  using LumoCSGenUXComputableSemanticsObject::LumoCSGenUXComputableSemanticsObject;
  ~LumoCSGenUXOperationSemanticsObject() override = default;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXOperationSemanticsProcessor
    : public LumoCSGenUXComputableSemanticsProcessor {
 public:
  // The kinds compute their result here; both E_FAIL in the base.
  virtual HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager);
  virtual HRESULT ComputeDirection(QORMathDirection& direction,
                                   LumoCSGenUXSemanticsProcessorManager& manager);

  // The cached result, computed on first success; E_FAIL (out untouched)
  // while nothing could be computed.
  HRESULT GetBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT GetDirection(QORMathDirection& direction, LumoCSGenUXSemanticsProcessorManager& manager);

 protected:
  LumoCSGenUXOperationSemanticsProcessor();
  // Takes a computed body out of its factory.
  ~LumoCSGenUXOperationSemanticsProcessor() override;

  // The processor of the object's single child under key (borrowed from
  // manager); E_FAIL when any link is missing or it is not a T.
  template <class T>
  HRESULT GetChildProcessor(LumoCSGenUXSemanticsProcessorManager& manager, const QORUnicodeString& key,
                            T*& processor) const {
    LumoCSGenUXBaseSemanticsObject* child = nullptr;
    if (!Object() || FAILED(Object()->GetSingleAttribute(key, child))) return E_FAIL;
    auto* computable = dynamic_cast<LumoCSGenUXComputableSemanticsObject*>(child);
    LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
    if (!computable || FAILED(manager.GetProcessor(computable, found))) return E_FAIL;
    processor = dynamic_cast<T*>(found);
    return processor ? S_OK : E_FAIL;
  }

 private:
  QORBody_var body_;
  std::unique_ptr<QORMathDirection> direction_;
  bool computingBody_ = false;
};
