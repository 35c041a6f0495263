/*
 * Passes the paths of the client's selections and the expand flag to the refresh services and
 * writes one JSON boolean from the code they return.
 */
#include "OrrinSessionRefresh.h"

#include "OrrinSessionRefreshServices.h"
#include "OrrinSessionSelectionInput.h"

OrrinSessionRefresh::OrrinSessionRefresh(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionRefresh::ProcessInput(const Ovn::Parameters& in) {
  int withoutPath = 0;
  // Selections that cannot be read designate nothing to refresh.
  OrrinReadSelectionPaths(in, "selections", paths_, withoutPath);
  const HRESULT hr = in.ReadBool("bExpandAll", bExpandAll_);
  if (SUCCEEDED(hr)) return hr;
  // A flag that cannot be read means no expansion and does not fail the command.
  bExpandAll_ = false;
  return S_OK;
}

HRESULT OrrinSessionRefresh::DoExecute() {
  _status = OrrinSessionRefreshServices::Refresh(paths_, bExpandAll_);
  return _status;
}

HRESULT OrrinSessionRefresh::ProcessOutput(Ovn::Parameters& out) {
  // The paths are let go once the work is done.
  paths_.clear();
  JSON::JOStream result;
  result.Add("status_refresh", _status == S_OK);
  return Serialize(result.Stringify(), out);
}
