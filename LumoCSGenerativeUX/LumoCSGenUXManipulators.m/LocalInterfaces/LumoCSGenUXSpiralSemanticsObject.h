// The spiral kind: an ordinary curve, or a spiral along a "direction" given
// by two "radii" around a "center" on a planar "support" (mode 8) or by an
// "origin", a "pitch" and an "orientation" (mode 9). It places length
// handles for the radii or the pitch. It has no processor.
#pragma once

#include "LumoCSGenUXCurveSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSpiralSemanticsObject : public LumoCSGenUXCurveSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString DIRECTION;
    QORUnicodeString NB_TURNS;
    QORUnicodeString CENTER;
    QORUnicodeString PITCH;
    QORUnicodeString RADII;
    QORUnicodeString IS_TRIGONOMETRIC;
  };
  static const Keys Vocabulary;

  // Type "spiral".
  LumoCSGenUXSpiralSemanticsObject();
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXSpiralSemanticsObject() override;
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};
