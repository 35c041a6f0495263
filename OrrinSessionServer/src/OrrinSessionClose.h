// Closes the session's models (both roots bags). The client must have removed
// the model from its scene first.
#pragma once

#include "OrrinBasicOperation.h"

class OrrinSessionClose : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionClose";
  explicit OrrinSessionClose(Ovn::Node& node);

  // OrrinEngOpenSaveServices::ClosePLMObjects' code; its contract failure
  // (scene still held) ends the command in Execute.
  HRESULT DoExecute() override;
  // {"status_close": true only for S_OK}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
};
