// Glow option frame: switches the glow form of the highlight and of the
// pre-highlight (mode 3) and chooses their colours. A change of either box
// is passed to the page that holds the frame (QORHighlightModeHost), which
// updates the highlight frames.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORGlowPoliteFrame : public QORVisOptionFrame {
 public:
  QORGlowPoliteFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetHighlightGlow(int flag);
  void SetPreHighlightGlow(int flag);
  void SetAdvancedSelectedElementRGB(int red, int green, int blue);
  void SetAdvancedPreSelectedElementRGB(int red, int green, int blue);

 private:
  void OnChange(QORDlgObject* sender, int);

  QORDlgCheckButton* _preHighlightButton = nullptr;
  QORVisComboColor* _preSelectedColor = nullptr;
  QORDlgCheckButton* _highlightButton = nullptr;
  QORVisComboColor* _selectedColor = nullptr;
};
