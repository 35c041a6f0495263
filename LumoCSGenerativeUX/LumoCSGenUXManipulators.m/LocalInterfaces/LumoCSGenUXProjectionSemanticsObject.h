// The projection kind: the "geometry" projected onto the "support". Its
// processor computes the projected body, which geometries given by the
// operation "projection" take as theirs.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXProjectionSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString SUPPORT;
  };
  static const Keys Vocabulary;

  // Type "projection".
  LumoCSGenUXProjectionSemanticsObject();

  // "geometry" and "support", both required; mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // The child "support" (borrowed, may be null); E_FAIL when absent.
  HRESULT GetSupportAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;

 protected:
  ~LumoCSGenUXProjectionSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXProjectionSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXProjectionSemanticsProcessor();
  // The geometry's body projected onto the support's body; E_FAIL when
  // either is missing or the modeler projects nothing.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXProjectionSemanticsProcessor() override;
};
