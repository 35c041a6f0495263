// Makes the sub-assemblies of the "selections" array flexible or rigid
// ("flexible"), and synchronises the structure of "inContext" afterwards.
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"

class OrrinEngSetFlexible : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngSetFlexible";
  explicit OrrinEngSetFlexible(Ovn::Node& node);
  ~OrrinEngSetFlexible() override;

  // Takes the path of each selection object of "selections", then the
  // context's path when both reads succeeded; the code is the read of the
  // boolean "flexible" when it fails, else that of "selections" (E_FAIL
  // when a selection designates nothing).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngFlexibilityServices::SetFlexible's code, kept as the status.
  HRESULT DoExecute() override;
  // Releases the paths; "result_output" {"status_set_flexible": status is S_OK}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
  QORPathElement_var context_;
  bool flexible_ = false;
};
