// The volume kind: three-dimensional geometry, given like any geometry, with
// its own reference volume and a required origin in mode 4. No processor
// computes a volume, so whatever asks for its value fails.
#pragma once

#include "LumoCSGenUXGeometrySemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXVolumeSemanticsObject
    : public LumoCSGenUXGeometrySemanticsObject {
 public:
  // Type "volume".
  LumoCSGenUXVolumeSemanticsObject();

  // Mode 4: a "reference" volume and an "origin", both required; the keys
  // read so far stay on failure.
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // "translation", "rotation", "transformation", "division", "offset".
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;

 protected:
  ~LumoCSGenUXVolumeSemanticsObject() override;
};
