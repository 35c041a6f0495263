// Option frame of the all-Z-buffer depth mode.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORDepthFrame : public QORVisOptionFrame {
 public:
  QORDepthFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetAllZBufferElementMode(int flag);

 private:
  QORDlgCheckButton* _checkButton = nullptr;
};
