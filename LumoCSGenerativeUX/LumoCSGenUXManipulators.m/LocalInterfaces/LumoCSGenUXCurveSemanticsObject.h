// The curve kind: one-dimensional geometry, given like any geometry, and the
// base of the line, circle, conic, polygon and spiral kinds, which store
// their "support" and "passingPoints" children here. Its processor is the
// geometry processor unchanged.
#pragma once

#include "LumoCSGenUXGeometrySemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXCurveSemanticsObject
    : public LumoCSGenUXGeometrySemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString SUPPORT;
    QORUnicodeString PASSING_POINTS;
  };
  static const Keys Vocabulary;

  // Type "curve".
  LumoCSGenUXCurveSemanticsObject();

  // The structure forms (modes 1 to 5); the derived kinds read their own
  // forms when this fails. E_FAIL, mode unset, when none fits.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // Appends "line", "circle", "conic", "polygon", "spiral" and "axis".
  HRESULT GetCompatibleTypes(std::vector<QORUnicodeString>& types) const override;
  // Mode 4: a "reference" curve (required), then "origin", "orientation"
  // and "isInfinite"; S_OK when at least one of the last three was read.
  // The keys read so far stay on failure.
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

  // The child "support" (borrowed, may be null); E_FAIL when absent.
  HRESULT GetSupportAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;
  // Appends the "passingPoints" children in list order (borrowed, null
  // entries included); E_FAIL, nothing appended, when the key is absent.
  HRESULT GetPassingPointsAttribute(std::vector<LumoCSGenUXBaseSemanticsObject*>& children) const;

  // Reads the surface under key into owner's single attribute key: S_OK at
  // once when owner has key; E_FAIL when the stream lacks it, the surface
  // does not parse or key is taken (nothing stored).
  static HRESULT ParseSurfaceAttribute(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                                       const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject& owner);

 protected:
  LumoCSGenUXCurveSemanticsObject(QORUnicodeString type, int subType);
  ~LumoCSGenUXCurveSemanticsObject() override;
};

// Every value of a curve is computed as for any geometry.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXCurveSemanticsProcessor
    : public LumoCSGenUXGeometrySemanticsProcessor {
 public:
  LumoCSGenUXCurveSemanticsProcessor();

 protected:
  ~LumoCSGenUXCurveSemanticsProcessor() override;
};
