// ZephPluginCommunicationLayer: the channel between the viewer core and the
// outside viewer program.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"

class ZephPluginCommunicationLayer {
 public:
  virtual ~ZephPluginCommunicationLayer() = default;

  virtual void Attach(HWND window) = 0;
  // The channel id handed to the viewer; E_FAIL (out untouched) when there is
  // none.
  virtual HRESULT GetID(ZephPluginString& id) = 0;
  // S_FALSE when already connected, E_FAIL when the viewer is not found.
  virtual HRESULT Connect(const ZephPluginString& viewerId) = 0;
  // S_OK when connected, otherwise E_FAIL.
  virtual HRESULT IsConnected() = 0;
  // Delivered later on the window's thread; S_OK at once.
  virtual HRESULT SendProperty(const ZephPluginString& name, const ZephPluginString& value) = 0;
  // E_FAIL when not connected, otherwise the viewer's answer.
  virtual HRESULT Detach() = 0;
};
