/*
 * Tells the part's main body from its other bodies and lists a body's direct children for the
 * tree. The main-body test feeds both the sub-type stream and the icon choice, where only a body
 * that is not the main one gets an icon for its operation.
 */
#include "LumoViewModelTreeContributorMechanicalTool.h"

#include "QORIDescendants.h"
#include "QORIPrtContainer.h"
#include "QORIPrtPart.h"
#include "QORIShapeFeatureProperties.h"
#include "QORIFeatureObject.h"

LumoViewModelSpecTreeContributorMechanicalTool::LumoViewModelSpecTreeContributorMechanicalTool() = default;
LumoViewModelSpecTreeContributorMechanicalTool::~LumoViewModelSpecTreeContributorMechanicalTool() = default;

bool LumoViewModelSpecTreeContributorMechanicalTool::IsMainTool() {
  QORISpecObject_var spec(GetFeature());
  if (!spec) return false;
  QORIPrtContainer_var container(spec->GetFeatContainer().get());
  if (!container) return false;
  QORIPrtPart_var part(container->GetPart().get());
  if (!part) return false;
  const QORBaseUnknown_var mainBody = part->GetMainBody();
  // Both sides are brought to QORBaseUnknown first, since two interfaces of one object can have
  // different addresses.
  const QORBaseUnknown_var self(GetFeature());
  return mainBody && mainBody.get() == self.get();
}

void LumoViewModelSpecTreeContributorMechanicalTool::GetSubType(JSON::JOStream& stream) {
  stream.Add("isMainTool", IsMainTool());
}

QORUnicodeString LumoViewModelSpecTreeContributorMechanicalTool::GetIconName() {
  QORUnicodeString icon = LumoViewModelSpecTreeContributorAdapter::GetIconName();
  // Comes before the operation kind, so a main body with "Remove" keeps the adapter's icon.
  if (IsMainTool()) return icon;
  QORIShapeFeatureProperties_var shape(GetFeature());
  if (!shape) return icon;
  const QORUnicodeString kind = shape->GetOperationKind();
  if (kind == "Remove") return "I_OldNegativeBody";
  if (kind == "Add") return "I_OldPositiveBody";
  return icon;
}

HRESULT LumoViewModelSpecTreeContributorMechanicalTool::GetChildren(
    std::vector<QORBaseUnknown_var>& children) {
  // Without the descendants interface the caller gets an empty list and S_OK, not its old entries.
  children.clear();
  QORIDescendants_var descendants(GetFeature());
  if (descendants)
    for (QORBaseUnknown_var& child : descendants->GetDirectChildren(IID_QORISpecObject))
      children.push_back(std::move(child));
  return S_OK;
}
