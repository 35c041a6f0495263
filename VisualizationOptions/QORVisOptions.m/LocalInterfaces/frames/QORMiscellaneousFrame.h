// Miscellaneous display option frame: isoparametric curves and their count,
// two-side lighting and (without the new quality management) disabling the
// dynamic outlines.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORMiscellaneousFrame : public QORVisOptionFrame {
 public:
  QORMiscellaneousFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetIsoparGenerationMode(int flag);
  void SetNbIsopars(int count);
  void SetTwoSideLightingMode(int flag);
  // 1 leaves "DisableDynOutlines" unchecked, any other value checks it.
  void SetOutlinesDynamic(int value);

 private:
  void OnChange(QORDlgObject* sender);

  QORDlgLock* _isoparLock = nullptr;
  QORDlgCheckButton* _isopar = nullptr;
  QORDlgSpinner* _nbIsopars = nullptr;
  QORDlgCheckButton* _twoSide = nullptr;
  QORDlgCheckButton* _disableOutlines = nullptr;
};
