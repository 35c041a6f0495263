// Bitmap factories (buffers, files, icon entries, module resources), saving
// through an encoder, and module resources.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ZephGDITestSupport.h"
#include "ZephPluginGDIBitmap.h"
#include "ZephPluginGDIDump.h"
#include "ZephPluginGDIResource.h"

using namespace zephgditest;

namespace {

struct PixelCheck {
  int x;
  int y;
  Gdiplus::ARGB argb;
};

// The icon set of the file and resource tests: every entry has its own
// colours, and a second 32-pixel 32-bit entry comes after the first.
std::vector<IconImage> TestIcons() {
  std::vector<IconImage> icons;
  // 0: 16 pixels, 32 bits, half-transparent red, (0, 0) masked.
  icons.push_back(MakeDibIcon(
      16, 16, 32, [](int, int) { return 0x80FF0000u; }, [](int x, int y) { return x == 0 && y == 0; }));
  // 1: 32 pixels, 8 bits: blue on the left, green on the right, last row masked.
  icons.push_back(MakeDibIcon(
      32, 32, 8, [](int x, int) { return x < 16 ? 0u : 1u; }, [](int, int y) { return y == 31; },
      {0x0000FF, 0x00FF00}));
  // 2: 32 pixels, 32 bits: its own alpha, a distinct top-left, bottom-right masked.
  icons.push_back(MakeDibIcon(
      32, 32, 32, [](int x, int y) { return x == 0 && y == 0 ? 0xFF112233u : 0x40ABCDEFu; },
      [](int x, int y) { return x == 31 && y == 31; }));
  // 3: 256 pixels as PNG (its width byte is 0).
  icons.push_back(
      MakePngIcon(256, [](int x, int y) { return x == 255 && y == 0 ? 0xFFFF0000u : 0xC000FF00u; }));
  // 4: 32 pixels, 4 bits, yellow.
  icons.push_back(MakeDibIcon(
      32, 32, 4, [](int, int) { return 3u; }, [](int, int) { return false; }, {0, 0, 0, 0xFFFF00}));
  // 5: 48 pixels, 24 bits.
  icons.push_back(MakeDibIcon(
      48, 48, 24, [](int, int) { return 0x123456u; }, [](int, int) { return false; }));
  // 6: 16 pixels, 1 bit, a black and white checker board.
  icons.push_back(MakeDibIcon(
      16, 16, 1, [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); },
      [](int, int) { return false; }, {0x000000, 0xFFFFFF}));
  // 7: 32 pixels, 16 bits (5-5-5), red.
  icons.push_back(MakeDibIcon(
      32, 32, 16, [](int, int) { return 0xF80000u; }, [](int, int) { return false; }));
  // 8: a second 32-pixel 32-bit entry that must never be picked.
  icons.push_back(MakeDibIcon(
      32, 32, 32, [](int, int) { return 0xFF0000FFu; }, [](int, int) { return false; }));
  return icons;
}

struct PickCase {
  const char* suffix;                 // what follows the path or type
  std::optional<Gdiplus::Size> size;  // none: null expected
  std::vector<PixelCheck> pixels;
};

const std::vector<PickCase>& PickCases() {
  static const std::vector<PickCase> cases = {
      {":32:32", Gdiplus::Size(32, 32), {{0, 0, 0xFF112233}, {5, 5, 0x40ABCDEF}, {31, 31, 0x00ABCDEF}}},
      {":32:8", Gdiplus::Size(32, 32), {{0, 0, 0xFF0000FF}, {20, 0, 0xFF00FF00}, {20, 31, 0x0000FF00}}},
      {":256:32", Gdiplus::Size(256, 256), {{255, 0, 0xFFFF0000}, {0, 0, 0xC000FF00}}},
      {":32:4", Gdiplus::Size(32, 32), {{7, 9, 0xFFFFFF00}}},
      {":48:24", Gdiplus::Size(48, 48), {{47, 0, 0xFF123456}}},
      {":16:1", Gdiplus::Size(16, 16), {{0, 0, 0xFF000000}, {1, 0, 0xFFFFFFFF}}},
      {":16:32", Gdiplus::Size(16, 16), {{0, 0, 0x00FF0000}, {1, 1, 0x80FF0000}}},
      {":32:16", Gdiplus::Size(32, 32), {}},
      {":64:32", std::nullopt, {}},
      {":32:24", std::nullopt, {}},
      {":32", std::nullopt, {}},
      {":0:32", std::nullopt, {}},
      {":32:0", std::nullopt, {}},
      {":32:abc", std::nullopt, {}},
  };
  return cases;
}

