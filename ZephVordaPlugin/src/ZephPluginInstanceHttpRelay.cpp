/*
 * Feeds the progress of an HTTP request into a ZephPluginInstanceHttp sink, answers HEAD requests
 * with fixed headers, and reads the command line registered for the viewer's COM server. Callback
 * receives the sink as its user data and turns each report into a call on it. The end report also
 * gives up a reference, so the sink must be given one before the request starts.
 */
#include "ZephPluginInstanceHttpRelay.h"

#include <objbase.h>

#include "ZephPluginInstanceHttp.h"
#include "ZephPluginRegistry.h"
#include "ZephVordaPluginIds.h"

long ZephPluginInstanceHttpRelay::Callback(void* userData, HttpRequestCallbackStatus status, unsigned value,
                                           void* data) {
  auto* sink = static_cast<ZephPluginInstanceHttp*>(userData);
  if (!sink) return E_FAIL;
  switch (status) {
    case HttpRequestCallbackStatus_Headers:
      // The sink gets no length with the headers, so the text must end in a null; value merely has
      // to be non-zero.
      if (data && value) return sink->SetResponseHeaders(static_cast<const wchar_t*>(data));
      return 0;
    case HttpRequestCallbackStatus_BodyBlock:
      if (data && value) return sink->SetBodyBlock(static_cast<const unsigned char*>(data), value);
      return 0;
    case HttpRequestCallbackStatus_End: {
      const HRESULT hr = sink->EndResponse();
      // Drops the reference ZephPluginInstanceMS::HttpRequest took for the reports; the sink may
      // be gone after this, hence the result saved first.
      sink->Release();
      return hr;
    }
    case HttpRequestCallbackStatus_Failed:
      return E_FAIL;
    default:
      return 0;
  }
}

HRESULT ZephPluginInstanceHttpRelay::AnswerHead(ZephPluginInstanceHttp* sink) {
  if (!sink) return E_FAIL;
  const HRESULT hr = sink->SetResponseHeaders(L"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n");
  if (FAILED(hr)) return hr;
  return sink->EndResponse();
}

HRESULT ZephPluginInstanceHttpRelay::ReadViewerCommandLine(ZephPluginString& commandLine) {
  wchar_t clsid[64] = {};
  if (!StringFromGUID2(zephvorda::kCLSID_VordaViewer, clsid, 64)) return E_FAIL;
  const ZephPluginString path = ZephPluginString(L"CLSID\\") + clsid + L"\\LocalServer32";
  // The process's own registry view is tried first, then the 32-bit and 64-bit ones, so a server
  // registered under the other bitness is found too.
  const unsigned long views[] = {KEY_READ, KEY_READ | KEY_WOW64_32KEY, KEY_READ | KEY_WOW64_64KEY};
  for (unsigned long access : views) {
    HKEY key = nullptr;
    if (FAILED(ZephPluginRegistry::OpenSubKey(HKEY_CLASSES_ROOT, path, access, key))) continue;
    const HRESULT hr = ZephPluginRegistry::GetValue(key, L"", commandLine, true);
    ZephPluginRegistry::CloseKey(key);
    // The first view that has the key decides: if its default value cannot be read, that failure
    // is returned and later views are not tried.
    return hr;
  }
  return E_FAIL;
}
