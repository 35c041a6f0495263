// An engine texture together with the Direct3D 11 texture that the kernel's
// interop device shares for it.
#pragma once

#include "QORVisTexture.h"
#include "VisD3DBridgeItfExport.h"

class VIS_D3D_BRIDGE_ITF_API VisTextureD3DInterop {
 public:
  // Empty engine texture, no Direct3D texture, not locked.
  VisTextureD3DInterop();
  // Keeps a counted copy of texture; the Direct3D texture stays null when the
  // engine texture has no shared counterpart.
  explicit VisTextureD3DInterop(const IVisTexturePtr& texture);
  VisTextureD3DInterop(const VisTextureD3DInterop& other);
  VisTextureD3DInterop& operator=(const VisTextureD3DInterop& other);
  ~VisTextureD3DInterop();

  // Not counted here; valid while the engine texture lives.
  ID3D11Texture2D* GetD3DTexture() const;
  IVisTexturePtr& GetIVisTexture();
  bool IsLocked() const;

  // Sharing needs no locking: both give S_OK and leave the texture unlocked.
  HRESULT Lock();
  HRESULT Unlock();

  // Has the rasterizer copy other's content into the shared Direct3D texture;
  // nothing happens without a running rasterizer, when either handle is
  // empty or when memory for the copy runs out.
  void SyncUpdateInterop(IVisTexturePtr& other);

 private:
  // First, so that the object can be used as the engine handle.
  IVisTexturePtr texture_;
  ID3D11Texture2D* d3dTexture_ = nullptr;
  bool locked = false;
};
