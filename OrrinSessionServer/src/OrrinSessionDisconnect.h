// Disconnects the connected PLM provider ("PLM1" first, else "TST"), closing
// the session's model first.
#pragma once

#include "OrrinReadOnlyOperation.h"

class OrrinSessionDisconnect : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionDisconnect";
  explicit OrrinSessionDisconnect(Ovn::Node& node);

  // S_OK when no provider is connected; else the disconnection's code.
  HRESULT DoExecute() override;
  // {"status_disconnect": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
};
