// Settings folders of a test's own. Setting repositories live as long as the
// process, so a test that gives them a new folder reads them again from it.
// For programs that link QORSettings.
#pragma once

#include <gtest/gtest.h>

#include "QOREnvironment.h"
#include "QORSettingRepository.h"
#include "QORTestSupport.h"

namespace qortest {

// Makes folder the settings folder, with no administrator's folder, and
// reads every repository loaded so far again from it (empty when the folder
// holds none of their files). Call under ASSERT_NO_FATAL_FAILURE.
inline void UseSettingsFolder(const TempFolder& folder) {
  ASSERT_FALSE(folder.str().empty());
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", folder.str().c_str()), S_OK);
  ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", ""), S_OK);
  ASSERT_EQ(QORSettingRepository::ReloadAllForTest(), S_OK);
}

}  // namespace qortest
