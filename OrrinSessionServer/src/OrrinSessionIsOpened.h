// Tells whether the object of a physical id is a root of the session's main bag.
#pragma once

#include "OrrinReadOnlyOperation.h"

class OrrinSessionIsOpened : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionIsOpened";
  explicit OrrinSessionIsOpened(Ovn::Node& node);

  // "param_input": "_physicalId" required. E_FAIL for a text that is not JSON
  // or lacks it.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngOpenSaveServices::IsAlreadyOpen's code.
  HRESULT DoExecute() override;
  // {"status_isopened": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORUnicodeString physicalId_;
  bool opened_ = false;
};
