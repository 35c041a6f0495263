#include "QORVisTexture.h"

#include <cstring>

#include "VisTextureRegistry.h"

const IID IID_IVisTexture = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x04}};

namespace {

QORPixelImage* Copy(const QORPixelImage& image) {
  int width = 0, height = 0;
  image.GetSize(width, height);
  auto* copy = new QORPixelImage(width, height, image.GetFormat());
  if (image.GetPixelsToRead())
    std::memcpy(copy->GetPixelsToModify(), image.GetPixelsToRead(),
                size_t(width) * height * image.GetBytesPerPixel());
  return copy;
}

}  // namespace

IVisTexture::IVisTexture(QORPixelImage* image) : image_(image) {
  // Registered first: when that runs out of memory, no reference is taken.
  interop_.id_ = qorvis::RegisterTexture(this);
  if (image_) image_->AddRef();
}

IVisTexture::~IVisTexture() {
  qorvis::UnregisterTexture(this, interop_.id_, interop_.handle_);
  if (image_) image_->Release();
}

void* IVisTexture::QueryOwnInterface(const IID& iid) {
  return iid == IID_IVisTexture ? this : QORBaseUnknown::QueryOwnInterface(iid);
}

IVisTexturePtr VisTextureFactory::CreateTexture(QORPixelImage* image, bool, bool) {
  IVisTexturePtr texture;
  if (!image || !image->GetPixelsToRead()) return texture;
  QORPixelImage* copy = Copy(*image);
  texture.attach(new IVisTexture(copy));
  copy->Release();
  return texture;
}

QORPixelImage* IVisTextureExporter::Export(const IVisTexturePtr& texture) {
  if (!texture || !texture->GetImage()) return nullptr;
  return Copy(*texture->GetImage());
}
