// ZephPluginInstanceHttpRelay: what both browser hosts share in running the
// viewer's HTTP requests: the callback that feeds a request's reports to its
// response sink, the local answer to a HEAD request, and the viewer's command
// line from its COM local-server registration.
#pragma once

#include <windows.h>

#include "ZephPluginHttpTypes.h"
#include "ZephPluginString.h"

class ZephPluginInstanceHttp;

class ZephPluginInstanceHttpRelay {
 public:
  ZephPluginInstanceHttpRelay() = delete;

  // The request callback; `userData` is the sink, on which the host took a
  // reference before sending. Headers (UTF-16 text) and body blocks reach the
  // sink when they carry data; the end calls EndResponse, drops the host's
  // reference and answers EndResponse's result. E_FAIL for a null sink and for
  // a failure report; 0 for the other reports.
  static long Callback(void* userData, HttpRequestCallbackStatus status, unsigned value, void* data);

  // Answers a HEAD request without network access: a 12-byte content length
  // and the end. E_FAIL without a sink, otherwise the sink's first failure.
  static HRESULT AnswerHead(ZephPluginInstanceHttp* sink);

  // The default value (environment references expanded) of the viewer's
  // "CLSID\{viewer}\LocalServer32" key, looked for in the default, then the
  // 32-bit, then the 64-bit registry view. E_FAIL (`commandLine` untouched)
  // when no view has the key or the value cannot be read.
  static HRESULT ReadViewerCommandLine(ZephPluginString& commandLine);
};
