// Reorders the children of the "owner" selection as the JSON request of
// "param_input" describes.
#pragma once

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinEngReorder : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngReorder";
  explicit OrrinEngReorder(Ovn::Node& node);
  ~OrrinEngReorder() override;

  // E_FAIL when "owner" is absent, unreadable (its read publishes why) or
  // designates no path; the request is read whatever its read gives.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngReorderServices::Reorder's code, kept as the status.
  HRESULT DoExecute() override;
  // Releases the owner; "result_output" {"status_reorder": status is S_OK}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORPathElement_var owner_;
  QORUnicodeString request_;
};
