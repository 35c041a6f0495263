/*
 * Lets page script use a COM automation object as if it were a script object. SetDispatch takes
 * the object and caches its type name and member names; script calls are checked against those
 * lists first and then go through IDispatch by DISPID. ConvertArgument turns script values into
 * VARIANTs on the way in, and ConvertVariant turns the answer into a script value on the way out.
 * An object that comes back is wrapped by this same class, and such a wrapper passed as an
 * argument is unwrapped again.
 */
#include "NPGeckoPluginScriptableObjectIDispatch.h"

#include <oleauto.h>

#include <vector>

#include "NPGeckoPluginFakeActiveX.h"

namespace {

// Blocks the calling thread until the box is dismissed. ConvertArgument calls it too, although the
// text names only ConvertVariant.
void ShowUnexpected() { MessageBoxW(nullptr, L"Unexpected behavior in ConvertVariant", L"Debug", MB_OK); }

// A null BSTR is a valid empty string. The length comes from the BSTR itself, not from a search
// for a terminator.
ZephPluginString FromBstr(BSTR text) {
  return text ? ZephPluginString(text, static_cast<int>(SysStringLen(text))) : ZephPluginString();
}

}  // namespace

NPGeckoPluginScriptableObjectIDispatch::NPGeckoPluginScriptableObjectIDispatch() : m_dispatch(nullptr) {}

NPGeckoPluginScriptableObjectIDispatch::~NPGeckoPluginScriptableObjectIDispatch() { SetDispatch(nullptr); }

// The wrapper holds one reference of its own: the old object is released and the new one gets an
// AddRef. Passing null, as the destructor does, only lets go and leaves the name lists empty.
void NPGeckoPluginScriptableObjectIDispatch::SetDispatch(IDispatch* object) {
  if (m_dispatch) m_dispatch->Release();
  m_dispatch = object;
  m_typeName.Empty();
  m_methods.Clear();
  m_properties.Clear();
  if (!object) return;
  object->AddRef();
  ITypeInfo* info = nullptr;
  // An object without type information stays held with empty lists, so script finds only toString
  // on it.
  if (FAILED(object->GetTypeInfo(0, 0x800, &info)) || !info) return;
  BSTR name = nullptr;
  if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) {
    m_typeName = FromBstr(name);
    SysFreeString(name);
  }
  TYPEATTR* attributes = nullptr;
  if (SUCCEEDED(info->GetTypeAttr(&attributes)) && attributes) {
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
      FUNCDESC* function = nullptr;
      if (FAILED(info->GetFuncDesc(i, &function)) || !function) continue;
      // Functions with any flag set, such as restricted or hidden ones, are left out of the lists
      // and so cannot be reached by script.
      if (function->wFuncFlags == 0 &&
          SUCCEEDED(info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr))) {
        const ZephPluginString member = FromBstr(name);
        SysFreeString(name);
        // A put accessor counts only with exactly one required parameter, the new value, because
        // that is all SetProperty sends.
        const bool setter = function->invkind == INVOKE_PROPERTYPUT && function->lprgelemdescParam &&
                            function->cParams == 1 && function->cParamsOpt == 0;
        if (function->invkind == INVOKE_FUNC) {
          if (m_methods.Find(member, false) < 0) m_methods.AddTail(member);
        } else if (function->invkind == INVOKE_PROPERTYGET || setter) {
          // A readable and writable property has one FUNCDESC for each accessor; the lookup keeps
          // its name from being listed twice.
          if (m_properties.Find(member, false) < 0) m_properties.AddTail(member);
        }
      }
      info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(attributes);
  }
  info->Release();
}

// Every call passes one of these two tests first: after the element's end
// nothing is called, and no object is made with its freed record.
bool NPGeckoPluginScriptableObjectIDispatch::HasMethod(const ZephPluginString& name) {
  if (!m_dispatch || !GetNPP()) return false;
  return name.Equals(L"toString") || m_methods.Find(name, false) >= 0;
}

