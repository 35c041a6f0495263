// The notification pop-up: layout, the slide-in, hold and slide-out cycle,
// the close box, and the window's life against the object's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ZephGDITestSupport.h"
#include "ZephPluginGDIBitmap.h"
#include "ZephPluginGDIDump.h"
#include "ZephPluginGDIPopup.h"
#include "ZephPluginGDIResource.h"
#include "ZephPluginGDITextRenderer.h"

using namespace zephgditest;

namespace {

// SetUp writes images of exactly these sizes, and the expected layouts and mouse positions are
// computed from the same constants. A changed number therefore moves both sides together.
constexpr int kCloseWidth = 12;
constexpr int kCloseHeight = 10;
constexpr int kLogoWidth = 20;
constexpr int kLogoHeight = 16;

// The primary monitor's desktop without the taskbar. right and bottom are exclusive, so the last
// row inside the area is bottom - 1. If the query fails the rectangle stays all zero.
RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Writes a file by renaming a complete copy into place, so that a test in
// another process never reads half of it.
void InstallFile(const std::filesystem::path& path, const Bytes& bytes) {
  // SetUp comes here before each test. A file that already holds these bytes is left alone, so the
  // replacement below happens just for new or changed images.
  if (std::filesystem::exists(path) && ReadFile(path.wstring()) == bytes) return;
  // The process id keeps two test processes from writing the same temporary file at once.
  const std::wstring temporary = path.wstring() + L"." + std::to_wstring(GetCurrentProcessId());
  WriteFile(temporary, bytes);
  // If the target cannot be replaced, the file already there stays and the temporary is removed.
  // The move is not reported as a failure here.
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    DeleteFileW(temporary.c_str());
}

// The pop-up's window size from the same measurements it makes.
struct Layout {
  int width;
  int height;
};

// Two rows stacked: the logo beside the title, and the kind's icon beside the message. The window
// is as wide as the wider row and as high as both together, each row taking its tallest part. With
// the 20 by 16 logo its box is 29 by 28, so a title measuring 30 by 15 gets a 36 by 21 box and the
// header becomes 65 wide and 28 high.
Layout ExpectedLayout(const wchar_t* title, const wchar_t* message, Gdiplus::Size kindIconBox = {0, 0},
                      bool withLogo = true) {
  ZephPluginGDITextRenderer bold(nullptr, 12, Gdiplus::FontStyleBold);
  ZephPluginGDITextRenderer regular(nullptr, 12);
  const Gdiplus::Size titleSize = bold.GetSize(title);
  const Gdiplus::Size messageSize = regular.GetSize(message);
  const Gdiplus::Size titleBox(titleSize.Width + 6, titleSize.Height + 6);
  const Gdiplus::Size messageBox(messageSize.Width + 43, messageSize.Height + 23);
  // Without a logo its margins go too, so the title alone decides the header. That difference is
  // how a test can tell from the window size whether the image was found.
  const Gdiplus::Size logoBox =
      withLogo ? Gdiplus::Size(kLogoWidth + 9, kLogoHeight + 12) : Gdiplus::Size(0, 0);
  const int header = std::max(titleBox.Height, logoBox.Height);
  const int body = std::max(messageBox.Height, kindIconBox.Height);
  return {std::max(logoBox.Width + titleBox.Width, kindIconBox.Width + messageBox.Width), header + body};
}

// The comparison is strict because the pop-up comes to rest with its bottom edge one pixel above
// the work area's. A window that is level with the edge still counts as rising.
bool FullyShown(HWND window) {
  return IsWindow(window) && IsWindowVisible(window) && WindowRect(window).bottom < WorkArea().bottom;
}

// SendMessageW returns after the window procedure has handled the message, so a test can check the
// effect on the next line. The real cursor does not move.
void MouseMove(HWND window, int x, int y) { SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void MouseUp(HWND window, int x, int y) { SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

class ZephPluginGDIPopupTest : public GdiplusTest {
 protected:
  void SetUp() override {
    GdiplusTest::SetUp();
    // A fatal failure in SetUp makes googletest skip the test body, so no layout is compared
    // without a usable font.
    ASSERT_TRUE(EnsureUsableStatusFont()) << "no font for the pop-up's texts";
    // The installation's images, next to the library under test.
    wchar_t library[MAX_PATH];
    // The images go beside the loaded library and not beside the test program. GetModuleHandleW
    // takes no reference, so there is nothing to free.
    GetModuleFileNameW(GetModuleHandleW(L"ZephPluginGDI.dll"), library, MAX_PATH);
    const std::filesystem::path graphic =
        std::filesystem::path(library).parent_path() / L"resources" / L"graphic";
    std::filesystem::create_directories(graphic);
    // Each image is one solid colour, so a single pixel tells which one was drawn: red for the
    // close box, blue for the hovered one, cyan for the logo. These values are ARGB, while the
    // COLORREF values read back from the window hold red in the lowest byte.
    InstallFile(graphic / L"ZrvPopupCrossOut.png",
                MakePng(kCloseWidth, kCloseHeight, [](int, int) { return 0xFFFF0000u; }));
    InstallFile(graphic / L"ZrvPopupCrossOver.png",
                MakePng(kCloseWidth, kCloseHeight, [](int, int) { return 0xFF0000FFu; }));
    InstallFile(graphic / L"ZrvPopupIcon.png",
                MakePng(kLogoWidth, kLogoHeight, [](int, int) { return 0xFF00FFFFu; }));
  }
};

}  // namespace

TEST_F(ZephPluginGDIPopupTest, DisplayLaysOutAWindowHiddenJustBelowTheWorkArea) {
  struct Case {
    const char* name;
    const wchar_t* title;
    const wchar_t* message;
    const wchar_t* kind;
  };
  // None of these kinds selects an icon: INFO is not one of the recognised words, warning is in
  // the wrong letter case, and the last is empty. The expected layout below therefore has no icon
  // box.
  const Case cases[] = {
      {"header wider than the message", L"A rather long title of a notification", L"m", L"INFO"},
      {"message wider than the header", L"T", L"A message much wider than the title of this pop-up",
       L"warning"},
      {"empty texts", L"", L"", L""},
  };
  // One object serves all the cases, so from the second case on there is an earlier window whose
  // replacement can be checked.
  ZephPluginGDIPopup popup;
  const RECT area = WorkArea();
  HWND previous = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = popup.Display(c.title, c.message, c.kind);
    ASSERT_NE(window, nullptr);
    if (previous) {
      EXPECT_FALSE(IsWindow(previous)) << "a new Display replaces the window";
    }
    previous = window;
    const Layout expected = ExpectedLayout(c.title, c.message);
    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, expected.width);
    EXPECT_EQ(rect.bottom - rect.top, expected.height);
    EXPECT_EQ(rect.left, area.right - expected.width);
    // The top edge sits on the work area's exclusive bottom, so the whole window starts below the
    // area and the slide-in moves it up from there.
    EXPECT_EQ(rect.top, area.bottom);
    EXPECT_FALSE(IsWindowVisible(window));

    wchar_t text[32] = {};
    GetClassNameW(window, text, 32);
    EXPECT_STREQ(text, L"ZephPluginGDIPopup");
    GetWindowTextW(window, text, 32);
    EXPECT_STREQ(text, L"Popup");
    // A tool window gets no taskbar button and does not appear in the Alt+Tab list.
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetPropW(window, L"ZephPluginGDIPopup"), static_cast<HANDLE>(&popup));
  }
}

