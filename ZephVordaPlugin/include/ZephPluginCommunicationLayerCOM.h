// ZephPluginCommunicationLayerCOM: the channel over automation objects of the
// running object table. Publishes the plug-in's object under a fresh GUID (the
// channel id) and reaches the viewer's object by the GUID the viewer gives.
// Created, attached and destroyed on the window's thread, which must have COM
// initialised.
#pragma once

#include <windows.h>

#include "ZephPluginCommunicationLayer.h"

class ZephPluginInstanceIPCObject;
class ZephPluginROTObject;

class ZephPluginCommunicationLayerCOM : public ZephPluginCommunicationLayer {
 public:
  ZephPluginCommunicationLayerCOM();
  ~ZephPluginCommunicationLayerCOM() override;
  ZephPluginCommunicationLayerCOM(const ZephPluginCommunicationLayerCOM&) = delete;
  ZephPluginCommunicationLayerCOM& operator=(const ZephPluginCommunicationLayerCOM&) = delete;

  // Points the automation object at the instance stored on `window`.
  void Attach(HWND window) override;
  HRESULT GetID(ZephPluginString& id) override;
  HRESULT Connect(const ZephPluginString& viewerId) override;
  HRESULT IsConnected() override;
  HRESULT SendProperty(const ZephPluginString& name, const ZephPluginString& value) override;
  HRESULT Detach() override;

 private:
  // Runs on the window's thread with the list built by SendProperty.
  static void SendPropertyCB(void* data);
  // Whether `layer` is a live layer; a deferred call may outlive its layer.
  static bool IsAlive(const ZephPluginCommunicationLayerCOM* layer);

  ZephPluginInstanceIPCObject* m_object;
  ZephPluginROTObject* m_registration;
  ZephPluginROTObject* m_viewer;
  HWND m_window;
};
