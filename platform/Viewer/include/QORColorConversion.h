// Conversions between integer RGB (0 to 255 each) and integer hue,
// saturation and lightness (hue 0 to 359, saturation and lightness 0 to 255).
#pragma once

#include "QORViewerExport.h"

QOR_VIEWER_API void QORConvertIntRGBToIntHSL(int red, int green, int blue, int& hue, int& saturation,
                                             int& lightness);
QOR_VIEWER_API void QORConvertIntHSLToIntRGB(int hue, int saturation, int lightness, int& red, int& green,
                                             int& blue);
