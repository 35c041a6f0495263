#include "QORSysSettingController.h"

QORUnicodeString QORSysSettingController::MapLevel(const QORSettingInfo& info) {
  switch (info.level) {
    case QORSettingLevel::Admin:
      return "Set by administrator";
    case QORSettingLevel::User:
      return "Set by user";
    default:
      return "Default value";
  }
}

QORUnicodeString QORSysSettingController::MapLock(const QORSettingInfo& info) {
  return info.locked ? "Locked" : "Unlocked";
}
