/*
 * Sets one string attribute on a knowledge object by handing the object, the attribute name and
 * the text to the platform's write service, whose result code is returned unchanged.
 */
#include "OrrinEngAttributesServices.h"

#include "QORCkeObjectAttrWriteServices.h"

OrrinEngAttributesServices::OrrinEngAttributesServices() = default;

OrrinEngAttributesServices::~OrrinEngAttributesServices() = default;

HRESULT OrrinEngAttributesServices::SetStringAttribute(QORICkeObject_var object,
                                                       const QORUnicodeString& attributeName,
                                                       const QORUnicodeString& value) {
  return QORCkeObjectAttrWriteServices::SetValueWithString(object, attributeName, value);
}
