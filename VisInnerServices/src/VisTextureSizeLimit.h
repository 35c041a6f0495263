// The texture sizes the interop services pass on to the kernel.
#pragma once

#include <cstdint>

#include "VisTextureInterop.h"

namespace qorinner {

// False for a side above the kernel's limit: such a side no longer fits the
// kernel's pixel counts, and the kernel would be asked for gigabytes or hand
// back a texture of no pixels.
inline bool SizeWithinLimit(uint32_t width, uint32_t height) {
  return width <= kVisMaxTextureSide && height <= kVisMaxTextureSide;
}

}  // namespace qorinner
