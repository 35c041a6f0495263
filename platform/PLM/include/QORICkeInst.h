// A knowledge value, read from an object's attribute. It gives itself in the
// form of its kind; a form that does not fit the value's kind gives that
// form's empty value (0, false, empty text).
#pragma once

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORString.h"

QOR_PLM_API extern const IID IID_QORICkeInst;

class QOR_PLM_API QORICkeInst : public QORBaseUnknown {
 public:
  virtual double AsReal() = 0;
  virtual bool AsBoolean() = 0;
  virtual int AsInteger() = 0;
  // The text of a string value, or the value's name for an enumeration.
  virtual QORUnicodeString AsString() = 0;

 protected:
  ~QORICkeInst() override = default;
};

QOR_DECLARE_VAR(QORICkeInst);
