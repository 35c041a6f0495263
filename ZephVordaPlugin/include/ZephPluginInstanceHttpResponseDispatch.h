// ZephPluginInstanceHttpResponseDispatch: relays a response to the viewer's
// sink object by automation calls; each body block travels in a named section
// of the paging file that exists only during the call.
//
// A sink in the viewer's process (a proxy) given with its session's state is
// called, and released, from the session's call threads through
// ZephPluginCommunicationLayerCOM::CallViewer: once the session is ending each
// call waits for the viewer at most the layer's limit, and a viewer that did
// not answer, or whose process is gone, is called no more (its object is left
// unreleased).
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <memory>
#include <string>

#include "ZephPluginCommunicationLayerCOM.h"
#include "ZephPluginInstanceHttp.h"

class ZephPluginInstanceHttpResponseDispatch : public ZephPluginInstanceHttp {
 public:
  // Holds one reference on `sink` (which may be null) until destruction, and
  // one on `state` (which may be null: the sink is then called directly, on
  // the caller's thread).
  explicit ZephPluginInstanceHttpResponseDispatch(
      IDispatch* sink, ZephPluginCommunicationLayerCOM::ViewerState* state = nullptr);
  ~ZephPluginInstanceHttpResponseDispatch() override;

  // Each answers E_POINTER without a sink object or when the sink does not
  // know the method, otherwise the sink's result (or CallViewer's failure:
  // RPC_E_DISCONNECTED, calling nothing, once the viewer counts as dead, and
  // the lookup's own failure when it says the viewer is gone).
  HRESULT SetResponseHeaders(const wchar_t* headers) override;
  HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) override;
  HRESULT EndResponse() override;

  // The sink as the calls' own threads reach it; owns no COM reference of
  // its own (what it holds is released by an explicit call).
  struct Remote;

 private:
  // Calls `method` on the sink with a text argument (`text`, when given) and
  // a length (when `length` is not null), in the order the sink takes them.
  HRESULT Call(const wchar_t* method, const std::wstring* text, const unsigned* length);

  IDispatch* m_sink;
  std::shared_ptr<Remote> m_remote;
  ZephPluginCommunicationLayerCOM::ViewerState* m_state;
};
