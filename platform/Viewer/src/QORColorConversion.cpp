/*
 * Converts colours between RGB, with channels from 0 to 255, and HSL, with hue in whole degrees
 * from 0 to 359 and saturation and lightness from 0 to 255. Each direction computes in doubles and
 * rounds only at the end, so a round trip can differ slightly.
 */
#include "QORColorConversion.h"

#include <algorithm>
#include <cmath>

void QORConvertIntRGBToIntHSL(int red, int green, int blue, int& hue, int& saturation, int& lightness) {
  const double r = std::clamp(red, 0, 255) / 255.0, g = std::clamp(green, 0, 255) / 255.0,
               b = std::clamp(blue, 0, 255) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = (mx + mn) / 2, d = mx - mn;
  double h = 0, s = 0;
  if (d > 0) {
    // Greys skip this block and get hue 0 and saturation 0, which also avoids dividing by zero.
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      h = std::fmod((g - b) / d + 6, 6);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h *= 60;
  }
  // Rounding can reach 360, which wraps to 0: RGB 255, 0, 1 gives 359.76.
  hue = static_cast<int>(std::lround(h)) % 360;
  saturation = static_cast<int>(std::lround(s * 255));
  lightness = static_cast<int>(std::lround(l * 255));
}

void QORConvertIntHSLToIntRGB(int hue, int saturation, int lightness, int& red, int& green, int& blue) {
  const double s = std::clamp(saturation, 0, 255) / 255.0, l = std::clamp(lightness, 0, 255) / 255.0;
  // A negative hue wraps too: -30 becomes 330.
  const double h = ((hue % 360) + 360) % 360;
  const double c = (1 - std::fabs(2 * l - 1)) * s, x = c * (1 - std::fabs(std::fmod(h / 60, 2) - 1)),
               m = l - c / 2;
  double rgb[3] = {0, 0, 0};
  const int sector = static_cast<int>(h / 60);
  switch (sector) {
    case 0:
      rgb[0] = c;
      rgb[1] = x;
      break;
    case 1:
      rgb[0] = x;
      rgb[1] = c;
      break;
    case 2:
      rgb[1] = c;
      rgb[2] = x;
      break;
    case 3:
      rgb[1] = x;
      rgb[2] = c;
      break;
    case 4:
      rgb[0] = x;
      rgb[2] = c;
      break;
    default:
      rgb[0] = c;
      rgb[2] = x;
      break;
  }
  red = static_cast<int>(std::lround((rgb[0] + m) * 255));
  green = static_cast<int>(std::lround((rgb[1] + m) * 255));
  blue = static_cast<int>(std::lround((rgb[2] + m) * 255));
}
