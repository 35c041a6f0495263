// The generic read-only command: like the basic one, but the integrations
// are told the request is read-only, and it is never treated as interrupted.
#pragma once

#include "BrelOperations.h"

class LumoCSGenUXReadOnlyOperation : public BrelReadOnlyOperation {
 public:
  static constexpr const char* kName = "LumoCSGenUXReadOnlyOperation";

  // node must outlive the operation: the modelers are handed it.
  explicit LumoCSGenUXReadOnlyOperation(Ovn::Node& node);

  // Always S_OK; per-context failures show only in the answer.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;

 private:
  Ovn::Node& node_;
};
