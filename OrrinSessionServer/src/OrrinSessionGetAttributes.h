// Reads named knowledge attributes of the version and the instance behind
// each selection ("attributes", a JSON request, and "selections"), one JSON
// answer per selection in the string array "attributes".
#pragma once

#include <memory>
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
  // OrrinSessionEngItemServices::GetAttributes' code ("AnswerTooLarge" in
  // the diagnostic when it refused the answer's size).
  HRESULT DoExecute() override;
  // {"status_get_attributes": bool}, then the string array "attributes"
  // when there are answers. The first failing write's code, and then
  // nothing is written.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  // Handed to the service; reported when it refused the answer's size.
  std::unique_ptr<OrrinSessionErrorMgr> serviceErrors_;
  QORUnicodeString request_;
  std::vector<QORUnicodeString> answers_;
  std::vector<QORPathElement_var> paths_;
};
