#include "ZephPluginGDIBitmap.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ZephPluginGDIResource.h"
#include "ZephPluginGDIStream.h"
#include "ZephPluginGDIUnique.h"

namespace {

constexpr uint32_t kPngSignature = 0x474E5089;
constexpr unsigned long kDibHeaderSize = 40;
constexpr unsigned long kDirectoryHeaderSize = 6;
constexpr unsigned long kFileEntrySize = 16;
constexpr unsigned long kResourceEntrySize = 14;

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Write32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void Write16(unsigned char* p, uint16_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

enum class SourceForm { Plain, Icon, Invalid };

// Splits "head:width:bits"; the first colon is looked for from `from` on.
SourceForm SplitIconSource(const ZephPluginString& source, int from, ZephPluginString& head, int& width,
                           int& bits) {
  const ZephPluginString colon(L":");
  const int first = source.IndexOf(colon, from);
  if (first < 0) return SourceForm::Plain;
  const int second = source.IndexOf(colon, first + 1);
  if (second < 0) return SourceForm::Invalid;
  head = source.SubString(0, first);
  width = source.SubString(first + 1, second).ConvertToNum();
  bits = source.SubString(second + 1, -1).ConvertToNum();
  if (width < 1 || bits < 1) return SourceForm::Invalid;
  return SourceForm::Icon;
}

// The first entry of the width (modulo 256, so 256 matches the stored 0) and
// bit count among the entries that lie wholly within the directory; null when
// none does.
const unsigned char* FindIconEntry(const unsigned char* directory, unsigned long size,
                                   unsigned long entrySize, int width, int bits) {
  if (!directory || size < kDirectoryHeaderSize) return nullptr;
  const unsigned long count = Read16(directory + 4);
  const unsigned long fitting = (size - kDirectoryHeaderSize) / entrySize;
  for (unsigned long i = 0; i < count && i < fitting; ++i) {
    const unsigned char* entry = directory + kDirectoryHeaderSize + i * entrySize;
    if (entry[0] == static_cast<unsigned char>(width % 256) && Read16(entry + 6) == bits) return entry;
  }
  return nullptr;
}

// A 32-bit ARGB copy of `source` that owns its pixels, so that it outlives the
// bytes the source was decoded from.
Gdiplus::Bitmap* CopyToArgb(Gdiplus::Bitmap& source) {
  const UINT width = source.GetWidth();
  const UINT height = source.GetHeight();
  if (source.GetLastStatus() != Gdiplus::Ok || width == 0 || height == 0) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> copy(
      new Gdiplus::Bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB));
  if (!copy || copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  const Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData from{};
  Gdiplus::BitmapData to{};
  if (source.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &from) != Gdiplus::Ok)
    return nullptr;
  if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &to) != Gdiplus::Ok) {
    source.UnlockBits(&from);
    return nullptr;
  }
  for (UINT y = 0; y < height; ++y) {
    std::memcpy(static_cast<unsigned char*>(to.Scan0) + static_cast<ptrdiff_t>(y) * to.Stride,
                static_cast<const unsigned char*>(from.Scan0) + static_cast<ptrdiff_t>(y) * from.Stride,
                static_cast<size_t>(width) * 4);
  }
  copy->UnlockBits(&to);
  source.UnlockBits(&from);
  return copy.release();
}

bool IsOk(const std::unique_ptr<Gdiplus::Bitmap>& bitmap) {
  return bitmap && bitmap->GetLastStatus() == Gdiplus::Ok;
}

}  // namespace

Gdiplus::Bitmap* ZephPluginGDIBitmap::FromBuffer(const unsigned char* data, int length) {
  if (!data || length < 1) return nullptr;
  ZephPluginGDIStream* stream =
      new (std::nothrow) ZephPluginGDIStream(data, static_cast<unsigned long>(length));
  if (!stream) return nullptr;
  Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream, FALSE);
  stream->Release();
  return bitmap;
}

