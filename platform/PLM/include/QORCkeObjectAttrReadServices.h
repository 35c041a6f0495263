// Reads of one knowledge attribute of an object, by name.
#pragma once

#include "QORICkeInst.h"
#include "QORICkeObject.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QORCkeObjectAttrReadServices {
 public:
  // The value of the attribute (a knowledge parameter, reference for the
  // caller): the value held, or, for an attribute of the object's type
  // that has none yet, its kind's empty value (0, false, empty text, an
  // enumeration's first value). On failure value is null: E_POINTER for a
  // null object; E_FAIL for an object that is not a PLM component;
  // QOR_PLM_E_NOT_FOUND for an attribute that the object's type and its
  // super types do not define; QOR_PLM_E_BAD_DATA for a stored integer that
  // a knowledge integer cannot hold; the store's code when the type cannot
  // be read.
  static HRESULT GetValue(const QORICkeObject_var& object, const QORUnicodeString& attribute,
                          QORICkeInst_var& value);

 private:
  QORCkeObjectAttrReadServices() = delete;
};
