/*
 * Holds one tagged value and converts it to and from a COM VARIANT. The type tag decides which
 * member is valid, and a getter asked for another type returns a neutral value instead of
 * converting. Setters first pass through SetUndefined, which frees the old string or releases the
 * old object and also clears the by-reference mark. SetRef therefore has to follow the setter, and
 * that mark matters only when ConvertToMSVariant chooses between a plain value and a pointer to a
 * cell.
 */
#include "ZephPluginVariant.h"

#include <oleauto.h>

#include <new>

namespace {
// GetString returns a reference, so the fallback for a non-string must outlive the call.
const ZephPluginString& SharedEmptyString() {
  static const ZephPluginString empty;
  return empty;
}

// A by-reference cell of the conversion; see ConvertToMSVariant.
template <typename T>
T* NewCell(T value) {
  // VariantClear does not free what a VT_BYREF variant points to, so the receiver of the variant
  // has to release this cell with CoTaskMemFree.
  T* cell = static_cast<T*>(CoTaskMemAlloc(sizeof(T)));
  if (cell) *cell = value;
  return cell;
}
}  // namespace

ZephPluginVariant::ZephPluginVariant() : m_type(ZephPluginVariant_Undefined), m_double(0.0), m_isRef(0) {}

// Starts out Undefined and goes through the setters, so a string is duplicated and an object gains
// a reference. The two variants can then be destroyed independently.
ZephPluginVariant::ZephPluginVariant(const ZephPluginVariant& other) : ZephPluginVariant() {
  switch (other.m_type) {
    case ZephPluginVariant_String:
      if (other.m_string) SetString(*other.m_string);
      break;
    case ZephPluginVariant_Object:
      SetObject(other.m_object);
      break;
    case ZephPluginVariant_Boolean:
      SetBoolean(other.m_boolean);
      break;
    case ZephPluginVariant_Integer:
      SetInteger(other.m_integer);
      break;
    case ZephPluginVariant_Double:
      SetDouble(other.m_double);
      break;
    case ZephPluginVariant_Void:
      SetVoid(other.m_void);
      break;
    default:
      break;
  }
  // Copied last, because the setters above reset it.
  m_isRef = other.m_isRef;
}

ZephPluginVariant::~ZephPluginVariant() { SetUndefined(); }

// Only strings and objects are owned. A Void pointer is simply forgotten, and its memory stays the
// business of whoever supplied it.
void ZephPluginVariant::SetUndefined() {
  if (m_type == ZephPluginVariant_String) {
    delete m_string;
  } else if (m_type == ZephPluginVariant_Object && m_object) {
    m_object->Release();
  }
  m_type = ZephPluginVariant_Undefined;
  m_double = 0.0;
  m_isRef = 0;
}

void ZephPluginVariant::SetBoolean(bool value) {
  SetUndefined();
  m_type = ZephPluginVariant_Boolean;
  m_boolean = value;
}

void ZephPluginVariant::SetInteger(int value) {
  SetUndefined();
  m_type = ZephPluginVariant_Integer;
  m_integer = value;
}

void ZephPluginVariant::SetDouble(double value) {
  SetUndefined();
  m_type = ZephPluginVariant_Double;
  m_double = value;
}

void ZephPluginVariant::SetString(const ZephPluginString& value) {
  // Copied before the old value goes: `value` may be this variant's own string.
  ZephPluginString* copy = new (std::nothrow) ZephPluginString(value);
  SetUndefined();
  // When the copy cannot be allocated, the old value is already gone and the variant stays
  // Undefined.
  if (!copy) return;
  m_type = ZephPluginVariant_String;
  m_string = copy;
}

void ZephPluginVariant::SetVoid(void* value) {
  SetUndefined();
  m_type = ZephPluginVariant_Void;
  m_void = value;
}

void ZephPluginVariant::SetObject(IDispatch* value) {
  if (value) value->AddRef();  // first, in case it is the object held now
  SetUndefined();
  // A null object still gets the Object type: IsObject then answers true while GetObjectW returns
  // null.
  m_type = ZephPluginVariant_Object;
  m_object = value;
}

void ZephPluginVariant::SetRef() { m_isRef = 1; }

