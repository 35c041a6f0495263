// The plane kind: a plane given like any geometry, by a reference plane with
// a new origin or orientation (mode 4), or in place by an origin and a
// normal (mode 6) or an origin and two directions (mode 7). Its body is a
// skin of the plane; it places no handle of its own.
#pragma once

#include "LumoCSGenUXGeometrySemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPlaneSemanticsObject
    : public LumoCSGenUXGeometrySemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString NORMAL;
    QORUnicodeString DIRECTION_U;
    QORUnicodeString DIRECTION_V;
  };
  static const Keys Vocabulary;

  // Type "plane".
  LumoCSGenUXPlaneSemanticsObject();

  // The structure forms, then "origin" with "normal" or with "directionU"
  // and "directionV". E_FAIL (mode unset) when none fits.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // Mode 4: a "reference" plane, with "origin" or "orientation" or both.
  HRESULT ParseOwnParameters(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  HRESULT GetOperationTypes(std::vector<QORUnicodeString>& types) const override;

  // Reads the plane under key into owner's single attribute key; as
  // LumoCSGenUXPointSemanticsObject::ParsePointAttribute.
  static HRESULT ParsePlaneAttribute(LumoCSGenUXSemanticsParser& parser, const JSON::JIStream& stream,
                                     const QORUnicodeString& key, LumoCSGenUXBaseSemanticsObject& owner);

 protected:
  ~LumoCSGenUXPlaneSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXPlaneSemanticsProcessor
    : public LumoCSGenUXGeometrySemanticsProcessor {
 public:
  LumoCSGenUXPlaneSemanticsProcessor();

  // Modes 6 and 7: a skin of the plane; below: the geometry's body.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // Modes 6 and 7: from the origin's centre and the vectors (U and V must be
  // orthogonal); below: the geometry's plane.
  HRESULT ComputePlane(QORMathPlane& plane, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // A plane is planar whatever its body: S_OK, true.
  HRESULT IsPlanar(bool& planar, LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXPlaneSemanticsProcessor() override;
};
