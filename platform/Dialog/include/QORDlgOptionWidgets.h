// Widgets of the options pages' frames: radio buttons, sliders, the options
// header frame that holds a frame's widgets, and the visualization
// properties' colour, line-type and thickness combos. As with the other
// widgets, user actions (Click, Drag, Release, Choose) change the widget and
// send its change notification; the program's setters are silent.
#pragma once

#include "QORDialog.h"

// Selecting one radio button of a container unselects its sibling radio
// buttons; each button whose state changed is notified, the unselected ones
// first.
class QOR_DIALOG_API QORDlgRadioButton : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgRadioButton() override;
  void SetState(bool set) { state_ = set; }
  bool GetState() const { return state_; }
  // The user selects the button.
  void Click();

 private:
  bool state_ = false;
};

class QOR_DIALOG_API QORDlgSlider : public QORDlgObject {
 public:
  using QORDlgObject::QORDlgObject;
  ~QORDlgSlider() override;
  // Bounds and the number of steps between them.
  void SetRange(double min, double max, int steps);
  double GetMinimum() const { return min_; }
  double GetMaximum() const { return max_; }
  int GetSteps() const { return steps_; }
  void SetDecimalPlaces(int places) { places_ = places; }
  int GetDecimalPlaces() const { return places_; }
  // Kept inside the bounds.
  void SetCurrentValue(double value);
  double GetCurrentValue() const { return value_; }
  // The user drags the cursor to value, or releases it there.
  void Drag(double value) {
    SetCurrentValue(value);
    Notify();
  }
  void Release(double value) { Drag(value); }

 private:
  double min_ = 0, max_ = 1, value_ = 0;
  int steps_ = 1, places_ = 0;
};

// The title bar of an options frame and the container of its widgets.
class QOR_DIALOG_API QORDlgToolsOptionsFrame : public QORDlgFrame {
 public:
  // The container is made with the frame, named "OptionsContainer"; header
  // names the frame's title-bar resource (empty for none).
  QORDlgToolsOptionsFrame(QORDlgObject* parent, const char* name, const char* header, int style);
  ~QORDlgToolsOptionsFrame() override;
  const std::string& GetHeader() const { return header_; }
  // Belongs to this frame; null never in practice.
  QORDlgFrame* GetOptionsContainer() const { return container_; }

 private:
  QORDlgFrame* container_;
  std::string header_;
};

// A colour chooser. Created with a default colour and a flag, then filled
// with its colours (FillContent); extra asks for the extra entries some rows
// show.
class QOR_DIALOG_API QORVisComboColor : public QORDlgObject {
 public:
  QORVisComboColor(QORDlgObject* holder, int red, int green, int blue, int flag, int extra);
  ~QORVisComboColor() override;
  void FillContent(int kind);
  bool IsFilled() const { return filled_; }
  int GetExtra() const { return extra_; }
  void SetSelectedColor(int red, int green, int blue);
  void GetSelectedColor(int& red, int& green, int& blue) const;
  // The user picks a colour.
  void Choose(int red, int green, int blue) {
    SetSelectedColor(red, green, blue);
    Notify();
  }

 private:
  int rgb_[3];
  int extra_;
  bool filled_ = false;
};

// A chooser of an index (line type or thickness) from first upwards.
class QOR_DIALOG_API QORVisComboIndex : public QORDlgObject {
 public:
  QORVisComboIndex(QORDlgObject* holder, const char* name, int first);
  ~QORVisComboIndex() override;
  void SetSelectedIndex(int index) { index_ = index; }
  int GetSelectedIndex() const { return index_; }
  // The user picks an entry.
  void Choose(int index) {
    index_ = index;
    Notify();
  }

 private:
  int index_;
};

class QOR_DIALOG_API QORVisComboDashed : public QORVisComboIndex {
 public:
  QORVisComboDashed(QORDlgObject* holder, int first, int flag);
  ~QORVisComboDashed() override;
};

class QOR_DIALOG_API QORVisComboWeight : public QORVisComboIndex {
 public:
  QORVisComboWeight(QORDlgObject* holder, int first, int flag, bool showValues);
  ~QORVisComboWeight() override;
};
