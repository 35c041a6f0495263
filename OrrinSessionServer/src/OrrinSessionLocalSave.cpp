/*
 * Has the local save services write the save and reports the outcome as one JSON boolean, without
 * reading command input of its own.
 */
#include "OrrinSessionLocalSave.h"

#include "OrrinSessionLocalSaveServices.h"

OrrinSessionLocalSave::OrrinSessionLocalSave(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionLocalSave::DoExecute() {
  _status = OrrinSessionLocalSaveServices::ExecuteLocalSave();
  return _status;
}

HRESULT OrrinSessionLocalSave::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // S_FALSE counts as not saved.
  result.Add("status_local_save", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
