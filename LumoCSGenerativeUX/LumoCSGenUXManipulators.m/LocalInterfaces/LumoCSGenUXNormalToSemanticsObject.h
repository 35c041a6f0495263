// The "normalTo" operation: the straight line normal to the support under
// "geometry" at the point under "point", made by the modeler's basic body
// factory, and its direction. It places no handle.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"

class LumoCSGenUXGeometrySemanticsProcessor;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXNormalToSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  struct LUMO_GENUX_MANIPULATORS_API Keys {
    QORUnicodeString POINT;
  };
  static const Keys Vocabulary;

  // Type "normalTo".
  LumoCSGenUXNormalToSemanticsObject();

  // "geometry" then "point"; E_FAIL (mode unset) when either does not
  // parse, else mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;
  // The "point" child (borrowed); E_FAIL when absent.
  HRESULT GetPointAttribute(LumoCSGenUXBaseSemanticsObject*& child) const;

  // The parse shared with "tangentTo".
  static HRESULT ParseGeometryAndPoint(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser,
                                       LumoCSGenUXBaseSemanticsObject& owner);

 protected:
  ~LumoCSGenUXNormalToSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXNormalToSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXNormalToSemanticsProcessor();

  // The normal line at the point. E_FAIL (body untouched) without both
  // bodies or when the modeler cannot make it.
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // The direction of that line as made (its orientation is not applied).
  // E_FAIL (direction untouched) without a straight line body.
  HRESULT ComputeDirection(QORMathDirection& direction,
                           LumoCSGenUXSemanticsProcessorManager& manager) override;

  // The line of kind (1 normal, 0 tangent) through the body of point on
  // the body of support, made by support's basic body factory. A modeler
  // error leaves no body behind. E_FAIL (body untouched) on any failure.
  static HRESULT CreateSupportLine(LumoCSGenUXGeometrySemanticsProcessor* point,
                                   LumoCSGenUXGeometrySemanticsProcessor* support, int kind,
                                   LumoCSGenUXSemanticsProcessorManager& manager, QORBody_var& body);
  // The direction of the straight line that is body's first curve.
  static HRESULT GetLineDirection(const QORBody_var& body, QORMathDirection& direction);

 protected:
  ~LumoCSGenUXNormalToSemanticsProcessor() override;
};
