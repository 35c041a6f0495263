// The translation kind: a "geometry" moved by a "vector" (mode 2), from an
// "origin" to a "destination" point (mode 3), or along a "direction" by a
// "length" or two "lengths" (mode 1). It places an axis-system handle for
// the vector and length handles along the direction. It has no processor.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXTranslationSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString ORIGIN;
    QORUnicodeString DESTINATION;
    QORUnicodeString VECTOR;
    QORUnicodeString DIRECTION;
    QORUnicodeString LENGTH;
    QORUnicodeString LENGTHS;
    QORUnicodeString ORIENTATION;
    QORUnicodeString IS_SWEEPING;
  };
  static const Keys Vocabulary;

  // Type "translation".
  LumoCSGenUXTranslationSemanticsObject();
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXTranslationSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};