void ExpectPick(Gdiplus::Bitmap* picked, const PickCase& c) {
  std::unique_ptr<Gdiplus::Bitmap> owner(picked);
  if (!c.size) {
    EXPECT_EQ(picked, nullptr);
    return;
  }
  ASSERT_NE(picked, nullptr);
  ASSERT_EQ(picked->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(static_cast<INT>(picked->GetWidth()), c.size->Width);
  EXPECT_EQ(static_cast<INT>(picked->GetHeight()), c.size->Height);
  EXPECT_EQ(picked->GetPixelFormat(), PixelFormat32bppARGB);
  for (const PixelCheck& p : c.pixels) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
    EXPECT_EQ(PixelOf(*picked, p.x, p.y), p.argb);
  }
}

std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

class ZephPluginGDIBitmapTest : public GdiplusTest {};

Gdiplus::ARGB Opaque(int x, int y) {
  return 0xFF000000u | static_cast<Gdiplus::ARGB>(x * 0x40) << 16 | (y * 0x50);
}

}  // namespace

TEST_F(ZephPluginGDIBitmapTest, FromBufferRefusesNoDataAndDecodesEachFormat) {
  const unsigned char one = 0;
  EXPECT_EQ(ZephPluginGDIBitmap::FromBuffer(nullptr, 10), nullptr);
  EXPECT_EQ(ZephPluginGDIBitmap::FromBuffer(&one, 0), nullptr);
  EXPECT_EQ(ZephPluginGDIBitmap::FromBuffer(&one, -1), nullptr);

  auto source = MakeBitmap(4, 3, Opaque);
  for (const wchar_t* mime : {L"image/png", L"image/bmp", L"image/jpeg"}) {
    SCOPED_TRACE(testing::Message() << std::wstring(mime).c_str());
    const Bytes encoded = Encode(*source, mime);
    ASSERT_FALSE(encoded.empty());
    std::unique_ptr<Gdiplus::Bitmap> bitmap(
        ZephPluginGDIBitmap::FromBuffer(encoded.data(), static_cast<int>(encoded.size())));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bitmap->GetWidth(), 4u);
    EXPECT_EQ(bitmap->GetHeight(), 3u);
    // JPEG is lossy; the lossless formats give the pixels back.
    if (std::wstring(mime) != L"image/jpeg") {
      EXPECT_EQ(PixelOf(*bitmap, 3, 2), Opaque(3, 2));
    }
  }
}

TEST_F(ZephPluginGDIBitmapTest, FromBufferOfNoImageGivesABitmapThatTellsTheFailure) {
  const unsigned char text[] = "no image in here";
  std::unique_ptr<Gdiplus::Bitmap> bitmap(ZephPluginGDIBitmap::FromBuffer(text, sizeof(text)));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_NE(bitmap->GetLastStatus(), Gdiplus::Ok);
}

