// Instantiates an existing item under the "owner" selection: the item of
// the "selection" object or, without that object, of the physical id
// "engItemVersion". Input "options" (JSON text) gives the count, positions
// and open options.
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinEngCreateEngInstance : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngCreateEngInstance";
  OrrinEngCreateEngInstance(Ovn::Node& node, int version);
  ~OrrinEngCreateEngInstance() override;

  // The "owner" read's code (E_FAIL when absent); an owner that designates
  // no path leaves the owner path null.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngEngItemServices::CreateEngInstance's code, with a collector from version 2.
  HRESULT DoExecute() override;
  // "engInstances" (the new occurrences in the session's scene) and
  // "result_output" {"status_create_eng_instance": status is S_OK}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  int version_;
  QORPathElement_var ownerPath_;
  QORPathElement_var selectionPath_;
  std::vector<QORPathElement_var> newPaths_;
  QORUnicodeString options_;
  QORUnicodeString itemVersionId_;
};