Gdiplus::Bitmap* ZephPluginGDIBitmap::FromFile(const ZephPluginString& source) {
  ZephPluginString path;
  int width = 0;
  int bits = 0;
  // From the fourth character on, which passes over a drive letter's colon.
  switch (SplitIconSource(source, 3, path, width, bits)) {
    case SourceForm::Plain:
      return Gdiplus::Bitmap::FromFile(source.GetWideCharPtr(), FALSE);
    case SourceForm::Invalid:
      return nullptr;
    case SourceForm::Icon:
      break;
  }

  ZephPluginGDIUniqueHandle file(CreateFileW(path.GetWideCharPtr(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Only a file on disk can be mapped; devices and pipes are refused.
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return nullptr;
  LARGE_INTEGER fileSize{};
  if (!GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart <= 0 || fileSize.QuadPart > 0xFFFFFFFFLL) {
    return nullptr;
  }
  const unsigned long size = static_cast<unsigned long>(fileSize.QuadPart);
  ZephPluginGDIUniqueHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping.valid()) return nullptr;
  ZephPluginGDIUniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view.valid()) return nullptr;
  const unsigned char* bytes = static_cast<const unsigned char*>(view.get());

  const unsigned char* entry = FindIconEntry(bytes, size, kFileEntrySize, width, bits);
  if (!entry) return nullptr;
  const uint32_t imageSize = Read32(entry + 8);
  const uint32_t imageOffset = Read32(entry + 12);
  if (static_cast<uint64_t>(imageOffset) + imageSize > size) return nullptr;
  if (imageSize < 5) return nullptr;
  // FromIcon copies what it decodes: the view is unmapped on return.
  return FromIcon(bytes + imageOffset, imageSize);
}

Gdiplus::Bitmap* ZephPluginGDIBitmap::FromResource(HINSTANCE module, const ZephPluginString& type,
                                                   const wchar_t* name) {
  if (!module || type.IsEmpty() || !name) return nullptr;
  ZephPluginString typeName;
  int width = 0;
  int bits = 0;
  switch (SplitIconSource(type, 0, typeName, width, bits)) {
    case SourceForm::Plain: {
      unsigned long size = 0;
      const unsigned char* data = ZephPluginGDIResource::GetData(module, type.GetWideCharPtr(), name, size);
      if (!data) return nullptr;
      ZephPluginGDIStream* stream = new (std::nothrow) ZephPluginGDIStream(data, size);
      if (!stream) return nullptr;
      Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream, FALSE);
      stream->Release();
      return bitmap;
    }
    case SourceForm::Invalid:
      return nullptr;
    case SourceForm::Icon:
      break;
  }

  unsigned long directorySize = 0;
  const unsigned char* directory =
      ZephPluginGDIResource::GetData(module, typeName.GetWideCharPtr(), name, directorySize);
  const unsigned char* entry = FindIconEntry(directory, directorySize, kResourceEntrySize, width, bits);
  if (!entry) return nullptr;
  unsigned long imageSize = 0;
  const unsigned char* image =
      ZephPluginGDIResource::GetData(module, RT_ICON, MAKEINTRESOURCEW(Read16(entry + 12)), imageSize);
  if (!image || imageSize < 5) return nullptr;
  return FromIcon(image, imageSize);
}

