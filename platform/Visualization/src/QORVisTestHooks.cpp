#include "QORVisTestHooks.h"

#include <atomic>

#include "QORPixelImage.h"

namespace {
std::atomic<int> pictureFormat{QORPixelImage::kRGB};
std::atomic<int> pictureWidth{0};
std::atomic<int> pictureHeight{0};
std::atomic<bool> latLongFails{false};
std::atomic<bool> textureFactoryFails{false};
}  // namespace

void QORVisTestHooks::SetPictureFormat(int format) { pictureFormat = format; }
int QORVisTestHooks::GetPictureFormat() { return pictureFormat; }
void QORVisTestHooks::SetPictureSize(int width, int height) {
  pictureWidth = width;
  pictureHeight = height;
}
void QORVisTestHooks::GetPictureSize(int& width, int& height) {
  width = pictureWidth;
  height = pictureHeight;
}
void QORVisTestHooks::SetLatLongCreationFails(bool fails) { latLongFails = fails; }
bool QORVisTestHooks::GetLatLongCreationFails() { return latLongFails; }
void QORVisTestHooks::SetTextureFactoryCreationFails(bool fails) { textureFactoryFails = fails; }
bool QORVisTestHooks::GetTextureFactoryCreationFails() { return textureFactoryFails; }
