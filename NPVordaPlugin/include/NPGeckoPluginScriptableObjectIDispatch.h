// NPGeckoPluginScriptableObjectIDispatch: shows an automation object of the
// viewer to page script. Its type information decides which names script may
// call (methods) and read or write (properties); "toString" answers the type
// name. Once its element is destroyed it answers every call with a script
// error, calling neither the browser nor the automation object.
#pragma once

// windows.h comes first: the COM headers rely on its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <oaidl.h>

#include "NPGeckoPluginScriptableObject.h"
#include "ZephPluginStringList.h"

class NPGeckoPluginScriptableObjectIDispatch final : public NPGeckoPluginScriptableObject {
 public:
  NPGeckoPluginScriptableObjectIDispatch();
  ~NPGeckoPluginScriptableObjectIDispatch() override;

  const char* GetClassName() const override { return "NPGeckoPluginScriptableObjectIDispatch"; }
  // Releases the previous object, holds one reference on the new one (may be
  // null) and lists its names from its type information.
  void SetDispatch(IDispatch* object);
  // Not add-referenced; null without an object.
  IDispatch* GetDispatch() const { return m_dispatch; }
  const ZephPluginString& GetTypeName() const { return m_typeName; }

  bool HasMethod(const ZephPluginString& name) override;
  bool Invoke(const ZephPluginString& name, const NPVariant* args, uint32_t count,
              NPVariant* result) override;
  bool HasProperty(const ZephPluginString& name) override;
  bool GetProperty(const ZephPluginString& name, NPVariant* result) override;
  bool SetProperty(const ZephPluginString& name, const NPVariant* value) override;

 private:
  // The member's id; false when the object does not know the name.
  bool IdOf(const ZephPluginString& name, DISPID& id) const;
  // An automation result as a script value; false (after the "Debug" message)
  // for a type script cannot take.
  bool ConvertVariant(const VARIANT& value, NPVariant* result);
  // A script argument as an automation value; VT_EMPTY (after the "Debug"
  // message) for a type automation cannot take.
  void ConvertArgument(const NPVariant& value, VARIANT& out);

  IDispatch* m_dispatch;
  ZephPluginString m_typeName;
  ZephPluginStringList m_methods;
  ZephPluginStringList m_properties;
};
