// Writes a local save of the session: its loaded objects with their changes
// and the physical ids of its roots, kept on the user's side until the
// session is restored in a later process.
#pragma once

#include "OrrinReadOnlyOperation.h"

class OrrinSessionLocalSave : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionLocalSave";
  explicit OrrinSessionLocalSave(Ovn::Node& node);

  // OrrinSessionLocalSaveServices::ExecuteLocalSave's code.
  HRESULT DoExecute() override;
  // {"status_local_save": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
};
