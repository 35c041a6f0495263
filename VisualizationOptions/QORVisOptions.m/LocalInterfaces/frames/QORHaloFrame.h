// Option frame of the halo display.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORHaloFrame : public QORVisOptionFrame {
 public:
  QORHaloFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetHaloMode(int flag);
  // The flag last written (0 or 1).
  int GetHaloMode() const { return haloMode; }

 private:
  QORDlgCheckButton* _halo = nullptr;
  int haloMode = 0;
};
