/*
 * Saves the session's objects through the open and save services, collecting their errors, and
 * writes one JSON boolean.
 */
#include "OrrinSessionSave.h"

#include "OrrinEngOpenSaveServices.h"

OrrinSessionSave::OrrinSessionSave(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

HRESULT OrrinSessionSave::DoExecute() {
  // Until the service answers, the kept status is a failure.
  _status = E_FAIL;
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  _status = OrrinEngOpenSaveServices::SavePLMObjects(_errorMgr.get());
  return _status;
}

HRESULT OrrinSessionSave::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_save", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
