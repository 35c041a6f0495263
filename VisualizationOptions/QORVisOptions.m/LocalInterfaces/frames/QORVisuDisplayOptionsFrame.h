// Current-scale display option frame ("On" and "Off"); every change also
// reaches the open 3D navigation viewers at once.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORVisuDisplayOptionsFrame : public QORVisOptionFrame {
 public:
  QORVisuDisplayOptionsFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  // 1 selects "On", 0 "Off"; then the value goes to the open 3D navigation
  // viewers.
  void SetDisplayCurrentScale(int value);
  int GetDisplayCurrentScale() const { return displayCurrentScale; }

 private:
  static void PushToViewers(int value);
  QORDlgRadioButton* _on = nullptr;
  QORDlgRadioButton* _off = nullptr;
  int displayCurrentScale = 0;
};
