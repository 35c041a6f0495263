// The Windows world the tests run in: the headless Wine prefix that
// scripts/wine-run creates (null graphics driver, Arial replaced by Liberation
// Sans).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

TEST(WineWorld, WindowsWorkWithoutADisplay) {
  HWND window = CreateWindowExW(0, L"STATIC", L"headless", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  DestroyWindow(window);
}

TEST(WineWorld, ArialIsLiberationSans) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  // The naming table of the font actually selected.
  const DWORD nameTable = 'n' | ('a' << 8) | ('m' << 16) | ('e' << 24);
  const DWORD size = GetFontData(dc, nameTable, 0, nullptr, 0);
  std::vector<char> data(size == GDI_ERROR ? 0 : size);
  if (!data.empty()) GetFontData(dc, nameTable, 0, data.data(), size);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);

  ASSERT_FALSE(data.empty());
  const std::string bytes(data.begin(), data.end());
  const std::string wide("\0L\0i\0b\0e\0r\0a\0t\0i\0o\0n", 20);  // UTF-16 big-endian names
  EXPECT_TRUE(bytes.find("Liberation") != std::string::npos || bytes.find(wide) != std::string::npos);
}

}  // namespace
