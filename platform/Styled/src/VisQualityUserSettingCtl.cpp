#include "VisQualityUserSettingCtl.h"

#include <string>

#include "QORVisualizationRepositories.h"
#include "VisQuality.h"

namespace {
constexpr int kFirstSlot = 8;
constexpr int kLastSlot = 17;
constexpr int kMode = 1;  // rasterizer static
}  // namespace

VisQualityUserSettingCtl::VisQualityUserSettingCtl() = default;
VisQualityUserSettingCtl::~VisQualityUserSettingCtl() = default;

int VisQualityUserSettingCtl::GetCanAddNewUserPreset() const {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot)
    if (!VisQualityRepository::GetIsActive(slot, kMode)) return 1;
  return 0;
}

void VisQualityUserSettingCtl::EditStaticOverride(QORSYPEventArgs&) { editedMode_ = 1; }
void VisQualityUserSettingCtl::EditDynamicOverride(QORSYPEventArgs&) { editedMode_ = 2; }

void VisQualityUserSettingCtl::AddUserPreset(QORSYPEventArgs&) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (VisQualityRepository::GetIsActive(slot, kMode)) continue;
    VisQualityRepository::SetIsActive(slot, true, kMode);
    VisQualityRepository::SetPresetName(slot, QORString("User preset " + std::to_string(slot)), kMode);
    return;
  }
}

void VisQualityUserSettingCtl::SaveInRepository() {
  ++saves_;
  VisQualityRepository::Save();
}

void VisQualityUserSettingCtl::TemplateDataUpdated() {}