// Texts of any length: the window stays within the work area's width and
// height, however long the title or message.
TEST_F(ZephPluginGDIPopupTest, TextsOfAnyLengthKeepTheWindowWithinTheWorkArea) {
  std::wstring words, lines;
  // 20,000 times five characters make the 100,000 characters of the row that can wrap between
  // words. The rows of a single repeated letter offer no such place to break.
  for (int i = 0; i < 20000; ++i) words += L"word ";
  for (int i = 0; i < 10000; ++i) lines += L"line\n";
  const struct {
    const char* what;
    std::wstring title, message;
  } rows[] = {
      {"100,000 characters", L"Title", std::wstring(100000, L'w')},
      {"1,000,000 characters", L"Title", std::wstring(1000000, L'w')},
      {"100,000 characters of words", L"Title", words},
      {"10,000 lines", L"Title", lines},
      {"100,000 character title", std::wstring(100000, L't'), L"Message"},
  };
  ZephPluginGDIPopup popup;
  const RECT area = WorkArea();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    HWND window = popup.Display(row.title.c_str(), row.message.c_str(), L"");
    ASSERT_NE(window, nullptr);
    const RECT rect = WindowRect(window);
    // The right edge must stay on the work area's, so this bound on the left edge is what limits
    // the width.
    EXPECT_GE(rect.left, area.left);
    EXPECT_EQ(rect.right, area.right);
    EXPECT_LE(rect.bottom - rect.top, area.bottom - area.top);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

TEST_F(ZephPluginGDIPopupTest, ItSlidesInHoldsSlidesOutAndIsDestroyed) {
  ZephPluginGDIPopup popup;
  HWND window = popup.Display(L"Saved", L"The model was saved.", L"INFORMATION");
  ASSERT_NE(window, nullptr);
  const RECT area = WorkArea();
  const int height = WindowRect(window).bottom - WindowRect(window).top;

  // Starts at the hidden position, so the minimum taken below records how far the window rose.
  int highestTop = area.bottom;
  bool clipped = false;
  ASSERT_TRUE(PumpUntil([&] {
    // This check has to come before the rectangle is read. A destroyed window would yield a zero
    // rectangle, and its top of 0 would be taken for the highest position.
    if (!IsWindow(window)) return true;
    const RECT rect = WindowRect(window);
    highestTop = std::min<int>(highestTop, rect.top);
    if (IsWindowVisible(window)) {
      // Only the part above the work area's bottom is shown.
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      // GetWindowRgn returns ERROR for a window that has no region, so another result shows that
      // the pop-up was clipped at least once while visible.
      clipped = clipped || GetWindowRgn(window, region) != ERROR;
      DeleteObject(region);
      EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
    return false;
  })) << "the pop-up never went away";
  // It rose until its bottom edge was above the work area's, and no further.
  EXPECT_EQ(highestTop, area.bottom - height - 1);
  EXPECT_TRUE(clipped);
}

TEST_F(ZephPluginGDIPopupTest, AMouseThatEnteredDuringTheSlideInKeepsItAfterTheHold) {
  ZephPluginGDIPopup entered;
  ZephPluginGDIPopup untouched;
  // The same texts, so both rise as far; the untouched one starts later and so
  // holds, and then slides out, after the entered one's hold has ended.
  HWND kept = entered.Display(L"Title", L"Message", L"");
  ASSERT_NE(kept, nullptr);
  MouseMove(kept, 1, 1);  // outside the close box
  HWND control = untouched.Display(L"Title", L"Message", L"");
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(control); })) << "the untouched pop-up never went away";
  // Both pop-ups have the same timing and this one started first, so without the mouse it would
  // have gone before the other. Being alive here shows that the mouse message held it.
  ASSERT_TRUE(IsWindow(kept));
  EXPECT_TRUE(FullyShown(kept));
  const RECT rect = WindowRect(kept);
  // An exact match, because a window that had begun to slide out would already be lower.
  EXPECT_EQ(rect.bottom, WorkArea().bottom - 1);
  // Fully shown with the mouse in, the close box is painted.
  UpdateWindow(kept);
}

