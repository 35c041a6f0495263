// ZephPluginHttpResponse: the reference-counted sink that an asynchronous HTTP
// request delivers its response to: headers, body blocks, then the end (or an
// error before the end). The base only traces what it receives into the
// channel "HttpAsyncRequest" and answers E_NOTIMPL; subclasses do the work.
#pragma once

#include <windows.h>

#include "ZephPluginObject.h"
#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginHttpResponse : public ZephPluginObject {
 public:
  ZephPluginHttpResponse();
  ~ZephPluginHttpResponse() override;

  // The raw response headers, lines separated by CR LF.
  virtual HRESULT SetResponseHeaders(const ZephPluginString& headers);
  // One block of the body; `data` belongs to the caller and is valid only
  // during the call.
  virtual HRESULT SetBodyBlock(unsigned char* data, unsigned size);
  virtual HRESULT EndResponse();
  virtual HRESULT SetError(const ZephPluginString& text, unsigned code);
};
