/*
 * Asks the open and save services for the session's modified flag and writes it as one JSON
 * boolean.
 */
#include "OrrinSessionIsModified.h"

#include "OrrinEngOpenSaveServices.h"

OrrinSessionIsModified::OrrinSessionIsModified(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionIsModified::DoExecute() {
  _status = OrrinEngOpenSaveServices::IsSessionModified(modified_);
  return _status;
}

HRESULT OrrinSessionIsModified::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // False also when the query gave another code than S_OK.
  result.Add("status_isModified", _status == S_OK && modified_);
  return Serialize(result.Stringify(), out);
}
