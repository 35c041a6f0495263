#include "NPGeckoPluginFakeActiveX.h"

#include <cstdio>

#include "NPGeckoPluginBrowser.h"

namespace {

// The page object's string property; false when it has none.
bool StringProperty(NPP npp, NPObject* object, const char* name, ZephPluginString& text) {
  NPVariant value;
  value.type = NPVariantType_Void;
  if (!NPGeckoPluginBrowser::GetProperty(npp, object, NPGeckoPluginBrowser::GetStringIdentifier(name),
                                         &value)) {
    return false;
  }
  const bool found = value.type == NPVariantType_String;
  if (found) {
    text.Assign(value.value.stringValue.UTF8Characters, static_cast<int>(value.value.stringValue.UTF8Length),
                true);
  }
  NPGeckoPluginBrowser::ReleaseVariantValue(&value);
  return found;
}

}  // namespace

NPGeckoPluginFakeActiveX::NPGeckoPluginFakeActiveX(NPP npp, NPObject* pageObject)
    : m_refCount(1), m_window(nullptr), m_pageObject(NPGeckoPluginBrowser::RetainObject(pageObject)) {
  ZephPluginString text;
  if (m_pageObject && StringProperty(npp, m_pageObject, "HV_PLUGIN_ID", text)) m_id = text;
  if (m_pageObject && StringProperty(npp, m_pageObject, "HV_PLUGIN_WINDOW", text)) {
    void* handle = nullptr;
    if (std::sscanf(text.GetUTF8CharPtr(), "%p", &handle) == 1) m_window = static_cast<HWND>(handle);
  }
}

NPGeckoPluginFakeActiveX::~NPGeckoPluginFakeActiveX() { NPGeckoPluginBrowser::ReleaseObject(m_pageObject); }

HRESULT NPGeckoPluginFakeActiveX::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLElement)) {
    *out = static_cast<IHTMLElement*>(this);
  } else if (IsEqualIID(iid, IID_IOleWindow)) {
    *out = static_cast<IOleWindow*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG NPGeckoPluginFakeActiveX::AddRef() { return ++m_refCount; }

ULONG NPGeckoPluginFakeActiveX::Release() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

HRESULT NPGeckoPluginFakeActiveX::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_window;
  return S_OK;
}

HRESULT NPGeckoPluginFakeActiveX::get_id(BSTR* id) {
  if (!id) return E_POINTER;
  *id = SysAllocStringLen(m_id.GetWideCharPtr(), static_cast<UINT>(m_id.GetLength()));
  return *id ? S_OK : E_OUTOFMEMORY;
}
