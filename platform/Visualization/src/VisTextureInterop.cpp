#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "QORVisTestHooks.h"
#include "QORVisTexture.h"
#include "VisTextureRegistry.h"
#include "vInteropDevice.h"

const IID IID_ID3D11Device = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x20}};
const IID IID_ID3D11DeviceContext = {
    0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x21}};
const IID IID_IDXGIFactory = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x22}};

ID3D11Device::~ID3D11Device() = default;
void* ID3D11Device::QueryOwnInterface(const IID& iid) {
  return iid == IID_ID3D11Device ? this : QORBaseUnknown::QueryOwnInterface(iid);
}
ID3D11DeviceContext::~ID3D11DeviceContext() = default;
void* ID3D11DeviceContext::QueryOwnInterface(const IID& iid) {
  return iid == IID_ID3D11DeviceContext ? this : QORBaseUnknown::QueryOwnInterface(iid);
}
IDXGIFactory::~IDXGIFactory() = default;
void* IDXGIFactory::QueryOwnInterface(const IID& iid) {
  return iid == IID_IDXGIFactory ? this : QORBaseUnknown::QueryOwnInterface(iid);
}

// The shared texture: its pixels, which the rasterizer updates. Throws
// std::bad_alloc when memory runs out.
class ID3D11Texture2D {
 public:
  ID3D11Texture2D(int width, int height, int format) : image(new QORPixelImage(width, height, format)) {}
  ~ID3D11Texture2D() { image->Release(); }
  ID3D11Texture2D(const ID3D11Texture2D&) = delete;
  ID3D11Texture2D& operator=(const ID3D11Texture2D&) = delete;
  QORPixelImage* image;
};

