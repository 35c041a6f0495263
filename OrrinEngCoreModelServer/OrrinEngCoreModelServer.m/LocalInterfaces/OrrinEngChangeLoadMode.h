// Switches the representations of a selection ("selection") or of a
// component ("componentId", read when no selection object was read) to the
// load mode named by "targetmode". A read-only operation: the load mode is
// the session's view of a representation, not a change of the model.
#pragma once

#include "OrrinEngCoreModelServerExport.h"
#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinEngChangeLoadMode : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinEngChangeLoadMode";
  // Version of the command's interface.
  ORRIN_ENG_API static const int cmdVersion;

  explicit OrrinEngChangeLoadMode(Ovn::Node& node);
  ~OrrinEngChangeLoadMode() override;

  // "targetmode" (its read's code is not used); then the path of the
  // "selection" object (E_FAIL when it has none), or, without that object,
  // the read of "componentId" gives the code.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngStreamServices::SwitchToTargetMode's code, kept as the status.
  HRESULT DoExecute() override;
  // Releases the path; "result_output" {"status_switch_to_target_mode":
  // status not negative}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORUnicodeString targetMode_;
  QORPathElement_var path_;
  QORUnicodeString componentId_;
};
