// The "crossProduct" operation: the unit cross product of the vectors
// under "firstVector" and "secondVector". It has no body and places no
// handle.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXCrossProductSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString FIRST_VECTOR;
    QORUnicodeString SECOND_VECTOR;
  };
  static const Keys Vocabulary;

  // Type "crossProduct".
  LumoCSGenUXCrossProductSemanticsObject();

  // "firstVector" then "secondVector"; E_FAIL (mode unset) when either does
  // not parse, else mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXCrossProductSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXCrossProductSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXCrossProductSemanticsProcessor();

  // first x second, made unit ((1, 0, 0) for parallel vectors). E_FAIL
  // (direction untouched) when either vector has no value.
  HRESULT ComputeDirection(QORMathDirection& direction,
                           LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXCrossProductSemanticsProcessor() override;
};
