// The drawing surface's gradient and frame, and the error pop-up: its images,
// layout, place, fade-in, close box and paint.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "ZephPluginInfraDrawing.h"
#include "ZephPluginInfraGDIInitializer.h"
#include "ZephPluginInfraPopup.h"
#include "ZephPluginInfraTextRenderer.h"
#include "ZephPluginInfraWindowUtility.h"
#include "ZephTestSupport.h"
#include "ZephVordaTestInstance.h"

namespace {

using zephtest::PumpUntil;

// Writes a PNG of width by height pixels of one colour, replacing the file in
// one step so that another test program reading it never sees half a file.
bool WritePng(const std::wstring& path, int width, int height, Gdiplus::ARGB colour) {
  {
    // Test programs run side by side and keep these files open while their
    // pop-ups live: an image that is already right stays.
    Gdiplus::Bitmap existing(path.c_str());
    Gdiplus::Color pixel;
    // The image counts as right when its size and its first pixel match, which is enough because
    // WritePng fills an image with a single colour. A missing file fails the status test first, so
    // its size is not asked for.
    if (existing.GetLastStatus() == Gdiplus::Ok && static_cast<int>(existing.GetWidth()) == width &&
        static_cast<int>(existing.GetHeight()) == height && existing.GetPixel(0, 0, &pixel) == Gdiplus::Ok &&
        pixel.GetValue() == colour)
      return true;
  }
  // The block above has to end before this point: a GDI+ bitmap loaded from a path holds its file
  // open while it lives, which would stand in the way of the replacement below.
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  {
    // The graphics object is gone before the bitmap is saved, so no drawing is still pending on
    // it.
    Gdiplus::Graphics graphics(&bitmap);
    graphics.Clear(Gdiplus::Color(colour));
  }
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  // GDI+ reports the size in bytes, with room for the strings the encoder entries point to, so the
  // buffer is taken as raw bytes and not as count entries.
  std::string storage(size, '\0');
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
  // The process id keeps two test programs from writing the same scratch file. It stays in the
  // target's folder, so the move is a rename on one volume.
  const std::wstring scratch = path + L"." + std::to_wstring(GetCurrentProcessId());
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(encoders[i].MimeType) != L"image/png") continue;
    if (bitmap.Save(scratch.c_str(), &encoders[i].Clsid, nullptr) != Gdiplus::Ok) return false;
    return MoveFileExW(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  }
  return false;
}

// What WritePng puts on disk is also what the tests expect back. The files differ in colour, so a
// wrong image shows up in a pixel check.
struct Image {
  const wchar_t* name;
  int width, height;
  Gdiplus::ARGB colour;
};
// The installation's images; the question and information icons are left out.
constexpr Image kLogo{L"ZrvPopupIcon.png", 20, 16, 0xFF00FFFF};
// Both states of the cross are 10 by 9 and differ in colour alone, so the hover test sees a colour
// change in a box of constant size.
constexpr Image kCross{L"ZrvPopupCrossOut.png", 10, 9, 0xFFFF0000};
constexpr Image kCrossOver{L"ZrvPopupCrossOver.png", 10, 9, 0xFF0000FF};
constexpr Image kError{L"ZrvPopupError.png", 32, 24, 0xFFFF00FF};
// Taller than wide, unlike the error icon, so a swapped width and height would break the layout
// numbers.
constexpr Image kWarning{L"ZrvPopupWarning.png", 16, 40, 0xFFFFFF00};

// The surface must own a bitmap, since the pointer is used unchecked. Outside the bitmap GetPixel
// fails and the default colour, opaque black, comes back.
Gdiplus::ARGB Pixel(const ZephPluginInfraDrawing& surface, int x, int y) {
  Gdiplus::Color colour;
  surface.GetBitmap()->GetPixel(x, y, &colour);
  return colour.GetValue();
}

class ZephVordaPopupTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
    // The pop-up finds its images beside the program it is built into.
    const std::wstring graphic = zephtest::BinFolder() + L"resources\\graphic";
    // CreateDirectoryW makes one level at a time, so the parent comes first. The results are
    // ignored because the call also fails when the folder already exists.
    CreateDirectoryW((zephtest::BinFolder() + L"resources").c_str(), nullptr);
    CreateDirectoryW(graphic.c_str(), nullptr);
    for (const Image& image : {kLogo, kCross, kCrossOver, kError, kWarning}) {
      // A fatal failure here makes the test framework skip the test body, so no layout is checked
      // against missing images.
      ASSERT_TRUE(WritePng(graphic + L"\\" + image.name, image.width, image.height, image.colour))
          << image.name;
    }
  }

  // The expected text sizes are measured at run time, so the layout test does not depend on the
  // metrics of one font. Titles are measured bold and messages plain.
  static void Measure(bool bold, const wchar_t* text, int& width, int& height) {
    ZephPluginInfraTextRenderer renderer(ZephPluginString(), 12, bold);
    renderer.Measure(ZephPluginString(text), width, height);
  }

  // Being a fixture member, it is built before SetUp writes the images and destroyed after the
  // surfaces and pop-ups local to a test body.
  ZephPluginInfraGDIInitializer m_gdiplus;
};

