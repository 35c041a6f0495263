#include "QORPLMKnowledgeAttributes.h"

#include "QORCkeObjectAttrWriteServices.h"
#include "QORPLMComponentImpl.h"

void* QORPLMCkeObject::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORICkeObject) return static_cast<QORICkeObject*>(this);
  return QORICkeObject::QueryOwnInterface(iid);
}

HRESULT QORPLMCkeObject::SetValue(const QORString& attribute, const QORPLMValue& value) {
  QORPLMComponentCore* core = QORPLMCoreOf(GetImpl());
  if (!core) return E_FAIL;
  if (value.kind != QORPLMValueKind::String) return core->CoreSetAttribute(attribute, value);
  // Knowledge writes enumeration values by their names.
  QORPLMAttributeDefinition definition;
  if (SUCCEEDED(core->Repository()->FindAttribute(core->Row().knowledgeType, attribute.str(), definition)) &&
      definition.kind == QORPLMValueKind::Enumeration) {
    return core->CoreSetAttribute(attribute, QORPLMValue::Enumeration(definition.enumType, value.text));
  }
  return core->CoreSetAttribute(attribute, value);
}

HRESULT QORCkeObjectAttrWriteServices::SetValueWithString(const QORICkeObject_var& object,
                                                          const QORUnicodeString& attribute,
                                                          const QORUnicodeString& value) {
  if (!object) return E_POINTER;
  return object->SetValue(attribute.ToQORString(), QORPLMValue::String(value.str()));
}

HRESULT QORCkeObjectAttrWriteServices::SetValueWithReal(const QORICkeObject_var& object,
                                                        const QORUnicodeString& attribute, double value) {
  if (!object) return E_POINTER;
  return object->SetValue(attribute.ToQORString(), QORPLMValue::Real(value));
}

HRESULT QORCkeObjectAttrWriteServices::SetValueWithBoolean(const QORICkeObject_var& object,
                                                           const QORUnicodeString& attribute, bool value) {
  if (!object) return E_POINTER;
  return object->SetValue(attribute.ToQORString(), QORPLMValue::Boolean(value));
}
