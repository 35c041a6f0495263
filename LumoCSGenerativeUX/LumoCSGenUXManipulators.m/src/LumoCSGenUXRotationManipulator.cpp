/*
 * Holds the state of an angle handle: centre, rotation axis, polar axis, orientation, radius and
 * value. Setters store their argument unchecked and return S_OK, so ranges and the fit between the
 * two axes are up to the caller. The stored state leaves in two forms, as members added to a JSON
 * stream by Serialize and as a newly allocated results object from GetResults. A new field has to
 * be added to both to show up in both.
 */
#include "LumoCSGenUXRotationManipulator.h"

#include "JSONStreams.h"
#include "LumoCSGenUXAngleSemanticsResults.h"
#include "LumoCSGenUXManipulatorJSON.h"

using namespace LumoCSGenUXManipulatorJSON;

LumoCSGenUXRotationManipulator::LumoCSGenUXRotationManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXRotationManipulator")) {}

LumoCSGenUXRotationManipulator::~LumoCSGenUXRotationManipulator() = default;

// The base class writes first, and its result is the one returned. The members below are added
// even when that result is a failure, so a failed call can still leave output in the stream.
HRESULT LumoCSGenUXRotationManipulator::Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) {
  const HRESULT hr = LumoCSGenUXBaseManipulator::Serialize(parameters, output);
  output.Add("center", PointObject(center_));
  output.Add("rotationAxis", PointObject(rotationAxis_));
  output.Add("polarAxis", PointObject(polarAxis_));
  AddFlag(output, "orientation", orientation_);
  output.Add("radius", radius_);
  // The same angle goes out under two keys: with value_ at 0.5, both "dataValue" and "value" read
  // 0.5.
  output.Add("dataValue", value_);
  output.Add("value", value_);
  return hr;
}

// Builds a snapshot: the fields are copied on this call, so a later SetValue does not change
// results already handed out.
std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXRotationManipulator::GetResults() {
  auto results = std::make_shared<LumoCSGenUXAngleSemanticsResults>();
  _UpdateResults(results);
  results->center = center_;
  results->rotationAxis = rotationAxis_;
  results->polarAxis = polarAxis_;
  // The stored byte becomes a bool here, so 1 and 255 both give true and 0 gives false.
  results->orientation = orientation_ != 0;
  results->radius = radius_;
  results->dataValue = value_;
  results->value = value_;
  // Set after _UpdateResults, so "angle" stands whatever that call put here.
  results->dataType = "angle";
  return results;
}

HRESULT LumoCSGenUXRotationManipulator::SetCenter(const QORMathPoint& center) {
  center_ = center;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::GetCenter(QORMathPoint& center) const {
  center = center_;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::SetRotationAxis(const QORMathDirection& axis) {
  rotationAxis_ = axis;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::GetRotationAxis(QORMathDirection& axis) const {
  axis = rotationAxis_;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::SetPolarAxis(const QORMathDirection& axis) {
  polarAxis_ = axis;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::GetPolarAxis(QORMathDirection& axis) const {
  axis = polarAxis_;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::SetOrientation(unsigned char orientation) {
  orientation_ = orientation;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::GetOrientation(unsigned char& orientation) const {
  orientation = orientation_;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::SetRadius(double radius) {
  radius_ = radius;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::GetRadius(double& radius) const {
  radius = radius_;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::SetValue(double value) {
  value_ = value;
  return S_OK;
}
HRESULT LumoCSGenUXRotationManipulator::GetValue(double& value) const {
  value = value_;
  return S_OK;
}
