// Tree contributor of reference planes: the three planes of the part's axis
// system show their catalog label and their own icon.
#pragma once

#include "LumoViewModelTreeContributorAdapter.h"

class LumoViewModelSpecTreeContributorMechanicalRefPlane : public LumoViewModelSpecTreeContributorAdapter {
 public:
  LumoViewModelSpecTreeContributorMechanicalRefPlane();

  // The catalog label of an axis-system plane; an empty text for any other.
  std::vector<QORUnicodeString> GetAlias() override;
  // Empty for a plane that is not one of the axis system's.
  QORUnicodeString GetIconName() override;
  QORUnicodeString GetSubTypeId(QORUnicodeString& id) override;  // empty
  QORUnicodeString GetIconModule() override;                     // empty

 protected:
  ~LumoViewModelSpecTreeContributorMechanicalRefPlane() override;

 private:
  // 1, 2, 3 for the xy, yz and zx planes; 0 for any other.
  int GetPlaneKind();
};
