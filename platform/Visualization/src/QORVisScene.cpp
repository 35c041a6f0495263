#include "QORVisScene.h"

#include <algorithm>
#include <cmath>

namespace qorvis {

namespace {

void Fill(QORPixelImage& image, int x0, int y0, int w, int h, const QORVisColor& color) {
  int width = 0, height = 0;
  image.GetSize(width, height);
  unsigned char* pixels = image.GetPixelsToModify();
  if (!pixels || image.GetFormat() != QORPixelImage::kRGB) return;
  const int x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
  for (int y = std::max(0, y0); y < y1; ++y)
    for (int x = std::max(0, x0); x < x1; ++x) {
      unsigned char* p = pixels + (size_t(y) * width + x) * 3;
      p[0] = color[0];
      p[1] = color[1];
      p[2] = color[2];
    }
}

int Wrap(float value, int range) {
  if (range <= 0) return 0;
  const long v = std::lround(value);
  return int(((v % range) + range) % range);
}

}  // namespace

void RenderView(const QOR3DViewpoint& viewpoint, QORPixelImage& image) {
  int width = 0, height = 0;
  image.GetSize(width, height);
  Fill(image, 0, 0, width, height, viewpoint.GetBackground());
  const int side = std::max(1, height / 8);
  const QORVisVector& origin = viewpoint.GetOrigin();
  Fill(image, Wrap(origin[0], std::max(1, width - side)), Wrap(origin[1], std::max(1, height - side)), side,
       side, QORVisColor{255, 255, 0});
}

void RenderOverlay(const QOR2DViewpoint& viewpoint, QORPixelImage& image) {
  for (const QOR2DViewpoint::Rectangle& r : viewpoint.GetRectangles())
    Fill(image, r.x, r.y, r.width, r.height, r.color);
}

void RenderLatLong(const QOR3DViewpoint& viewpoint, const QORVisColor& sky, QORPixelImage& image) {
  int width = 0, height = 0;
  image.GetSize(width, height);
  unsigned char* pixels = image.GetPixelsToModify();
  if (!pixels || image.GetFormat() != QORPixelImage::kRGB) return;
  const QORVisVector& sight = viewpoint.GetSightDirection();
  const double heading = std::atan2(double(sight[1]), double(sight[0]));  // radians
  const int shift = Wrap(float(heading / (2 * M_PI) * width), width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = pixels + (size_t(y) * width + x) * 3;
      p[0] = static_cast<unsigned char>(((x + shift) % width) * 255 / std::max(1, width - 1));
      p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
      p[2] = sky[2];
    }
}

void Blit(const QORPixelImage& source, QORPixelImage& image) {
  int sw = 0, sh = 0, w = 0, h = 0;
  source.GetSize(sw, sh);
  image.GetSize(w, h);
  const unsigned char* from = source.GetPixelsToRead();
  unsigned char* to = image.GetPixelsToModify();
  if (!from || !to || source.GetFormat() != QORPixelImage::kRGB || image.GetFormat() != QORPixelImage::kRGB)
    return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = int(int64_t(x) * sw / w), sy = int(int64_t(y) * sh / h);
      std::copy_n(from + (size_t(sy) * sw + sx) * 3, 3, to + (size_t(y) * w + x) * 3);
    }
}

}  // namespace qorvis
