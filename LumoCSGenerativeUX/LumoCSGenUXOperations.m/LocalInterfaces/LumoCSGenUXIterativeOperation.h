// The generic iterative command: Begin, Do and End each hand the request's
// contexts to their modelers' integrations with their own step. Nothing is
// kept between the steps; what must persist is the modeler's business.
#pragma once

#include "BrelOperations.h"

class LumoCSGenUXIterativeOperation : public BrelIterativeOperation {
 public:
  static constexpr const char* kName = "LumoCSGenUXIterativeOperation";

  // node must outlive the operation: the modelers are handed it.
  LumoCSGenUXIterativeOperation(Ovn::Node& node, QORUnicodeString name);

  // Each always S_OK; per-context failures show only in the answer.
  HRESULT Begin(const Ovn::Parameters& in, Ovn::Parameters& out) override;
  HRESULT Do(const Ovn::Parameters& in, Ovn::Parameters& out) override;
  // Writes no answer: out is left as it is.
  HRESULT End(const Ovn::Parameters& in, Ovn::Parameters& out) override;

 private:
  Ovn::Node& node_;
};
