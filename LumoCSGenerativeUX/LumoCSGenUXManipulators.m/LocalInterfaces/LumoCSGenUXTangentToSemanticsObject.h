// The "tangentTo" operation: as "normalTo", with the line tangent to the
// support at the point.
#pragma once

#include "LumoCSGenUXNormalToSemanticsObject.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXTangentToSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  // Type "tangentTo".
  LumoCSGenUXTangentToSemanticsObject();

  // "geometry" then "point"; E_FAIL (mode unset) when either does not
  // parse, else mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // The "point" child (borrowed); E_FAIL when absent.
  HRESULT GetPointAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;

 protected:
  ~LumoCSGenUXTangentToSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXTangentToSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXTangentToSemanticsProcessor();

  // The tangent line at the point; as the normal-to processor's.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  HRESULT ComputeDirection(QORMathDirection& direction,
                           LumoCSGenUXSemanticsProcessorManager& manager) override;

 protected:
  ~LumoCSGenUXTangentToSemanticsProcessor() override;
};