TEST_F(ZephPluginGDIPopupTest, OnlyAClickOnTheCloseBoxClosesIt) {
  struct Point {
    int x;
    int y;
  };
  struct Case {
    const char* name;
    std::vector<Point> moves;  // relative to the close box's right edge and top
    bool leave;
    bool closed;
  };
  // The close box is the close image's size at (width - 12 - 2, 2).
  const int boxLeft = -kCloseWidth;
  // The box covers x from -12 to -1 relative to its right edge and y from 2 to 11. Points on its
  // left and top edges are thus inside, while x = 0 and y = 12 are the first positions outside.
  const Case cases[] = {
      {"inside the close box", {{boxLeft + 5, 5}}, false, true},
      {"on its left and top edges", {{boxLeft, 2}}, false, true},
      {"just right of it", {{0, 5}}, false, false},
      {"just below it", {{boxLeft + 5, 2 + kCloseHeight}}, false, false},
      {"elsewhere in the window", {{boxLeft - 10, 5}}, false, false},
      {"moved in and out again", {{boxLeft + 5, 5}, {boxLeft - 10, 5}}, false, false},
      {"moved in, then the mouse left the window", {{boxLeft + 5, 5}}, true, false},
      {"no move at all", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so that the hover state left by one case cannot decide the next.
    ZephPluginGDIPopup popup;
    HWND window = popup.Display(L"Title", L"Message", L"");
    ASSERT_NE(window, nullptr);
    // The close box's right edge in window coordinates. In a window 200 wide it is 198, so the box
    // starts at 186 and the move to boxLeft + 5 lands on 191.
    const int right = WindowRect(window).right - WindowRect(window).left - 2;
    for (const Point& p : c.moves) MouseMove(window, right + p.x, p.y);
    if (c.leave) SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    // The click is sent at the window's corner in each case, outside the box. What decides is
    // whether the last move left the mouse over the box, and a mouse that left the window no
    // longer counts.
    MouseUp(window, 0, 0);
    EXPECT_EQ(!IsWindow(window), c.closed);
  }
}

TEST_F(ZephPluginGDIPopupTest, TheCloseBoxClosesAFullyShownPopupToo) {
  ZephPluginGDIPopup popup;
  HWND window = popup.Display(L"Title", L"Message", L"");
  ASSERT_NE(window, nullptr);
  // The mouse must enter before the wait. That keeps the pop-up in place after its hold, so it
  // cannot slide away between the wait and the click.
  MouseMove(window, 1, 1);
  ASSERT_TRUE(PumpUntil([&] { return FullyShown(window); }));
  const int width = WindowRect(window).right - WindowRect(window).left;
  // One pixel inside the box on both axes: the box starts at width - 14 and y = 2, and this point
  // is width - 13 and y = 3.
  MouseMove(window, width - 2 - kCloseWidth + 1, 3);
  UpdateWindow(window);  // painted with the hovered close image
  MouseUp(window, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  // The object outlives its window and shows again.
  HWND again = popup.Display(L"Again", L"Message", L"");
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(IsWindow(again));
}

TEST_F(ZephPluginGDIPopupTest, DestroyingThePopupTakesItsWindowAlong) {
  auto popup = std::make_unique<ZephPluginGDIPopup>();
  HWND window = popup->Display(L"Title", L"Message", L"");
  ASSERT_NE(window, nullptr);
  // Waits for the window to be on screen, so that the object is deleted while the slide-in cycle
  // is running and not before it has begun.
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
  popup.reset();
  EXPECT_FALSE(IsWindow(window));
  // Nothing left behind reaches the deleted object.
  PumpUntil([] { return false; }, 200);
}

TEST_F(ZephPluginGDIPopupTest, EachKindShowsTheSystemIconOfItsKindAndOtherSpellingsNone) {
  HINSTANCE user32 = ZephPluginGDIResource::GetModule(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  std::unique_ptr<Gdiplus::Bitmap> warning(
      ZephPluginGDIBitmap::FromResource(user32, L"ICON:32:32", MAKEINTRESOURCEW(101)));
  FreeLibrary(user32);
  if (!warning) GTEST_SKIP() << "this system's user32.dll has no 32-pixel 32-bit entry in group icon 101";
  // The icon's box with its margins: a 32 by 32 icon gives 56 by 44. The one box serves for all
  // four kinds below, so their icons are expected to have the warning icon's size.
  const Gdiplus::Size iconBox(static_cast<INT>(warning->GetWidth()) + 24,
                              static_cast<INT>(warning->GetHeight()) + 12);
  ZephPluginGDIPopup popup;
  for (const wchar_t* kind : {L"WARNING", L"QUESTION", L"ERROR", L"INFORMATION"}) {
    HWND window = popup.Display(L"T", L"M", kind);
    ASSERT_NE(window, nullptr);
    const Layout expected = ExpectedLayout(L"T", L"M", iconBox);
    EXPECT_EQ(WindowRect(window).bottom - WindowRect(window).top, expected.height);
    EXPECT_EQ(WindowRect(window).right - WindowRect(window).left, expected.width);
  }
  // The kind is matched with its letter case, so the lower-case spelling leaves the icon and its
  // margins out, and the window is laid out as for a pop-up without a kind.
  HWND window = popup.Display(L"T", L"M", L"warning");
  const Layout expected = ExpectedLayout(L"T", L"M");
  EXPECT_EQ(WindowRect(window).right - WindowRect(window).left, expected.width);
}

namespace {

// Takes client coordinates and gives CLR_INVALID where the pixel cannot be read, for example
// outside the visible region. The device context is released on each call, as GetDC requires.
COLORREF WindowPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return pixel;
}

}  // namespace

TEST_F(ZephPluginGDIPopupTest, PaintsGradientOutlineLogoAndTheCloseBoxOnceShownAndEntered) {
  ZephPluginGDIPopup popup;
  HWND window = popup.Display(L"Title", L"Message", L"");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return FullyShown(window); }));
  // Carries out a pending WM_PAINT at once, so the pixels read below come from a finished
  // painting.
  UpdateWindow(window);
  const RECT rect = WindowRect(window);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (WindowPixel(window, 1, 1) == CLR_INVALID) GTEST_SKIP() << "this display cannot read window pixels back";
  struct {
    int x;
    // The middle of the close box: x = width - 2 - 12 + 6 = width - 8 and y = 2 + 5 = 7.
    int y;
  } const closeCentre{width - 2 - kCloseWidth + kCloseWidth / 2, 2 + kCloseHeight / 2};

  // White at the top, the bottom colour (0x5CAA27) at the bottom, the outline.
  const COLORREF top = WindowPixel(window, width / 2, 1);
  EXPECT_GE(GetRValue(top), 0xF0);
  EXPECT_GE(GetBValue(top), 0xF0);
  const COLORREF bottom = WindowPixel(window, width / 2, height - 3);
  // In the bottom colour green is 0xAA, which exceeds the other two parts, 0x5C and 0x27, by 0x4E
  // and 0x83. The margin of 0x30 leaves room for the gradient not having quite reached its end
  // three rows above the bottom.
  EXPECT_GT(GetGValue(bottom), GetRValue(bottom) + 0x30);
  EXPECT_GT(GetGValue(bottom), GetBValue(bottom) + 0x30);
  EXPECT_EQ(WindowPixel(window, 0, height / 2), RGB(0x76, 0x76, 0x76));
  // The logo (cyan), 6 pixels in from the left.
  bool logo = false;
  // Scans the column through the logo's middle, x = 16, because the logo's height within the
  // header depends on the title's measured size.
  for (int y = 0; y < height && !logo; ++y)
    logo = WindowPixel(window, 6 + kLogoWidth / 2, y) == RGB(0, 0xFF, 0xFF);
  EXPECT_TRUE(logo);
  // No close box until the mouse has entered.
  EXPECT_NE(WindowPixel(window, closeCentre.x, closeCentre.y), RGB(0xFF, 0, 0));

  // Once fully shown (a step after it stops rising) and entered.
  MouseMove(window, 1, height - 3);
  // Repaints and reads the pixel on each round, since the box appears a little after the window
  // has reached its final position.
  EXPECT_TRUE(PumpUntil([&] {
    UpdateWindow(window);
    return WindowPixel(window, closeCentre.x, closeCentre.y) == RGB(0xFF, 0, 0);
  })) << "the close box was not drawn";
  // Moving onto the box must swap the images by the next painting, without another step of the
  // animation: the same pixel goes from red to blue.
  MouseMove(window, closeCentre.x, closeCentre.y);
  UpdateWindow(window);
  EXPECT_EQ(WindowPixel(window, closeCentre.x, closeCentre.y), RGB(0, 0, 0xFF));
}

