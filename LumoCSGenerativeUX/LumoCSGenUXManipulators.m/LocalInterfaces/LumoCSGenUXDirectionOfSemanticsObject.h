// The "directionOf" operation: the direction of a straight curve or the
// normal of a plane under "geometry", and a straight wire that shows it
// from the line's or plane's origin. It places no handle.
#pragma once

#include "LumoCSGenUXOperationSemanticsObject.h"
#include "QORMathPoint.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXDirectionOfSemanticsObject
    : public LumoCSGenUXOperationSemanticsObject {
 public:
  // Type "directionOf".
  LumoCSGenUXDirectionOfSemanticsObject();

  // "geometry"; E_FAIL (mode unset) when it does not parse, else mode 1.
  HRESULT Parse(const JSON::JIStream& stream, LumoCSGenUXSemanticsParser& parser) override;

 protected:
  ~LumoCSGenUXDirectionOfSemanticsObject() override;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXDirectionOfSemanticsProcessor
    : public LumoCSGenUXOperationSemanticsProcessor {
 public:
  LumoCSGenUXDirectionOfSemanticsProcessor();

  // A straight wire from the geometry's origin along its direction. S_OK as
  // soon as the direction is known, even when no wire could be made (body
  // then stays null).
  HRESULT ComputeBody(QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager) override;
  // The line's direction of a straight curve, else the normal of a plane,
  // reversed with the geometry. E_FAIL (direction untouched) otherwise.
  HRESULT ComputeDirection(QORMathDirection& direction,
                           LumoCSGenUXSemanticsProcessorManager& manager) override;

  // A unit copy of vector: kept when its squared length is exactly 1,
  // (1, 0, 0) when it is 0.
  static QORMathDirection Normalized(const QORMathVector& vector);
  // A straight wire of factory from point along direction, as long as an
  // unbounded geometry is shown; null when it cannot be made.
  static QORBody_var MakeLineWire(const QORGeoFactory_var& factory, const QORMathPoint& point,
                                  const QORMathDirection& direction);

 protected:
  ~LumoCSGenUXDirectionOfSemanticsProcessor() override;

 private:
  HRESULT ComputeDirectionAndPoint(QORMathDirection& direction, QORMathPoint& point,
                                   LumoCSGenUXSemanticsProcessorManager& manager);
};
