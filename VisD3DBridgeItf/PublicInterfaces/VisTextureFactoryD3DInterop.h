// Creation of engine textures shared with Direct3D 11, and registration of a
// caller's Direct3D device with the kernel's interop device.
#pragma once

#include <cstdint>

#include "QORVisTexture.h"
#include "VisD3DBridgeItfExport.h"
#include "VisTextureD3DInterop.h"

class VIS_D3D_BRIDGE_ITF_API VisTextureFactoryD3DInterop {
 public:
  VisTextureFactoryD3DInterop() = default;
  VisTextureFactoryD3DInterop(const VisTextureFactoryD3DInterop&) = default;
  // Nothing to assign: both give the object itself.
  VisTextureFactoryD3DInterop& operator=(const VisTextureFactoryD3DInterop&);
  VisTextureFactoryD3DInterop& operator=(VisTextureFactoryD3DInterop&&);

  // A new shared texture (the values reach the kernel's factory in this
  // order); the caller owns it. Null for a width or height above
  // kVisMaxTextureSide (16384 pixels), when the factory cannot be made, the
  // factory made no texture or memory runs out.
  static VisTextureD3DInterop* CreateD3DTextureInterop(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height, uint32_t levels, uint32_t usage);
  // The identifier the interop device gives the device (0 when it refuses it
  // or memory runs out).
  static uint32_t RegisterDevice(const ID3D11DevicePtr& device, const ID3D11DeviceContextPtr& context,
                                 const IDXGIFactoryPtr& factory);

  // The kernel's texture factory, made at first use and kept for the process.
  static VisTextureFactoryImpl* s_impl;

 private:
  static void _Init();
};
