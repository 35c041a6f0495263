// Option frame of the opaque faces display: "On" and "Off", showing the
// value read when the frame is built.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QOROpaqueFacesFrame : public QORVisOptionFrame {
 public:
  QOROpaqueFacesFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  // The flag last written or read at construction.
  int GetOpaqueFaces() const { return opaqueFaces; }

 private:
  QORDlgRadioButton* _on = nullptr;
  QORDlgRadioButton* _off = nullptr;
  int opaqueFaces = 0;
};
