#include "styled/QORMePreferencesVisQualityManagementUserSettings.h"

#include "QORCallback.h"
#include "QORCommand.h"

namespace {
using Manager = QORCBrelMePreferencesNotificationManager;
}

QORMePreferencesVisQualityManagementUserSettings::QORMePreferencesVisQualityManagementUserSettings() {
  SetCustomStyle("VisQualityUserSettingCtl.QORSYPStyle", "Std", "");
}

QORMePreferencesVisQualityManagementUserSettings::~QORMePreferencesVisQualityManagementUserSettings() {
  // Callbacks hold no reference: a control gone must not be called back.
  if (!_subscribed) return;
  Manager* manager = Manager::GetPreferencesNotificationManager();
  RemoveCallbacksOn(this, manager, Manager::SETTINGS_SAVED(), nullptr);
  RemoveCallbacksOn(this, manager, Manager::SETTINGS_APPLIED(), nullptr);
}

void QORMePreferencesVisQualityManagementUserSettings::TemplateDataUpdated() {
  VisQualityUserSettingCtl::TemplateDataUpdated();
  Manager* manager = Manager::GetPreferencesNotificationManager();
  const auto method = static_cast<QORSubscriberMethod>(
      &QORMePreferencesVisQualityManagementUserSettings::OnSettingsCommitted);
  AddCallback(this, manager, Manager::SETTINGS_SAVED(), method, nullptr);
  AddCallback(this, manager, Manager::SETTINGS_APPLIED(), method, nullptr);
  _subscribed = true;
}

void QORMePreferencesVisQualityManagementUserSettings::OnSettingsCommitted(QORBaseUnknown*, const char*,
                                                                           void*, void*) {
  SaveInRepository();
}
