// Value controls of quality parameters, shared by the GPU override rows and
// the user preset editor: made by the parameter's type, read back as value
// texts, and the power-of-two spinner's snapping.
#pragma once

#include <string>

#include "QORDialog.h"
#include "QORString.h"

// A label named name under parent showing text, or, for a null text, the
// text of catalog keyed by the label's name (empty by default).
QORDlgLabel* VisQualityLabel(QORDlgObject* parent, const char* name, const char* catalog, const char* text,
                             int style = 0);

// The control of parameter named name under parent, showing value, with the
// type and range the parameter has in typeMode: a check button (type 1), a
// combo (4), a power-of-two spinner (6) or a numeric spinner (2, 3, 8, 9).
// Changes call onChange, or onPowerOfTwo for type 6. Null for other types.
QORDlgObject* VisQualityMakeValueControl(QORDlgObject* parent, const std::string& name,
                                         const QORString& parameter, int typeMode, const QORString& value,
                                         const QORDlgObject::Callback& onChange,
                                         const QORDlgObject::Callback& onPowerOfTwo);
// The value text of a control: "true" or "false", the value of the selected
// display text, or the spinner's value formatted "%g"; empty for others.
QORString VisQualityControlValue(QORDlgObject* control, const QORString& parameter);
// Shows a value text in a control (nothing for labels).
void VisQualityShowValue(QORDlgObject* control, const QORString& parameter, const QORString& value);
// Where a power-of-two spinner's step lands: the nearest power of two in the
// step's direction (0 for 0).
int VisQualitySnapToPowerOfTwo(int value);
// Snaps the spinner's value and resets its steps (1.5 apart at 4, else 1);
// gives the snapped value.
int VisQualitySnapSpinner(QORDlgSpinner* spinner);