TEST_F(ZephPluginGDIBitmapTest, SaveToFileUsesTheEncoderOfExactlyThatMimeType) {
  struct Case {
    const wchar_t* mime;
    HRESULT result;
    Bytes signature;  // of the written file
  };
  const Case cases[] = {
      {L"image/png", S_OK, {0x89, 'P', 'N', 'G'}},
      {L"image/bmp", S_OK, {'B', 'M'}},
      {L"image/jpeg", S_OK, {0xFF, 0xD8}},
      {L"IMAGE/PNG", E_FAIL, {}},
      {L"image/png ", E_FAIL, {}},
      {L"", E_FAIL, {}},
      {L"image/x-none", E_FAIL, {}},
  };
  ScratchFolder folder;
  auto source = MakeBitmap(5, 2, Opaque);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << std::wstring(c.mime).c_str() << "'");
    const std::wstring path = folder.File((L"saved" + std::to_wstring(n++)).c_str());
    EXPECT_EQ(ZephPluginGDIDump::SaveToFile(source.get(), c.mime, path.c_str()), c.result);
    const Bytes written = ReadFile(path);
    if (c.result != S_OK) {
      EXPECT_TRUE(written.empty());
      continue;
    }
    ASSERT_GE(written.size(), c.signature.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<ptrdiff_t>(c.signature.size())),
              c.signature);
    Gdiplus::Bitmap reread(path.c_str());
    ASSERT_EQ(reread.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(reread.GetWidth(), 5u);
    EXPECT_EQ(reread.GetHeight(), 2u);
  }
}

TEST_F(ZephPluginGDIBitmapTest, SaveToFileFailsWithoutImageOrWithAnUnwritablePath) {
  ScratchFolder folder;
  EXPECT_EQ(ZephPluginGDIDump::SaveToFile(nullptr, L"image/png", folder.File(L"none.png").c_str()), E_FAIL);
  auto source = MakeBitmap(2, 2, Opaque);
  EXPECT_EQ(ZephPluginGDIDump::SaveToFile(source.get(), L"image/png", folder.File(L"missing\\x.png").c_str()),
            E_FAIL);
  EXPECT_NE(source->GetLastStatus(), Gdiplus::Ok);
}

TEST_F(ZephPluginGDIBitmapTest, FromFileDecodesAPlainPathWholeAndTellsAMissingFile) {
  ScratchFolder folder;
  const std::wstring png = folder.File(L"plain.png");
  WriteFile(png, MakePng(6, 4, Opaque));
  std::unique_ptr<Gdiplus::Bitmap> bitmap(ZephPluginGDIBitmap::FromFile(png.c_str()));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(PixelOf(*bitmap, 5, 3), Opaque(5, 3));

  std::unique_ptr<Gdiplus::Bitmap> missing(
      ZephPluginGDIBitmap::FromFile(folder.File(L"missing.png").c_str()));
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(missing->GetLastStatus(), Gdiplus::Ok);
}

TEST_F(ZephPluginGDIBitmapTest, FromFilePicksTheFirstIconEntryOfThatWidthAndBitCount) {
  ScratchFolder folder;
  const std::wstring path = folder.File(L"set.ico");
  WriteFile(path, MakeIconFile(TestIcons()));
  // The folder's drive letter has a colon of its own, which FromFile passes over.
  ASSERT_EQ(path[1], L':');
  for (const PickCase& c : PickCases()) {
    SCOPED_TRACE(c.suffix);
    ExpectPick(ZephPluginGDIBitmap::FromFile((path + Wide(c.suffix)).c_str()), c);
  }
  // The same path alone is the whole file, decoded by GDI+.
  std::unique_ptr<Gdiplus::Bitmap> whole(ZephPluginGDIBitmap::FromFile(path.c_str()));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->GetLastStatus(), Gdiplus::Ok);
}

