// The kernel's interop device: the Direct3D devices that callers register
// and the shared Direct3D textures of engine textures.
#pragma once

#include <cstdint>

#include "QORPixelImage.h"
#include "QORVisualizationExport.h"
#include "VisTextureInterop.h"

class QOR_VIS_API vInteropDevice {
 public:
  // Keeps a reference on the three objects and gives the device's identifier
  // (a device registered again keeps its identifier); 0 and nothing kept when
  // the device is null or memory runs out.
  static uint32_t RegisterD3DDevice(const ID3D11DevicePtr& device, const ID3D11DeviceContextPtr& context,
                                    const IDXGIFactoryPtr& factory);
  // The shared texture of handle, alive as long as its engine texture; null
  // for an unknown handle. No reference is handed out.
  static ID3D11Texture2D* GetD3DTexture(vInteropTextureHandle handle);

  // Test hooks: the devices registered, and a copy of a shared texture's
  // content (one reference for the caller; null for an unknown texture or
  // when memory runs out).
  static int GetRegisteredDeviceCountForTest();
  static QORPixelImage* ReadD3DTextureForTest(ID3D11Texture2D* texture);

 private:
  vInteropDevice() = delete;
};

// The kernel's rasterizer manager, present while the rasterizer runs.
class QOR_VIS_API vRasterizerManager {
 public:
  // Null unless started.
  static vRasterizerManager* GetInstance();
  static void Startup();
  static void Shutdown();

  // Copies the content of the live texture whose interop identifier is
  // sourceId into the shared Direct3D texture of target. E_INVALIDARG for an
  // unknown target or source, E_OUTOFMEMORY (target unchanged) when memory
  // runs out.
  HRESULT UpdateInteropTexture(vInteropTextureHandle target, uint32_t sourceId);

 private:
  vRasterizerManager() = default;
};
