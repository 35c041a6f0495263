// The polygon kind: a curve given by its "center" and a "radius" (mode 8)
// or a "passingPoint" (mode 9), optionally on a support plane, with a
// number of sides and a star ratio. By a radius it places a radius handle
// at its centre. Its processor is the curve processor's.
#pragma once

#include "LumoCSGenUXCurveSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPolygonSemanticsObject : public LumoCSGenUXCurveSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString CENTER;
    QORUnicodeString NB_SIDES;
    QORUnicodeString STAR_RATIO;
    QORUnicodeString PASSING_POINT;
    QORUnicodeString RADIUS;
  };
  static const Keys Vocabulary;

  // Type "polygon".
  LumoCSGenUXPolygonSemanticsObject();

  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXPolygonSemanticsObject() override;
  // Mode 8 only: one "Radius" handle when the radius is driven by an input.
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPolygonSemanticsProcessor
    : public LumoCSGenUXCurveSemanticsProcessor {
 public:
  LumoCSGenUXPolygonSemanticsProcessor();

 protected:
  ~LumoCSGenUXPolygonSemanticsProcessor() override;
};