TEST_F(ZephPluginGDIBitmapTest, FromFileRefusesIconEntriesThatPointBeyondTheirData) {
  const IconImage valid = MakeDibIcon(
      32, 32, 32, [](int, int) { return 0xFF445566u; }, [](int, int) { return false; });
  const Bytes good = MakeIconFile({valid});
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    bool picked;
  };
  auto patched = [&](size_t at, uint32_t value) {
    Bytes bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
  };
  const size_t entrySize = 6 + 8;  // size field of the first entry
  const size_t entryOffset = 6 + 12;
  const size_t header = 22;  // the image starts after one 16-byte entry
  const Case cases[] = {
      {"the well-formed file", [&] { return good; }, true},
      {"image offset at the end of the file",
       [&] { return patched(entryOffset, static_cast<uint32_t>(good.size())); }, false},
      {"image size past the end", [&] { return patched(entrySize, static_cast<uint32_t>(good.size())); },
       false},
      {"image of four bytes", [&] { return patched(entrySize, 4); }, false},
      {"header height beyond the data", [&] { return patched(header + 8, 128); }, false},
      {"header width beyond the data", [&] { return patched(header + 4, 64); }, false},
      {"header width of zero", [&] { return patched(header + 4, 0); }, false},
      {"header with 2 bits",
       [&] {
         Bytes bytes = good;
         bytes[header + 14] = 2;
         return bytes;
       },
       false},
      {"directory cut short", [&] { return Bytes(good.begin(), good.begin() + 10); }, false},
      {"empty file", [] { return Bytes(); }, false},
      {"a PNG signature and no PNG",
       [&] {
         Bytes bytes = good;
         const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
         std::copy(std::begin(signature), std::end(signature), bytes.begin() + header);
         return bytes;
       },
       false},
  };
  ScratchFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = folder.File((L"bad" + std::to_wstring(n++) + L".ico").c_str());
    WriteFile(path, c.make());
    std::unique_ptr<Gdiplus::Bitmap> picked(ZephPluginGDIBitmap::FromFile((path + L":32:32").c_str()));
    EXPECT_EQ(picked != nullptr, c.picked);
    if (picked) {
      EXPECT_EQ(PixelOf(*picked, 3, 3), 0xFF445566u);
    }
  }
  EXPECT_EQ(ZephPluginGDIBitmap::FromFile(folder.File(L"absent.ico:32:32").c_str()), nullptr);
}

TEST_F(ZephPluginGDIBitmapTest, FromFileChecksEveryFieldOfTheImageHeader) {
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < grey.size(); ++i) grey[i] = i * 0x010101u;
  const IconImage paletted = MakeDibIcon(
      16, 16, 8, [](int, int) { return 0x44u; }, [](int, int) { return false; }, grey);
  const IconImage direct = MakeDibIcon(
      16, 16, 32, [](int, int) { return 0xFF445566u; }, [](int, int) { return false; });
  struct Case {
    const char* name;
    const IconImage* image;
    size_t at;  // byte of the image header
    uint32_t value;
    int size;  // of the field: 2 or 4 bytes
    bool picked;
  };
  const Case cases[] = {
      {"8 bits as made", &paletted, 0, 40, 4, true},
      {"8 bits with the whole table counted", &paletted, 32, 256, 4, true},
      {"32 bits as made", &direct, 0, 40, 4, true},
      {"core header size", &paletted, 0, 12, 4, false},
      {"version 4 header size", &paletted, 0, 108, 4, false},
      {"version 5 header size", &direct, 0, 124, 4, false},
      {"header size past the image", &direct, 0, 0x7FFFFFFF, 4, false},
      {"two planes", &direct, 12, 2, 2, false},
      {"run-length compression", &paletted, 16, BI_RLE8, 4, false},
      {"bit-field compression", &direct, 16, BI_BITFIELDS, 4, false},
      {"JPEG compression", &direct, 16, BI_JPEG, 4, false},
      {"more colours than the table holds", &paletted, 32, 300, 4, false},
      {"fewer colours than the table holds", &paletted, 32, 16, 4, false},
      {"a colour table before 32-bit colours", &direct, 32, 5, 4, false},
  };
  ScratchFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IconImage image = *c.image;
    for (int i = 0; i < c.size; ++i) image.data[c.at + i] = static_cast<unsigned char>(c.value >> (8 * i));
    const std::wstring path = folder.File((L"header" + std::to_wstring(n++) + L".ico").c_str());
    WriteFile(path, MakeIconFile({image}));
    const std::wstring source = path + (image.bits == 8 ? L":16:8" : L":16:32");
    std::unique_ptr<Gdiplus::Bitmap> picked(ZephPluginGDIBitmap::FromFile(source.c_str()));
    EXPECT_EQ(picked != nullptr, c.picked);
    if (picked) {
      EXPECT_EQ(PixelOf(*picked, 3, 3), image.bits == 8 ? 0xFF444444u : 0xFF445566u);
    }
  }
}

