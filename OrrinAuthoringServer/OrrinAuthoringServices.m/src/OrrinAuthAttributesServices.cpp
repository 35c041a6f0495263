/*
 * Forwards a string attribute write to the object attribute service and returns that service's
 * code unchanged, with no check of the object, name or value beforehand.
 */
#include "OrrinAuthAttributesServices.h"

#include "QORCkeObjectAttrWriteServices.h"

OrrinAuthAttributesServices::OrrinAuthAttributesServices() = default;

OrrinAuthAttributesServices::~OrrinAuthAttributesServices() = default;

HRESULT OrrinAuthAttributesServices::SetStringAttribute(QORICkeObject_var object,
                                                        const QORUnicodeString& attributeName,
                                                        const QORUnicodeString& value) {
  return QORCkeObjectAttrWriteServices::SetValueWithString(object, attributeName, value);
}
