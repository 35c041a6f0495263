// Process-wide state of the line-type tests, put back through the platform's
// own entry points: the linetype repository (one per process, bound to the
// folder it was first read from) and the font cache's "LINE.font" (loaded
// once and kept, from the path last set).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "QORFont.h"
#include "QORSettingRepository.h"

namespace linetypetest {

// Drops every user value of the linetype repository and makes that the
// rollback point, so no line type carries over from an earlier test.
inline void ResetLinetypeRepository() {
  QORSettingRepository* repository = QORSettingRepository::GetRepository("LinetypeRepository", 0, 1, nullptr);
  ASSERT_NE(repository, nullptr);
  ASSERT_EQ(repository->ResetToAdminValues(nullptr, 0), S_OK);
  ASSERT_EQ(repository->Commit(0), S_OK);
}

// The line font is read again, from this file, at its next request.
inline void PointLineFontAt(const std::filesystem::path& file) {
  QORFont::sUnloadFont("LINE.font");
  QORFont::sChangeFontPath("LINE.font", file.c_str());
}

}  // namespace linetypetest
