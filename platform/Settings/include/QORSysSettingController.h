// Texts of a setting's information as the settings dialogs show them.
#pragma once

#include "QORSettingInfo.h"
#include "QORSettingsExport.h"
#include "QORString.h"

class QOR_SETTINGS_API QORSysSettingController {
 public:
  // "Default value", "Set by administrator" or "Set by user".
  static QORUnicodeString MapLevel(const QORSettingInfo& info);
  // "Locked" or "Unlocked".
  static QORUnicodeString MapLock(const QORSettingInfo& info);

 private:
  QORSysSettingController() = delete;
};
