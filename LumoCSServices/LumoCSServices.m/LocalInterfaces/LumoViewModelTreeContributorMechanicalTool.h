// Tree contributor of tools (bodies): tells the part's main body from the
// others, shows added and removed bodies by their own icons and lists the
// body's features as its children.
#pragma once

#include "LumoViewModelTreeContributorAdapter.h"

class LumoViewModelSpecTreeContributorMechanicalTool : public LumoViewModelSpecTreeContributorAdapter {
 public:
  LumoViewModelSpecTreeContributorMechanicalTool();

  void GetSubType(JSON::JOStream& stream) override;  // "isMainTool" only
  QORUnicodeString GetIconName() override;
  // The feature's direct children that are feature objects, in order.
  HRESULT GetChildren(std::vector<QORBaseUnknown_var>& children) override;

 protected:
  ~LumoViewModelSpecTreeContributorMechanicalTool() override;

 private:
  bool IsMainTool();
};