bool ZephPluginVariant::IsRef() const { return m_isRef != 0; }

ZephPluginVariantType ZephPluginVariant::GetType() const { return m_type; }

bool ZephPluginVariant::IsUndefined() const { return m_type == ZephPluginVariant_Undefined; }
bool ZephPluginVariant::IsBoolean() const { return m_type == ZephPluginVariant_Boolean; }
bool ZephPluginVariant::IsInteger() const { return m_type == ZephPluginVariant_Integer; }
bool ZephPluginVariant::IsDouble() const { return m_type == ZephPluginVariant_Double; }
// The pointer is checked too, because GetString dereferences it on the strength of this answer.
bool ZephPluginVariant::IsString() const { return m_type == ZephPluginVariant_String && m_string; }
bool ZephPluginVariant::IsVoid() const { return m_type == ZephPluginVariant_Void; }
bool ZephPluginVariant::IsObject() const { return m_type == ZephPluginVariant_Object; }

bool ZephPluginVariant::GetBoolean() const { return m_type == ZephPluginVariant_Boolean && m_boolean; }

// A Double holding 2.5 reads as 0 here, not as 2.
int ZephPluginVariant::GetInteger() const { return m_type == ZephPluginVariant_Integer ? m_integer : 0; }

double ZephPluginVariant::GetDouble() const { return m_type == ZephPluginVariant_Double ? m_double : 0.0; }

const ZephPluginString& ZephPluginVariant::GetString() const {
  return IsString() ? *m_string : SharedEmptyString();
}

void* ZephPluginVariant::GetVoid() const { return m_type == ZephPluginVariant_Void ? m_void : nullptr; }

// Hands out an added reference, which the caller must Release.
IDispatch* ZephPluginVariant::GetObjectW() const {
  if (m_type != ZephPluginVariant_Object || !m_object) return nullptr;
  m_object->AddRef();
  return m_object;
}

// The Build functions return a heap object that the caller must delete, or null when memory runs
// out.
ZephPluginVariant* ZephPluginVariant::BuildFromBool(bool value) {
  auto* variant = new (std::nothrow) ZephPluginVariant;
  if (variant) variant->SetBoolean(value);
  return variant;
}

ZephPluginVariant* ZephPluginVariant::BuildFromInteger(int value) {
  auto* variant = new (std::nothrow) ZephPluginVariant;
  if (variant) variant->SetInteger(value);
  return variant;
}

ZephPluginVariant* ZephPluginVariant::BuildFromDouble(double value) {
  auto* variant = new (std::nothrow) ZephPluginVariant;
  if (variant) variant->SetDouble(value);
  return variant;
}

// A non-null result may still be Undefined, if the variant was allocated but its string copy was
// not.
ZephPluginVariant* ZephPluginVariant::BuildFromString(const ZephPluginString& value) {
  auto* variant = new (std::nothrow) ZephPluginVariant;
  if (variant) variant->SetString(value);
  return variant;
}

ZephPluginVariant* ZephPluginVariant::BuildFromVoid(void* value) {
  auto* variant = new (std::nothrow) ZephPluginVariant;
  if (variant) variant->SetVoid(value);
  return variant;
}

ZephPluginVariant* ZephPluginVariant::BuildFromObject(IDispatch* value) {
  auto* variant = new (std::nothrow) ZephPluginVariant;
  if (variant) variant->SetObject(value);
  return variant;
}

