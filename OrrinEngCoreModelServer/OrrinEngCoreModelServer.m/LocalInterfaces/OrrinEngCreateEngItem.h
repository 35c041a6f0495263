// Creates an engineering item: the session's root, or an instance of a new
// item under the "owner" selection. Input "names" and "options" (JSON
// texts), "owner" (optional) and, from version 3, "designRange".
#pragma once

#include "OrrinBasicOperation.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinEngCreateEngItem : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngCreateEngItem";
  OrrinEngCreateEngItem(Ovn::Node& node, int version);
  ~OrrinEngCreateEngItem() override;

  // E_FAIL when an "owner" object designates no path; otherwise S_OK.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngEngItemServices::CreateEngItem's code, with a collector from version 2.
  HRESULT DoExecute() override;
  // "engItem" (the new occurrence in the session's scene, when both exist)
  // and "result_output" {"status_create_eng_item", "physical_id"}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  int version_;
  QORUnicodeString names_;
  QORUnicodeString options_;
  QORPathElement_var itemPath_;
  QORPathElement_var ownerPath_;
  QORUnicodeString physicalId_;
  int32_t designRange_ = 1;
};
