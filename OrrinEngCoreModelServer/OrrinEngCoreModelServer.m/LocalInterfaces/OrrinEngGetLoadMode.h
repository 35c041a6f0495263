// Reads the load modes of representations, designated by selection objects
// ("selections") or, when none was read, by physical ids ("componentIds").
#pragma once

#include <vector>

#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinEngGetLoadMode : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinEngGetLoadMode";
  explicit OrrinEngGetLoadMode(Ovn::Node& node);
  ~OrrinEngGetLoadMode() override;

  // The path of each selection object of "selections" (E_FAIL when one has
  // none; the others are still taken). Without any object, the read of the
  // string array "componentIds" gives the code.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngStreamServices::GetLoadMode's code, kept as the status.
  HRESULT DoExecute() override;
  // Releases the paths; "result_output" {"loadMode": [texts, paths first]}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
  std::vector<QORUnicodeString> componentIds_;
  std::vector<QORUnicodeString> modes_;
};
