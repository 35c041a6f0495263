// Writes the "attributes" JSON text on the engineering versions and
// instances of the "selections".
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"

class OrrinAuthSetAttributes : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinAuthSetAttributes";

  explicit OrrinAuthSetAttributes(Ovn::Node& node);
  ~OrrinAuthSetAttributes() override;

  // The "attributes" read's code or-ed with the "selections" read's (E_FAIL
  // when a selection designates no path).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinAuthEngItemServices::SetAttributes's code.
  HRESULT DoExecute() override;
  // "result_output" {"status_set_attributes": status not negative}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> selections_;
  QORUnicodeString attributes_;
};
