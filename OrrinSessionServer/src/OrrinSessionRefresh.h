// Refreshes the objects behind the client's selections ("selections",
// "bExpandAll") from the database that other users save into.
#pragma once

#include <vector>

#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"

class OrrinSessionRefresh : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionRefresh";
  explicit OrrinSessionRefresh(Ovn::Node& node);

  // Keeps the paths of the typed array "selections" (its read's code is not
  // used) and reads "bExpandAll" (false when absent). bExpandAll's read code,
  // or S_OK.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinSessionRefreshServices::Refresh's code.
  HRESULT DoExecute() override;
  // {"status_refresh": bool}
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
  bool bExpandAll_ = false;
};
