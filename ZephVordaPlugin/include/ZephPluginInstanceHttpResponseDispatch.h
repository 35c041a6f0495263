// ZephPluginInstanceHttpResponseDispatch: relays a response to the viewer's
// sink object by automation calls; each body block travels in a named section
// of the paging file that exists only during the call.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include "ZephPluginInstanceHttp.h"

class ZephPluginInstanceHttpResponseDispatch : public ZephPluginInstanceHttp {
 public:
  // Holds one reference on `sink` (which may be null) until destruction.
  explicit ZephPluginInstanceHttpResponseDispatch(IDispatch* sink);
  ~ZephPluginInstanceHttpResponseDispatch() override;

  // Each answers E_POINTER without a sink object or when the sink does not
  // know the method, otherwise the sink's result.
  HRESULT SetResponseHeaders(const wchar_t* headers) override;
  HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) override;
  HRESULT EndResponse() override;

 private:
  // DISPID of `method` on the sink; false when unknown.
  bool Lookup(const wchar_t* method, DISPID& id) const;
  HRESULT Call(DISPID id, VARIANT* args, unsigned count) const;

  IDispatch* m_sink;
};
