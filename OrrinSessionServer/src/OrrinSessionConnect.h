// Connects the command server to a PLM provider: the server provider "PLM1"
// with a login ticket and the server's URL, or the test provider "TST" (user
// and password in the ticket, folder in the URL) when the tenant is "TST".
#pragma once

#include "OrrinReadOnlyOperation.h"

class OrrinSessionConnect : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionConnect";
  explicit OrrinSessionConnect(Ovn::Node& node);

  // "param_input": "_urlVaultra" and "_loginTicket" required, "_tenant",
  // "_portivaUrl", "_securityContext" optional. E_FAIL for a text that is not
  // JSON or lacks a required key; S_FALSE without "param_input".
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // S_OK when connected (and switched to the security context asked), else E_FAIL.
  HRESULT DoExecute() override;
  // {"status_connect": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORUnicodeString url_;
  QORUnicodeString tenant_;
  QORUnicodeString loginTicket_;
  QORUnicodeString portivaUrl_;
  QORUnicodeString securityContext_;
};
