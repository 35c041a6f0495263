// ZephPluginGDIDump: saves an image to a file through an installed encoder.
#pragma once

#include "ZephPluginGDIExport.h"
#include "ZephPluginGDIPlus.h"
#include "ZephPluginString.h"

class ZEPHPLUGINGDI_API ZephPluginGDIDump {
 public:
  ZephPluginGDIDump() = delete;

  // Writes `image` to `path` with the first encoder whose MIME type equals
  // `mimeType` exactly (case-sensitive), without encoder parameters. S_OK;
  // E_FAIL for a null image, no encoder list, no such encoder or a failed save
  // (which is also the image's last status).
  static HRESULT SaveToFile(Gdiplus::Image* image, const ZephPluginString& mimeType,
                            const ZephPluginString& path);
};
