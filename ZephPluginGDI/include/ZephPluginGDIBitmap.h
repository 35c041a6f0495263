// ZephPluginGDIBitmap: factories of GDI+ bitmaps from memory, files, icon
// entries and module resources. Every factory returns a new bitmap that the
// caller deletes, or null; a bitmap whose decoding failed is returned with
// that failure as its last status where noted.
#pragma once

#include "ZephPluginGDIExport.h"
#include "ZephPluginGDIPlus.h"
#include "ZephPluginString.h"

class ZEPHPLUGINGDI_API ZephPluginGDIBitmap {
 public:
  ZephPluginGDIBitmap() = delete;

  // Decodes the buffer, which must outlive the bitmap. Null for a null buffer
  // or a length below 1; otherwise the bitmap, its last status telling whether
  // decoding worked.
  static Gdiplus::Bitmap* FromBuffer(const unsigned char* data, int length);

  // `source` is a path, decoded whole by GDI+ (returned even when decoding
  // failed), or "path:width:bits", which picks the first entry of that width
  // and bit count from an icon file. Null for an icon source without a second
  // colon, a width or bit count below 1, no matching or a malformed entry.
  static Gdiplus::Bitmap* FromFile(const ZephPluginString& source);

  // `type` is a resource type name, whose resource `name` is decoded whole
  // (the resource must stay loaded while the bitmap lives), or
  // "type:width:bits", which picks that entry of a group icon ("ICON:32:32").
  // Null for a null module or name, an empty type, and as for FromFile.
  static Gdiplus::Bitmap* FromResource(HINSTANCE module, const ZephPluginString& type, const wchar_t* name);

 private:
  // One icon image, PNG or device-independent bitmap with its mask, as a new
  // 32-bit ARGB bitmap that does not refer to `data`. Null when the data is
  // null, 4 bytes or shorter, or malformed.
  static Gdiplus::Bitmap* FromIcon(const unsigned char* data, unsigned long length);
};
