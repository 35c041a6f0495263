// The rotation kind: a "geometry" turned around an "axis" by an "angle" or
// two "angles". It places one angle handle per angle; its processor turns
// the geometry's body by the first angle.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXRotationSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString AXIS;
    QORUnicodeString ANGLE;
    QORUnicodeString ANGLES;
    QORUnicodeString ORIENTATION;
    QORUnicodeString IS_SWEEPING;
    QORUnicodeString IS_FULL;
  };
  static const Keys Vocabulary;

  // Type "rotation".
  LumoCSGenUXRotationSemanticsObject();
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXRotationSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXRotationSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXRotationSemanticsProcessor();
  // The geometry's body turned by the first angle around the axis line; no
  // body for a sweeping rotation or without an axis line.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXRotationSemanticsProcessor() override;
};
