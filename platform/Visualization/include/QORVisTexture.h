// GPU textures of the visualization kernel, held through smart handles.
#pragma once

#include "QORBaseUnknown.h"
#include "QORPixelImage.h"
#include "QORVisualizationExport.h"

QOR_VIS_API extern const IID IID_IVisTexture;

class QOR_VIS_API IVisTexture : public QORBaseUnknown {
 public:
  // The texture takes its own reference on image.
  explicit IVisTexture(QORPixelImage* image);
  QORPixelImage* GetImage() const { return image_; }

 protected:
  ~IVisTexture() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  QORPixelImage* image_;
};

using IVisTexturePtr = QORVar<IVisTexture, &IID_IVisTexture>;

class QOR_VIS_API VisTextureFactory {
 public:
  // A texture of a copy of image; empty for a null or empty image.
  static IVisTexturePtr CreateTexture(QORPixelImage* image, bool mipmaps, bool srgb);
};

class QOR_VIS_API IVisTextureExporter {
 public:
  // A new image holding the texture's pixels, with one reference for the
  // caller; null for an empty texture.
  static QORPixelImage* Export(const IVisTexturePtr& texture);
};
