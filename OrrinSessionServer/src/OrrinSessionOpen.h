// Opens a PLM object, by physical id, as the session's model, for editing or
// for visualization ("bEditMode" in the open options). Clients of version 2
// and above also learn whether it was open already, and receive the errors
// collected on the way ("errorList").
#pragma once

#include "OrrinBasicOperation.h"

class OrrinSessionOpen : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionOpen";
  OrrinSessionOpen(Ovn::Node& node, int version);

  // "param_input": "_physicalId" or "_externalId" required, "_openOptions"
  // (an object) optional. E_FAIL for a text that is not JSON or lacks both ids.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngOpenSaveServices::OpenPLMObject's code: S_OK when opened, S_FALSE
  // when open already or refused with errors reported.
  HRESULT DoExecute() override;
  // {"status_open": true, "physical_id": id}, or {"status_open": false} with,
  // from version 2, "status_isOpened" and, when open already, "status_bSceneCreated".
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  int version_;
  QORUnicodeString physicalId_;
  QORUnicodeString openOptions_;
  bool alreadyOpen_ = false;
};
