#include "NPGeckoPluginScriptableObject.h"

#include <cstring>
#include <new>

#include "NPGeckoPluginBrowser.h"
#include "NPGeckoPluginScriptableObjectIDispatch.h"
#include "NPGeckoPluginScriptableObjectInstance.h"
#include "NPGeckoPluginScriptableObjectVoid.h"
#include "ZephPluginLogTrace.h"

namespace {

const ZephPluginString kChannel = L"GeckoPluginInfraScripting";

NPObject* Allocate(NPP npp, NPClass* aClass);

// The identifier's text; false (nothing called) when the browser gives none.
bool NameOf(NPIdentifier identifier, ZephPluginString& name) {
  char* text = NPGeckoPluginBrowser::UTF8FromIdentifier(identifier);
  if (!text) return false;
  name.Assign(text, -1, true);
  NPGeckoPluginBrowser::MemFree(text);
  return true;
}

void Deallocate(NPObject* object) { delete NPGeckoPluginScriptableObject::FromNPObject(object); }

void InvalidateCB(NPObject* object) {
  if (auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object)) owner->Invalidate();
}

bool HasMethodCB(NPObject* object, NPIdentifier id) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  ZephPluginString name;
  return owner && NameOf(id, name) && owner->HasMethod(name);
}

bool InvokeCB(NPObject* object, NPIdentifier id, const NPVariant* args, uint32_t count, NPVariant* result) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  ZephPluginString name;
  return owner && NameOf(id, name) && owner->Invoke(name, args, count, result);
}

bool InvokeDefaultCB(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  return owner && owner->InvokeDefault(args, count, result);
}

bool HasPropertyCB(NPObject* object, NPIdentifier id) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  ZephPluginString name;
  return owner && NameOf(id, name) && owner->HasProperty(name);
}

bool GetPropertyCB(NPObject* object, NPIdentifier id, NPVariant* result) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  ZephPluginString name;
  return owner && NameOf(id, name) && owner->GetProperty(name, result);
}

bool SetPropertyCB(NPObject* object, NPIdentifier id, const NPVariant* value) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  ZephPluginString name;
  return owner && NameOf(id, name) && owner->SetProperty(name, value);
}

bool RemovePropertyCB(NPObject* object, NPIdentifier id) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  return owner && owner->RemoveProperty(id);
}

bool EnumerateCB(NPObject* object, NPIdentifier** ids, uint32_t* count) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  return owner && owner->Enumerate(ids, count);
}

bool ConstructCB(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
  auto* owner = NPGeckoPluginScriptableObject::FromNPObject(object);
  return owner && owner->Construct(args, count, result);
}

constexpr uint32_t kClassVersion = 3;
NPClass g_classes[4] = {
    {kClassVersion, Allocate, Deallocate, InvalidateCB, HasMethodCB, InvokeCB, InvokeDefaultCB, HasPropertyCB,
     GetPropertyCB, SetPropertyCB, RemovePropertyCB, EnumerateCB, ConstructCB},
    {kClassVersion, Allocate, Deallocate, InvalidateCB, HasMethodCB, InvokeCB, InvokeDefaultCB, HasPropertyCB,
     GetPropertyCB, SetPropertyCB, RemovePropertyCB, EnumerateCB, ConstructCB},
    {kClassVersion, Allocate, Deallocate, InvalidateCB, HasMethodCB, InvokeCB, InvokeDefaultCB, HasPropertyCB,
     GetPropertyCB, SetPropertyCB, RemovePropertyCB, EnumerateCB, ConstructCB},
    {kClassVersion, Allocate, Deallocate, InvalidateCB, HasMethodCB, InvokeCB, InvokeDefaultCB, HasPropertyCB,
     GetPropertyCB, SetPropertyCB, RemovePropertyCB, EnumerateCB, ConstructCB},
};