namespace {

std::filesystem::path ThisProgramsFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path();
}

// Runs the pop-up host from `folder` and reads the window size it reports.
std::optional<Layout> HostLayout(const std::filesystem::path& folder) {
  const std::wstring result = (folder / L"layout.txt").wstring();
  // Both paths are quoted so that spaces in them do not split the arguments. CreateProcessW may
  // write into the command line, so it must be given the string's own buffer and not a constant.
  std::wstring command = L"\"" + (folder / L"ZephGDIPopupHost.exe").wstring() + L"\" \"" + result + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process)) {
    return std::nullopt;
  }
  const bool ended = WaitForSingleObject(process.hProcess, kPatienceMs) == WAIT_OBJECT_0;
  // Starts as a failure, so an exit code that cannot be fetched is not mistaken for success. A
  // host still running at the time limit is refused through ended as well.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!ended || code != 0) return std::nullopt;
  Layout layout{};
  FILE* in = _wfopen(result.c_str(), L"r");
  if (!in) return std::nullopt;
  const int read = std::fscanf(in, "%d %d", &layout.width, &layout.height);
  std::fclose(in);
  if (read != 2) return std::nullopt;
  return layout;
}

// The pop-up's window class, once this program's own copy of the library has
// registered it, stays registered under the program's module to the process's
// end, and another copy cannot register its own. A case that needs the class
// unregistered runs in a copy of this program started for it alone. True in
// the program that started the copy, once the copy has ended: the case is then
// done here.
bool RanInAFreshProcess() {
  const wchar_t marker[] = L"ZephPopupCaseCopy";
  // Asked with no buffer, the call returns the size needed, which is 0 when the variable is not
  // set. The copy inherits the variable, so there this returns false and the test body runs.
  if (GetEnvironmentVariableW(marker, nullptr, 0) != 0) return false;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  wchar_t self[MAX_PATH];
  std::wstring command = L"\"" + std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH)) +
                         L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
  // Must be set before the copy starts, since the copy takes over this process's environment at
  // that moment. It is removed again afterwards, or the next test to come here would take this
  // process for a copy.
  SetEnvironmentVariableW(marker, L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &process);
  SetEnvironmentVariableW(marker, nullptr);
  // Stays 1 when the copy cannot be started or does not end in time, so both are reported as a
  // failure below. The function still returns true, and the case then ends here with that failure
  // recorded.
  DWORD code = 1;
  if (started) {
    if (WaitForSingleObject(process.hProcess, kPatienceMs) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  EXPECT_EQ(code, 0u) << "the copy running " << filter << " failed";
  return true;
}

}  // namespace

