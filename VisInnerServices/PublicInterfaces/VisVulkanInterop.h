// Engine textures over an outside Vulkan memory object.
#pragma once

#include <cstdint>

#include "QORVisTexture.h"
#include "VisInnerServicesExport.h"

class VIS_INNER_SERVICES_API VisVulkanInterop {
 public:
  VisVulkanInterop() = default;
  VisVulkanInterop(const VisVulkanInterop&) = default;
  // Nothing to assign: both give the object itself.
  VisVulkanInterop& operator=(const VisVulkanInterop&);
  VisVulkanInterop& operator=(VisVulkanInterop&&);

  // The kernel's texture; the arguments reach it unchanged. Empty when it
  // makes none, for a width or height above kVisMaxTextureSide (16384
  // pixels), or when memory runs out.
  static IVisTexturePtr CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height,
                                                       const VulkanSharing::MemoryObject& memory,
                                                       void* pointer);
  static IVisTexturePtr CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height,
                                                       const VulkanSharing::MemoryObject& memory,
                                                       VulkanSharing::TimelineSemaphore semaphore);
};
