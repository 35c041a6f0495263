// Textures for the Direct3D bridge's tests: engine textures of one byte
// value, and what a shared texture holds, read back from the interop device.
#pragma once

#include <cstring>

#include "QORVisTexture.h"
#include "vInteropDevice.h"

namespace visd3dtest {

// An ordinary engine texture, every byte of its RGB pixels set to value.
inline IVisTexturePtr FilledTexture(int width, int height, unsigned char value) {
  QORPixelImage* image = new QORPixelImage(width, height, QORPixelImage::kRGB);
  std::memset(image->GetPixelsToModify(), value, size_t(width) * height * 3);
  IVisTexturePtr texture = VisTextureFactory::CreateTexture(image, false, false);
  image->Release();
  return texture;
}

// The first byte and size of a shared texture (-1 each when it cannot be
// read).
struct Content {
  int width = -1, height = -1, first = -1;
};
inline Content Read(ID3D11Texture2D* texture) {
  Content c;
  QORPixelImage* image = vInteropDevice::ReadD3DTextureForTest(texture);
  if (!image) return c;
  image->GetSize(c.width, c.height);
  c.first = image->GetPixelsToRead() ? image->GetPixelsToRead()[0] : -1;
  image->Release();
  return c;
}

}  // namespace visd3dtest
