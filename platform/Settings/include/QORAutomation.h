// Automation value types as the setting controllers exchange them with
// scripts: length-prefixed UTF-16 strings (BSTR), VARIANT_BOOL and a
// one-dimensional array of strings.
#pragma once

#include <cstdint>

#include "QORSettingsExport.h"
#include "QORString.h"

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

extern "C" {
// A new string of length characters copied from text (null text: zeros);
// null when memory runs out. Free it with SysFreeString.
QOR_SETTINGS_API BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
// A copy of a zero-terminated text; null for a null text.
QOR_SETTINGS_API BSTR SysAllocString(const OLECHAR* text);
// Ignores null.
QOR_SETTINGS_API void SysFreeString(BSTR text);
// Length in characters from the prefix; 0 for null.
QOR_SETTINGS_API uint32_t SysStringLen(BSTR text);
}

// A new BSTR holding the text (UTF-16); the caller frees it.
QOR_SETTINGS_API BSTR QORConvertToBSTR(const QORUnicodeString& text);
// The text of a BSTR, read by its length (null gives an empty text).
QOR_SETTINGS_API QORUnicodeString QORConvertFromBSTR(BSTR text);

// Move-only owner of a BSTR.
class QORBSTR {
 public:
  QORBSTR() = default;
  explicit QORBSTR(BSTR s) : s_(s) {}
  QORBSTR(const QORBSTR&) = delete;
  QORBSTR& operator=(const QORBSTR&) = delete;
  QORBSTR(QORBSTR&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  QORBSTR& operator=(QORBSTR&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~QORBSTR() { reset(); }
  BSTR get() const { return s_; }
  BSTR release() {
    BSTR s = s_;
    s_ = nullptr;
    return s;
  }
  void reset(BSTR s = nullptr) {
    if (s_ && s_ != s) SysFreeString(s_);
    s_ = s;
  }
  BSTR* put() {
    reset();
    return &s_;
  }
  QORUnicodeString str() const { return QORConvertFromBSTR(s_); }

 private:
  BSTR s_ = nullptr;
};

// One-dimensional array of strings, as automation passes lists of names. The
// array does not own its strings.
struct SAFEARRAY {
  uint32_t count = 0;
  const BSTR* data = nullptr;
};

// ---- late-bound calls (IDispatch) ------------------------------------------

using UINT = uint32_t;
using WORD = uint16_t;
using LCID = uint32_t;
using DISPID = int32_t;
using VARTYPE = uint16_t;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

// Invoke's kinds of call.
enum : WORD { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };
// The named argument that carries the value of a property put.
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

// A value of a late-bound call. VT_BSTR owns its string and VT_UNKNOWN its
// reference (VariantClear frees them); VT_BYREF values point at the caller's
// storage; VT_ARRAY | VT_BSTR points at a caller's array.
struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    long lVal;
    VARIANT_BOOL boolVal;
    double dblVal;
    BSTR bstrVal;
    class QORBaseUnknown* punkVal;
    SAFEARRAY* parray;
    long* plVal;
    VARIANT_BOOL* pboolVal;
    double* pdblVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
  };
  VARIANT() : lVal(0) {}
};

// Frees what the value owns and empties it.
QOR_SETTINGS_API void VariantClear(VARIANT* value);

// Arguments of Invoke, last argument first (rgvarg[0] is the last one).
struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

// Late-bound access to an object's methods and properties by name. Like a
// COM interface it has no virtual destructor: its holders release it.
class IDispatch {
 public:
  // On success *ppv carries its own reference; on failure it is null.
  virtual HRESULT QueryInterface(const IID& iid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // 0 or 1: whether GetTypeInfo gives anything.
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) = 0;
  // The identifiers of names (case is ignored); DISP_E_UNKNOWNNAME when one
  // is unknown (its identifier is then -1).
  virtual HRESULT GetIDsOfNames(const IID& reserved, OLECHAR** names, UINT count, LCID locale,
                                DISPID* ids) = 0;
  // Calls the member: DISP_E_MEMBERNOTFOUND for an unknown identifier or
  // kind of call, DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH or
  // DISP_E_OVERFLOW (*argError is the argument's position, last first) or
  // DISP_E_NONAMEDARGS for bad arguments (nothing is called), else the
  // member's own code. result may be null.
  virtual HRESULT Invoke(DISPID member, const IID& reserved, LCID locale, WORD flags, DISPPARAMS* params,
                         VARIANT* result, void* exception, UINT* argError) = 0;

 protected:
  ~IDispatch() = default;
};
QOR_SETTINGS_API extern const IID IID_IDispatch;
