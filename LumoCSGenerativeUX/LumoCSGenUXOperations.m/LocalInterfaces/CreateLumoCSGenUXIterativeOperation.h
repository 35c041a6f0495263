// Starts the editing of one model object: the modeler named in the request
// creates it in the part container of the client's context node, or finds it
// by its UUID; its integration is initialised from the request and answers
// with the object's serialisation. The iterative operation runs the steps
// that follow.
#pragma once

#include "BrelOperations.h"

class CreateLumoCSGenUXIterativeOperation : public BrelBasicOperation {
 public:
  static constexpr const char* kName = "CreateLumoCSGenUXIterativeOperation";

  // node must outlive the operation: the modeler is handed it.
  CreateLumoCSGenUXIterativeOperation(Ovn::Node& node, QORUnicodeString name);

  // S_OK when the object has an integration, which answered under
  // "dataByContext" (with the request's "contextID" added last). E_FAIL, with
  // nothing written, when the context node has no part container, the one
  // context is empty or not JSON, or the modeler offers no factory (to
  // create) or loader (to find); E_FAIL with only the "contextID" answered
  // when no object or no integration came of it. The array read's failure
  // code when "dataByContext" cannot be read; S_OK with nothing written when
  // it does not hold exactly one context.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;

 private:
  Ovn::Node& node_;
};
