// The off-screen drawing surface and the one-line text renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "ZephGDITestSupport.h"
#include "ZephPluginGDIDrawing.h"
#include "ZephPluginGDITextRenderer.h"

using namespace zephgditest;

namespace {

class ZephPluginGDIDrawingTest : public GdiplusTest {};

// The smallest rectangle around the pixels that are not fully transparent;
// empty when there are none.
Gdiplus::Rect InkBounds(Gdiplus::Bitmap& bitmap) {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = 0; y < static_cast<int>(bitmap.GetHeight()); ++y) {
    for (int x = 0; x < static_cast<int>(bitmap.GetWidth()); ++x) {
      if ((PixelOf(bitmap, x, y) >> 24) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return Gdiplus::Rect(0, 0, 0, 0);
  return Gdiplus::Rect(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

TEST_F(ZephPluginGDIDrawingTest, ASurfaceWithoutSizeHasNeitherBitmapNorGraphics) {
  auto image = MakeBitmap(2, 2, [](int, int) { return 0xFFFF0000u; });
  for (auto [width, height] : {std::pair{0ul, 5ul}, std::pair{5ul, 0ul}, std::pair{0ul, 0ul}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    ZephPluginGDIDrawing surface(width, height, PixelFormat32bppARGB);
    EXPECT_EQ(surface.GetBitmap(), nullptr);
    EXPECT_EQ(surface.GetGraphics(), nullptr);
    surface.DrawImage(image.get(), Gdiplus::Rect(0, 0, 1, 1), 0, 0, 1, 1);  // does nothing
  }
  ZephPluginGDIDrawing surface(3, 2, PixelFormat24bppRGB);
  ASSERT_NE(surface.GetBitmap(), nullptr);
  ASSERT_NE(surface.GetGraphics(), nullptr);
  EXPECT_EQ(surface.GetBitmap()->GetWidth(), 3u);
  EXPECT_EQ(surface.GetBitmap()->GetHeight(), 2u);
  EXPECT_EQ(surface.GetBitmap()->GetPixelFormat(), PixelFormat24bppRGB);
}

TEST_F(ZephPluginGDIDrawingTest, DrawImageScalesTheSourceRectangleIntoTheDestination) {
  // Four quadrants of one pixel each; the top-right one is drawn over 4 by 4.
  const Gdiplus::ARGB quadrants[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFF00}};
  auto image = MakeBitmap(2, 2, [&](int x, int y) { return quadrants[y][x]; });
  ZephPluginGDIDrawing surface(8, 8, PixelFormat32bppARGB);
  // Whole source pixels, so that the result does not depend on filtering.
  surface.GetGraphics()->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  surface.GetGraphics()->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  surface.DrawImage(image.get(), Gdiplus::Rect(2, 2, 4, 4), 1, 0, 1, 1);
  EXPECT_EQ(surface.GetGraphics()->GetLastStatus(), Gdiplus::Ok);
  Gdiplus::Bitmap* bitmap = surface.GetBitmap();
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) EXPECT_EQ(PixelOf(*bitmap, x, y), 0xFF00FF00u) << x << "," << y;
  // Outside the destination nothing was drawn.
  EXPECT_EQ(PixelOf(*bitmap, 0, 0) >> 24, 0u);
  EXPECT_EQ(PixelOf(*bitmap, 7, 7) >> 24, 0u);

  surface.DrawImage(nullptr, Gdiplus::Rect(0, 0, 8, 8), 0, 0, 1, 1);
  EXPECT_EQ(PixelOf(*bitmap, 0, 0) >> 24, 0u);
}

TEST_F(ZephPluginGDIDrawingTest, AFailedDrawBecomesTheGraphicsLastStatus) {
  ScratchFolder folder;
  // An image object whose decoding failed has no image behind it.
  Gdiplus::Bitmap broken(folder.File(L"absent.png").c_str());
  ASSERT_NE(broken.GetLastStatus(), Gdiplus::Ok);
  ZephPluginGDIDrawing surface(4, 4, PixelFormat32bppARGB);
  surface.DrawImage(&broken, Gdiplus::Rect(0, 0, 4, 4), 0, 0, 1, 1);
  EXPECT_NE(surface.GetGraphics()->GetLastStatus(), Gdiplus::Ok);
}

TEST_F(ZephPluginGDIDrawingTest, TheDefaultFamilyIsTheStatusBarFont) {
  ASSERT_TRUE(EnsureUsableStatusFont());
  ZephPluginGDITextRenderer byDefault;
  ZephPluginGDITextRenderer byName(StatusFontFace().c_str());
  const Gdiplus::Size expected = byName.GetSize(L"Status bar text");
  ASSERT_GT(expected.Width, 0);
  const Gdiplus::Size actual = byDefault.GetSize(L"Status bar text");
  EXPECT_EQ(actual.Width, expected.Width);
  EXPECT_EQ(actual.Height, expected.Height);
}

TEST_F(ZephPluginGDIDrawingTest, TextSizeGrowsWithTextAndFontAndTreatsEmptyAsADot) {
  ZephPluginGDITextRenderer renderer(L"Arial");  // 18 pixels
  const Gdiplus::Size word = renderer.GetSize(L"Notification");
  EXPECT_GT(word.Width, 0);
  EXPECT_GT(word.Height, 0);
  const Gdiplus::Size longer = renderer.GetSize(L"Notification Notification");
  EXPECT_GT(longer.Width, word.Width);
  EXPECT_EQ(longer.Height, word.Height);  // one unwrapped line
  const Gdiplus::Size empty = renderer.GetSize(L"");
  const Gdiplus::Size dot = renderer.GetSize(L".");
  EXPECT_EQ(empty.Width, dot.Width);
  EXPECT_EQ(empty.Height, dot.Height);
  EXPECT_GT(empty.Height, 0);

  ZephPluginGDITextRenderer small(L"Arial", 9);
  EXPECT_LT(small.GetSize(L"Notification").Height, word.Height);
  ZephPluginGDITextRenderer bold(L"Arial", 18, Gdiplus::FontStyleBold);
  EXPECT_GT(bold.GetSize(L"Notification").Width, 0);
}

TEST_F(ZephPluginGDIDrawingTest, RenderDrawsInItsColourWithinTheMeasuredBox) {
  ZephPluginGDITextRenderer renderer(L"Arial", 20, Gdiplus::FontStyleRegular, Gdiplus::Color(0xFFFF0000));
  const Gdiplus::Size size = renderer.GetSize(L"WMW");
  ASSERT_GT(size.Width, 0);
  ZephPluginGDIDrawing surface(200, 80, PixelFormat32bppARGB);
  renderer.Render(L"WMW", surface.GetGraphics(), 30, 20);
  ASSERT_EQ(surface.GetGraphics()->GetLastStatus(), Gdiplus::Ok);
  const Gdiplus::Rect ink = InkBounds(*surface.GetBitmap());
  ASSERT_GT(ink.Width, 0) << "nothing was drawn";
  EXPECT_GE(ink.X, 30);
  EXPECT_GE(ink.Y, 20);
  EXPECT_LE(ink.X + ink.Width, 30 + size.Width + 1);
  EXPECT_LE(ink.Y + ink.Height, 20 + size.Height + 1);
  // Some pixel carries the renderer's colour at full strength.
  bool red = false;
  for (int y = ink.Y; y < ink.Y + ink.Height && !red; ++y)
    for (int x = ink.X; x < ink.X + ink.Width && !red; ++x)
      red = PixelOf(*surface.GetBitmap(), x, y) == 0xFFFF0000u;
  EXPECT_TRUE(red);

  renderer.Render(L"WMW", nullptr, 0, 0);  // nothing without a graphics
}

TEST_F(ZephPluginGDIDrawingTest, WithoutAFontTheRendererMeasuresNothingAndDrawsNothing) {
  ZephPluginGDITextRenderer renderer(L"No Such Font Family", 18);
  const Gdiplus::Size size = renderer.GetSize(L"text");
  EXPECT_EQ(size.Width, 0);
  EXPECT_EQ(size.Height, 0);
  ZephPluginGDIDrawing surface(50, 30, PixelFormat32bppARGB);
  renderer.Render(L"text", surface.GetGraphics(), 0, 0);
  EXPECT_EQ(InkBounds(*surface.GetBitmap()).Width, 0);
}
