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
  serviceErrors_ = std::make_unique<OrrinSessionErrorMgr>();
  _status = OrrinSessionEngItemServices::GetAttributes(paths_, request_, answers_, serviceErrors_.get());
  if (serviceErrors_->HasErrors()) _errorMgr = std::move(serviceErrors_);
  return _status;
}

HRESULT OrrinSessionGetAttributes::ProcessOutput(Ovn::Parameters& out) {
  // Written aside and handed out whole: a status without its answers would
  // tell the client that there are none.
  Ovn::Parameters staged(out);
  JSON::JOStream result;
  result.Add("status_get_attributes", SUCCEEDED(_status));
  HRESULT r = Serialize(result.Stringify(), staged);
  if (SUCCEEDED(r) && !answers_.empty()) r = staged.WriteStringArray("attributes", answers_);
  if (SUCCEEDED(r)) out = std::move(staged);
  return r;
}
