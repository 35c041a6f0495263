// An angle handle: an arc around a rotation axis through a centre, drawn at a
// radius from a polar axis, whose current angle is its value. Data type
// "Angle"; its result is an angle result.
#pragma once

#include "LumoCSGenUXBaseManipulator.h"
#include "QORMathDirection.h"
#include "QORMathPoint.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXRotationManipulator : public LumoCSGenUXBaseManipulator {
 public:
  // Centre (0, 0, 0), both axes (1, 0, 0), orientation 1, radius and value 0.
  LumoCSGenUXRotationManipulator();
  ~LumoCSGenUXRotationManipulator() override;

  // The base keys, then "center", "rotationAxis", "polarAxis",
  // "orientation", "radius", "dataValue" and "value".
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
  // A LumoCSGenUXAngleSemanticsResults.
  std::shared_ptr<LumoCSGenUXBaseSemanticsResults> GetResults() override;

  // All return S_OK.
  HRESULT SetCenter(const QORMathPoint& center);
  HRESULT GetCenter(QORMathPoint& center) const;
  HRESULT SetRotationAxis(const QORMathDirection& axis);
  HRESULT GetRotationAxis(QORMathDirection& axis) const;
  HRESULT SetPolarAxis(const QORMathDirection& axis);
  HRESULT GetPolarAxis(QORMathDirection& axis) const;
  HRESULT SetOrientation(unsigned char orientation);
  HRESULT GetOrientation(unsigned char& orientation) const;
  HRESULT SetRadius(double radius);
  HRESULT GetRadius(double& radius) const;
  HRESULT SetValue(double value);
  HRESULT GetValue(double& value) const;

 private:
  QORMathPoint center_;
  QORMathDirection rotationAxis_;
  QORMathDirection polarAxis_;
  unsigned char orientation_ = 1;
  double radius_ = 0;
  double value_ = 0;
};
