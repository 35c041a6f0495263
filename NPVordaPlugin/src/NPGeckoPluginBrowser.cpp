#include "NPGeckoPluginBrowser.h"

#include <cstring>

namespace {
NPNetscapeFuncs g_table{};
}

void NPGeckoPluginBrowser::SetTable(const NPNetscapeFuncs* table) {
  std::memset(&g_table, 0, sizeof(g_table));
  if (!table) return;
  const size_t size = table->size < sizeof(g_table) ? table->size : sizeof(g_table);
  std::memcpy(&g_table, table, size);
}

const NPNetscapeFuncs& NPGeckoPluginBrowser::Table() { return g_table; }

void* NPGeckoPluginBrowser::MemAlloc(uint32_t size) {
  return g_table.memalloc ? g_table.memalloc(size) : nullptr;
}

void NPGeckoPluginBrowser::MemFree(void* pointer) {
  if (g_table.memfree && pointer) g_table.memfree(pointer);
}

NPError NPGeckoPluginBrowser::GetValue(NPP npp, NPNVariable variable, void* value) {
  return g_table.getvalue ? g_table.getvalue(npp, variable, value)
                          : static_cast<NPError>(NPERR_GENERIC_ERROR);
}

NPIdentifier NPGeckoPluginBrowser::GetStringIdentifier(const char* name) {
  return g_table.getstringidentifier ? g_table.getstringidentifier(name) : nullptr;
}

char* NPGeckoPluginBrowser::UTF8FromIdentifier(NPIdentifier identifier) {
  return g_table.utf8fromidentifier ? g_table.utf8fromidentifier(identifier) : nullptr;
}

NPObject* NPGeckoPluginBrowser::RetainObject(NPObject* object) {
  return g_table.retainobject && object ? g_table.retainobject(object) : nullptr;
}

void NPGeckoPluginBrowser::ReleaseObject(NPObject* object) {
  if (g_table.releaseobject && object) g_table.releaseobject(object);
}

bool NPGeckoPluginBrowser::Invoke(NPP npp, NPObject* object, NPIdentifier method, const NPVariant* args,
                                  uint32_t count, NPVariant* result) {
  return g_table.invoke && object && g_table.invoke(npp, object, method, args, count, result);
}

bool NPGeckoPluginBrowser::GetProperty(NPP npp, NPObject* object, NPIdentifier property, NPVariant* result) {
  return g_table.getproperty && object && g_table.getproperty(npp, object, property, result);
}

bool NPGeckoPluginBrowser::HasMethod(NPP npp, NPObject* object, NPIdentifier method) {
  return g_table.hasmethod && object && g_table.hasmethod(npp, object, method);
}

void NPGeckoPluginBrowser::ReleaseVariantValue(NPVariant* variant) {
  if (g_table.releasevariantvalue && variant) g_table.releasevariantvalue(variant);
}

bool NPGeckoPluginBrowser::PluginThreadAsyncCall(NPP npp, void (*fn)(void*), void* data) {
  if (!g_table.pluginthreadasynccall) return false;
  g_table.pluginthreadasynccall(npp, fn, data);
  return true;
}

NPError NPGeckoPluginBrowser::GetValueForURL(NPP npp, NPNURLVariable variable, const char* url, char** value,
                                             uint32_t* length) {
  return g_table.getvalueforurl ? g_table.getvalueforurl(npp, variable, url, value, length)
                                : static_cast<NPError>(NPERR_GENERIC_ERROR);
}

NPObject* NPGeckoPluginBrowser::CreateObject(NPP npp, NPClass* aClass) {
  return g_table.createobject ? g_table.createobject(npp, aClass) : nullptr;
}

bool NPGeckoPluginBrowser::Evaluate(NPP npp, NPObject* object, NPString* script, NPVariant* result) {
  return g_table.evaluate && object && g_table.evaluate(npp, object, script, result);
}

NPError NPGeckoPluginBrowser::SetValueForURL(NPP npp, NPNURLVariable variable, const char* url,
                                             const char* value, uint32_t length) {
  return g_table.setvalueforurl ? g_table.setvalueforurl(npp, variable, url, value, length)
                                : static_cast<NPError>(NPERR_GENERIC_ERROR);
}

NPError NPGeckoPluginBrowser::GetURLNotify(NPP npp, const char* url, const char* target, void* notifyData) {
  return g_table.geturlnotify ? g_table.geturlnotify(npp, url, target, notifyData)
                              : static_cast<NPError>(NPERR_GENERIC_ERROR);
}

NPError NPGeckoPluginBrowser::PostURLNotify(NPP npp, const char* url, const char* target, uint32_t length,
                                            const char* buffer, NPBool file, void* notifyData) {
  return g_table.posturlnotify ? g_table.posturlnotify(npp, url, target, length, buffer, file, notifyData)
                               : static_cast<NPError>(NPERR_GENERIC_ERROR);
}
