// The line kind: a straight segment from a "start" to an "end" point (mode
// 8) or from a "point" along a "direction" (mode 9), lengthened or
// shortened at its two ends by two "offsets", each with its length handle.
// On a curve support a line is the piece of the curve between its points,
// on a surface support the geodesic between them. Its processor builds the
// segment of mode 8.
#pragma once

#include "LumoCSGenUXCurveSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXLineSemanticsObject : public LumoCSGenUXCurveSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString START;
    QORUnicodeString END;
    QORUnicodeString POINT;
    QORUnicodeString DIRECTION;
    QORUnicodeString IS_GEODESIC;
    QORUnicodeString OFFSETS;
  };
  static const Keys Vocabulary;

  // Type "line".
  LumoCSGenUXLineSemanticsObject();

  // The curve forms, then "point" and "direction" (9) or "start" and "end"
  // (8), with at most two "offsets". E_FAIL (mode unset) when none fits.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXLineSemanticsObject() override;
  // One length handle per offset driven by an input. E_FAIL without
  // "offsets".
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXLineSemanticsProcessor
    : public LumoCSGenUXCurveSemanticsProcessor {
 public:
  LumoCSGenUXLineSemanticsProcessor();
  // Mode 8: the segment between the two points with the offsets applied, or
  // on a support the piece of its curve or the geodesic between them.
  // E_FAIL for every other mode.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXLineSemanticsProcessor() override;
};