namespace {

bool KnownFormat(IVisTextureFormat::Type format) {
  return format == IVisTextureFormat::Grey8 || format == IVisTextureFormat::RGB8 ||
         format == IVisTextureFormat::RGBA8;
}

struct Device {
  ID3D11DevicePtr device;
  ID3D11DeviceContextPtr context;
  IDXGIFactoryPtr factory;
  uint32_t id;
};

struct State {
  std::mutex mutex;
  uint32_t lastTextureId = 0;
  std::map<uint32_t, IVisTexture*> textures;
  uint64_t lastHandle = 0;
  std::map<uint64_t, std::unique_ptr<ID3D11Texture2D>> shared;
  std::vector<Device> devices;
  std::map<std::string, IVisTexturePtr> cache;
  std::unique_ptr<VisTextureFactoryImpl> factory;
  bool rasterizerRuns = false;
};

// Kept to the end of the process: textures may still go away at exit.
State& S() {
  static State* state = new State;
  return *state;
}

// One reference on a copy of image; null when memory runs out.
QORPixelImage* Copy(const QORPixelImage& image) noexcept {
  int width = 0, height = 0;
  image.GetSize(width, height);
  QORPixelImage_var copy;
  try {
    copy.attach(new QORPixelImage(width, height, image.GetFormat()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (image.GetPixelsToRead()) {
    if (!copy->GetPixelsToModify()) return nullptr;
    std::memcpy(copy->GetPixelsToModify(), image.GetPixelsToRead(),
                size_t(width) * height * image.GetBytesPerPixel());
  }
  QORPixelImage* held = copy.get();
  held->AddRef();
  return held;
}

// A texture of a fresh width by height image; empty for a side of 0 or
// past the kernel's, an unknown format, or when memory runs out.
IVisTexturePtr NewTexture(IVisTextureFormat::Type format, uint32_t width, uint32_t height) {
  IVisTexturePtr texture;
  if (!KnownFormat(format) || width == 0 || height == 0 || width > kVisMaxTextureSide ||
      height > kVisMaxTextureSide)
    return texture;
  try {
    QORPixelImage_var image;
    image.attach(new QORPixelImage(int(width), int(height), format));
    if (!image->GetPixelsToRead()) return texture;
    texture.attach(new IVisTexture(image.get()));
  } catch (const std::bad_alloc&) {
    texture = nullptr;
  }
  return texture;
}

}  // namespace

namespace qorvis {

uint32_t RegisterTexture(IVisTexture* texture) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  do {
    ++s.lastTextureId;
  } while (s.lastTextureId == 0 || s.textures.count(s.lastTextureId));
  s.textures[s.lastTextureId] = texture;
  return s.lastTextureId;
}

void UnregisterTexture(IVisTexture*, uint32_t id, vInteropTextureHandle handle) {
  State& s = S();
  std::unique_ptr<ID3D11Texture2D> surface;
  std::lock_guard lock(s.mutex);
  s.textures.erase(id);
  if (auto it = s.shared.find(uint64_t(handle)); it != s.shared.end()) {
    surface = std::move(it->second);
    s.shared.erase(it);
  }
}

vInteropTextureHandle CreateSharedTexture(int width, int height, int format) {
  State& s = S();
  try {
    auto surface = std::make_unique<ID3D11Texture2D>(width, height, format);
    if (!surface->image->GetPixelsToRead()) return vInteropTextureHandle::None;
    std::lock_guard lock(s.mutex);
    s.shared[s.lastHandle + 1] = std::move(surface);
    return vInteropTextureHandle(++s.lastHandle);
  } catch (const std::bad_alloc&) {
    return vInteropTextureHandle::None;
  }
}

}  // namespace qorvis

bool VisTextureInterop::SyncExternal() const {
  if (!external_.sync.function) return false;
  external_.sync.function(external_.sync.userData);
  return true;
}

uint32_t vInteropDevice::RegisterD3DDevice(const ID3D11DevicePtr& device,
                                           const ID3D11DeviceContextPtr& context,
                                           const IDXGIFactoryPtr& factory) {
  if (!device) return 0;
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (const Device& d : s.devices)
    if (d.device.get() == device.get()) return d.id;
  const uint32_t id = uint32_t(s.devices.size()) + 1;
  try {
    s.devices.push_back({device, context, factory, id});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return id;
}

ID3D11Texture2D* vInteropDevice::GetD3DTexture(vInteropTextureHandle handle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.shared.find(uint64_t(handle));
  return it == s.shared.end() ? nullptr : it->second.get();
}

int vInteropDevice::GetRegisteredDeviceCountForTest() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return int(s.devices.size());
}

QORPixelImage* vInteropDevice::ReadD3DTextureForTest(ID3D11Texture2D* texture) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (const auto& [handle, surface] : s.shared)
    if (surface.get() == texture) return Copy(*surface->image);
  return nullptr;
}

vRasterizerManager* vRasterizerManager::GetInstance() {
  static vRasterizerManager manager;
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.rasterizerRuns ? &manager : nullptr;
}

void vRasterizerManager::Startup() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.rasterizerRuns = true;
}

void vRasterizerManager::Shutdown() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.rasterizerRuns = false;
}

HRESULT vRasterizerManager::UpdateInteropTexture(vInteropTextureHandle target, uint32_t sourceId) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  auto surface = s.shared.find(uint64_t(target));
  auto source = s.textures.find(sourceId);
  if (surface == s.shared.end() || source == s.textures.end() || !source->second->GetImage())
    return E_INVALIDARG;
  QORPixelImage* copy = Copy(*source->second->GetImage());
  if (!copy) return E_OUTOFMEMORY;
  surface->second->image->Release();
  surface->second->image = copy;
  return S_OK;
}

IVisTexturePtr VisTextureFactoryImpl::CreateD3DSharedTexture(IVisTextureFormat::Type format, uint32_t width,
                                                             uint32_t height, uint32_t levels,
                                                             uint32_t usage) {
  IVisTexturePtr texture = NewTexture(format, width, height);
  if (!texture) return texture;
  VisTextureInterop& interop = *texture->GetInterop();
  interop.handle_ = qorvis::CreateSharedTexture(int(width), int(height), format);
  if (interop.handle_ == vInteropTextureHandle::None) return IVisTexturePtr();
  interop.external_.source = VisTextureInterop::Source::D3DShared;
  const uint32_t values[4] = {width, height, levels, usage};
  std::copy(values, values + 4, interop.external_.values);
  return texture;
}

