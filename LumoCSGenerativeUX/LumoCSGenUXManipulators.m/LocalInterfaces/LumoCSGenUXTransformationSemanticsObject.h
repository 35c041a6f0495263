// The transformation kind: a "geometry" moved from the placement matrix
// "from" to the matrix "to". It places one axis-system handle per matrix.
// It has no processor.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXTransformationSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString FROM;
    QORUnicodeString TO;
  };
  static const Keys Vocabulary;

  // Type "transformation".
  LumoCSGenUXTransformationSemanticsObject();
  // "geometry", "from" and "to", all required; mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXTransformationSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};