HRESULT ZephPluginVariant::BuildFromMSVariant(VARIANT* source) {
  if (!source) return E_POINTER;
  // From here on the old value is lost, even if the source is then rejected. Only a null source
  // leaves it in place.
  SetUndefined();
  const VARTYPE type = V_VT(source);
  const bool byRef = (type & VT_BYREF) != 0;
  if (byRef && !V_BYREF(source)) return E_POINTER;
  // With the by-reference bit masked off, VT_I4 and VT_I4 | VT_BYREF share a case. Other flags
  // such as VT_ARRAY stay in the value and so end in the default branch.
  switch (type & ~VT_BYREF) {
    case VT_I4:
      SetInteger(byRef ? *V_I4REF(source) : V_I4(source));
      break;
    case VT_R8:
      SetDouble(byRef ? *V_R8REF(source) : V_R8(source));
      break;
    case VT_BSTR: {
      // A BSTR carries its length; it is read by that length, not up to a NUL.
      const BSTR text = byRef ? *V_BSTRREF(source) : V_BSTR(source);
      // A null BSTR is a valid empty string in COM, hence the length of 0.
      SetString(ZephPluginString(text, text ? static_cast<int>(SysStringLen(text)) : 0));
      break;
    }
    case VT_BOOL:
      // By value only VARIANT_TRUE is true; a cell written by a callee may hold
      // any non-zero value.
      SetBoolean(byRef ? *V_BOOLREF(source) != 0 : V_BOOL(source) == VARIANT_TRUE);
      break;
    default:
      return E_POINTER;
  }
  // Has to come after the setter, which clears the mark. It lets a later ConvertToMSVariant
  // produce a by-reference variant again.
  if (byRef) SetRef();
  return S_OK;
}

// Overwrites the target without clearing it, so the caller must not pass one that still owns a
// string or object. The target is written only once all allocations have succeeded, and a failure
// leaves it as it was.
HRESULT ZephPluginVariant::ConvertToMSVariant(VARIANT* target) const {
  if (!target) return E_POINTER;
  const bool byRef = m_isRef != 0;
  switch (m_type) {
    case ZephPluginVariant_Undefined:
      // There is no typed cell that a reference to nothing could point at.
      if (byRef) return E_UNEXPECTED;
      V_VT(target) = VT_EMPTY;
      return S_OK;
    case ZephPluginVariant_Boolean: {
      const VARIANT_BOOL value = m_boolean ? VARIANT_TRUE : VARIANT_FALSE;
      if (!byRef) {
        V_VT(target) = VT_BOOL;
        V_BOOL(target) = value;
        return S_OK;
      }
      VARIANT_BOOL* cell = NewCell(value);
      if (!cell) return E_OUTOFMEMORY;
      V_VT(target) = VT_BOOL | VT_BYREF;
      V_BOOLREF(target) = cell;
      return S_OK;
    }
    case ZephPluginVariant_Integer: {
      if (!byRef) {
        V_VT(target) = VT_I4;
        V_I4(target) = m_integer;
        return S_OK;
      }
      // For an Integer 7 marked by SetRef, the target becomes VT_I4 | VT_BYREF and points to a new
      // LONG holding 7.
      LONG* cell = NewCell<LONG>(m_integer);
      if (!cell) return E_OUTOFMEMORY;
      V_VT(target) = VT_I4 | VT_BYREF;
      V_I4REF(target) = cell;
      return S_OK;
    }
    case ZephPluginVariant_Double: {
      if (!byRef) {
        V_VT(target) = VT_R8;
        V_R8(target) = m_double;
        return S_OK;
      }
      double* cell = NewCell(m_double);
      if (!cell) return E_OUTOFMEMORY;
      V_VT(target) = VT_R8 | VT_BYREF;
      V_R8REF(target) = cell;
      return S_OK;
    }
    case ZephPluginVariant_String: {
      const ZephPluginString& text = GetString();
      // Allocated by length, so NUL characters inside the text survive.
      BSTR bstr = SysAllocStringLen(text.GetWideCharPtr(), static_cast<UINT>(text.GetLength()));
      if (!bstr) return E_OUTOFMEMORY;
      if (!byRef) {
        V_VT(target) = VT_BSTR;
        V_BSTR(target) = bstr;
        return S_OK;
      }
      BSTR* cell = NewCell(bstr);
      if (!cell) {
        // The target does not own the string yet, so it has to be freed here.
        SysFreeString(bstr);
        return E_OUTOFMEMORY;
      }
      // Two allocations go out together: the receiver must free the string with SysFreeString and
      // then the cell that pointed to it.
      V_VT(target) = VT_BSTR | VT_BYREF;
      V_BSTRREF(target) = cell;
      return S_OK;
    }
    case ZephPluginVariant_Void:
    case ZephPluginVariant_Object:
    default:
      // Raw pointers and objects are not converted, and the target keeps its previous content.
      return E_UNEXPECTED;
  }
}
