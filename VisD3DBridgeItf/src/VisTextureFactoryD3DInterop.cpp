#include "VisTextureFactoryD3DInterop.h"

#include <mutex>
#include <new>

#include "vInteropDevice.h"

VisTextureFactoryImpl* VisTextureFactoryD3DInterop::s_impl = nullptr;

namespace {
// Two first callers at once would otherwise both make the factory.
std::mutex initMutex;
}  // namespace

VisTextureFactoryD3DInterop& VisTextureFactoryD3DInterop::operator=(const VisTextureFactoryD3DInterop&) {
  return *this;
}
VisTextureFactoryD3DInterop& VisTextureFactoryD3DInterop::operator=(VisTextureFactoryD3DInterop&&) {
  return *this;
}

void VisTextureFactoryD3DInterop::_Init() {
  std::lock_guard lock(initMutex);
  if (!s_impl) s_impl = CreateTextureFactory();
}

VisTextureD3DInterop* VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::Type format,
                                                                           uint32_t width, uint32_t height,
                                                                           uint32_t levels, uint32_t usage) {
  // Past the limit a side no longer fits the kernel's pixel counts: the
  // kernel would be asked for gigabytes, or hand back a texture of no pixels.
  if (width > kVisMaxTextureSide || height > kVisMaxTextureSide) return nullptr;
  try {
    _Init();
    if (!s_impl) return nullptr;
    const IVisTexturePtr texture = s_impl->CreateD3DSharedTexture(format, width, height, levels, usage);
    if (!texture) return nullptr;
    return new (std::nothrow) VisTextureD3DInterop(texture);
  } catch (...) {
    return nullptr;
  }
}

uint32_t VisTextureFactoryD3DInterop::RegisterDevice(const ID3D11DevicePtr& device,
                                                     const ID3D11DeviceContextPtr& context,
                                                     const IDXGIFactoryPtr& factory) {
  try {
    return vInteropDevice::RegisterD3DDevice(device, context, factory);
  } catch (...) {
    return 0;
  }
}
