// The loading display: image strips and their animation steps, the tick
// period, and where a paint puts the content (scaled down to fit, centred).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ZephPluginInfraDisplay.h"
#include "ZephPluginInfraDisplayAnimation.h"
#include "ZephPluginInfraGDIInitializer.h"
#include "ZephPluginInfraTextRenderer.h"
#include "ZephPluginProperties.h"
#include "ZephTestSupport.h"
#include "ZephVordaTestInstance.h"

namespace {

using zephtest::TempFolder;

// Writes a PNG of width by height pixels.
bool WritePng(const std::wstring& path, int width, int height) {
  // GDI+ must already be running here, so this may only be called while the fixture exists. The
  // pixels are never drawn, as the strip tests depend on the dimensions alone.
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  UINT count = 0, size = 0;
  // The size is in bytes and exceeds count times the structure size, because the strings the
  // entries point to lie in the same block. The storage must therefore outlive the loop below.
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::string storage(size, '\0');
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    // The wstring makes this a comparison of characters; two bare pointers would compare
    // addresses.
    if (std::wstring(encoders[i].MimeType) == L"image/png") {
      return bitmap.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    }
  }
  return false;
}

class ZephVordaDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZephVordaDisplayWindow";
    // The class stays registered for the life of the process, so from the second test on this call
    // fails and the window is created from the first registration. The result is ignored for that
    // reason.
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, wc.lpszClassName, L"plug-in", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  void TearDown() override { DestroyWindow(m_window); }

  // Paints the whole client area at its client size.
  void PaintAll(ZephPluginInfraDisplay& display, int width, int height) {
    // The window is a borderless popup, so the size set here is also the client size. SWP_NOMOVE
    // makes the two zeros before it irrelevant.
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_window, nullptr, FALSE);
    display.Paint(0, 0);
  }

  // Constructed with the fixture, before SetUp, and destroyed after the test body's locals, so it
  // outlives the displays and strips declared there.
  ZephPluginInfraGDIInitializer m_gdiplus;
  HWND m_window = nullptr;
};

TEST_F(ZephVordaDisplayTest, StripsStepThroughTheirFrames) {
  TempFolder temp;
  const std::wstring path = temp / L"strip.png";
  ASSERT_TRUE(WritePng(path, 8, 61));
  ZephPluginInfraDisplayLogoAnimation logo;
  ZephPluginInfraDisplayProgressAnimation progress;
  logo.SetImage(path.c_str(), 3);
  progress.SetImage(path.c_str(), 3);
  int width = 0, height = 0;
  logo.GetSize(width, height);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 20);  // 61 / 3, integer division
  // The logo wraps after three steps, the progress strip after six half-frames.
  const int logoIndex[] = {1, 2, 0, 1, 2, 0, 1};
  // Three frames give six positions, so the seventh step shows the index moving on after its
  // return to 0.
  const int progressIndex[] = {1, 2, 3, 4, 5, 0, 1};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    logo.Advance();
    progress.Advance();
    EXPECT_EQ(logo.GetIndex(), logoIndex[i]);
    EXPECT_EQ(progress.GetIndex(), progressIndex[i]);
  }
  // A missing file, or no frames at all, measures 0 by 0 and never divides by 0.
  logo.SetImage((temp / L"missing.png").c_str(), 3);
  // Both variables still hold 8 and 20 from the earlier call, so a zero sum shows that they were
  // overwritten.
  logo.GetSize(width, height);
  EXPECT_EQ(width + height, 0);
  progress.SetImage(path.c_str(), 0);
  progress.Advance();
  progress.GetSize(width, height);
  EXPECT_EQ(width + height, 0);
  EXPECT_EQ(progress.GetIndex(), 0);
}

