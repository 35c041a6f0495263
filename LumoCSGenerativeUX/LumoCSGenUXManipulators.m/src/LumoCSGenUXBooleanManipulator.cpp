/*
 * Names a manipulator for booleans and adds no state here: its JSON is exactly what the base class
 * writes.
 */
#include "LumoCSGenUXBooleanManipulator.h"

LumoCSGenUXBooleanManipulator::LumoCSGenUXBooleanManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXBooleanManipulator")) {}

LumoCSGenUXBooleanManipulator::~LumoCSGenUXBooleanManipulator() = default;

HRESULT LumoCSGenUXBooleanManipulator::Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) {
  return LumoCSGenUXBaseManipulator::Serialize(parameters, output);
}
