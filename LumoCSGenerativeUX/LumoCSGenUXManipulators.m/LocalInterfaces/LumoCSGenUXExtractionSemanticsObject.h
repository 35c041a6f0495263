// The "extraction" operation: a point (a one-vertex body) or an axis (a
// straight wire) taken from the geometry under "geometry": its centre,
// gravity centre or characteristic point, a direction of its plane, or the
// tangent of its first curve at its centre. It places no handle.
#pragma once

#include <cstdint>

#include "LumoCSGenUXOperationSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXExtractionSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString POINT;
    QORUnicodeString DIRECTION;
  };
  static const Keys Vocabulary;

  // Type "extraction"; both kinds 0.
  LumoCSGenUXExtractionSemanticsObject();

  // "geometry", then the kinds from "point" ("center" 1, "origin" 2,
  // "middle" 3) and "direction" ("U" 1, "V" 2, "tangent" 3); another string
  // leaves a kind 0. Mode 1 for a point, 3 for a point and a direction, 2
  // for a direction alone; E_FAIL (mode unset) without "geometry" or kinds.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

  int32_t GetPointKind() const { return pointKind_; }
  int32_t GetDirectionKind() const { return directionKind_; }

 protected:
  ~LumoCSGenUXExtractionSemanticsObject() override;

 private:
  int32_t pointKind_ = 0;
  int32_t directionKind_ = 0;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXExtractionSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXExtractionSemanticsProcessor();

  // Mode 1: the one-vertex body at the point; modes 2 and 3: the straight
  // wire along the direction. E_FAIL (body untouched) otherwise.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // Mode 2 with the direction "U" or "V": that direction of the plane.
  // E_FAIL (direction untouched) otherwise.
  HRESULT ComputeDirection(QORMathDirection& direction,
                           LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXExtractionSemanticsProcessor() override;

 private:
  // The object, its mode, the geometry's processor and body.
  HRESULT Start(LumoCSGenUXSemanticsProcessorManager& manager, LumoCSGenUXExtractionSemanticsObject*& object,
                int& mode, class LumoCSGenUXGeometrySemanticsProcessor*& geometry, QORBody_var& body) const;
};
