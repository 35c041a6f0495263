#include "QORPixelImage.h"

#include <tiffio.h>

#include <cstring>
#include <string>

#include "QORFileUpdate.h"
#include "QORVisuJpegWriter.h"

const IID IID_QORPixelImage = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x01}};

namespace {

int BytesPerPixel(int format) {
  switch (format) {
    case QORPixelImage::kGrey:
      return 1;
    case QORPixelImage::kRGB:
      return 3;
    case QORPixelImage::kRGBA:
      return 4;
    default:
      return 0;
  }
}

// The pixels (rows from the top) as an uncompressed TIFF file at path.
bool WriteTiff(const char* path, const unsigned char* pixels, int width, int height, int bpp) {
  TIFF* tiff = TIFFOpen(path, "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bpp));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, bpp == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  if (bpp == 4) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
  bool ok = true;
  const size_t stride = size_t(width) * bpp;
  for (int row = 0; ok && row < height; ++row)
    ok = TIFFWriteScanline(tiff, const_cast<unsigned char*>(pixels + row * stride), uint32_t(row), 0) == 1;
  // The directory is written last: it can fail too.
  if (ok) ok = TIFFFlush(tiff) == 1;
  TIFFClose(tiff);
  return ok;
}

}  // namespace

QORPixelImage::QORPixelImage() = default;

QORPixelImage::QORPixelImage(int width, int height, int format) { Allocate(width, height, format); }

QORPixelImage::~QORPixelImage() = default;

void* QORPixelImage::QueryOwnInterface(const IID& iid) {
  return iid == IID_QORPixelImage ? this : QORBaseUnknown::QueryOwnInterface(iid);
}

bool QORPixelImage::Allocate(int width, int height, int format) {
  const int bpp = BytesPerPixel(format);
  if (width < 0 || height < 0 || bpp == 0) return false;
  pixels_.assign(size_t(width) * size_t(height) * size_t(bpp), 0);
  width_ = width;
  height_ = height;
  format_ = format;
  return true;
}

int QORPixelImage::GetBytesPerPixel() const { return BytesPerPixel(format_); }

HRESULT QORPixelImage::WriteToFile(const char* format, const char* path,
                                   const QORMMMetadataXMP* metadata) const {
  if (!metadata) return WriteToFile(format, path);
  if (!format || std::strcmp(format, "JPEG") != 0) return E_NOTIMPL;
  if (!path || pixels_.empty()) return E_FAIL;
  return QORVisuWriteJPEG(path, pixels_.data(), uint32_t(width_), uint32_t(height_), GetBytesPerPixel(),
                          metadata);
}

HRESULT QORPixelImage::WriteToFile(const char* format, const char* path) const {
  if (format && std::strcmp(format, "JPEG") == 0) {
    if (!path || pixels_.empty()) return E_FAIL;
    return QORVisuWriteJPEG(path, pixels_.data(), uint32_t(width_), uint32_t(height_), GetBytesPerPixel());
  }
  if (!format || std::strcmp(format, "TIFF") != 0) return E_NOTIMPL;
  if (!path || pixels_.empty()) return E_FAIL;
  // Written beside the file and put in its place whole, under the rule of
  // the whole-file writers: a frame that cannot be written in full leaves
  // whatever the path held as it was.
  const HRESULT written = QORReplaceFile(path, [&](const std::string& temporary) -> HRESULT {
    return WriteTiff(temporary.c_str(), pixels_.data(), width_, height_, GetBytesPerPixel()) ? S_OK : E_FAIL;
  });
  return SUCCEEDED(written) ? S_OK : E_FAIL;
}
