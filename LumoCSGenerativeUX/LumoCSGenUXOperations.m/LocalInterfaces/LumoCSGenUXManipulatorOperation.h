// Gives the client the interactive manipulators of model objects: for each
// requested object, the JSON of every manipulator its builder makes for the
// desired data, tagged with the object it belongs to.
#pragma once

#include "BrelOperations.h"

class LumoCSGenUXManipulatorOperation : public BrelReadOnlyOperation {
 public:
  static constexpr const char* kName = "LumoCSGenUXManipulatorOperation";

  explicit LumoCSGenUXManipulatorOperation(Ovn::Node& node);

  // Writes "manipulators", one JSON text per manipulator, and returns S_OK;
  // a message that cannot be read or answered only adds nothing. E_FAIL,
  // with nothing written, when the modeler has no model-object loader.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;
};