TEST_F(ZephVordaDisplayTest, TickPeriodFollowsDebuggerMode) {
  struct Row {
    const wchar_t* value;  // null: not set
    unsigned delay;
  };
  // The value "0" slows the tick just as "1" does: being set is what counts, not the value.
  for (const Row& row : {Row{nullptr, 50}, Row{L"1", 5000}, Row{L"0", 5000}}) {
    SCOPED_TRACE(row.delay);
    // A null value removes the variable. This precedes the construction of the display, so each
    // round starts with its own setting in place.
    SetEnvironmentVariableW(L"debuggerMode", row.value);
    ZephPluginInfraDisplay display;
    display.StartAnimation(L"Loading ...");
    EXPECT_TRUE(display.IsAnimating());
    EXPECT_EQ(display.GetTickDelay(), row.delay);
    display.StopAnimation(L"");
  }
  // The environment belongs to the whole process; a leftover value would reach the tests that run
  // later.
  SetEnvironmentVariableW(L"debuggerMode", nullptr);
}

TEST_F(ZephVordaDisplayTest, StopRewindsTheStripsAndKeepsTheText) {
  ZephPluginInfraDisplay display;
  display.Attach(m_window);
  EXPECT_EQ(ZephPluginProperties::Get(m_window, L"ZephPluginInfraDisplay"), &display);
  display.StartAnimation(L"Loading ...");
  // Calling the tick directly runs one step without waiting for the period to pass.
  ZephPluginInfraDisplay::Tick(&display);
  display.StopAnimation(L"Unexpected Error");
  EXPECT_FALSE(display.IsAnimating());
  EXPECT_EQ(display.GetLogo()->GetIndex(), 0);
  EXPECT_EQ(display.GetProgress()->GetIndex(), 0);
  EXPECT_STREQ(display.GetText().GetWideCharPtr(), L"Unexpected Error");
  // Detaching removes the window property, which would otherwise keep pointing to a display that
  // is about to be destroyed.
  display.Attach(nullptr);
  EXPECT_EQ(ZephPluginProperties::Get(m_window, L"ZephPluginInfraDisplay"), nullptr);
}

TEST_F(ZephVordaDisplayTest, ContentIsCentredAndScaledDownToFit) {
  if (!vordatest::EnsureUsableStatusFont()) GTEST_SKIP() << "no font for the status bar";
  const ZephPluginString text(L"Loading a rather long model name ...");
  ZephPluginInfraTextRenderer renderer(L"", 16, false);
  int tw = 0, th = 0;
  renderer.Measure(text, tw, th);
  if (tw == 0 || th == 0) GTEST_SKIP() << "no status-bar font to measure with";
  // Without the installation's images only the text is laid out.
  ZephPluginInfraDisplay display;
  display.Attach(m_window);
  display.StopAnimation(text);
  int x = -1, y = -1, width = -1, height = -1;
  display.GetContentRect(x, y, width, height);
  EXPECT_EQ(x + y + width + height, 0);  // nothing painted yet

  RECT client{};
  // The margins leave the scale at 1: a text of 200 by 20 in a client area of 300 by 80 lands at
  // 50, 30 and is not enlarged.
  PaintAll(display, tw + 100, th + 60);
  GetClientRect(m_window, &client);
  display.GetContentRect(x, y, width, height);
  EXPECT_EQ(width, tw);
  EXPECT_EQ(height, th);
  EXPECT_EQ(x, (client.right - tw) / 2);
  EXPECT_EQ(y, (client.bottom - th) / 2);

  // Half as wide as the text: everything at half size, still centred.
  PaintAll(display, tw / 2, th * 4);
  GetClientRect(m_window, &client);
  // Taken from the real client width because tw / 2 drops the remainder: for 201 the client is 100
  // wide and the scale is 100 / 201, not 0.5.
  const double scale = static_cast<double>(client.right) / tw;
  display.GetContentRect(x, y, width, height);
  EXPECT_EQ(width, static_cast<int>(tw * scale));
  EXPECT_EQ(height, static_cast<int>(th * scale));
  EXPECT_EQ(x, static_cast<int>((client.right - tw * scale) * 0.5));
  // The height has room to spare, so only the width sets the scale. With a text of 200 by 20 the
  // client is 100 by 80, the content 100 by 10, and y is 35.
  EXPECT_EQ(y, static_cast<int>((client.bottom - th * scale) * 0.5));
  display.Attach(nullptr);
}

}  // namespace
