// The offset kind: a "geometry" moved along its normal by a "length" or two
// "lengths", with a length handle for each. It has no processor.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXOffsetSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString LENGTH;
    QORUnicodeString LENGTHS;
    QORUnicodeString ORIENTATION;
    QORUnicodeString IS_SWEEPING;
  };
  static const Keys Vocabulary;

  // Type "offset".
  LumoCSGenUXOffsetSemanticsObject();
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXOffsetSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};

// The sweep kind: a "profile" curve moved along a "guide" curve, with an
// optional "reference" surface. It places no handle of its own and has no
// processor.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSweepSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString PROFILE;
    QORUnicodeString GUIDE;
    QORUnicodeString REFERENCE;
    QORUnicodeString MOVE_PROFILE;
  };
  static const Keys Vocabulary;

  // Type "sweep".
  LumoCSGenUXSweepSemanticsObject();
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXSweepSemanticsObject() override;
};