// The object gets its instance's record from Create, once the browser has
// made it.
NPObject* Allocate(NPP, NPClass* aClass) {
  NPGeckoPluginScriptableObject* object = nullptr;
  if (aClass == &g_classes[NPGeckoPluginScriptableObject::KindInstance]) {
    object = new (std::nothrow) NPGeckoPluginScriptableObjectInstance;
  } else if (aClass == &g_classes[NPGeckoPluginScriptableObject::KindVoid]) {
    object = new (std::nothrow) NPGeckoPluginScriptableObjectVoid;
  } else if (aClass == &g_classes[NPGeckoPluginScriptableObject::KindEventWrapper] ||
             aClass == &g_classes[NPGeckoPluginScriptableObject::KindResultWrapper]) {
    object = new (std::nothrow) NPGeckoPluginScriptableObjectIDispatch;
  }
  return object ? object->GetNPObject() : nullptr;
}

}  // namespace

NPGeckoPluginScriptableObject::NPGeckoPluginScriptableObject() {
  m_object._class = nullptr;
  m_object.referenceCount = 0;
  m_object.owner = this;
}

NPGeckoPluginScriptableObject::~NPGeckoPluginScriptableObject() { m_object.owner = nullptr; }

const char* NPGeckoPluginScriptableObject::GetClassName() const { return ""; }

void NPGeckoPluginScriptableObject::Invalidate() {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - Invalidate\r\n",
                              static_cast<void*>(this), GetClassName());
}

bool NPGeckoPluginScriptableObject::HasMethod(const ZephPluginString& name) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - HasMethod %s\r\n",
                              static_cast<void*>(this), GetClassName(), name.GetUTF8CharPtr());
  return false;
}

bool NPGeckoPluginScriptableObject::Invoke(const ZephPluginString& name, const NPVariant*, uint32_t,
                                           NPVariant*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - Invoke %s\r\n",
                              static_cast<void*>(this), GetClassName(), name.GetUTF8CharPtr());
  return false;
}

bool NPGeckoPluginScriptableObject::InvokeDefault(const NPVariant*, uint32_t, NPVariant*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - InvokeDefault\r\n",
                              static_cast<void*>(this), GetClassName());
  return false;
}

bool NPGeckoPluginScriptableObject::HasProperty(const ZephPluginString& name) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - HasProperty %s\r\n",
                              static_cast<void*>(this), GetClassName(), name.GetUTF8CharPtr());
  return false;
}

bool NPGeckoPluginScriptableObject::GetProperty(const ZephPluginString& name, NPVariant*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - GetProperty %s\r\n",
                              static_cast<void*>(this), GetClassName(), name.GetUTF8CharPtr());
  return false;
}

bool NPGeckoPluginScriptableObject::SetProperty(const ZephPluginString& name, const NPVariant*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - SetProperty %s\r\n",
                              static_cast<void*>(this), GetClassName(), name.GetUTF8CharPtr());
  return false;
}

bool NPGeckoPluginScriptableObject::RemoveProperty(NPIdentifier) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - RemoveProperty\r\n",
                              static_cast<void*>(this), GetClassName());
  return false;
}

bool NPGeckoPluginScriptableObject::Enumerate(NPIdentifier**, uint32_t*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - Enumerate\r\n",
                              static_cast<void*>(this), GetClassName());
  return false;
}

bool NPGeckoPluginScriptableObject::Construct(const NPVariant*, uint32_t, NPVariant*) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObject [%p] (%s) - Construct\r\n",
                              static_cast<void*>(this), GetClassName());
  return false;
}

NPClass* NPGeckoPluginScriptableObject::GetClass(Kind kind) { return &g_classes[kind]; }

NPGeckoPluginScriptableObject* NPGeckoPluginScriptableObject::FromNPObject(NPObject* object) {
  if (!object) return nullptr;
  for (NPClass& known : g_classes) {
    if (object->_class == &known) return static_cast<Holder*>(object)->owner;
  }
  return nullptr;
}

bool NPGeckoPluginScriptableObject::IsOfKind(const NPObject* object, Kind kind) {
  return object && object->_class == &g_classes[kind];
}

NPGeckoPluginScriptableObject* NPGeckoPluginScriptableObject::Create(const NPGeckoPluginRecordRef& record,
                                                                     Kind kind) {
  // A closed record is freed memory to the browser.
  const NPP npp = record ? record->Get() : nullptr;
  if (!npp) return nullptr;
  NPGeckoPluginScriptableObject* object =
      FromNPObject(NPGeckoPluginBrowser::CreateObject(npp, &g_classes[kind]));
  if (object) object->m_record = record;
  return object;
}

