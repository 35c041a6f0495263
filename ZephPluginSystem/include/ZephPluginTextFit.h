// ZephPluginTextFit: how much of a text a pop-up shows in a box of bounded
// size, for the plug-in family's pop-ups. A text that fits on one line stays
// as it is; a longer or taller one is wrapped, and cut with an ellipsis when
// even wrapped it does not all show. Only as much text as could show in the
// box is ever measured, so the cost does not grow with the text.
#pragma once

#include <algorithm>

#include "ZephPluginString.h"

namespace zephtextfit {

// No unit of text is narrower than this in the pop-ups' fonts: a box shows no
// more units than its width over this, a line.
constexpr int kMinUnitWidth = 2;
constexpr wchar_t kEllipsis = L'\u2026';
// Each attempt leaves out twice as many more units as the one before.
constexpr int kAttempts = 16;

struct Fitted {
  ZephPluginString text;
  int width = 0;
  int height = 0;
  bool wrapped = false;  // drawn wrapped in the box, as measured
};

// `measure(text, width, height)` gives the unwrapped size of a text;
// `measureWrapped(text, roomWidth, roomHeight, width, height, fitted)` its
// size wrapped in the room, in whole lines, and the units that show. Rooms
// below 1 pixel count as 1; `lineHeight` is one line's height (at least 1).
template <typename Measure, typename MeasureWrapped>
Fitted Fit(const ZephPluginString& text, int roomWidth, int roomHeight, int lineHeight, Measure measure,
           MeasureWrapped measureWrapped) {
  roomWidth = std::max(roomWidth, 1);
  roomHeight = std::max(roomHeight, 1);
  Fitted fitted;
  const long long lines = std::max(1, roomHeight / std::max(lineHeight, 1));
  const long long limit = (roomWidth / kMinUnitWidth + 1LL) * lines;
  ZephPluginString kept = text;
  bool cut = false;
  if (kept.GetLength() > limit) {
    kept = text.SubString(0, static_cast<int>(limit));
    cut = true;
  }
  if (!cut) {
    measure(kept, fitted.width, fitted.height);
    if (fitted.width <= roomWidth && fitted.height <= roomHeight) {
      fitted.text = kept;
      return fitted;
    }
  }
  fitted.wrapped = true;
  for (int attempt = 0; attempt <= kAttempts; ++attempt) {
    ZephPluginString candidate = kept;
    if (cut) candidate.Append(&kEllipsis, 1);
    int width = 0, height = 0, shown = 0;
    measureWrapped(candidate, roomWidth, roomHeight, width, height, shown);
    if ((shown >= candidate.GetLength() && width <= roomWidth && height <= roomHeight) ||
        attempt == kAttempts) {
      fitted.text = candidate;
      fitted.width = std::min(width, roomWidth);
      fitted.height = std::min(height, roomHeight);
      return fitted;
    }
    long long keep = std::min(shown, kept.GetLength());
    if (height > roomHeight) {
      keep = std::min(keep, static_cast<long long>(kept.GetLength()) * roomHeight / height);
    }
    // Room for the ellipsis, more each time.
    keep -= 1LL << attempt;
    kept = keep > 0 ? kept.SubString(0, static_cast<int>(keep)) : ZephPluginString();
    cut = true;
  }
  return fitted;
}

}  // namespace zephtextfit
