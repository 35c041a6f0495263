// What the glow frame asks of the page that holds it: the page combines the
// highlight (or pre-highlight) frame and the glow frame, so a mode chosen in
// one shows in the other.
#pragma once

class QORHighlightModeHost {
 public:
  virtual void SetHighlightMode(int mode) = 0;
  virtual void SetPreHighlightMode(int mode) = 0;

 protected:
  ~QORHighlightModeHost() = default;
};
