// The visualization's table of line thicknesses: thicknesses 1 to 55, each
// with a size in pixels (1 to 16) and a size in millimetres (0 to 999.99),
// kept in "ThicknessRepository" as the arrays "Pixel" and "MM". A thickness
// never written has the visualization's default size.
#pragma once

#include "QORSettingRepository.h"
#include "QORSettingsExport.h"
#include "QORTypes.h"

inline constexpr int kQORThicknessCount = 55;

// Null when the repository is unavailable; the caller does not release it.
QOR_SETTINGS_API QORSettingRepository* QORGetThicknessRepository();
// The size of thickness number (1 to 55); 0 for a number out of range.
QOR_SETTINGS_API int QORGetPixelThickness(int number, int reserved);
QOR_SETTINGS_API float QORGetMMThickness(int number, int reserved);
// Write the size of one thickness. E_INVALIDARG for a number or size out of
// range, E_FAIL when the repository is unavailable or the administrator
// locked the sizes (nothing changes).
QOR_SETTINGS_API HRESULT QORSetPixelThickness(int number, int value);
QOR_SETTINGS_API HRESULT QORSetMMThickness(int number, float value);
// Locks (1) or unlocks (0) the thickness table ("Pixel"); E_FAIL when the
// repository is unavailable.
QOR_SETTINGS_API HRESULT QORSetLockThickness(int locked);
