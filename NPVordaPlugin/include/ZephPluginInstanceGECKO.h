// ZephPluginInstanceGECKO: the viewer core in the Netscape-API plug-in. Its
// hooks reach the page's script functions, the browser's cookie values and
// the browser's plug-in thread call.
#pragma once

#include "NPGeckoPluginInstance.h"
#include "ZephPluginInstance.h"

class ZephPluginInstanceGECKO : public NPGeckoPluginInstance, public ZephPluginInstance {
 public:
  explicit ZephPluginInstanceGECKO(void* browserData);
  ~ZephPluginInstanceGECKO() override;

  // "<PluginName>".
  HRESULT GetPluginName(ZephPluginString& name) override;
  // 1 when the page defines <id>_OnEvent, else 0; always S_OK.
  HRESULT GetEventListenersCount(int& count) override;
  // Calls <id>_OnEvent(name, data, object 1, object 2); its result.
  HRESULT ThrowEvent(const ZephPluginString& name, const ZephPluginString& data, IDispatch* first,
                     IDispatch* second) override;
  // HEAD is answered locally; the others run through the browser
  // (NPGeckoPluginHttpRequest). E_FAIL without a sink or when the browser
  // cannot run the request.
  HRESULT HttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                      const ZephPluginString& headers, const unsigned char* body, unsigned bodyLength,
                      ZephPluginInstanceHttp* sink, bool wait) override;
  // The browser's cookie value for the URL; E_FAIL when it has none.
  HRESULT GetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies) override;
  void CallOnBrowserThread(void (*fn)(void*), void* data) override;

  // Attach: the page URL becomes the container URL and the start hook runs;
  // every message then goes to the core.
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& callPrevious) override;

  virtual void StartHook() {}

 protected:
  // Ends the instance's requests and joins the core's threads.
  void StopBeforeDeletion() override;
};