TEST_F(ZephVordaPopupTest, GradientRunsTopToBottomAndTheFrameFollowsTheEdges) {
  ZephPluginInfraDrawing surface(40, 30);
  ASSERT_NE(surface.GetBitmap(), nullptr);
  surface.FillGradient(0xFFFFFFFF, 0xFF5CAA27);
  // Red falls from 0xFF to 0x5C over 30 rows, about 5 a row. Row 0 therefore stays above 0xF0 and
  // row 29 ends near 0x5C, with some slack for rounding.
  const Gdiplus::Color top(Pixel(surface, 20, 0)), bottom(Pixel(surface, 20, 29)),
      middle(Pixel(surface, 20, 15));
  EXPECT_GE(top.GetG(), 0xF0);
  EXPECT_GE(top.GetR(), 0xF0);
  EXPECT_LE(bottom.GetR(), 0x66);
  EXPECT_NEAR(bottom.GetG(), 0xAA, 8);
  EXPECT_LT(middle.GetR(), top.GetR());
  EXPECT_GT(middle.GetR(), bottom.GetR());
  // Every row is one colour: the gradient is vertical.
  EXPECT_EQ(Pixel(surface, 0, 15), Pixel(surface, 39, 15));

  surface.DrawFrame(0xFF767676);
  // The four corners and a point on each side: the far edges must lie at 39 and 29, inside the
  // bitmap.
  for (const auto& [x, y] :
       {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 0}, {0, 15}, {39, 15}, {20, 29}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(Pixel(surface, x, y), 0xFF767676u);
  }
  // One pixel in from the corner is already free of the frame colour, so the frame is one pixel
  // thick, and the centre shows it is not filled.
  EXPECT_NE(Pixel(surface, 1, 1), 0xFF767676u);
  EXPECT_NE(Pixel(surface, 20, 15), 0xFF767676u);

  // Without a bitmap both do nothing.
  ZephPluginInfraDrawing empty(0, 10);
  empty.FillGradient(0xFFFFFFFF, 0xFF000000);
  empty.DrawFrame(0xFF000000);
  EXPECT_EQ(empty.GetBitmap(), nullptr);
}

TEST_F(ZephVordaPopupTest, LayoutFollowsTheImagesAndTextsAndSitsInTheWorkAreasCorner) {
  struct Case {
    const char* name;
    int kind;
    const wchar_t* title;
    const wchar_t* message;
    Image icon;  // 0 by 0 for none
  };
  const Case cases[] = {
      {"error icon, long message", 2, L"Err", L"The viewer could not be started at all", kError},
      {"warning icon, tall", 1, L"Warn", L"m", kWarning},
      {"title wider than icon and message", 2, L"A very much longer title than the message", L"x", kError},
      {"unknown kind shows no icon", 7, L"Seven", L"No icon here", Image{L"", 0, 0, 0}},
      {"missing icon file", 3, L"Q", L"No question icon installed", Image{L"", 0, 0, 0}},
  };
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  ZephPluginInfraGetWorkArea(areaX, areaY, areaWidth, areaHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZephPluginInfraPopup popup;
    HWND window = popup.Show(ZephPluginString(c.title), ZephPluginString(c.message), c.kind);
    ASSERT_NE(window, nullptr);
    int tw = 0, th = 0, mw = 0, mh = 0;
    Measure(true, c.title, tw, th);
    Measure(false, c.message, mw, mh);
    const int lw = kLogo.width, lh = kLogo.height, iw = c.icon.width, ih = c.icon.height;
    const int header = std::max(lh, th), body = std::max(ih, mh);
    // This is the larger of lw + tw + 36 and iw + mw + 42; at a tie both agree. With a 20 wide
    // logo, a 32 wide icon, a title of 200 and a message of 10, 54 < 226 gives 256. With a title
    // of 20 and a message of 200 it gives 274.
    const int width = iw + mw + 12 < lw + tw + 6 ? lw + tw + 36 : iw + mw + 42;
    const int height = header + body + 30;

    const auto logo = popup.GetLogoBox(), title = popup.GetTitleBox(), icon = popup.GetIconBox(),
               message = popup.GetMessageBox(), close = popup.GetCloseBox();
    EXPECT_EQ(logo.x, 6);
    EXPECT_EQ(logo.y, (header - lh) / 2 + 6);
    EXPECT_EQ(title.x, lw + 12);
    EXPECT_EQ(title.y, (header - th) / 2 + 6);
    EXPECT_EQ(icon.x, 18);
    // The icon starts at a fixed distance below the header, while the message is centred in the
    // body height. With a header of 16, the tall warning icon runs from 34 to 74 in a window 86
    // high.
    EXPECT_EQ(icon.y, header + 18);
    EXPECT_EQ(icon.width, iw);
    EXPECT_EQ(icon.height, ih);
    // Without an icon iw is 0 and the message starts at 30.
    EXPECT_EQ(message.x, iw + 30);
    EXPECT_EQ(message.y, header + (body - mh) / 2 + 12);
    EXPECT_EQ(close.x, width - kCross.width - 2);
    EXPECT_EQ(close.y, 2);
    EXPECT_EQ(close.width, kCross.width);
    EXPECT_EQ(close.height, kCross.height);

    RECT placed{};
    ASSERT_TRUE(GetWindowRect(window, &placed));
    EXPECT_EQ(placed.right - placed.left, width);
    EXPECT_EQ(placed.bottom - placed.top, height);
    // The right and bottom of a window rectangle are exclusive, so equality means the window
    // touches the work area's corner without a gap.
    EXPECT_EQ(placed.right, areaX + areaWidth);
    EXPECT_EQ(placed.bottom, areaY + areaHeight);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  }
}

