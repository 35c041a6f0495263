// The generic one-shot command: each context of the request's
// "dataByContext" goes to its modeler's integration with the execute step,
// and the integrations' answers come back under the same parameter.
#pragma once

#include "BrelOperations.h"

class LumoCSGenUXBasicOperation : public BrelBasicOperation {
 public:
  static constexpr const char* kName = "LumoCSGenUXBasicOperation";

  // node must outlive the operation: the modelers are handed it.
  LumoCSGenUXBasicOperation(Ovn::Node& node, QORUnicodeString name);

  // Always S_OK; per-context failures show only in the answer.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;

 private:
  Ovn::Node& node_;
};
