// Reads whether the positions of the "selections" occurrences are frozen.
#pragma once

#include <vector>

#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"

class OrrinEngGetFreezePosition : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinEngGetFreezePosition";
  explicit OrrinEngGetFreezePosition(Ovn::Node& node);
  ~OrrinEngGetFreezePosition() override;

  // The array read's code; E_FAIL when an object designates no path (the
  // others are still taken).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // Keeps OrrinEngPositionServices::GetFreezePosition's code as the status,
  // which the output reports; S_OK.
  HRESULT DoExecute() override;
  // Releases the paths; "result_output" {"status_freeze_eng_instance": true,
  // "freezeStatus": [one boolean per selection]}, or only the status false
  // when the read failed.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
  std::vector<bool> states_;
};
