// The live textures of the process by interop identifier, and the shared
// Direct3D textures of the interop device by handle.
#pragma once

#include <cstdint>

#include "QORVisTexture.h"

namespace qorvis {
// Gives the texture its identifier; throws std::bad_alloc when memory runs
// out (nothing registered).
uint32_t RegisterTexture(IVisTexture* texture);
// Forgets the texture and its shared Direct3D texture.
void UnregisterTexture(IVisTexture* texture, uint32_t id, vInteropTextureHandle handle);
// A new shared Direct3D texture of that size and format; None when out of memory.
vInteropTextureHandle CreateSharedTexture(int width, int height, int format);
}  // namespace qorvis
