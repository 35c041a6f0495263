// Writes of one knowledge attribute of an object, by the kind of the value.
#pragma once

#include "QORICkeObject.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QORCkeObjectAttrWriteServices {
 public:
  // The codes of QORICkeObject::SetValue, and E_POINTER for a null object.
  static HRESULT SetValueWithString(const QORICkeObject_var& object, const QORUnicodeString& attribute,
                                    const QORUnicodeString& value);
  static HRESULT SetValueWithReal(const QORICkeObject_var& object, const QORUnicodeString& attribute,
                                  double value);
  static HRESULT SetValueWithBoolean(const QORICkeObject_var& object, const QORUnicodeString& attribute,
                                     bool value);

 private:
  QORCkeObjectAttrWriteServices() = delete;
};
