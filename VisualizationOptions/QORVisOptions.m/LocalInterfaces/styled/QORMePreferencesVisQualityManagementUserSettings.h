// Quality user settings control of the styled preference panels: the
// kernel's quality presets control with its own style sheet, saving the
// quality repository on every apply and save of the preferences.
#pragma once

#include "VisQualityUserSettingCtl.h"

class QORMePreferencesVisQualityManagementUserSettings : public VisQualityUserSettingCtl {
 public:
  QORMePreferencesVisQualityManagementUserSettings();
  // The kernel control's own work, then the subscriptions of its saving to
  // SETTINGS_SAVED and SETTINGS_APPLIED.
  void TemplateDataUpdated() override;

 protected:
  ~QORMePreferencesVisQualityManagementUserSettings() override;

 private:
  void OnSettingsCommitted(QORBaseUnknown*, const char*, void*, void*);
  bool _subscribed = false;
};
