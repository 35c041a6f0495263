// Saves every root of the session (main and secondary bags) to the PLM
// store; objects the store refuses are reported in "errorList".
#pragma once

#include "OrrinBasicOperation.h"

class OrrinSessionSave : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionSave";
  explicit OrrinSessionSave(Ovn::Node& node);

  // OrrinEngOpenSaveServices::SavePLMObjects' code (S_FALSE: refused, errors reported).
  HRESULT DoExecute() override;
  // {"status_save": true only for S_OK}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
};
