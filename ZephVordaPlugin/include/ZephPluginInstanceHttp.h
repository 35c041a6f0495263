// ZephPluginInstanceHttp: the sink an HTTP response of the viewer core is fed
// to (headers, body blocks, end). Reference counted from 1; the host's request
// code takes its own reference before sending and drops it after the end.
#pragma once

#include "ZephPluginObject.h"

class ZephPluginInstanceHttp : public ZephPluginObject {
 public:
  ~ZephPluginInstanceHttp() override = default;

  virtual HRESULT SetResponseHeaders(const wchar_t* headers) = 0;
  virtual HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) = 0;
  virtual HRESULT EndResponse() = 0;
};