TEST_F(ZephVordaPopupTest, ASecondShowReplacesTheWindowInTheSameCorner) {
  ZephPluginInfraPopup popup;
  HWND first = popup.Show(ZephPluginString(L"One"), ZephPluginString(L"first message"), 2);
  ASSERT_NE(first, nullptr);
  // The longer message can change the window's size, so the corner has to be worked out anew and
  // not taken over from the first window.
  HWND second = popup.Show(ZephPluginString(L"Two"), ZephPluginString(L"second, longer message"), 2);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(popup.GetWindow(), second);
  RECT placed{};
  ASSERT_TRUE(GetWindowRect(second, &placed));
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  ZephPluginInfraGetWorkArea(areaX, areaY, areaWidth, areaHeight);
  EXPECT_EQ(placed.right, areaX + areaWidth);
  EXPECT_EQ(placed.bottom, areaY + areaHeight);
  EXPECT_STREQ(popup.GetTitleText().GetWideCharPtr(), L"Two");
}

TEST_F(ZephVordaPopupTest, FadesInToJustAboveFourFifthsAndStays) {
  ZephPluginInfraPopup popup;
  HWND window = popup.Show(ZephPluginString(L"Fade"), ZephPluginString(L"in"), 2);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(popup.IsFading());
  ASSERT_TRUE(PumpUntil([&] { return !popup.IsFading(); }));
  // Fourteen float steps of 0.05 from 0.1.
  float expected = 0.1f;
  for (int i = 0; i < 14; ++i) expected += 0.05f;
  // Exact equality holds because the loop repeats the same float additions and so gathers the same
  // rounding; computing 0.1f + 14 * 0.05f could differ in the last bit.
  EXPECT_EQ(popup.GetOpacity(), expected);
  EXPECT_GE(popup.GetOpacity(), 0.8f);
  BYTE alpha = 0;
  DWORD flags = 0;
  // The call fails when no layered attributes have been set on the window, and the alpha check is
  // then left out. Otherwise 0.8 * 255 gives 204 after truncation.
  if (GetLayeredWindowAttributes(window, nullptr, &alpha, &flags)) {
    EXPECT_EQ(alpha, static_cast<BYTE>(static_cast<int>(expected * 255.0f)));
  }
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(popup.GetWindow(), window);
}

TEST_F(ZephVordaPopupTest, TheCloseBoxHighlightsAndOnlyAClickInsideItCloses) {
  ZephPluginInfraPopup popup;
  HWND window = popup.Show(ZephPluginString(L"Close"), ZephPluginString(L"me"), 2);
  ASSERT_NE(window, nullptr);
  const auto box = popup.GetCloseBox();
  ASSERT_GT(box.width, 0);
  struct Move {
    const char* name;
    UINT message;
    int x, y;
    bool hovered;
  };
  // The rows run in order on one pop-up, each starting from the hover state the last one left.
  // "Back inside" has to precede "mouse leaves", or there would be no highlight to clear. The box
  // is half-open: at 10 wide, x + 9 is inside and x + 10 is not.
  const Move moves[] = {
      {"top-left corner of the box", WM_MOUSEMOVE, box.x, box.y, true},
      {"last pixel inside", WM_MOUSEMOVE, box.x + box.width - 1, box.y + box.height - 1, true},
      {"just right of it", WM_MOUSEMOVE, box.x + box.width, box.y, false},
      {"back inside", WM_MOUSEMOVE, box.x + 1, box.y + 1, true},
      {"mouse leaves", WM_MOUSELEAVE, 0, 0, false},
      {"just below it", WM_MOUSEMOVE, box.x, box.y + box.height, false},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    // SendMessageW returns after the window procedure has handled the message, so the hover state
    // can be checked at once.
    SendMessageW(window, move.message, 0, MAKELPARAM(move.x, move.y));
    EXPECT_EQ(popup.IsCloseHovered(), move.hovered);
  }
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(box.x - 1, box.y));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 40));
  EXPECT_TRUE(IsWindow(window));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(popup.GetWindow(), nullptr);
  // Nothing here waited for the fade to finish, so closing has to end it as well.
  EXPECT_FALSE(popup.IsFading());
}

