/*
 * Disconnects the provider found connected and reports success as a bool taken from _status.
 */
#include "OrrinSessionDisconnect.h"

#include "OrrinEngConnectServices.h"

OrrinSessionDisconnect::OrrinSessionDisconnect(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionDisconnect::DoExecute() {
  _status = S_OK;
  // One run disconnects at most one provider: if both were connected, "TST" would stay. With none,
  // the S_OK set above stands.
  if (OrrinEngConnectServices::IsConnected("PLM1"))
    _status = OrrinEngConnectServices::Disconnect("PLM1");
  else if (OrrinEngConnectServices::IsConnected("TST"))
    _status = OrrinEngConnectServices::Disconnect("TST");
  return _status;
}

HRESULT OrrinSessionDisconnect::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_disconnect", SUCCEEDED(_status));
  return Serialize(result.Stringify(), out);
}
