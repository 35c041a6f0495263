// Back-face culling option frame: two boxes that together give the mode
// 0 to 3 ("BackFaceCulling" on for 1 and 2, "BackFaceCullingOnSolids" on for
// 0 and 1).
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORBackFaceCullingFrame : public QORVisOptionFrame {
 public:
  QORBackFaceCullingFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  // Any mode outside 0 to 3 changes nothing.
  void SetBackFaceCullingMode(int mode);

 private:
  QORDlgCheckButton* _backFace = nullptr;
  QORDlgCheckButton* _onSolids = nullptr;
};
