// Writes of single knowledge attributes.
#pragma once

#include "OrrinEngCoreModelServerExport.h"
#include "QORICkeObject.h"
#include "QORString.h"

class ORRIN_ENG_API OrrinEngAttributesServices {
 public:
  // Writes value into the string attribute of object: the write's code (a
  // failure for a null object, an attribute the object does not have or one
  // of another kind).
  static HRESULT SetStringAttribute(QORICkeObject_var object, const QORUnicodeString& attributeName,
                                    const QORUnicodeString& value);

 private:
  OrrinEngAttributesServices();
  virtual ~OrrinEngAttributesServices();
};
