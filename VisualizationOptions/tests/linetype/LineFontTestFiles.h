// Whole files as the line-type tests write and read them back, byte for byte,
// and the folders the line font is looked for in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QOREnvironment.h"

namespace linefonttest {

// A small user line font, and the same font as the writer writes it back.
inline constexpr const char* kFont = "$ 0001  0   0 128   0   5   0 ;\n$ 0009  0   0   1   1 ;\n";
inline constexpr const char* kWrittenFont =
    "$ 0001  0   0 128   0   5   0 ;\n$ 0009  0   0   0   0 128   0  10   0  10   0 ;\n";

inline std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Settings in root/settings, the user's fonts under root/user and the
// shipped ones under root/ship. Call under ASSERT_NO_FATAL_FAILURE.
inline void UseFontFolders(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "settings");
  ASSERT_EQ(QORSetEnv("QOR_SETTINGS_PATH", (root / "settings").c_str()), S_OK);
  ASSERT_EQ(QORSetEnv("QORUserSettingPath", (root / "user").c_str()), S_OK);
  ASSERT_EQ(QORSetEnv("QORFontPath", (root / "ship").c_str()), S_OK);
}

}  // namespace linefonttest