// Coordinates are relative to the client area. GetPixel gives CLR_INVALID where it cannot read,
// which the paint test uses to skip itself.
COLORREF WindowPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return pixel;
}

TEST_F(ZephVordaPopupTest, PaintsGradientFrameImagesAndTheHoveredCloseBox) {
  ZephPluginInfraPopup popup;
  HWND window = popup.Show(ZephPluginString(L"Paint"), ZephPluginString(L"me"), 2);
  ASSERT_NE(window, nullptr);
  // UpdateWindow has a pending paint carried out before it returns, so the pixels read next are
  // the painted ones.
  UpdateWindow(window);
  if (WindowPixel(window, 1, 1) == CLR_INVALID) GTEST_SKIP() << "this display cannot read window pixels back";
  int width = 0, height = 0;
  ZephPluginInfraGetClientSize(window, width, height);
  // Row 1 and row height - 2 are the outermost gradient rows, as the frame takes the first and the
  // last.
  const COLORREF top = WindowPixel(window, width / 2, 1);
  EXPECT_GE(GetRValue(top), 0xF0);
  EXPECT_GE(GetBValue(top), 0xF0);
  const COLORREF bottom = WindowPixel(window, width / 2, height - 2);
  // The byte is widened to int before the addition, so the sum cannot wrap round.
  EXPECT_GT(GetGValue(bottom), GetRValue(bottom) + 0x30);
  EXPECT_GT(GetGValue(bottom), GetBValue(bottom) + 0x30);
  EXPECT_EQ(WindowPixel(window, 0, height / 2), RGB(0x76, 0x76, 0x76));
  EXPECT_EQ(WindowPixel(window, width - 1, height / 2), RGB(0x76, 0x76, 0x76));
  const auto centre = [](const ZephPluginInfraPopup::Box& box) {
    return std::pair{box.x + box.width / 2, box.y + box.height / 2};
  };
  const auto [logoX, logoY] = centre(popup.GetLogoBox());
  EXPECT_EQ(WindowPixel(window, logoX, logoY), RGB(0, 0xFF, 0xFF));
  const auto [iconX, iconY] = centre(popup.GetIconBox());
  EXPECT_EQ(WindowPixel(window, iconX, iconY), RGB(0xFF, 0, 0xFF));
  // The close box is there from the start, and turns while hovered.
  const auto [closeX, closeY] = centre(popup.GetCloseBox());
  EXPECT_EQ(WindowPixel(window, closeX, closeY), RGB(0xFF, 0, 0));
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(closeX, closeY));
  UpdateWindow(window);
  EXPECT_EQ(WindowPixel(window, closeX, closeY), RGB(0, 0, 0xFF));
  SendMessageW(window, WM_MOUSELEAVE, 0, 0);
  UpdateWindow(window);
  EXPECT_EQ(WindowPixel(window, closeX, closeY), RGB(0xFF, 0, 0));
  // The title is drawn in black somewhere in its box.
  const auto title = popup.GetTitleBox();
  // Low red is enough to find the text: the cyan logo also has no red, but it ends at x 26 and the
  // title box starts at 32.
  bool dark = false;
  for (int y = title.y; y < title.y + title.height && !dark; ++y)
    for (int x = title.x; x < title.x + title.width && !dark; ++x)
      dark = GetRValue(WindowPixel(window, x, y)) < 0x40;
  EXPECT_TRUE(dark);
}

TEST_F(ZephVordaPopupTest, TheRootIsTheProgramsFolder) {
  ZephPluginInfraPopup popup;
  std::wstring folder = zephtest::BinFolder();
  // BinFolder ends with a separator, as SetUp appends folder names straight to it, while the root
  // is expected without one.
  folder.pop_back();
  EXPECT_STREQ(popup.GetRoot().GetWideCharPtr(), folder.c_str());
  // Show has not been called, so the logo's size must be known from construction on.
  EXPECT_EQ(popup.GetLogoBox().width, kLogo.width);
  EXPECT_EQ(popup.GetLogoBox().height, kLogo.height);
}

}  // namespace
