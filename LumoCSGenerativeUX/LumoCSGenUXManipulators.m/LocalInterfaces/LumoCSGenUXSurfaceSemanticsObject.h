// The surface kind: two-dimensional geometry, given like any geometry, with
// its own reference surface in mode 4. Its processor is the geometry
// processor unchanged.
#pragma once

#include "LumoCSGenUXGeometrySemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSurfaceSemanticsObject
    : public LumoCSGenUXGeometrySemanticsObject {
 public:
  // Type "surface".
  LumoCSGenUXSurfaceSemanticsObject();

  // Mode 4: a "reference" surface (required), then "origin", "orientation"
  // and "isInfinite"; S_OK when at least one of the last three was read.
  // The keys read so far stay on failure.
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // "translation", "rotation", "transformation", "division", "sweep",
  // "offset".
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;

 protected:
  ~LumoCSGenUXSurfaceSemanticsObject() override;
};

// Every value of a surface is computed as for any geometry.
class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSurfaceSemanticsProcessor
    : public LumoCSGenUXGeometrySemanticsProcessor {
 public:
  LumoCSGenUXSurfaceSemanticsProcessor();

 protected:
  ~LumoCSGenUXSurfaceSemanticsProcessor() override;
};