bool NPGeckoPluginScriptableObject::StringToScript(const ZephPluginString& text, NPVariant* out) {
  const char* utf8 = text.GetUTF8CharPtr();
  const uint32_t length = static_cast<uint32_t>(std::strlen(utf8));
  auto* copy = static_cast<char*>(NPGeckoPluginBrowser::MemAlloc(length + 1));
  if (!copy) return false;
  std::memcpy(copy, utf8, length + 1);
  out->type = NPVariantType_String;
  out->value.stringValue.UTF8Characters = copy;
  out->value.stringValue.UTF8Length = length;
  return true;
}

namespace {

// Well-formed UTF-8 without NUL: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool IsCleanUtf8(const char* text, uint32_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (uint32_t i = 0; i < length;) {
    const unsigned char lead = bytes[i];
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    uint32_t extra = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (length - i <= extra) return false;
    for (uint32_t k = 1; k <= extra; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

bool NPGeckoPluginScriptableObject::AcceptsScriptStrings(const NPVariant* values, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (values[i].type != NPVariantType_String) continue;
    const NPString& text = values[i].value.stringValue;
    if (text.UTF8Length > 0 && (!text.UTF8Characters || !IsCleanUtf8(text.UTF8Characters, text.UTF8Length))) {
      ZephPluginLogTrace::TraceEx(L"GeckoPluginInfraScripting",
                                  "   refused: script string %u holds a NUL or is not UTF-8\r\n", i);
      return false;
    }
  }
  return true;
}

bool NPGeckoPluginScriptableObject::ScriptToVariant(const NPVariant& value, ZephPluginVariant& out) {
  switch (value.type) {
    case NPVariantType_Bool:
      out.SetBoolean(value.value.boolValue);
      return true;
    case NPVariantType_Int32:
      out.SetInteger(value.value.intValue);
      return true;
    case NPVariantType_Double:
      out.SetDouble(value.value.doubleValue);
      return true;
    case NPVariantType_String: {
      // Script strings carry their length and need not end with a zero.
      ZephPluginString text;
      text.Assign(value.value.stringValue.UTF8Characters,
                  static_cast<int>(value.value.stringValue.UTF8Length), true);
      out.SetString(text);
      return true;
    }
    case NPVariantType_Object: {
      NPObject* object = value.value.objectValue;
      if (IsOfKind(object, KindVoid)) {
        out.SetVoid(static_cast<NPGeckoPluginScriptableObjectVoid*>(FromNPObject(object))->GetPointer());
        return true;
      }
      if (IsOfKind(object, KindEventWrapper)) {
        out.SetObject(
            static_cast<NPGeckoPluginScriptableObjectIDispatch*>(FromNPObject(object))->GetDispatch());
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool NPGeckoPluginScriptableObject::VariantToScript(const NPGeckoPluginRecordRef& record,
                                                    const ZephPluginVariant& value, NPVariant* out) {
  out->type = NPVariantType_Void;
  out->value.objectValue = nullptr;
  switch (value.GetType()) {
    case ZephPluginVariant_Boolean:
      out->type = NPVariantType_Bool;
      out->value.boolValue = value.GetBoolean();
      return true;
    case ZephPluginVariant_Integer:
      out->type = NPVariantType_Int32;
      out->value.intValue = value.GetInteger();
      return true;
    case ZephPluginVariant_Double:
      out->type = NPVariantType_Double;
      out->value.doubleValue = value.GetDouble();
      return true;
    case ZephPluginVariant_String:
      return StringToScript(value.GetString(), out);
    case ZephPluginVariant_Void: {
      auto* holder = static_cast<NPGeckoPluginScriptableObjectVoid*>(Create(record, KindVoid));
      if (!holder) return false;
      holder->SetPointer(value.GetVoid());
      out->type = NPVariantType_Object;
      out->value.objectValue = holder->GetNPObject();
      return true;
    }
    case ZephPluginVariant_Object: {
      auto* wrapper = static_cast<NPGeckoPluginScriptableObjectIDispatch*>(Create(record, KindEventWrapper));
      if (!wrapper) return false;
      IDispatch* object = value.GetObjectW();
      wrapper->SetDispatch(object);
      if (object) object->Release();
      out->type = NPVariantType_Object;
      out->value.objectValue = wrapper->GetNPObject();
      return true;
    }
    default:
      return false;
  }
}
