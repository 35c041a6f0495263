/*
 * Recognises the three planes of an axis system by the alias kept on the feature and gives each a
 * catalogue label and an icon. The label and icon hooks both go through GetPlaneKind, whose 1 to 3
 * select a table row and whose 0 leads to empty texts for any other plane. The two remaining hooks
 * replace the adapter's sub-type text and icon module with empty ones.
 */
#include "LumoViewModelTreeContributorMechanicalRefPlane.h"

#include "QORIAlias.h"
#include "QORMsgCatalog.h"

namespace {

constexpr const char* kCatalog = "VyxCSMoGsmRefGeomsNLS";

struct PlaneKind {
  const char* alias;
  const char* icon;
  const char* labelKey;
};
// Index: the plane kind less one.
constexpr PlaneKind kPlanes[] = {
    {"xy-plane", "WebXYPlane", "VyxCSMoGsmRefPlane.XYPlaneLabel"},
    {"yz-plane", "WebYZPlane", "VyxCSMoGsmRefPlane.YZPlaneLabel"},
    {"zx-plane", "WebZXPlane", "VyxCSMoGsmRefPlane.ZXPlaneLabel"},
};

}  // namespace

LumoViewModelSpecTreeContributorMechanicalRefPlane::LumoViewModelSpecTreeContributorMechanicalRefPlane() =
    default;
LumoViewModelSpecTreeContributorMechanicalRefPlane::~LumoViewModelSpecTreeContributorMechanicalRefPlane() =
    default;

int LumoViewModelSpecTreeContributorMechanicalRefPlane::GetPlaneKind() {
  QORIAlias_var alias(GetFeature());
  if (!alias) return 0;
  const QORUnicodeString name = alias->GetAlias();
  // The match is exact: "yz-plane" is met at i = 1 and gives 2, while "XY-plane" gives 0. The
  // bound has to follow the length of kPlanes.
  for (int i = 0; i < 3; ++i)
    if (name == kPlanes[i].alias) return i + 1;
  return 0;
}

std::vector<QORUnicodeString> LumoViewModelSpecTreeContributorMechanicalRefPlane::GetAlias() {
  const int kind = GetPlaneKind();
  if (kind == 0) return {QORUnicodeString()};
  return {QORMsgCatalog::BuildMessage(kCatalog, kPlanes[kind - 1].labelKey, QORUnicodeString())};
}

QORUnicodeString LumoViewModelSpecTreeContributorMechanicalRefPlane::GetIconName() {
  const int kind = GetPlaneKind();
  return kind == 0 ? QORUnicodeString() : QORUnicodeString(kPlanes[kind - 1].icon);
}

QORUnicodeString LumoViewModelSpecTreeContributorMechanicalRefPlane::GetSubTypeId(QORUnicodeString&) {
  return QORUnicodeString();
}

QORUnicodeString LumoViewModelSpecTreeContributorMechanicalRefPlane::GetIconModule() {
  return QORUnicodeString();
}
