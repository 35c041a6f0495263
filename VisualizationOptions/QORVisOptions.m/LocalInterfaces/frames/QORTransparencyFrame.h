// Transparency quality option frames. QORTransparencyFrame is what the
// Performances page holds; the page builds one of its two variants, which
// read the stored values differently: the record variant (0 low, 1 high,
// 2 very high) and the other one (5 very low, 0 and 1 low, 2 medium, 4 high).
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORTransparencyFrame : public QORVisOptionFrame {
 public:
  std::string GetResourceName(int depth) const override;
  // The mode last written or set.
  virtual int GetTransparencyMode() = 0;
  virtual void SetTransparencyMode(int mode) = 0;
  // 8 or 16 onto every radio button.
  virtual void SetButtonsSensitivity(int sensitivity) = 0;

 protected:
  QORTransparencyFrame(QORDlgObject* parent, const char* name, int style);
  struct Button {
    const char* name;
    int value;
  };
  // Header, lock and one radio button per entry in row 0 from column 1; the
  // button of initial is selected. Gives false when nothing was built.
  bool Build(const Button* buttons, int count, int initial);
  void SetButtons(QORDlgRadioButton* selected);

  std::vector<QORDlgRadioButton*> _buttons;
  int transparencyMode = 0;
};

class QORRecordTransparencyFrame : public QORTransparencyFrame {
 public:
  QORRecordTransparencyFrame(QORDlgObject* parent, const char* name, int style);
  int GetTransparencyMode() override { return transparencyMode; }
  // 0, 1 or 2 selects its button; any other mode is stored and shows nothing
  // new.
  void SetTransparencyMode(int mode) override;
  void SetButtonsSensitivity(int sensitivity) override;
};

class QORNRETransparencyFrame : public QORTransparencyFrame {
 public:
  QORNRETransparencyFrame(QORDlgObject* parent, const char* name, int style);
  int GetTransparencyMode() override { return transparencyMode; }
  // Unselects all, then 0 or 1, 2, 4, 5 select their button.
  void SetTransparencyMode(int mode) override;
  void SetButtonsSensitivity(int sensitivity) override;
};
