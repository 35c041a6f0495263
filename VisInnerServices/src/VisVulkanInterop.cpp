/*
 * Passes textures over outside Vulkan memory on to the kernel's VisTextureFactory. Both overloads
 * check the sides, call the kernel and turn an exception into an empty pointer; they differ only
 * in the last argument, whose type selects the kernel's overload.
 */
#include "VisVulkanInterop.h"

#include "VisTextureSizeLimit.h"

VisVulkanInterop& VisVulkanInterop::operator=(const VisVulkanInterop&) { return *this; }
VisVulkanInterop& VisVulkanInterop::operator=(VisVulkanInterop&&) { return *this; }

IVisTexturePtr VisVulkanInterop::CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format,
                                                                uint32_t width, uint32_t height,
                                                                const VulkanSharing::MemoryObject& memory,
                                                                void* pointer) {
  // Stands before the kernel call, so an oversized side costs no allocation: 1 x 16385 ends here,
  // 16384 x 16384 goes on.
  if (!qorinner::SizeWithinLimit(width, height)) return IVisTexturePtr();
  try {
    return VisTextureFactory::CreateTextureFromExternalVKCtx(format, width, height, memory, pointer);
  } catch (...) {
    return IVisTexturePtr();
  }
}

IVisTexturePtr VisVulkanInterop::CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format,
                                                                uint32_t width, uint32_t height,
                                                                const VulkanSharing::MemoryObject& memory,
                                                                VulkanSharing::TimelineSemaphore semaphore) {
  // Same check as in the pointer overload; a change to one belongs in both.
  if (!qorinner::SizeWithinLimit(width, height)) return IVisTexturePtr();
  try {
    return VisTextureFactory::CreateTextureFromExternalVKCtx(format, width, height, memory, semaphore);
  } catch (...) {
    return IVisTexturePtr();
  }
}
