// The point kind: a point given like any geometry, by its coordinates
// ("position", a robot handle) or by its place on a support ("length",
// "lengths", "ratio", "ratios" with "support", a point-on-support handle).
//
// Modes 6 to 10 are the point's own: 6 "position", 7 "lengths", 8 "ratios",
// 9 "ratio", 10 "length".
#pragma once

#include "LumoCSGenUXGeometrySemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPointSemanticsObject
    : public LumoCSGenUXGeometrySemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString POSITION;
    QORUnicodeString LENGTHS;
    QORUnicodeString RATIOS;
    QORUnicodeString RATIO;
    QORUnicodeString LENGTH;
    QORUnicodeString SUPPORT;
  };
  static const Keys Vocabulary;

  // Type "point".
  LumoCSGenUXPointSemanticsObject();

  // The structure forms first, then the point's own; E_FAIL (mode unset)
  // when none fits.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // Mode 3: "value" and "defaultValue", each a point.
  HRESULT ParseValue(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;

  // Reads the point under key into owner's single attribute key. S_OK
  // without reading when owner has key already; E_FAIL (nothing stored)
  // when the stream lacks it or it does not parse.
  static HRESULT ParsePointAttribute(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                                     const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject& owner);

 protected:
  ~LumoCSGenUXPointSemanticsObject() override;
  // At most one handle: a robot for "position" over three distinct inputs,
  // a point-on-support handle for a point on a support. E_FAIL without a
  // mode of its own, its numbers, or a support with a processor.
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;

 private:
  HRESULT BuildOnSupport(LumoCSGenUXSemanticsProcessorManager& manager, int mode,
                         const std::vector<QORUnicodeString>& manipulated,
                         std::vector<QORUnicodeString> related, const std::vector<double>& values,
                         std::vector<LumoCSGenUXBaseManipulator*>& out);
};

// The point processor: the geometry processor's computations unchanged.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPointSemanticsProcessor
    : public LumoCSGenUXGeometrySemanticsProcessor {
 public:
  LumoCSGenUXPointSemanticsProcessor();

 protected:
  ~LumoCSGenUXPointSemanticsProcessor() override;
};
