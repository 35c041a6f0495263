// ZephPluginInstanceMS: the viewer core as the ActiveX host sees it. It runs
// the viewer's HTTP requests with WinINet, reads the browser's cookies from
// the WinINet store and defers calls through the plug-in window; it keeps the
// DocumentFile value a page or script gave. The control derives from it and
// adds the hooks that need its event connection point.
#pragma once

// windows.h comes first: the COM headers rely on its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <oleauto.h>

#include "ZephPluginInstance.h"

class ZephPluginInstanceMS : public ZephPluginInstance {
 public:
  ZephPluginInstanceMS();
  ~ZephPluginInstanceMS() override;

  // "<PluginName>".
  HRESULT GetPluginName(ZephPluginString& name) override;
  // E_FAIL without a sink or when the request cannot be sent; HEAD is
  // answered locally. The sink gets its reports on the window's thread.
  HRESULT HttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                      const ZephPluginString& headers, const unsigned char* body, unsigned bodyLength,
                      ZephPluginInstanceHttp* sink, bool wait) override;
  // E_FAIL (and `cookies` untouched) when the store has none for the URL, or
  // for a URL longer than ZephPluginUrl::kMaxLength.
  HRESULT GetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies) override;
  void CallOnBrowserThread(void (*fn)(void*), void* data) override;

  // Runs once the control's window exists, before the core is attached.
  virtual void StartHook() {}

 protected:
  // The DocumentFile value given by the page or a script; null when none.
  BSTR m_documentFile;
};