bool NPGeckoPluginScriptableObjectIDispatch::HasProperty(const ZephPluginString& name) {
  return m_dispatch && GetNPP() && m_properties.Find(name, false) >= 0;
}

// Does not test m_dispatch, so callers must have passed HasMethod or HasProperty first.
bool NPGeckoPluginScriptableObjectIDispatch::IdOf(const ZephPluginString& name, DISPID& id) const {
  LPOLESTR text = const_cast<LPOLESTR>(name.GetWideCharPtr());
  return SUCCEEDED(m_dispatch->GetIDsOfNames(IID_NULL, &text, 1, 0x800, &id));
}

bool NPGeckoPluginScriptableObjectIDispatch::GetProperty(const ZephPluginString& name, NPVariant* result) {
  if (!result || !HasProperty(name)) return false;
  DISPID id = DISPID_UNKNOWN;
  if (!IdOf(name, id)) return false;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  if (FAILED(
          m_dispatch->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr))) {
    return false;
  }
  // Conversion has to come before VariantClear, which frees the string or releases the object that
  // value holds.
  const bool converted = ConvertVariant(value, result);
  VariantClear(&value);
  return converted;
}

bool NPGeckoPluginScriptableObjectIDispatch::Invoke(const ZephPluginString& name, const NPVariant* args,
                                                    uint32_t count, NPVariant* result) {
  if (!HasMethod(name) || !AcceptsScriptStrings(args, count)) return false;
  // Answered from the cached type name without calling the object, even if the object lists a
  // toString of its own.
  if (name.Equals(L"toString")) return result && StringToScript(m_typeName, result);
  DISPID id = DISPID_UNKNOWN;
  if (!IdOf(name, id)) return false;
  // IDispatch::Invoke takes arguments right to left: with three, args[0] fills values[2] and
  // args[2] fills values[0].
  std::vector<VARIANT> values(count);
  // Script argument 0 is the last array element.
  for (uint32_t i = 0; i < count; ++i) ConvertArgument(args[i], values[count - 1 - i]);
  DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, count, 0};
  VARIANT answer;
  VariantInit(&answer);
  const HRESULT hr =
      m_dispatch->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, &answer, nullptr, nullptr);
  // Cleared before the result is tested, so strings and references made for the arguments are let
  // go after a failed call too.
  for (VARIANT& value : values) VariantClear(&value);
  if (FAILED(hr)) return false;
  bool ok = true;
  // A method without a return value leaves VT_EMPTY, for which ConvertVariant has no case; script
  // gets Void instead.
  if (answer.vt != VT_EMPTY) {
    ok = result && ConvertVariant(answer, result);
  } else if (result) {
    result->type = NPVariantType_Void;
  }
  VariantClear(&answer);
  return ok;
}

bool NPGeckoPluginScriptableObjectIDispatch::SetProperty(const ZephPluginString& name,
                                                         const NPVariant* value) {
  if (!value || !HasProperty(name) || !AcceptsScriptStrings(value, 1)) return false;
  DISPID id = DISPID_UNKNOWN;
  if (!IdOf(name, id)) return false;
  VARIANT argument;
  ConvertArgument(*value, argument);
  // Automation requires the new value of a property put to be passed as a named argument with this
  // id.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &named, 1, 1};
  const HRESULT hr =
      m_dispatch->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  VariantClear(&argument);
  return SUCCEEDED(hr);
}