TEST_F(ZephPluginGDIPopupTest, ImagesComeFromTheLibrarysFolderOrTheOneAboveItsCodeBinFolder) {
  struct Case {
    const char* name;
    const wchar_t* libraryFolder;
    const wchar_t* imageRoot;  // where resources\graphic is put
    bool logoFound;
  };
  // The pattern code\bin is matched with its letter case. When it matches, the images are looked
  // for two folders up; otherwise they are looked for in the library's own folder, as the last two
  // rows show for a plain bin.
  const Case cases[] = {
      {"above code\\bin", L"install\\code\\bin", L"install", true},
      {"code\\bin in other letters is kept", L"install\\Code\\Bin", L"install", false},
      {"next to the library", L"install\\bin", L"install\\bin", true},
      {"not above a plain bin", L"install\\bin", L"install", false},
  };
  const std::filesystem::path built = ThisProgramsFolder();
  const Bytes logo = MakePng(kLogoWidth, kLogoHeight, [](int, int) { return 0xFF00FFFFu; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::filesystem::path library = scratch.path() / c.libraryFolder;
    std::filesystem::create_directories(library);
    // The search starts from the library's own location, so each case copies the host and the
    // library into its folder and runs them as a separate process.
    for (const wchar_t* file : {L"ZephGDIPopupHost.exe", L"ZephPluginGDI.dll"}) {
      ASSERT_TRUE(CopyFileW((built / file).c_str(), (library / file).c_str(), FALSE));
    }
    const std::filesystem::path graphic = scratch.path() / c.imageRoot / L"resources" / L"graphic";
    std::filesystem::create_directories(graphic);
    WriteFile((graphic / L"ZrvPopupIcon.png").wstring(), logo);
    const std::optional<Layout> shown = HostLayout(library);
    ASSERT_TRUE(shown.has_value()) << "the pop-up host failed";
    // Whether the logo was found is read from the size alone: it widens the header by 29 pixels
    // and makes it at least 28 high.
    const Layout expected = ExpectedLayout(L"Title", L"Message", {0, 0}, c.logoFound);
    EXPECT_EQ(shown->width, expected.width);
    EXPECT_EQ(shown->height, expected.height);
  }
}

TEST_F(ZephPluginGDIPopupTest, AnUnloadedCopyOfTheLibraryLeavesNoWindowClassBehind) {
  if (RanInAFreshProcess()) return;
  // Another copy of the library shows a pop-up and is unloaded before this
  // program's own copy shows one; its window class must not stay registered
  // with a window procedure that is gone.
  ScratchFolder scratch;
  // A file at another path is loaded as a module of its own, with its own code and static data,
  // beside the library that this program already uses.
  const std::wstring copyPath = scratch.File(L"ZephGDICopy.dll");
  ASSERT_TRUE(CopyFileW((ThisProgramsFolder() / L"ZephPluginGDI.dll").c_str(), copyPath.c_str(), FALSE));
  HMODULE copy = LoadLibraryW(copyPath.c_str());
  ASSERT_NE(copy, nullptr);
  using Constructor = void (*)(void*);
  using Destructor = void (*)(void*);
  using Show = HWND (*)(void*, const ZephPluginString&, const ZephPluginString&, const ZephPluginString&);
  // The exported members by their names; `this` is the first argument.
  auto entry = [copy](const char* name) { return reinterpret_cast<void*>(GetProcAddress(copy, name)); };
  // These are mangled names of the Itanium C++ ABI, where C1 marks the complete-object constructor
  // and D1 the matching destructor. A change to the class name or to Display's parameters changes
  // them, and the lookup then returns null.
  auto construct = reinterpret_cast<Constructor>(entry("_ZN18ZephPluginGDIPopupC1Ev"));
  auto destroy = reinterpret_cast<Destructor>(entry("_ZN18ZephPluginGDIPopupD1Ev"));
  auto show = reinterpret_cast<Show>(entry("_ZN18ZephPluginGDIPopup7DisplayERK16ZephPluginStringS2_S2_"));
  ASSERT_TRUE(construct && destroy && show);
  // Raw storage, because the object must be built and destroyed by the copy's code. A normal
  // variable would use the constructor and destructor that this program is linked to.
  alignas(ZephPluginGDIPopup) unsigned char storage[sizeof(ZephPluginGDIPopup)];
  construct(storage);
  HWND shownByCopy = show(storage, L"Copy", L"Message", L"");
  EXPECT_NE(shownByCopy, nullptr);
  // The destructor's code lies in the copy, so it has to run before the module is released. It
  // also takes the copy's window away while its window procedure still exists.
  destroy(storage);
  FreeLibrary(copy);

  ZephPluginGDIPopup popup;
  HWND window = popup.Display(L"Own", L"Message", L"");
  ASSERT_NE(window, nullptr) << "the window class could not be registered again";
  // Entering keeps the pop-up up once it has risen. Reaching the full position shows that the
  // class now leads to a window procedure that works.
  MouseMove(window, 1, 1);
  ASSERT_TRUE(PumpUntil([&] { return FullyShown(window); }));
}
