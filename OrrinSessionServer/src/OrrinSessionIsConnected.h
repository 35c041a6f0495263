// Tells whether a PLM provider ("PLM1" or "TST") is connected.
#pragma once

#include "OrrinReadOnlyOperation.h"

class OrrinSessionIsConnected : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionIsConnected";
  explicit OrrinSessionIsConnected(Ovn::Node& node);

  // Always S_OK; the answer is kept for the output.
  HRESULT DoExecute() override;
  // {"status_isConnected": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  bool connected_ = false;
};
