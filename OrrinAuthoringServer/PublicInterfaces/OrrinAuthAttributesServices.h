// Writes of single knowledge attributes, for the authoring services.
#pragma once

#include "OrrinAuthoringServerExport.h"
#include "QORICkeObject.h"
#include "QORString.h"

class ORRIN_AUTHORING_API OrrinAuthAttributesServices {
 public:
  // Writes value into the string attribute of object: the write's code (a
  // failure for a null object, an attribute the object does not have or one
  // of another kind).
  static HRESULT SetStringAttribute(QORICkeObject_var object, const QORUnicodeString& attributeName,
                                    const QORUnicodeString& value);

 private:
  OrrinAuthAttributesServices();
  virtual ~OrrinAuthAttributesServices();
};
