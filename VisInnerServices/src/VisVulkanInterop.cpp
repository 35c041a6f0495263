#include "VisVulkanInterop.h"

VisVulkanInterop& VisVulkanInterop::operator=(const VisVulkanInterop&) { return *this; }
VisVulkanInterop& VisVulkanInterop::operator=(VisVulkanInterop&&) { return *this; }

IVisTexturePtr VisVulkanInterop::CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format,
                                                                uint32_t width, uint32_t height,
                                                                const VulkanSharing::MemoryObject& memory,
                                                                void* pointer) {
  return VisTextureFactory::CreateTextureFromExternalVKCtx(format, width, height, memory, pointer);
}

IVisTexturePtr VisVulkanInterop::CreateTextureFromExternalVKCtx(IVisTextureFormat::Type format,
                                                                uint32_t width, uint32_t height,
                                                                const VulkanSharing::MemoryObject& memory,
                                                                VulkanSharing::TimelineSemaphore semaphore) {
  return VisTextureFactory::CreateTextureFromExternalVKCtx(format, width, height, memory, semaphore);
}
