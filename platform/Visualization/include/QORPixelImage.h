// Pixel image of the visualization kernel: width by height pixels of bytes,
// rows from the top, in one of three formats. Reference counted; the creator
// holds the first reference.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORVisualizationExport.h"

class QORMMMetadataXMP;

QOR_VIS_API extern const IID IID_QORPixelImage;

class QOR_VIS_API QORPixelImage : public QORBaseUnknown {
 public:
  // Format codes and their bytes per pixel.
  enum Format : int { kGrey = 1, kRGB = 2, kRGBA = 3 };

  QORPixelImage();  // an empty image (0 by 0, format RGB) to be filled later
  QORPixelImage(int width, int height, int format);

  // Gives the image a new size and format, all pixels 0; false (image
  // unchanged) for a negative size or an unknown format.
  bool Allocate(int width, int height, int format);

  void GetSize(int& width, int& height) const {
    width = width_;
    height = height_;
  }
  int GetFormat() const { return format_; }
  int GetBytesPerPixel() const;
  // Null for an empty image.
  const unsigned char* GetPixelsToRead() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  unsigned char* GetPixelsToModify() { return pixels_.empty() ? nullptr : pixels_.data(); }

  // Writes the image as format ("TIFF", uncompressed, 8 bits per sample, or
  // "JPEG"), the file replaced whole or not at all under the rule of the
  // whole-file writers (QORFileUpdate.h).
  // E_NOTIMPL for another format, E_FAIL for an empty image or a file that
  // cannot be written.
  HRESULT WriteToFile(const char* format, const char* path) const;
  // As above; a "JPEG" file carries the XMP packet of metadata (may be null),
  // written with the picture in one pass. E_NOTIMPL for metadata in another
  // format.
  HRESULT WriteToFile(const char* format, const char* path, const QORMMMetadataXMP* metadata) const;

 protected:
  ~QORPixelImage() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  int width_ = 0;
  int height_ = 0;
  int format_ = kRGB;
  std::vector<unsigned char> pixels_;
};

QOR_DECLARE_VAR(QORPixelImage);
