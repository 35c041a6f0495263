/*
 * Starts a new local-save session or restores the saved one, as the required input flag says, and
 * reports the outcome. Only the restore branch fills bSessionRestored_ and the root ids, which the
 * output step reads.
 */
#include "OrrinSessionRestore.h"

#include "OrrinSessionCommandInput.h"
#include "OrrinSessionLocalSaveServices.h"

OrrinSessionRestore::OrrinSessionRestore(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionRestore::ProcessInput(const Ovn::Parameters& in) {
  JSON::JIStream json;
  bool read = false;
  RETURN_IF_FAILED(OrrinReadParamInput(*this, in, json, read));
  if (!json.Exist("_bNewSession")) return OrrinReportMissingKey("_bNewSession");
  bNewSession_ = json.ReadBoolean("_bNewSession");
  return S_OK;
}

HRESULT OrrinSessionRestore::DoExecute() {
  // Both branches report into the same collector.
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  if (!bNewSession_)
    _status =
        OrrinSessionLocalSaveServices::RestoreSession(bSessionRestored_, rootPhysicalIds_, _errorMgr.get());
  else
    _status = OrrinSessionLocalSaveServices::NewSession(_errorMgr.get());
  return _status;
}

HRESULT OrrinSessionRestore::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_restore", _status == S_OK);
  // Stays false for a new session, so the root ids are then left out of the answer.
  result.Add("bSessionRestored", bSessionRestored_);
  if (bSessionRestored_) result.Add("vRootPhysicalIds", rootPhysicalIds_);
  return Serialize(result.Stringify(), out);
}