// Sets result to Void first, so a failed conversion does not leave an old type behind. The caller
// keeps ownership of value and clears it.
bool NPGeckoPluginScriptableObjectIDispatch::ConvertVariant(const VARIANT& value, NPVariant* result) {
  result->type = NPVariantType_Void;
  switch (value.vt) {
    case VT_I2:
      result->type = NPVariantType_Int32;
      result->value.intValue = value.iVal;
      return true;
    case VT_I4:
    case VT_INT:
      result->type = NPVariantType_Int32;
      result->value.intValue = value.lVal;
      return true;
    case VT_I1:
      result->type = NPVariantType_Int32;
      result->value.intValue = value.cVal;
      return true;
    case VT_UI1:
      result->type = NPVariantType_Int32;
      result->value.intValue = value.bVal;
      return true;
    case VT_UI2:
      result->type = NPVariantType_Int32;
      result->value.intValue = value.uiVal;
      return true;
    case VT_UI4:
    case VT_UINT:
      result->type = NPVariantType_Int32;
      // Script integers are signed here, so values above 0x7FFFFFFF turn negative: 0xFFFFFFFF
      // arrives as -1.
      result->value.intValue = static_cast<int32_t>(value.ulVal);
      return true;
    case VT_I8:
    case VT_UI8:
      // Only the low 32 bits reach script.
      result->type = NPVariantType_Int32;
      // For example, 0x100000005 arrives as 5.
      result->value.intValue = static_cast<int32_t>(value.ullVal & 0xFFFFFFFFu);
      return true;
    case VT_R4:
      result->type = NPVariantType_Double;
      result->value.doubleValue = value.fltVal;
      return true;
    case VT_R8:
      result->type = NPVariantType_Double;
      result->value.doubleValue = value.dblVal;
      return true;
    case VT_BOOL:
      result->type = NPVariantType_Bool;
      result->value.boolValue = value.boolVal != VARIANT_FALSE;
      return true;
    case VT_BSTR:
      return StringToScript(FromBstr(value.bstrVal), result);
    case VT_DISPATCH: {
      auto* wrapper =
          static_cast<NPGeckoPluginScriptableObjectIDispatch*>(Create(GetRecord(), KindResultWrapper));
      if (!wrapper) return false;
      // SetDispatch adds the wrapper's own reference, so the object outlives the caller's
      // VariantClear.
      wrapper->SetDispatch(value.pdispVal);
      result->type = NPVariantType_Object;
      result->value.objectValue = wrapper->GetNPObject();
      return true;
    }
    default:
      ShowUnexpected();
      return false;
  }
}

// Fills out with a value the caller must pass to VariantClear. Types without a case leave it
// VT_EMPTY, which can still be cleared.
void NPGeckoPluginScriptableObjectIDispatch::ConvertArgument(const NPVariant& value, VARIANT& out) {
  VariantInit(&out);
  switch (value.type) {
    case NPVariantType_Bool:
      out.vt = VT_BOOL;
      out.boolVal = value.value.boolValue ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case NPVariantType_Int32:
      out.vt = VT_I4;
      out.lVal = value.value.intValue;
      return;
    case NPVariantType_String: {
      ZephPluginString text;
      text.Assign(value.value.stringValue.UTF8Characters,
                  static_cast<int>(value.value.stringValue.UTF8Length), true);
      out.vt = VT_BSTR;
      // The BSTR is a copy, needed because text ends with this block; VariantClear frees it.
      out.bstrVal = SysAllocStringLen(text.GetWideCharPtr(), static_cast<UINT>(text.GetLength()));
      return;
    }
    case NPVariantType_Object: {
      NPObject* object = value.value.objectValue;
      // A wrapper made by ConvertVariant is replaced by the COM object inside it, so the callee
      // gets its own kind of object back. The AddRef pays for the Release that VariantClear will
      // do.
      if (IsOfKind(object, KindResultWrapper)) {
        IDispatch* held =
            static_cast<NPGeckoPluginScriptableObjectIDispatch*>(FromNPObject(object))->GetDispatch();
        if (held) held->AddRef();
        out.vt = VT_DISPATCH;
        out.pdispVal = held;
        return;
      }
      out.vt = VT_DISPATCH;
      // Other script objects are presented to COM through an adapter. If it cannot be allocated,
      // the argument is passed as VT_EMPTY rather than as a null object.
      out.pdispVal = new (std::nothrow) NPGeckoPluginFakeActiveX(GetNPP(), object);
      if (!out.pdispVal) out.vt = VT_EMPTY;
      return;
    }
    default:
      ShowUnexpected();
      return;
  }
}
