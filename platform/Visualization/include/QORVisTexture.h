// GPU textures of the visualization kernel, held through smart handles.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPixelImage.h"
#include "QORVisualizationExport.h"
#include "VisTextureInterop.h"

QOR_VIS_API extern const IID IID_IVisTexture;

class QOR_VIS_API IVisTexture : public QORBaseUnknown {
 public:
  // The texture takes its own reference on image. Throws std::bad_alloc when
  // memory runs out (no reference taken).
  explicit IVisTexture(QORPixelImage* image);
  QORPixelImage* GetImage() const { return image_; }
  // Owned by the texture.
  VisTextureInterop* GetInterop() { return &interop_; }
  const VisTextureInterop* GetInterop() const { return &interop_; }

 protected:
  ~IVisTexture() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  friend class VisTextureFactoryImpl;
  friend class VisTextureFactory;
  QORPixelImage* image_;
  VisTextureInterop interop_;
};

using IVisTexturePtr = QORVar<IVisTexture, &IID_IVisTexture>;

class QOR_VIS_API VisTextureFactory {
 public:
  // A texture of a copy of image; empty for a null or empty image.
  static IVisTexturePtr CreateTexture(QORPixelImage* image, bool mipmaps, bool srgb);

  // A width by height texture over a texture of the caller's OpenGL context;
  // the kernel keeps the context, pointer, value and callback. Empty for a
  // null context, a side of 0 or above kVisMaxTextureSide, an unknown format
  // or when memory runs out.
  static IVisTexturePtr CreateTextureFromExternalGLCtx(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height, HGLRC context, void* pointer,
                                                       uint32_t value, OpenGLSharing::SyncCallback sync);
  // A width by height texture over the caller's Vulkan memory; empty for
  // memory without a descriptor or size, a side of 0 or above
  // kVisMaxTextureSide, an unknown format or when memory runs out.
  static IVisTexturePtr CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height,
                                                       const VulkanSharing::MemoryObject& memory,
                                                       void* pointer);
  static IVisTexturePtr CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height,
                                                       const VulkanSharing::MemoryObject& memory,
                                                       VulkanSharing::TimelineSemaphore semaphore);

  // The cache of named textures: the texture cached under key, made from a
  // copy of image at the first request; empty for a null key or when there
  // is none and the image is null or empty.
  static IVisTexturePtr CreateCachedTexture(const char* key, QORPixelImage* image);
  // Drops the cached textures that only the cache holds; throws
  // std::bad_alloc (nothing dropped) when memory runs out.
  static void CleanUnusedItems();
  static unsigned int GetNumberOfItems();
  // False when nothing is cached under key (or key is null); throws
  // std::bad_alloc (nothing removed) when memory runs out.
  static bool RemoveFromCache(const char* key);

 private:
  static void SetVulkanSource(VisTextureInterop& interop, uint32_t width, uint32_t height,
                              const VulkanSharing::MemoryObject& memory);
};

// The kernel's texture factory object.
class QOR_VIS_API VisTextureFactoryImpl {
 public:
  // A width by height texture of format with a Direct3D texture shared
  // through the interop device; levels and usage are kept with it. Empty for
  // a side of 0 or above kVisMaxTextureSide, an unknown format or when
  // memory runs out.
  IVisTexturePtr CreateD3DSharedTexture(IVisTextureFormat::Type format, uint32_t width, uint32_t height,
                                        uint32_t levels, uint32_t usage);
};

// The kernel's texture factory, made once per caller and kept for the
// process; null when it cannot be made.
QOR_VIS_API VisTextureFactoryImpl* CreateTextureFactory();

class QOR_VIS_API IVisTextureExporter {
 public:
  // A new image holding the texture's pixels, with one reference for the
  // caller; null for an empty texture.
  static QORPixelImage* Export(const IVisTexturePtr& texture);
};
