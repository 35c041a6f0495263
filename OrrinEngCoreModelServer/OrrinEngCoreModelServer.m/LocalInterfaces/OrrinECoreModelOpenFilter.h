// The open filter of engineering models (a code extension of the late type
// "PCCMemZorpReference"): a model opened for edit is refused when its root,
// a child reference or a representation below it belongs to another CAD
// system, unless "ORRIN_NO_VORNIX_FILTER" is defined.
#pragma once

#include "OrrinISessionOpenFilter.h"

class OrrinECoreModelOpenFilter : public OrrinISessionOpenFilter {
 public:
  OrrinECoreModelOpenFilter() = default;

  // accepted false and E_FAIL for an object that is no PLM reference.
  // Otherwise accepted unless a foreign component was found in edit mode
  // (then one "VornixNotSupported" error in errors, when given, and S_OK);
  // without a refusal, the code of the last identifier query (S_OK when
  // none was made).
  HRESULT Filter(bool editMode, bool& accepted, OrrinSessionErrorMgr* errors) override;

 protected:
  ~OrrinECoreModelOpenFilter() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
