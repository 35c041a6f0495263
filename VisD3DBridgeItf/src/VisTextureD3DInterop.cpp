/*
 * Pairs an engine texture with its Direct3D counterpart, looked up once through the interop handle
 * when the object is built, and passes content copies on to the rasterizer. Copying an object
 * copies the pair without a new lookup. Locking is a formality: nothing here ever sets the flag to
 * true.
 */
#include "VisTextureD3DInterop.h"

#include "vInteropDevice.h"

VisTextureD3DInterop::VisTextureD3DInterop() = default;

VisTextureD3DInterop::VisTextureD3DInterop(const IVisTexturePtr& texture) : texture_(texture) {
  if (!texture_) return;
  const vInteropTextureHandle handle = texture_->GetInterop()->GetInteropTextureHandle();
  if (handle != vInteropTextureHandle::None) d3dTexture_ = vInteropDevice::GetD3DTexture(handle);
}

VisTextureD3DInterop::VisTextureD3DInterop(const VisTextureD3DInterop& other) = default;
VisTextureD3DInterop& VisTextureD3DInterop::operator=(const VisTextureD3DInterop& other) = default;

// Only forgets the pointer: no reference was taken on the Direct3D texture, so a Release here
// would drop one that belongs to someone else.
VisTextureD3DInterop::~VisTextureD3DInterop() { d3dTexture_ = nullptr; }

ID3D11Texture2D* VisTextureD3DInterop::GetD3DTexture() const { return d3dTexture_; }
IVisTexturePtr& VisTextureD3DInterop::GetIVisTexture() { return texture_; }
bool VisTextureD3DInterop::IsLocked() const { return locked; }

HRESULT VisTextureD3DInterop::Lock() { return S_OK; }
HRESULT VisTextureD3DInterop::Unlock() { return S_OK; }

void VisTextureD3DInterop::SyncUpdateInterop(IVisTexturePtr& other) {
  try {
    vRasterizerManager* manager = vRasterizerManager::GetInstance();
    if (!manager || !texture_ || !other) return;
    manager->UpdateInteropTexture(texture_->GetInterop()->GetInteropTextureHandle(),
                                  other->GetInterop()->GetID());
  } catch (...) {
    // The copy is made whole or not at all: the shared texture keeps its
    // content.
  }
}
