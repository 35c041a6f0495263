// Pastes copies of the "selections" under the "targets". The outcome reaches
// the client through the diagnostic only: its status and the refusals
// recorded.
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"

class OrrinAuthCopyPaste : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinAuthCopyPaste";

  explicit OrrinAuthCopyPaste(Ovn::Node& node);
  ~OrrinAuthCopyPaste() override;

  // The "targets" read's code, E_FAIL when a target designates no path.
  // Selections that cannot be read or designate no path are left out.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinAuthCCPServices::CopyPaste's code, errors in the command's collector.
  HRESULT DoExecute() override;
  // Lets the paths go; writes nothing. S_OK.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> selections_;
  std::vector<QORPathElement_var> targets_;
};
