/*
 * Closes the session's models and carries the code to the output step in _status.
 */
#include "OrrinSessionClose.h"

#include "OrrinEngOpenSaveServices.h"

OrrinSessionClose::OrrinSessionClose(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

HRESULT OrrinSessionClose::DoExecute() {
  _status = OrrinEngOpenSaveServices::ClosePLMObjects();
  return _status;
}

HRESULT OrrinSessionClose::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // Stricter than SUCCEEDED: S_FALSE is reported as false.
  result.Add("status_close", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
