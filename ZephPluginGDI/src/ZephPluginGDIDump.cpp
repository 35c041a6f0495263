#include "ZephPluginGDIDump.h"

#include <cwchar>
#include <vector>

HRESULT ZephPluginGDIDump::SaveToFile(Gdiplus::Image* image, const ZephPluginString& mimeType,
                                      const ZephPluginString& path) {
  if (!image) return E_FAIL;
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || count == 0 || bytes == 0) return E_FAIL;
  // The codec records and the strings they point to share one block.
  std::vector<unsigned char> block(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return E_FAIL;
  for (UINT i = 0; i < count; ++i) {
    if (!encoders[i].MimeType || std::wcscmp(encoders[i].MimeType, mimeType.GetWideCharPtr()) != 0) continue;
    return image->Save(path.GetWideCharPtr(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok ? S_OK : E_FAIL;
  }
  return E_FAIL;
}
