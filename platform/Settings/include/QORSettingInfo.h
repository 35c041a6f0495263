// What a setting repository tells about one setting: the level its value
// comes from, its lock and whether the user changed it.
#pragma once

enum class QORSettingLevel : int { Default = 0, Admin = 1, User = 2 };

struct QORSettingInfo {
  QORSettingLevel level = QORSettingLevel::Default;
  bool locked = false;
  bool modified = false;  // a user value is stored

  // The lock as one character, as the settings dialogs test it: 'L' while
  // locked, 'V' while the value is free. Returns 0 (success).
  int GetLockState(char& state) const {
    state = locked ? 'L' : 'V';
    return 0;
  }
};
