// Tells whether the session holds changes not yet saved.
#pragma once

#include "OrrinReadOnlyOperation.h"

class OrrinSessionIsModified : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionIsModified";
  explicit OrrinSessionIsModified(Ovn::Node& node);

  // OrrinEngOpenSaveServices::IsSessionModified's code.
  HRESULT DoExecute() override;
  // {"status_isModified": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  bool modified_ = false;
};
