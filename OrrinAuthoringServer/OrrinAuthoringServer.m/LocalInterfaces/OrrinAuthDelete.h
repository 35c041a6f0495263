// Deletes the objects of the "selections". The outcome reaches the client
// through the diagnostic only: its status and the refusals recorded.
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"

class OrrinAuthDelete : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinAuthDelete";

  explicit OrrinAuthDelete(Ovn::Node& node);
  ~OrrinAuthDelete() override;

  // The "selections" read's code, E_FAIL when one designates no path.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinAuthCCPServices::Delete's code, errors in the command's collector.
  HRESULT DoExecute() override;
  // Lets the paths go; writes nothing. S_OK.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> selections_;
};
