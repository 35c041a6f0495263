// NPGeckoPluginScriptableObjectVoid: an opaque script object that carries one
// plain pointer from the plug-in through page script and back.
#pragma once

#include "NPGeckoPluginScriptableObject.h"

class NPGeckoPluginScriptableObjectVoid final : public NPGeckoPluginScriptableObject {
 public:
  NPGeckoPluginScriptableObjectVoid() : m_pointer(nullptr) {}

  const char* GetClassName() const override { return "NPGeckoPluginScriptableObjectVoid"; }
  void SetPointer(void* pointer) { m_pointer = pointer; }
  void* GetPointer() const { return m_pointer; }

 private:
  void* m_pointer;
};
