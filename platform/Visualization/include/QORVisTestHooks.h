// Test hooks of the visualization kernel stand-in: faults a test turns on to
// reach the failure paths of its callers. All off by default.
#pragma once

#include "QORVisualizationExport.h"

class QOR_VIS_API QORVisTestHooks {
 public:
  // QORVisPrintSupport::GeneratePicture gives pictures of this format
  // (QORPixelImage::kRGB by default; kRGBA adds an opaque alpha byte).
  static void SetPictureFormat(int format);
  static int GetPictureFormat();
  // QORVisPrintSupport::GeneratePicture gives pictures of this size instead
  // of the size asked for, as a kernel drawing at another scale would; 0 by
  // 0 (the default) gives the size asked for.
  static void SetPictureSize(int width, int height);
  static void GetPictureSize(int& width, int& height);
  // QORVisEnvMapGenerator::CreateGPULatLongFromViewpoint gives an empty map.
  static void SetLatLongCreationFails(bool fails);
  static bool GetLatLongCreationFails();
  // CreateTextureFactory gives null.
  static void SetTextureFactoryCreationFails(bool fails);
  static bool GetTextureFactoryCreationFails();

 private:
  QORVisTestHooks() = delete;
};
