/*
 * Reads the connection texts into members, picks the provider by tenant and reports a single bool.
 * The work step relies on the members filled by the input step, and _status carries its outcome to
 * the output.
 */
#include "OrrinSessionConnect.h"

#include <algorithm>
#include <cctype>

#include "OrrinEngConnectServices.h"
#include "OrrinSessionCommandInput.h"

OrrinSessionConnect::OrrinSessionConnect(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionConnect::ProcessInput(const Ovn::Parameters& in) {
  JSON::JIStream json;
  bool read = false;
  HRESULT hr = OrrinReadParamInput(*this, in, json, read);
  // With no text the members stay empty, so DoExecute finds neither ticket nor URL and gives
  // E_FAIL.
  if (FAILED(hr) || !read) return hr;
  // Both keys are checked, so the client learns of both at once.
  if (!json.Exist("_urlVaultra")) hr = OrrinReportMissingKey("_urlVaultra");
  if (!json.Exist("_loginTicket")) hr = OrrinReportMissingKey("_loginTicket");
  if (FAILED(hr)) return hr;
  url_ = json.ReadString("_urlVaultra");
  loginTicket_ = json.ReadString("_loginTicket");
  tenant_ = json.ReadString("_tenant");
  portivaUrl_ = json.ReadString("_portivaUrl");
  securityContext_ = json.ReadString("_securityContext");
  return hr;
}

HRESULT OrrinSessionConnect::DoExecute() {
  _status = S_OK;
  _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  std::string& tenant = tenant_.str();
  // Changes tenant_ itself through the reference: "tst" selects the test provider, and Connect
  // receives the upper-case name. The unsigned char parameter matters, as toupper is undefined for
  // negative values.
  std::transform(tenant.begin(), tenant.end(), tenant.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  bool success = false;
  if (tenant == "TST") {
    success = SUCCEEDED(OrrinEngConnectServices::ConnectTst(loginTicket_, url_));
  } else if (!loginTicket_.IsEmpty() && !url_.IsEmpty()) {
    success = SUCCEEDED(
        OrrinEngConnectServices::Connect(loginTicket_, url_, tenant_, portivaUrl_, _errorMgr.get()));
    // The switch acts on the "PLM1" connection, so it must follow it; its failure fails the whole
    // command.
    if (success && !securityContext_.IsEmpty())
      success = SUCCEEDED(OrrinEngConnectServices::SwitchSecurityContext("PLM1", securityContext_));
  }
  _status = success ? S_OK : E_FAIL;
  return _status;
}

HRESULT OrrinSessionConnect::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_connect", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
