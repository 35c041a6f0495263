// NPGeckoPluginBrowser: the library's copy of the browser's function table
// (at most its first 392 bytes) and one wrapper per browser function the
// plug-in calls. A function the browser left out is not called: its wrapper
// answers a neutral failure (null, 0, false or NPERR_GENERIC_ERROR).
#pragma once

#include "NPVordaPluginAPI.h"

class NPGeckoPluginBrowser {
 public:
  NPGeckoPluginBrowser() = delete;

  // Copies min(table->size, 392) bytes; null clears the copy.
  static void SetTable(const NPNetscapeFuncs* table);
  static const NPNetscapeFuncs& Table();

  static void* MemAlloc(uint32_t size);
  static void MemFree(void* pointer);
  static NPError GetValue(NPP npp, NPNVariable variable, void* value);
  static NPIdentifier GetStringIdentifier(const char* name);
  // The browser's copy, or null; the caller frees it with MemFree.
  static char* UTF8FromIdentifier(NPIdentifier identifier);
  static NPObject* RetainObject(NPObject* object);
  static void ReleaseObject(NPObject* object);
  static bool Invoke(NPP npp, NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count,
                     NPVariant* result);
  static bool GetProperty(NPP npp, NPObject* object, NPIdentifier property, NPVariant* result);
  static bool HasMethod(NPP npp, NPObject* object, NPIdentifier method);
  static void ReleaseVariantValue(NPVariant* variant);
  // False when the browser has no such function (nothing is called).
  static bool PluginThreadAsyncCall(NPP npp, void (*fn)(void*), void* data);
  // A new object of `aClass` with one reference; null when it cannot be made.
  static NPObject* CreateObject(NPP npp, NPClass* aClass);
  static bool Evaluate(NPP npp, NPObject* object, NPString* script, NPVariant* result);
  static NPError SetValueForURL(NPP npp, NPNURLVariable variable, const char* url, const char* value,
                                uint32_t length);
  static NPError GetURLNotify(NPP npp, const char* url, const char* target, void* notifyData);
  static NPError PostURLNotify(NPP npp, const char* url, const char* target, uint32_t length,
                               const char* buffer, NPBool file, void* notifyData);
  static NPError GetValueForURL(NPP npp, NPNURLVariable variable, const char* url, char** value,
                                uint32_t* length);
};
