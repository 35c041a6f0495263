// Replaces the instances of the "replacees" by instances of the references
// of the "replacers" (or of the physical ids of "loadReplacers" when no
// replacer is selected), pairwise, all by one, or with "replaceAllOption"
// every instance of the replacee's reference.
#pragma once

#include <memory>
#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"

class OrrinAuthReplace : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinAuthReplace";

  explicit OrrinAuthReplace(Ovn::Node& node);
  ~OrrinAuthReplace() override;

  // E_FAIL for a replacee that designates no path, the "replacees" read's
  // code when it failed after delivering objects, the "loadReplacers" read's
  // code when no replacer object was given and it failed; otherwise the
  // "replaceAllOption" read's code, S_OK when it is absent (flag false).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinAuthReplaceServices::Replace's code, errors in the command's own
  // collector.
  HRESULT DoExecute() override;
  // "result_output" {"status_replace": status is S_OK}, and "diagnostic"
  // with the same object and the recorded errors; the code of the first write.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;
  // Adds the errors of the command's own collector.
  HRESULT ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters& out) override;

 private:
  std::unique_ptr<OrrinSessionErrorMgr> replaceErrors_;
  std::vector<QORPathElement_var> replacees_;
  std::vector<QORPathElement_var> replacers_;
  std::vector<QORUnicodeString> idsToLoad_;
  bool replaceAll_ = false;
};
