// Picking option frame: the picking window size (1 to 100 pixels) and the
// accurate picking with its own window size, never above the first.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORAccuratePickingFrame : public QORVisOptionFrame {
 public:
  QORAccuratePickingFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetPickingWindowSize(int size);
  void SetAccuratePickingWindowSize(int size);
  void SetAccuratePickingMode(int flag);
  int GetPickingWindowSize() const { return pickingWindowSize; }
  int GetAccurateWindowSize() const { return accurateWindowSize; }

 private:
  void OnPickingSize();
  void OnAccurateSize();
  void OnAccuratePicking();
  void SetAccurateRange(int size);

  QORDlgSpinner* _pickingSpinner = nullptr;
  QORDlgCheckButton* _accurate = nullptr;
  QORDlgLock* _accurateSizeLock = nullptr;
  QORDlgSpinner* _accurateSpinner = nullptr;
  int pickingWindowSize = 4;
  int accurateWindowSize = 1;
  int accuratePicking = 0;
};
