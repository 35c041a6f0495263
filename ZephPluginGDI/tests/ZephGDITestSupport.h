// Helpers shared by the ZephPluginGDI tests: GDI+ for the test's life, images
// built and encoded at test time, icon files and group-icon resources built
// from them, scratch folders and message pumping with a limit.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZephPluginGDIInitializer.h"
#include "ZephPluginGDIPlus.h"

namespace zephgditest {

using Bytes = std::vector<unsigned char>;

// Generous limit for things that must happen; a failure, not a timing check.
constexpr DWORD kPatienceMs = 120000;

// Dispatches this thread's messages until `done` holds; false when the limit
// passes first.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = kPatienceMs) {
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// GDI+ started for each test of a fixture that derives from it.
class GdiplusTest : public ::testing::Test {
 protected:
  void SetUp() override { m_gdiplus = std::make_unique<ZephPluginGDIInitializer>(); }
  void TearDown() override { m_gdiplus.reset(); }

 private:
  std::unique_ptr<ZephPluginGDIInitializer> m_gdiplus;
};

// The status-bar font's face name, as the default text renderer reads it.
inline std::wstring StatusFontFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return {};
  return metrics.lfStatusFont.lfFaceName;
}

// The test prefix has none of Wine's own fonts, so its status-bar font ("MS
// Shell Dlg", Tahoma) cannot be made by GDI+ and the default renderer would
// have no font. Then the status-bar font becomes Arial (Liberation Sans) for
// the Wine session, not the user's profile. False when no usable font results.
inline bool EnsureUsableStatusFont() {
  {
    Gdiplus::FontFamily family(StatusFontFace().c_str());
    if (family.GetLastStatus() == Gdiplus::Ok) return true;
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return false;
  wcscpy_s(metrics.lfStatusFont.lfFaceName, L"Arial");
  if (!SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return false;
  Gdiplus::FontFamily family(StatusFontFace().c_str());
  return family.GetLastStatus() == Gdiplus::Ok;
}

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             (L"zephgdi-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++));
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::wstring File(const wchar_t* name) const { return (m_path / name).wstring(); }

 private:
  std::filesystem::path m_path;
};

inline void WriteFile(const std::wstring& path, const Bytes& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The class id of GDI+'s encoder for a MIME type, looked up here rather than
// through the library under test.
inline bool EncoderFor(const wchar_t* mime, CLSID& clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<unsigned char> block(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, mime) == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// The image encoded in memory by GDI+; empty on failure.
inline Bytes Encode(Gdiplus::Image& image, const wchar_t* mime) {
  CLSID clsid;
  if (!EncoderFor(mime, clsid)) return {};
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return {};
  Bytes bytes;
  if (image.Save(stream, &clsid, nullptr) == Gdiplus::Ok) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
  }
  stream->Release();
  return bytes;
}

// A 32-bit ARGB bitmap whose pixel (x, y) is pixel(x, y).
inline std::unique_ptr<Gdiplus::Bitmap> MakeBitmap(int width, int height,
                                                   const std::function<Gdiplus::ARGB(int, int)>& pixel) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->SetPixel(x, y, Gdiplus::Color(pixel(x, y)));
  return bitmap;
}

inline Bytes MakePng(int width, int height, const std::function<Gdiplus::ARGB(int, int)>& pixel) {
  auto bitmap = MakeBitmap(width, height, pixel);
  return Encode(*bitmap, L"image/png");
}

inline Gdiplus::ARGB PixelOf(Gdiplus::Bitmap& bitmap, int x, int y) {
  Gdiplus::Color colour;
  bitmap.GetPixel(x, y, &colour);
  return colour.GetValue();
}

inline void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// One icon image as an icon file or group icon stores it.
struct IconImage {
  uint8_t width;  // 0 for 256
  uint8_t height;
  uint16_t bits;
  Bytes data;
};

// A device-independent icon image: 40-byte header with the doubled height, a
// colour table for up to 8 bits, colour bits (bottom-up, rows padded to 32
// bits) and the 1-bit mask. `colour(x, y)` gives a 32-bit value for 32 bits,
// a 0xRRGGBB value for 16 and 24 bits and a table index for 1 to 8 bits;
// `table` holds 0xRRGGBB entries; `masked(x, y)` makes the pixel transparent.
inline IconImage MakeDibIcon(int width, int height, int bits, const std::function<uint32_t(int, int)>& colour,
                             const std::function<bool(int, int)>& masked,
                             const std::vector<uint32_t>& table = {}) {
  Bytes out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height * 2));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  const size_t entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  for (size_t i = 0; i < entries; ++i) Put32(out, i < table.size() ? table[i] : 0);
  const size_t row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    Bytes line(row, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = colour(x, y);
      switch (bits) {
        case 32:
          std::memcpy(&line[x * 4], &v, 4);
          break;
        case 24:
          line[x * 3] = v & 0xFF;
          line[x * 3 + 1] = (v >> 8) & 0xFF;
          line[x * 3 + 2] = (v >> 16) & 0xFF;
          break;
        case 16: {
          const uint16_t p = static_cast<uint16_t>((((v >> 19) & 0x1F) << 10) | (((v >> 11) & 0x1F) << 5) |
                                                   ((v >> 3) & 0x1F));
          line[x * 2] = p & 0xFF;
          line[x * 2 + 1] = p >> 8;
          break;
        }
        case 8:
          line[x] = static_cast<unsigned char>(v);
          break;
        case 4:
          line[x / 2] |= static_cast<unsigned char>((v & 0xF) << (x % 2 ? 0 : 4));
          break;
        case 1:
          line[x / 8] |= static_cast<unsigned char>((v & 1) << (7 - x % 8));
          break;
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  const size_t maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    Bytes line(maskRow, 0);
    for (int x = 0; x < width; ++x)
      if (masked(x, y)) line[x / 8] |= static_cast<unsigned char>(1 << (7 - x % 8));
    out.insert(out.end(), line.begin(), line.end());
  }
  return IconImage{static_cast<uint8_t>(width % 256), static_cast<uint8_t>(height % 256),
                   static_cast<uint16_t>(bits), out};
}

inline IconImage MakePngIcon(int size, const std::function<Gdiplus::ARGB(int, int)>& pixel) {
  return IconImage{static_cast<uint8_t>(size % 256), static_cast<uint8_t>(size % 256), 32,
                   MakePng(size, size, pixel)};
}

// An icon file: directory of 16-byte entries, then the images.
inline Bytes MakeIconFile(const std::vector<IconImage>& images) {
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    out.push_back(image.width);
    out.push_back(image.height);
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, image.bits);
    Put32(out, static_cast<uint32_t>(image.data.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

// A group-icon directory of 14-byte entries naming RT_ICON resources by id.
inline Bytes MakeGroupIcon(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids) {
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(images[i].width);
    out.push_back(images[i].height);
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, images[i].bits);
    Put32(out, static_cast<uint32_t>(images[i].data.size()));
    Put16(out, ids[i]);
  }
  return out;
}

}  // namespace zephgditest