namespace {

// A copy of this library with resources added at test time: the group icon 7
// of the test icons (images RT_ICON 21 and up) and a PNG of type "PNGIMAGE"
// named "LOGO".
class ResourceModule {
 public:
  explicit ResourceModule(const ScratchFolder& folder) : m_path(folder.File(L"resources.dll")) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(GetModuleHandleW(L"ZephPluginGDI.dll"), self, MAX_PATH);
    if (!CopyFileW(self, m_path.c_str(), FALSE)) return;
    const std::vector<IconImage> icons = TestIcons();
    std::vector<uint16_t> ids;
    HANDLE update = BeginUpdateResourceW(m_path.c_str(), FALSE);
    if (!update) return;
    const WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    bool ok = true;
    for (size_t i = 0; i < icons.size(); ++i) {
      ids.push_back(static_cast<uint16_t>(21 + i));
      Bytes data = icons[i].data;
      ok = ok && UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(ids.back()), language, data.data(),
                                 static_cast<DWORD>(data.size()));
    }
    Bytes group = MakeGroupIcon(icons, ids);
    ok = ok && UpdateResourceW(update, RT_GROUP_ICON, MAKEINTRESOURCEW(7), language, group.data(),
                               static_cast<DWORD>(group.size()));
    m_png = MakePng(7, 5, Opaque);
    ok = ok && UpdateResourceW(update, L"PNGIMAGE", L"LOGO", language, m_png.data(),
                               static_cast<DWORD>(m_png.size()));
    m_groupSize = group.size();
    m_ready = EndUpdateResourceW(update, !ok) && ok;
  }

  bool ready() const { return m_ready; }
  const std::wstring& path() const { return m_path; }
  size_t groupSize() const { return m_groupSize; }
  size_t pngSize() const { return m_png.size(); }

 private:
  std::wstring m_path;
  Bytes m_png;
  size_t m_groupSize = 0;
  bool m_ready = false;
};

struct ModuleFree {
  void operator()(HINSTANCE module) const { FreeLibrary(module); }
};
using ModulePtr = std::unique_ptr<std::remove_pointer_t<HINSTANCE>, ModuleFree>;

}  // namespace

TEST_F(ZephPluginGDIBitmapTest, ResourcesAreFoundByTypeWithIconMeaningTheGroupIcon) {
  ScratchFolder folder;
  ResourceModule resources(folder);
  ASSERT_TRUE(resources.ready()) << "could not add resources to a library copy";
  ModulePtr module(ZephPluginGDIResource::GetModule(resources.path().c_str()));
  ASSERT_NE(module, nullptr);

  struct Case {
    const char* name;
    HINSTANCE module;
    const wchar_t* type;
    const wchar_t* resource;
    size_t size;  // 0: null expected
  };
  const Case cases[] = {
      {"icon in small letters", module.get(), L"icon", MAKEINTRESOURCEW(7), resources.groupSize()},
      {"ICON in capitals", module.get(), L"ICON", MAKEINTRESOURCEW(7), resources.groupSize()},
      {"mixed case", module.get(), L"IcOn", MAKEINTRESOURCEW(7), resources.groupSize()},
      {"integer type", module.get(), RT_ICON, MAKEINTRESOURCEW(21), TestIcons()[0].data.size()},
      {"named type and name", module.get(), L"PNGIMAGE", L"LOGO", resources.pngSize()},
      {"missing name", module.get(), L"PNGIMAGE", L"NOTHING", 0},
      {"missing type", module.get(), L"ICONS", MAKEINTRESOURCEW(7), 0},
      {"null module", nullptr, L"icon", MAKEINTRESOURCEW(7), 0},
      {"null type", module.get(), nullptr, MAKEINTRESOURCEW(7), 0},
      {"null name", module.get(), L"icon", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned long size = 12345;
    const unsigned char* data = ZephPluginGDIResource::GetData(c.module, c.type, c.resource, size);
    if (c.size == 0) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 12345u);
    } else {
      EXPECT_NE(data, nullptr);
      EXPECT_EQ(size, c.size);
    }
  }
}

