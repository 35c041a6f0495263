// Freezes or unfreezes the positions of the "selections" occurrences, one
// wanted state of "freezeStatus" per selection. States that were already
// there are listed in the diagnostic's "errorList".
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"

class OrrinEngSetFreezePosition : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngSetFreezePosition";
  explicit OrrinEngSetFreezePosition(Ovn::Node& node);
  ~OrrinEngSetFreezePosition() override;

  // The "selections" array read's code; E_FAIL when an object designates no
  // path (the others are still taken). "freezeStatus" is read when present;
  // its absence is left to the service to refuse.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // Keeps OrrinEngPositionServices::SetFreezePosition's code as the status,
  // which the output reports, with a collector of its own whatever the
  // version; S_OK.
  HRESULT DoExecute() override;
  // Releases the paths; "result_output" {"status_freeze_eng_instance":
  // status not negative}, and "diagnostic" with the collected errors, which
  // the base's diagnostic then replaces. The "result_output" write's code.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
  // The base's: adds the collected errors; S_OK.
  HRESULT ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
  std::vector<bool> wanted_;
};
