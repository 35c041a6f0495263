#include "QORDlgOptionWidgets.h"

#include <algorithm>
#include <vector>

QORDlgRadioButton::~QORDlgRadioButton() = default;

void QORDlgRadioButton::Click() {
  std::vector<QORDlgRadioButton*> deselected;
  if (QORDlgObject* parent = GetParent()) {
    for (QORDlgObject* sibling : parent->GetChildren()) {
      auto* radio = dynamic_cast<QORDlgRadioButton*>(sibling);
      if (radio && radio != this && radio->state_) {
        radio->state_ = false;
        deselected.push_back(radio);
      }
    }
  }
  state_ = true;
  for (QORDlgRadioButton* radio : deselected) radio->Notify();
  Notify();
}

QORDlgSlider::~QORDlgSlider() = default;

void QORDlgSlider::SetRange(double min, double max, int steps) {
  min_ = min;
  max_ = max;
  steps_ = steps > 0 ? steps : 1;
  SetCurrentValue(value_);
}

void QORDlgSlider::SetCurrentValue(double value) { value_ = std::clamp(value, min_, std::max(min_, max_)); }

QORDlgToolsOptionsFrame::QORDlgToolsOptionsFrame(QORDlgObject* parent, const char* name, const char* header,
                                                 int style)
    : QORDlgFrame(parent, name, style),
      container_(new QORDlgFrame(this, "OptionsContainer", 0)),
      header_(header ? header : "") {}

QORDlgToolsOptionsFrame::~QORDlgToolsOptionsFrame() = default;

QORVisComboColor::QORVisComboColor(QORDlgObject* holder, int red, int green, int blue, int, int extra)
    : QORDlgObject(holder, "ComboColor"), rgb_{red, green, blue}, extra_(extra) {}

QORVisComboColor::~QORVisComboColor() = default;

void QORVisComboColor::FillContent(int) { filled_ = true; }

void QORVisComboColor::SetSelectedColor(int red, int green, int blue) {
  rgb_[0] = std::clamp(red, 0, 255);
  rgb_[1] = std::clamp(green, 0, 255);
  rgb_[2] = std::clamp(blue, 0, 255);
}

void QORVisComboColor::GetSelectedColor(int& red, int& green, int& blue) const {
  red = rgb_[0];
  green = rgb_[1];
  blue = rgb_[2];
}

QORVisComboIndex::QORVisComboIndex(QORDlgObject* holder, const char* name, int first)
    : QORDlgObject(holder, name), index_(first) {}
QORVisComboIndex::~QORVisComboIndex() = default;

QORVisComboDashed::QORVisComboDashed(QORDlgObject* holder, int first, int)
    : QORVisComboIndex(holder, "ComboDashed", first) {}
QORVisComboDashed::~QORVisComboDashed() = default;

QORVisComboWeight::QORVisComboWeight(QORDlgObject* holder, int first, int, bool)
    : QORVisComboIndex(holder, "ComboWeight", first) {}
QORVisComboWeight::~QORVisComboWeight() = default;
