/*
 * Exposes a plug-in instance to page script by forwarding method and property requests to it. Each
 * request is traced first, so refused ones show up in the log as well, and fails while no instance
 * has been set through SetPluginInstance. Arguments are converted from script values to
 * ZephPluginVariant before the call and answers are converted back afterwards, while the
 * instance's HRESULT becomes the true or false that script support expects.
 */
#include "NPGeckoPluginScriptableObjectInstance.h"

#include <vector>

#include "NPGeckoPluginInstance.h"
#include "ZephPluginLogTrace.h"

namespace {
const ZephPluginString kChannel = L"GeckoPluginInfraScripting";

void Trace(const void* self, const char* operation, const ZephPluginString& name) {
  ZephPluginLogTrace::TraceEx(kChannel, "NPGeckoPluginScriptableObjectInstance [%p] - %s %s\r\n", self,
                              operation, name.GetUTF8CharPtr());
}
}  // namespace

NPGeckoPluginScriptableObjectInstance::NPGeckoPluginScriptableObjectInstance() : m_instance(nullptr) {}

// Must be called with an instance before script can use this object; after a call with null, the
// lookups and calls below are refused again.
void NPGeckoPluginScriptableObjectInstance::SetPluginInstance(NPGeckoPluginInstance* instance) {
  ZephPluginLogTrace::TraceEx(kChannel,
                              "NPGeckoPluginScriptableObjectInstance [%p] - SetPluginInstance [%p]\r\n",
                              static_cast<void*>(this), static_cast<void*>(instance));
  m_instance = instance;
}

bool NPGeckoPluginScriptableObjectInstance::HasMethod(const ZephPluginString& name) {
  Trace(this, "HasMethod", name);
  return m_instance && SUCCEEDED(m_instance->HasMethod(name));
}

bool NPGeckoPluginScriptableObjectInstance::Invoke(const ZephPluginString& name, const NPVariant* args,
                                                   uint32_t count, NPVariant* result) {
  Trace(this, "Invoke", name);
  if (!m_instance || !AcceptsScriptStrings(args, count)) return false;
  // The arguments keep their script order here, and the vector owns the converted values until the
  // instance has returned.
  std::vector<ZephPluginVariant> values(count);
  for (uint32_t i = 0; i < count; ++i) ScriptToVariant(args[i], values[i]);
  ZephPluginVariant answer;
  if (FAILED(m_instance->Invoke(name, values.data(), static_cast<int>(count), &answer))) return false;
  if (result) {
    // Void is set beforehand so that an undefined answer reaches script as a defined value. A
    // caller that passes no result still gets the method run.
    result->type = NPVariantType_Void;
    if (!answer.IsUndefined()) VariantToScript(GetRecord(), answer, result);
  }
  return true;
}

bool NPGeckoPluginScriptableObjectInstance::HasProperty(const ZephPluginString& name) {
  Trace(this, "HasProperty", name);
  return m_instance && SUCCEEDED(m_instance->HasProperty(name));
}

bool NPGeckoPluginScriptableObjectInstance::GetProperty(const ZephPluginString& name, NPVariant* result) {
  Trace(this, "GetProperty", name);
  if (!m_instance || !result) return false;
  ZephPluginVariant value;
  if (FAILED(m_instance->GetProperty(name, &value))) return false;
  // Unlike Invoke, a failed conversion of the value makes the whole read fail.
  return VariantToScript(GetRecord(), value, result);
}

bool NPGeckoPluginScriptableObjectInstance::SetProperty(const ZephPluginString& name,
                                                        const NPVariant* value) {
  Trace(this, "SetProperty", name);
  if (!m_instance || !value || !AcceptsScriptStrings(value, 1)) return false;
  ZephPluginVariant converted;
  ScriptToVariant(*value, converted);
  return SUCCEEDED(m_instance->SetProperty(name, converted));
}
