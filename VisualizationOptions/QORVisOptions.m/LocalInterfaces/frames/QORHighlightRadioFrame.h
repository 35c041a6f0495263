// Three radio buttons that choose the mode 0, 1 or 2 of a highlight setting,
// under the repository lock of that setting: the common work of the
// highlight and pre-highlight frames.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORHighlightRadioFrame : public QORVisOptionFrame {
 public:
  // Sensitive (8) when flag is 1, else insensitive (16).
  void SetRadioSensitivity(int flag);
  QORDlgRadioButton* GetRadioButton(int mode) const {
    return mode >= 0 && mode < 3 ? _buttons[mode] : nullptr;
  }

 protected:
  struct Layout {
    const char* header;
    const char* lockName;
    const char* setting;
    const char* buttons[3];
  };
  QORHighlightRadioFrame(QORDlgObject* parent, const char* name, int style);
  // Called by the derived constructor (the catalog is its own).
  void Build(const Layout& layout);
  // Selects the button of mode 0, 1 or 2; any other mode changes nothing.
  void SelectMode(int mode);
  virtual HRESULT WriteMode(long mode) = 0;

 private:
  QORDlgRadioButton* _buttons[3] = {nullptr, nullptr, nullptr};
};

class QORHighlightFrame : public QORHighlightRadioFrame {
 public:
  QORHighlightFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetHighlightMode(int mode) { SelectMode(mode); }

 private:
  HRESULT WriteMode(long mode) override;
};

class QORPreHighlightFrame : public QORHighlightRadioFrame {
 public:
  QORPreHighlightFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetPreHighlightMode(int mode) { SelectMode(mode); }

 private:
  HRESULT WriteMode(long mode) override;
};
