// Tells whether the sub-assembly selected by "inContext" is flexible, and
// lists the occurrences below it that can be repositioned with their values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"

class OrrinEngGetFlexible : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinEngGetFlexible";
  explicit OrrinEngGetFlexible(Ovn::Node& node);
  ~OrrinEngGetFlexible() override;

  // E_FAIL when "inContext" is absent, unreadable (its read publishes why)
  // or designates no path.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngFlexibilityServices::GetFlexible's code, kept as the status
  // ("AnswerTooLarge" in the diagnostic when it refused the answer's size).
  HRESULT DoExecute() override;
  // When there are repositionables: "repositionableValues" and, when the
  // session has a view model, "repositionables" (selection objects in it,
  // paths that give none left out). Then "result_output"
  // {"status_get_flexible": flexible}. The first failing write's code
  // (E_OUTOFMEMORY when a path could not be converted for want of memory),
  // and then nothing is written; else S_OK.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORPathElement_var inContext_;
  std::vector<QORPathElement_var> repositionables_;
  std::vector<int32_t> values_;
  bool flexible_ = false;
  // Handed to the service; reported when it refused the answer's size.
  std::unique_ptr<OrrinSessionErrorMgr> serviceErrors_;
};
