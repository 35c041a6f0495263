// Reads named knowledge attributes of the version and the instance behind
// each selection ("attributes", a JSON request, and "selections"), one JSON
// answer per selection in the string array "attributes".
#pragma once

#include <vector>

#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"

class OrrinSessionGetAttributes : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionGetAttributes";
  explicit OrrinSessionGetAttributes(Ovn::Node& node);

  // Reads the string "attributes" (the request) and keeps the paths of the
  // typed array "selections". The array read's code; E_FAIL when a
  // selection designates no path.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinSessionEngItemServices::GetAttributes' code.
  HRESULT DoExecute() override;
  // {"status_get_attributes": bool}, then the string array "attributes"
  // when there are answers.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORUnicodeString request_;
  std::vector<QORUnicodeString> answers_;
  std::vector<QORPathElement_var> paths_;
};
