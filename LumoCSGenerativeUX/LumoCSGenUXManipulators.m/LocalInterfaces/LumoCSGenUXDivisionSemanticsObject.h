// The "division" operation: the geometry under "geometry" split by the
// "profile", keeping the side that the boolean "polarity" chooses. It places
// an alternative chooser between the two sides.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXDivisionSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString NUMBERS;
    QORUnicodeString PROFILE;
    QORUnicodeString POLARITY;
  };
  static const Keys Vocabulary;

  // Type "division".
  LumoCSGenUXDivisionSemanticsObject();

  // "geometry", then three "numbers" (mode 2) or a "profile" with an
  // optional "polarity" (mode 1). E_FAIL (mode unset) otherwise.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXDivisionSemanticsObject() override;
  // Mode 1: one alternative chooser over "polarity", with a position at the
  // centre of each side that could be made; S_OK even when nothing is
  // built. E_FAIL in other modes.
  HRESULT BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                    const std::vector<QORUnicodeString>& names,
                                    std::vector<LumoCSGenUXBaseManipulator*>& out) override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXDivisionSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXDivisionSemanticsProcessor();

  // Mode 1: the side that "polarity" keeps. E_FAIL (body untouched)
  // otherwise.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // The side of polarity, computed once. E_FAIL (body untouched) when it
  // cannot be made.
  HRESULT GetBodyForPolarity(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager, bool polarity);
  // The side of polarity, made now. E_FAIL (body untouched) without both
  // bodies, for a profile of a volume, a pair of dimensions the split
  // operators do not take, or a modeler error.
  HRESULT ComputeDivisionBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager,
                              bool polarity);

 protected:
  ~LumoCSGenUXDivisionSemanticsProcessor() override;

 private:
  QORBody_var bodyTrue_;
  QORBody_var bodyFalse_;
};
