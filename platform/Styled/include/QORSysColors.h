// The system's colour scheme as the styled controls read it: colours packed
// as 0x00BBGGRR by colour index.
#pragma once

#include <cstdint>

#include "QORStyledExport.h"

constexpr int COLOR_BTNFACE = 15;

// The colour of that index; 0 (black) for an index the scheme does not have.
extern "C" QOR_STYLED_API uint32_t GetSysColor(int index);
// Test hook: replaces the colour of an index (the scheme's own until set).
QOR_STYLED_API void QORSetSysColorForTest(int index, uint32_t color);

inline int GetRValue(uint32_t c) { return static_cast<int>(c & 0xFF); }
inline int GetGValue(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int GetBValue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
