// A handle with only the common data, for modelers outside this library that
// build their own flags. Its result is the base result, whose data type is
// the manipulator's own.
#pragma once

#include "LumoCSGenUXBaseManipulator.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBooleanManipulator : public LumoCSGenUXBaseManipulator {
 public:
  LumoCSGenUXBooleanManipulator();
  ~LumoCSGenUXBooleanManipulator() override;

  // The base keys only.
  HRESULT Serialize(const Ovn::Parameters& parameters, JSON::JOStream& output) override;
};
