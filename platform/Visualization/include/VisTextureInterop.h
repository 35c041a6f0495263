// What the visualization kernel keeps of a texture for sharing it with other
// graphics APIs: its identifier, the handle of its shared Direct3D
// counterpart and, for textures made from outside memory, where it came from.
//
// The native kernel runs no Direct3D, OpenGL or Vulkan: the callers' objects
// of those APIs are identified by the names below and passed through
// unchanged, never called.
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORVisualizationExport.h"

// A rendering context of the caller's OpenGL.
using HGLRC = struct HGLRC__*;

// The caller's Direct3D 11 and DXGI objects, counted like any component.
QOR_VIS_API extern const IID IID_ID3D11Device;
QOR_VIS_API extern const IID IID_ID3D11DeviceContext;
QOR_VIS_API extern const IID IID_IDXGIFactory;
class QOR_VIS_API ID3D11Device : public QORBaseUnknown {
 protected:
  ~ID3D11Device() override;
  void* QueryOwnInterface(const IID& iid) override;
};
class QOR_VIS_API ID3D11DeviceContext : public QORBaseUnknown {
 protected:
  ~ID3D11DeviceContext() override;
  void* QueryOwnInterface(const IID& iid) override;
};
class QOR_VIS_API IDXGIFactory : public QORBaseUnknown {
 protected:
  ~IDXGIFactory() override;
  void* QueryOwnInterface(const IID& iid) override;
};
using ID3D11DevicePtr = QORVar<ID3D11Device, &IID_ID3D11Device>;
using ID3D11DeviceContextPtr = QORVar<ID3D11DeviceContext, &IID_ID3D11DeviceContext>;
using IDXGIFactoryPtr = QORVar<IDXGIFactory, &IID_IDXGIFactory>;

// The Direct3D texture the kernel's interop device shares with the caller's
// device; the interop device owns it.
class ID3D11Texture2D;

// The longest side, in pixels, of a texture the kernel makes (that of a
// Direct3D 11 texture); a texture asked for with a longer side is refused.
inline constexpr uint32_t kVisMaxTextureSide = 16384;

struct IVisTextureFormat {
  enum Type : int { Unknown = 0, Grey8 = 1, RGB8 = 2, RGBA8 = 3 };
};

// Handle of a texture's shared Direct3D counterpart in the interop device.
enum class vInteropTextureHandle : uint64_t { None = 0 };

namespace OpenGLSharing {
// Called by the kernel when it has finished with the outside texture.
struct SyncCallback {
  void (*function)(void* userData) = nullptr;
  void* userData = nullptr;
};
}  // namespace OpenGLSharing

namespace VulkanSharing {
// Outside memory exported as a file descriptor.
struct MemoryObject {
  int fd = -1;
  uint64_t size = 0;
  uint64_t offset = 0;
};
struct TimelineSemaphore {
  int fd = -1;
  uint64_t value = 0;
};
}  // namespace VulkanSharing

class QOR_VIS_API VisTextureInterop {
 public:
  enum class Source { Engine, D3DShared, OpenGL, Vulkan };
  // What a texture from outside was made from, as the caller handed it.
  struct External {
    Source source = Source::Engine;
    uint32_t values[4] = {0, 0, 0, 0};  // creation values, in the caller's order
    HGLRC context = nullptr;
    void* pointer = nullptr;
    uint32_t value = 0;
    OpenGLSharing::SyncCallback sync;
    VulkanSharing::MemoryObject memory;
    bool hasSemaphore = false;
    VulkanSharing::TimelineSemaphore semaphore;
  };

  // Unique among the live textures of the process; never 0.
  uint32_t GetID() const { return id_; }
  // None unless the texture has a shared Direct3D counterpart.
  vInteropTextureHandle GetInteropTextureHandle() const { return handle_; }
  const External& GetExternal() const { return external_; }
  // Tells the outside owner of an OpenGL texture that the kernel is done
  // with it; false when there is no callback to call.
  bool SyncExternal() const;

 private:
  friend class IVisTexture;
  friend class VisTextureFactoryImpl;
  friend class VisTextureFactory;
  uint32_t id_ = 0;
  vInteropTextureHandle handle_ = vInteropTextureHandle::None;
  External external_;
};