VisTextureFactoryImpl* CreateTextureFactory() {
  if (QORVisTestHooks::GetTextureFactoryCreationFails()) return nullptr;
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.factory) s.factory.reset(new (std::nothrow) VisTextureFactoryImpl());
  return s.factory.get();
}

IVisTexturePtr VisTextureFactory::CreateTextureFromExternalGLCtx(IVisTextureFormat::Type format,
                                                                 uint32_t width, uint32_t height,
                                                                 HGLRC context, void* pointer, uint32_t value,
                                                                 OpenGLSharing::SyncCallback sync) {
  if (!context) return IVisTexturePtr();
  IVisTexturePtr texture = NewTexture(format, width, height);
  if (!texture) return texture;
  VisTextureInterop::External& e = texture->GetInterop()->external_;
  e.source = VisTextureInterop::Source::OpenGL;
  e.values[0] = width;
  e.values[1] = height;
  e.context = context;
  e.pointer = pointer;
  e.value = value;
  e.sync = sync;
  return texture;
}

namespace {
IVisTexturePtr FromVulkan(IVisTextureFormat::Type format, uint32_t width, uint32_t height,
                          const VulkanSharing::MemoryObject& memory) {
  if (memory.fd < 0 || memory.size == 0) return IVisTexturePtr();
  return NewTexture(format, width, height);
}
}  // namespace

void VisTextureFactory::SetVulkanSource(VisTextureInterop& interop, uint32_t width, uint32_t height,
                                        const VulkanSharing::MemoryObject& memory) {
  VisTextureInterop::External& e = interop.external_;
  e.source = VisTextureInterop::Source::Vulkan;
  e.values[0] = width;
  e.values[1] = height;
  e.memory = memory;
}

IVisTexturePtr VisTextureFactory::CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format,
                                                                 uint32_t width, uint32_t height,
                                                                 const VulkanSharing::MemoryObject& memory,
                                                                 void* pointer) {
  IVisTexturePtr texture = FromVulkan(format, width, height, memory);
  if (!texture) return texture;
  SetVulkanSource(*texture->GetInterop(), width, height, memory);
  texture->GetInterop()->external_.pointer = pointer;
  return texture;
}

IVisTexturePtr VisTextureFactory::CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format,
                                                                 uint32_t width, uint32_t height,
                                                                 const VulkanSharing::MemoryObject& memory,
                                                                 VulkanSharing::TimelineSemaphore semaphore) {
  IVisTexturePtr texture = FromVulkan(format, width, height, memory);
  if (texture) {
    SetVulkanSource(*texture->GetInterop(), width, height, memory);
    texture->GetInterop()->external_.hasSemaphore = true;
    texture->GetInterop()->external_.semaphore = semaphore;
  }
  return texture;
}

IVisTexturePtr VisTextureFactory::CreateCachedTexture(const char* key, QORPixelImage* image) {
  if (!key) return IVisTexturePtr();
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
  }
  IVisTexturePtr texture = CreateTexture(image, false, false);
  if (!texture) return texture;
  std::lock_guard lock(s.mutex);
  auto [it, added] = s.cache.emplace(key, texture);
  return it->second;
}

void VisTextureFactory::CleanUnusedItems() {
  State& s = S();
  std::vector<IVisTexturePtr> dropped;  // released outside the lock
  std::lock_guard lock(s.mutex);
  // Room for all first: running out of memory then drops nothing.
  dropped.reserve(s.cache.size());
  for (auto it = s.cache.begin(); it != s.cache.end();) {
    it->second->AddRef();
    if (it->second->Release() == 1) {
      dropped.push_back(std::move(it->second));
      it = s.cache.erase(it);
    } else {
      ++it;
    }
  }
}

unsigned int VisTextureFactory::GetNumberOfItems() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return unsigned(s.cache.size());
}

bool VisTextureFactory::RemoveFromCache(const char* key) {
  if (!key) return false;
  State& s = S();
  IVisTexturePtr dropped;
  std::lock_guard lock(s.mutex);
  auto it = s.cache.find(key);
  if (it == s.cache.end()) return false;
  dropped = std::move(it->second);
  s.cache.erase(it);
  return true;
}
