#include "NPGeckoPluginInstance.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "NPGeckoPluginBrowser.h"
#include "NPGeckoPluginHttpRequest.h"
#include "NPGeckoPluginScriptableObjectInstance.h"

namespace {

bool StringOf(const NPVariant& value, ZephPluginString& text) {
  if (value.type != NPVariantType_String) return false;
  text.Assign(value.value.stringValue.UTF8Characters, static_cast<int>(value.value.stringValue.UTF8Length),
              true);
  return true;
}

// Without one the element can make no script object.
NPGeckoPluginRecordRef MakeRecord(NPP npp) {
  try {
    return std::make_shared<NPGeckoPluginRecord>(npp);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

NPGeckoPluginInstance::NPGeckoPluginInstance(void* browserData)
    : m_npp{this, browserData},
      m_record(MakeRecord(&m_npp)),
      m_arguments(16),
      m_window(nullptr),
      m_windowGone(false),
      m_scriptObject(nullptr),
      m_busy(0),
      m_destroyed(false) {
  // A record at this address may have belonged to an instance that is gone.
  NPGeckoPluginHttpRequest::OpenInstance(&m_npp);
}

NPGeckoPluginInstance::~NPGeckoPluginInstance() {
  // No request may hand the browser this record once it is freed.
  NPGeckoPluginHttpRequest::CloseInstance(&m_npp);
  ReleaseScriptObject();
  if (m_record) m_record->Close();
  m_npp = NPP_t{nullptr, nullptr};
}

void NPGeckoPluginInstance::ReleaseScriptObject() {
  if (!m_scriptObject) return;
  // The page may keep the element: it finds nothing behind it from now on.
  m_scriptObject->SetPluginInstance(nullptr);
  NPGeckoPluginScriptableObjectInstance* object = m_scriptObject;
  m_scriptObject = nullptr;
  NPGeckoPluginBrowser::ReleaseObject(object->GetNPObject());
}

bool NPGeckoPluginInstance::GetScriptableObject(NPObject*& object) {
  if (m_destroyed) return false;
  if (!m_scriptObject) {
    auto* created = static_cast<NPGeckoPluginScriptableObjectInstance*>(
        NPGeckoPluginScriptableObject::Create(m_record, NPGeckoPluginScriptableObject::KindInstance));
    if (!created) return false;
    created->SetPluginInstance(this);
    m_scriptObject = created;
  }
  object = NPGeckoPluginBrowser::RetainObject(m_scriptObject->GetNPObject());
  return object != nullptr;
}

void NPGeckoPluginInstance::SetArgument(const ZephPluginString& name, const ZephPluginString& value) {
  m_arguments.Put(name, value);
}

bool NPGeckoPluginInstance::GetArgument(const ZephPluginString& name, ZephPluginString& value) const {
  return m_arguments.Get(name, value);
}

void NPGeckoPluginInstance::SetWindowHandle(HWND window) {
  // After the viewer's life ended (RequestDestruction), a later set-window
  // call must not start it again.
  if (!window || m_window || m_windowGone) return;
  Busy busy(*this);
  m_window = window;
  SetWindowLongPtrW(window, GWL_STYLE,
                    GetWindowLongPtrW(window, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  bool callPrevious = true;
  OnMessage(window, 1, 0, 0, callPrevious);
}

NPGeckoPluginInstance::Busy::~Busy() {
  if (--m_instance.m_busy == 0 && m_instance.m_destroyed) delete &m_instance;
}

void NPGeckoPluginInstance::Destroy(NPGeckoPluginInstance* instance) {
  if (!instance || instance->m_destroyed) return;
  instance->m_destroyed = true;
  // The teardown below dispatches the browser's messages: page script that
  // runs meanwhile finds no element, and no window starts a viewer again.
  instance->m_windowGone = true;
  instance->ReleaseScriptObject();
  // Objects of the element that the page keeps call no one from now on.
  if (instance->m_record) instance->m_record->Close();
  {
    Busy busy(*instance);
    instance->DetachWindow();
    // With or without a window, everything that pumps messages ends here,
    // while the instance is whole and counted busy; the deletion pumps none.
    instance->StopBeforeDeletion();
  }
  // Busy's end deleted it unless an outer operation still runs.
}

void NPGeckoPluginInstance::StopBeforeDeletion() {}

void NPGeckoPluginInstance::DetachWindow() {
  if (!m_window) return;
  Busy busy(*this);
  // Forgotten first: the teardown pumps messages, and a destroy arriving
  // through them finds no window to detach again.
  const HWND window = m_window;
  m_window = nullptr;
  m_windowGone = true;
  bool callPrevious = true;
  OnMessage(window, WM_DESTROY, 0, 0, callPrevious);
}

HRESULT NPGeckoPluginInstance::HasMethod(const ZephPluginString& name) {
  if (name.Equals(L"RequestDestruction")) return S_OK;
  Busy busy(*this);
  return DoHasMethod(name);
}

HRESULT NPGeckoPluginInstance::Invoke(const ZephPluginString& name, const ZephPluginVariant* args, int count,
                                      ZephPluginVariant* result) {
  Busy busy(*this);
  if (name.Equals(L"RequestDestruction")) {
    DetachWindow();
    return S_OK;
  }
  return DoInvoke(name, args, count, result);
}

HRESULT NPGeckoPluginInstance::HasProperty(const ZephPluginString& name) {
  if (name.Equals(L"HV_PLUGIN_ID") || name.Equals(L"HV_PLUGIN_WINDOW")) return S_OK;
  Busy busy(*this);
  return DoHasProperty(name);
}

HRESULT NPGeckoPluginInstance::GetProperty(const ZephPluginString& name, ZephPluginVariant* result) {
  if (name.Equals(L"HV_PLUGIN_ID")) {
    ZephPluginString id;
    if (!result || !m_arguments.Get(L"id", id)) return E_FAIL;
    result->SetString(id);
    return S_OK;
  }
  if (name.Equals(L"HV_PLUGIN_WINDOW")) {
    if (!result) return E_FAIL;
    char text[32];
    std::snprintf(text, sizeof(text), "%p", static_cast<void*>(m_window));
    result->SetString(ZephPluginString(text, -1, false));
    return S_OK;
  }
  Busy busy(*this);
  return DoGetProperty(name, result);
}

HRESULT NPGeckoPluginInstance::SetProperty(const ZephPluginString& name, const ZephPluginVariant& value) {
  Busy busy(*this);
  return DoSetProperty(name, value);
}

HRESULT NPGeckoPluginInstance::DoHasMethod(const ZephPluginString&) { return E_NOTIMPL; }
HRESULT NPGeckoPluginInstance::DoHasProperty(const ZephPluginString&) { return E_NOTIMPL; }
HRESULT NPGeckoPluginInstance::DoInvoke(const ZephPluginString&, const ZephPluginVariant*, int,
                                        ZephPluginVariant*) {
  return E_NOTIMPL;
}
HRESULT NPGeckoPluginInstance::DoGetProperty(const ZephPluginString&, ZephPluginVariant*) {
  return E_NOTIMPL;
}
HRESULT NPGeckoPluginInstance::DoSetProperty(const ZephPluginString&, const ZephPluginVariant&) {
  return E_NOTIMPL;
}

LRESULT NPGeckoPluginInstance::OnMessage(HWND, UINT, WPARAM, LPARAM, bool&) { return 0; }

NPObject* NPGeckoPluginInstance::PageWindow() {
  NPObject* window = nullptr;
  if (NPGeckoPluginBrowser::GetValue(&m_npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR) return nullptr;
  return window;
}

NPIdentifier NPGeckoPluginInstance::PageFunction(const ZephPluginString& name) {
  ZephPluginString id;
  if (!m_arguments.Get(L"id", id)) return nullptr;
  const ZephPluginString function = id + L"_" + name;
  return NPGeckoPluginBrowser::GetStringIdentifier(function.GetUTF8CharPtr());
}

HRESULT NPGeckoPluginInstance::HasPageFunction(const ZephPluginString& name) {
  if (m_destroyed) return E_FAIL;
  NPIdentifier function = PageFunction(name);
  if (!function) return E_FAIL;
  NPObject* window = PageWindow();
  if (!window) return E_FAIL;
  const bool found = NPGeckoPluginBrowser::HasMethod(&m_npp, window, function);
  NPGeckoPluginBrowser::ReleaseObject(window);
  return found ? S_OK : E_FAIL;
}

HRESULT NPGeckoPluginInstance::CallPageFunction(const ZephPluginString& name, const ZephPluginVariant* args,
                                                int count) {
  if (m_destroyed) return E_FAIL;
  NPIdentifier function = PageFunction(name);
  if (!function) return E_FAIL;
  NPObject* window = PageWindow();
  if (!window) return E_FAIL;
  HRESULT hr = E_FAIL;
  if (NPGeckoPluginBrowser::HasMethod(&m_npp, window, function)) {
    std::vector<NPVariant> values(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
      NPGeckoPluginScriptableObject::VariantToScript(m_record, args[i], &values[i]);
    NPVariant result;
    result.type = NPVariantType_Void;
    if (NPGeckoPluginBrowser::Invoke(&m_npp, window, function, values.data(),
                                     static_cast<uint32_t>(values.size()), &result)) {
      hr = S_OK;
      NPGeckoPluginBrowser::ReleaseVariantValue(&result);
    }
    for (NPVariant& value : values) NPGeckoPluginBrowser::ReleaseVariantValue(&value);
  }
  NPGeckoPluginBrowser::ReleaseObject(window);
  return hr;
}

HRESULT NPGeckoPluginInstance::GetPageUrl(ZephPluginString& url) {
  NPObject* window = PageWindow();
  if (!window) return E_FAIL;
  HRESULT hr = E_FAIL;
  NPVariant document;
  document.type = NPVariantType_Void;
  if (NPGeckoPluginBrowser::GetProperty(&m_npp, window, NPGeckoPluginBrowser::GetStringIdentifier("document"),
                                        &document)) {
    if (document.type == NPVariantType_Object) {
      NPVariant location;
      location.type = NPVariantType_Void;
      if (NPGeckoPluginBrowser::GetProperty(&m_npp, document.value.objectValue,
                                            NPGeckoPluginBrowser::GetStringIdentifier("URL"), &location)) {
        if (StringOf(location, url)) hr = S_OK;
        NPGeckoPluginBrowser::ReleaseVariantValue(&location);
      }
    }
    NPGeckoPluginBrowser::ReleaseVariantValue(&document);
  }
  NPGeckoPluginBrowser::ReleaseObject(window);
  return hr;
}
