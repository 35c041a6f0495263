#include "OrrinSessionGetAttributes.h"

#include "OrrinSessionEngItemServices.h"
#include "OrrinSessionSelectionInput.h"

OrrinSessionGetAttributes::OrrinSessionGetAttributes(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionGetAttributes::ProcessInput(const Ovn::Parameters& in) {
  // An absent request reads as no request: every selection then fails.
  in.ReadString("attributes", request_);
  int withoutPath = 0;
  const HRESULT hr = OrrinReadSelectionPaths(in, "selections", paths_, withoutPath);
  if (withoutPath > 0) return E_FAIL;
  return hr;
}

HRESULT OrrinSessionGetAttributes::DoExecute() {
  _status = OrrinSessionEngItemServices::GetAttributes(paths_, request_, answers_);
  return _status;
}

HRESULT OrrinSessionGetAttributes::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_get_attributes", SUCCEEDED(_status));
  HRESULT r = Serialize(result.Stringify(), out);
  if (SUCCEEDED(r) && !answers_.empty()) r = out.WriteStringArray("attributes", answers_);
  return r;
}
