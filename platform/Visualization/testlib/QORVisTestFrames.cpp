// The platform's frame-comparison library for the automated test harness:
// frames shot under the harness are compared, in order, with the reference
// images "Frame<n>.tif" (n from 0) of the folder named by the environment
// variable "QOR_VIS_FRAME_REFERENCES". Another folder is another set of
// references: its numbering starts again from 0.
#include <tiffio.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "QOREnvironment.h"
#include "QORPixelImage.h"

namespace {

std::mutex numberingMutex;
std::string numberedFolder;
int nextFrame = 0;

// The number of the frame now compared against the references of folder.
int NextFrameOf(const std::string& folder) {
  std::lock_guard lock(numberingMutex);
  if (folder != numberedFolder) {
    numberedFolder = folder;
    nextFrame = 0;
  }
  return nextFrame++;
}

// The reference's RGB pixels, or an empty vector when it cannot be read.
std::vector<unsigned char> ReadReference(const std::string& path, int& width, int& height) {
  std::vector<unsigned char> pixels;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return pixels;
  uint32_t w = 0, h = 0;
  uint16_t samples = 0, bits = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  if (samples == 3 && bits == 8 && TIFFScanlineSize(tiff) == tmsize_t(w) * 3) {
    pixels.resize(size_t(w) * h * 3);
    for (uint32_t row = 0; row < h; ++row)
      if (TIFFReadScanline(tiff, pixels.data() + size_t(row) * w * 3, row, 0) != 1) {
        pixels.clear();
        break;
      }
  }
  TIFFClose(tiff);
  width = int(w);
  height = int(h);
  return pixels;
}

}  // namespace

// 0 when the frame matches its reference (or no reference folder is set),
// 1 when it differs or its reference is missing.
extern "C" __attribute__((visibility("default"))) int QORVisCompareFrame(int mode, QORPixelImage* frame) {
  const char* folder = QORGetEnv("QOR_VIS_FRAME_REFERENCES");
  const int index = NextFrameOf(folder ? folder : "");
  if (!folder || !*folder) return 0;
  if (mode != 1 || !frame || frame->GetFormat() != QORPixelImage::kRGB) return 1;
  int width = 0, height = 0, fw = 0, fh = 0;
  const std::vector<unsigned char> reference =
      ReadReference(std::string(folder) + "/Frame" + std::to_string(index) + ".tif", width, height);
  frame->GetSize(fw, fh);
  if (reference.empty() || width != fw || height != fh) return 1;
  return std::memcmp(reference.data(), frame->GetPixelsToRead(), reference.size()) == 0 ? 0 : 1;
}
