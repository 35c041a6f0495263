// ZephPluginVariant: the typed value that crosses every interface of the
// plug-in family (automation calls, socket messages), with conversions to and
// from automation VARIANTs. The by-reference flag only affects ConvertToMSVariant.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

enum ZephPluginVariantType : int {
  ZephPluginVariant_Undefined = 0,
  ZephPluginVariant_Boolean = 1,
  ZephPluginVariant_Integer = 2,
  ZephPluginVariant_Double = 3,
  ZephPluginVariant_String = 4,
  ZephPluginVariant_Void = 5,    // an untyped pointer the variant does not own
  ZephPluginVariant_Object = 6,  // an IDispatch the variant holds one reference on
};

class ZEPHPLUGINSYSTEM_API ZephPluginVariant {
 public:
  ZephPluginVariant();
  // Deep copy: a string is copied, an object gets one more reference.
  ZephPluginVariant(const ZephPluginVariant& other);
  ~ZephPluginVariant();
  ZephPluginVariant& operator=(const ZephPluginVariant&) = delete;

  void SetUndefined();
  // Each setter frees the previous value and clears the by-reference flag.
  void SetBoolean(bool value);
  void SetInteger(int value);
  void SetDouble(double value);
  void SetString(const ZephPluginString& value);
  void SetVoid(void* value);
  // Adds a reference to a non-null object.
  void SetObject(IDispatch* value);
  void SetRef();
  bool IsRef() const;

  ZephPluginVariantType GetType() const;
  bool IsUndefined() const;
  bool IsBoolean() const;
  bool IsInteger() const;
  bool IsDouble() const;
  bool IsString() const;
  bool IsVoid() const;
  bool IsObject() const;

  // The value when the type matches, otherwise false, 0, 0.0, the shared empty
  // string or null.
  bool GetBoolean() const;
  int GetInteger() const;
  double GetDouble() const;
  const ZephPluginString& GetString() const;
  void* GetVoid() const;
  // The object with one added reference, which the caller releases; null when
  // the type is not object. (windows.h maps GetObject to this name.)
  IDispatch* GetObjectW() const;

  // New heap variants that the caller deletes; null when memory runs out.
  static ZephPluginVariant* BuildFromBool(bool value);
  static ZephPluginVariant* BuildFromInteger(int value);
  static ZephPluginVariant* BuildFromDouble(double value);
  static ZephPluginVariant* BuildFromString(const ZephPluginString& value);
  static ZephPluginVariant* BuildFromVoid(void* value);
  static ZephPluginVariant* BuildFromObject(IDispatch* value);

  // Reads VT_I4, VT_R8, VT_BSTR and VT_BOOL, by value or by reference (which
  // sets the flag). E_POINTER for a null argument (variant unchanged), for a
  // null by-reference cell or any other type (variant left undefined).
  HRESULT BuildFromMSVariant(VARIANT* source);
  // Overwrites `target` without clearing it. By value, a string becomes a new
  // BSTR that clearing the VARIANT frees. By reference, the value goes into a
  // new cell allocated with CoTaskMemAlloc (a string cell holds a new BSTR);
  // the caller frees the cell with CoTaskMemFree (and the BSTR with
  // SysFreeString) after reading any value written back into it.
  // E_POINTER for null; E_UNEXPECTED for void, object and a by-reference
  // undefined value; E_OUTOFMEMORY; `target` is untouched on failure.
  HRESULT ConvertToMSVariant(VARIANT* target) const;

 private:
  ZephPluginVariantType m_type;
  union {
    bool m_boolean;
    int m_integer;
    double m_double;
    ZephPluginString* m_string;
    void* m_void;
    IDispatch* m_object;
  };
  unsigned char m_isRef;
};