Gdiplus::Bitmap* ZephPluginGDIBitmap::FromIcon(const unsigned char* data, unsigned long length) {
  if (!data || length <= 4) return nullptr;

  if (Read32(data) == kPngSignature) {
    ZephPluginGDIStream* stream = new (std::nothrow) ZephPluginGDIStream(data, length);
    if (!stream) return nullptr;
    Gdiplus::Bitmap decoded(stream, FALSE);
    stream->Release();
    return CopyToArgb(decoded);
  }

  if (length < kDibHeaderSize) return nullptr;
  // Only the plain 40-byte header describes the layout read below; GDI+
  // would take a larger header's colour table, a compression or a colour
  // count at its word and read past the bits measured here.
  if (Read32(data) != kDibHeaderSize) return nullptr;
  if (Read16(data + 12) != 1) return nullptr;                     // planes
  if (Read32(data + 16) != BI_RGB) return nullptr;                // compression
  const uint32_t coloursUsed = Read32(data + 32);
  const int32_t width = static_cast<int32_t>(Read32(data + 4));
  const int32_t height = static_cast<int32_t>(Read32(data + 8)) / 2;  // colour and mask bitmaps
  const uint16_t bits = Read16(data + 14);
  unsigned long tableEntries = 0;
  switch (bits) {
    case 1:
      tableEntries = 2;
      break;
    case 4:
      tableEntries = 16;
      break;
    case 8:
      tableEntries = 256;
      break;
    case 16:
    case 24:
    case 32:
      tableEntries = 0;
      break;
    default:
      return nullptr;
  }
  // A colour count other than the whole table would move the colour bits.
  if (coloursUsed != 0 && coloursUsed != tableEntries) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  const uint64_t colourRow = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t colourSize = colourRow * static_cast<uint64_t>(height);
  const uint64_t maskRow = (static_cast<uint64_t>(width) + 31) / 32 * 4;
  const uint64_t maskSize = maskRow * static_cast<uint64_t>(height);
  const uint64_t headerAndTable = kDibHeaderSize + tableEntries * 4;
  // The colour and mask bits must lie within the image data.
  if (headerAndTable + colourSize + maskSize > length) return nullptr;
  unsigned char* colourBits = const_cast<unsigned char*>(data) + headerAndTable;
  unsigned char* maskBits = colourBits + colourSize;

  std::vector<unsigned char> colourInfo;
  std::unique_ptr<Gdiplus::Bitmap> colour;
  if (bits == 32) {
    colour.reset(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    if (!IsOk(colour)) return nullptr;
    const Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData locked{};
    if (colour->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &locked) != Gdiplus::Ok) {
      return nullptr;
    }
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(static_cast<unsigned char*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride,
                  colourBits + static_cast<size_t>(y) * colourRow, static_cast<size_t>(colourRow));
    }
    colour->UnlockBits(&locked);
    // Device-independent rows run bottom-up.
    colour->RotateFlip(Gdiplus::RotateNoneFlipY);
  } else {
    colourInfo.assign(data, data + headerAndTable);
    Write32(colourInfo.data() + 8, static_cast<uint32_t>(height));
    Write32(colourInfo.data() + 20, 0);  // image size: computed from the size
    colour.reset(new Gdiplus::Bitmap(reinterpret_cast<const BITMAPINFO*>(colourInfo.data()), colourBits));
    if (!IsOk(colour)) return nullptr;
  }

  // The mask: the same header with one bit per pixel and a black-white table.
  std::vector<unsigned char> maskInfo(kDibHeaderSize + 8, 0);
  std::memcpy(maskInfo.data(), data, kDibHeaderSize);
  Write32(maskInfo.data() + 8, static_cast<uint32_t>(height));
  Write16(maskInfo.data() + 14, 1);
  Write32(maskInfo.data() + 20, 0);  // image size: computed from the size
  Write32(maskInfo.data() + 32, 0);  // colours used: the two of the table
  Write32(maskInfo.data() + 36, 0);
  Write32(maskInfo.data() + kDibHeaderSize, 0x00000000);
  Write32(maskInfo.data() + kDibHeaderSize + 4, 0xFFFFFFFF);
  std::unique_ptr<Gdiplus::Bitmap> mask(
      new Gdiplus::Bitmap(reinterpret_cast<const BITMAPINFO*>(maskInfo.data()), maskBits));
  if (!IsOk(mask)) return nullptr;

  std::unique_ptr<Gdiplus::Bitmap> result(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
  if (!IsOk(result)) return nullptr;
  Gdiplus::Color colourPixel(0xFF000000);
  Gdiplus::Color maskPixel(0xFF000000);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      Gdiplus::Color read;
      // A pixel that cannot be read keeps the last value read.
      if (colour->GetPixel(x, y, &read) == Gdiplus::Ok) colourPixel = read;
      if (mask->GetPixel(x, y, &read) == Gdiplus::Ok) maskPixel = read;
      Gdiplus::ARGB value = colourPixel.GetValue();
      if (maskPixel.GetR() == 255) value &= 0x00FFFFFF;
      result->SetPixel(x, y, Gdiplus::Color(value));
    }
  }
  return result.release();
}
