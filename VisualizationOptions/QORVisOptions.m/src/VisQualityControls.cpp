#include "VisQualityControls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "QORMsgCatalog.h"
#include "QORViewer.h"
#include "VisQuality.h"

namespace {

constexpr int kStyleField = 0x40000;

struct SpinnerType {
  int type;
  double step;
  const char* format;
};
constexpr SpinnerType kSpinners[] = {
    {2, 1, "%.0f"}, {3, 0.1, "%3.1f"}, {8, 0.01, "%3.2f"}, {9, 0.001, "%5.3f"}};

// A value text read as a number; 0 when it holds none.
double ToDouble(const QORString& text) { return std::strtod(text.CastToCharPtr(), nullptr); }

QORDlgSpinner* Spinner(QORDlgObject* parent, const std::string& name, const QORString& range, double divisor,
                       const QORString& value, const char* format) {
  double min = 0, max = 0;
  VisQualityServices::GetMinMax(range, min, max);
  auto* spinner = new QORDlgSpinner(parent, name.c_str(), kStyleField);
  spinner->SetRange(min, max, static_cast<int>((max - min) / divisor));
  spinner->SetCurrentValue(ToDouble(value));
  spinner->SetFormat(format);
  spinner->SetShortHelp(QORUnicodeString(range.str()));
  return spinner;
}

}  // namespace

QORDlgLabel* VisQualityLabel(QORDlgObject* parent, const char* name, const char* catalog, const char* text,
                             int style) {
  auto* label = new QORDlgLabel(parent, name, style);
  label->SetTitle(text ? QORUnicodeString(text) : QORMsgCatalog::BuildMessage(catalog, name, ""));
  return label;
}

QORDlgObject* VisQualityMakeValueControl(QORDlgObject* parent, const std::string& name,
                                         const QORString& parameter, int typeMode, const QORString& value,
                                         const QORDlgObject::Callback& onChange,
                                         const QORDlgObject::Callback& onPowerOfTwo) {
  const int type = VisQualitySettings::GetParamType(parameter, typeMode);
  const QORString range = VisQualitySettings::GetParamRange(parameter, typeMode);
  QORDlgObject* control = nullptr;
  if (type == 1) {
    auto* check = new QORDlgCheckButton(parent, name.c_str());
    check->SetTitle("");
    check->SetState(value.str() == "true");
    control = check;
  } else if (type == 4) {
    auto* combo = new QORDlgCombo(parent, name.c_str(), kStyleField);
    for (const QORString& item : VisQualityServices::GetListFromString(range, ';'))
      combo->SetLine(VisQualityServices::GetParamNLSValue(parameter, item));
    combo->SelectText(VisQualityServices::GetParamNLSValue(parameter, value));
    control = combo;
  } else if (type == 6) {
    control = Spinner(parent, name, range, value.str() == "4" ? 2 : 1, value, "%.0f");
    control->SetCallback(onPowerOfTwo);
    return control;
  } else {
    for (const SpinnerType& t : kSpinners)
      if (t.type == type) control = Spinner(parent, name, range, t.step, value, t.format);
  }
  if (control) control->SetCallback(onChange);
  return control;
}

QORString VisQualityControlValue(QORDlgObject* control, const QORString& parameter) {
  if (auto* check = dynamic_cast<QORDlgCheckButton*>(control)) return check->GetState() ? "true" : "false";
  if (auto* combo = dynamic_cast<QORDlgCombo*>(control))
    return VisQualityServices::GetParamValue(parameter, combo->GetLine(combo->GetSelect()));
  if (auto* spinner = dynamic_cast<QORDlgSpinner*>(control)) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", spinner->GetValue());
    return QORString(text);
  }
  return QORString();
}

void VisQualityShowValue(QORDlgObject* control, const QORString& parameter, const QORString& value) {
  if (auto* check = dynamic_cast<QORDlgCheckButton*>(control))
    check->SetState(value.str() == "true");
  else if (auto* spinner = dynamic_cast<QORDlgSpinner*>(control))
    spinner->SetCurrentValue(ToDouble(value));
  else if (auto* combo = dynamic_cast<QORDlgCombo*>(control))
    combo->SelectText(VisQualityServices::GetParamNLSValue(parameter, value));
}

int VisQualitySnapToPowerOfTwo(int v) {
  if (v <= 0) return 0;
  const bool up = v == 3 || (v & (v + 1)) != 0;
  const double p = up ? std::ceil(std::log2(v)) : std::floor(std::log2(v));
  return static_cast<int>(std::pow(2.0, p));
}

int VisQualitySnapSpinner(QORDlgSpinner* spinner) {
  const int snapped = VisQualitySnapToPowerOfTwo(static_cast<int>(spinner->GetValue()));
  spinner->SetCurrentValue(snapped);
  const double t = snapped == 4 ? 1.5 : 1;
  const double min = spinner->GetMinimum(), max = spinner->GetMaximum();
  spinner->SetRange(min, max, static_cast<int>((max - min) / t));
  return static_cast<int>(spinner->GetValue());
}
