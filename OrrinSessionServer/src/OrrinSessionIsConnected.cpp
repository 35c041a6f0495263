/*
 * Asks whether either provider is connected and writes the answer kept by the work step as one
 * JSON boolean.
 */
#include "OrrinSessionIsConnected.h"

#include "OrrinEngConnectServices.h"

OrrinSessionIsConnected::OrrinSessionIsConnected(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionIsConnected::DoExecute() {
  // The second provider is asked only when the first is not connected.
  connected_ = OrrinEngConnectServices::IsConnected("PLM1") || OrrinEngConnectServices::IsConnected("TST");
  return S_OK;
}

HRESULT OrrinSessionIsConnected::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  result.Add("status_isConnected", connected_);
  return Serialize(result.Stringify(), out);
}
