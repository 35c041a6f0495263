// Static batching option frame.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORVisuStaticBatchingFrame : public QORVisOptionFrame {
 public:
  QORVisuStaticBatchingFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetStaticBatchingMode(int flag);

 private:
  QORDlgCheckButton* _batch = nullptr;
};
