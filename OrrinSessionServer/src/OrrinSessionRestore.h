// Starts the process's local-save session: a new one ("_bNewSession" true)
// or the restore of the last local save, which brings the session's model
// back. Once per process; later calls report "restoreAlreadyDone".
#pragma once

#include <vector>

#include "OrrinReadOnlyOperation.h"

class OrrinSessionRestore : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionRestore";
  explicit OrrinSessionRestore(Ovn::Node& node);

  // "param_input": "_bNewSession" (bool) required. E_FAIL for a text that is
  // not JSON or lacks the key.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // NewSession's or RestoreSession's code.
  HRESULT DoExecute() override;
  // {"status_restore": bool, "bSessionRestored": bool} and, when restored,
  // "vRootPhysicalIds".
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  bool bNewSession_ = false;
  bool bSessionRestored_ = false;
  std::vector<QORUnicodeString> rootPhysicalIds_;
};
