/*
 * Command that passes an owner path and the client's request string to the reorder services, and
 * answers with a status that is true only for S_OK.
 */
#include "OrrinEngReorder.h"

#include "JSONStreams.h"
#include "OrrinEngItemCommandInput.h"
#include "OrrinEngReorderServices.h"

OrrinEngReorder::OrrinEngReorder(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinEngReorder::~OrrinEngReorder() = default;

HRESULT OrrinEngReorder::ProcessInput(const Ovn::Parameters& in) {
  HRESULT hr = OrrinEngItemCommandInput::ReadSelectionPath(in, "owner", owner_);
  // An owner object without a path reads as S_OK, so the null test is what refuses it.
  if (FAILED(hr) || !owner_) hr = E_FAIL;
  in.ReadString("param_input", request_);
  return hr;
}

HRESULT OrrinEngReorder::DoExecute() {
  _status = OrrinEngReorderServices::Reorder(owner_.get(), request_);
  return _status;
}

HRESULT OrrinEngReorder::ProcessOutput(Ovn::Parameters& out) {
  owner_.reset();
  JSON::JOStream result;
  result.Add("status_reorder", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