TEST_F(ZephPluginGDIBitmapTest, FromResourcePicksGroupIconEntriesAndDecodesOtherResourcesWhole) {
  ScratchFolder folder;
  ResourceModule resources(folder);
  ASSERT_TRUE(resources.ready()) << "could not add resources to a library copy";
  ModulePtr module(ZephPluginGDIResource::GetModule(resources.path().c_str()));
  ASSERT_NE(module, nullptr);

  for (const PickCase& c : PickCases()) {
    SCOPED_TRACE(c.suffix);
    ExpectPick(ZephPluginGDIBitmap::FromResource(module.get(), (L"ICON" + Wide(c.suffix)).c_str(),
                                                 MAKEINTRESOURCEW(7)),
               c);
  }
  // The type name "icon" in any case.
  ExpectPick(ZephPluginGDIBitmap::FromResource(module.get(), L"icon:32:32", MAKEINTRESOURCEW(7)),
             PickCases()[0]);

  std::unique_ptr<Gdiplus::Bitmap> logo(
      ZephPluginGDIBitmap::FromResource(module.get(), L"PNGIMAGE", L"LOGO"));
  ASSERT_NE(logo, nullptr);
  ASSERT_EQ(logo->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(logo->GetWidth(), 7u);
  EXPECT_EQ(PixelOf(*logo, 6, 4), Opaque(6, 4));

  EXPECT_EQ(ZephPluginGDIBitmap::FromResource(nullptr, L"PNGIMAGE", L"LOGO"), nullptr);
  EXPECT_EQ(ZephPluginGDIBitmap::FromResource(module.get(), L"", L"LOGO"), nullptr);
  EXPECT_EQ(ZephPluginGDIBitmap::FromResource(module.get(), L"PNGIMAGE", nullptr), nullptr);
  EXPECT_EQ(ZephPluginGDIBitmap::FromResource(module.get(), L"PNGIMAGE", L"NOTHING"), nullptr);
  EXPECT_EQ(ZephPluginGDIBitmap::FromResource(module.get(), L"ICON:32:32", MAKEINTRESOURCEW(8)), nullptr);
}

TEST_F(ZephPluginGDIBitmapTest, GetModuleKnowsTheTwoKeywordsExactlyAndLoadsOtherNamesAsData) {
  EXPECT_EQ(ZephPluginGDIResource::GetModule(L"MAIN"), GetModuleHandleW(nullptr));
  EXPECT_EQ(ZephPluginGDIResource::GetModule(L"DLL"), GetModuleHandleW(L"ZephPluginGDI.dll"));
  EXPECT_EQ(ZephPluginGDIResource::GetModule(L""), nullptr);
  ScratchFolder folder;
  EXPECT_EQ(ZephPluginGDIResource::GetModule(folder.File(L"absent.dll").c_str()), nullptr);
  // The keywords are compared case-sensitively: "main" is a file name.
  EXPECT_EQ(ZephPluginGDIResource::GetModule(L"main"), nullptr);
}
