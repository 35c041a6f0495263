// ZephPluginWindow and ZephPluginProperties through the DLL's exports, read
// back with the plain Win32 API: the window class, the styles of each flag,
// layered transparency, message handler results and the window's lifetime.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZephPluginProperties.h"
#include "ZephPluginWindow.h"
#include "ZephTestSupport.h"

namespace {

HMODULE LibraryModule() { return GetModuleHandleW(L"ZephPluginSystem.dll"); }

std::vector<HWND> WindowsOfClassOnThisThread() {
  std::vector<HWND> found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"ZephPluginWindow")
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool Alpha(HWND window, BYTE& alpha) {
  COLORREF key = 0;
  DWORD flags = 0;
  alpha = 0;
  return GetLayeredWindowAttributes(window, &key, &alpha, &flags) && (flags & LWA_ALPHA);
}

TEST(ZephPluginWindow, ClassIsRegisteredByTheFirstObject) {
  ZephPluginWindow window;
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(LibraryModule(), L"ZephPluginWindow", &info));
  EXPECT_EQ(info.style & (CS_HREDRAW | CS_VREDRAW), static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(info.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(info.hCursor, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(info.hIcon, nullptr);
  EXPECT_EQ(info.lpszMenuName, nullptr);
  ZephPluginWindow second;  // registers nothing more and still works
  EXPECT_NE(second.Create(L"second", 0, 0, 0, 50, 50), nullptr);
}

TEST(ZephPluginWindow, CreateTwiceGivesOneWindow) {
  ZephPluginWindow window;
  HWND first = window.Create(L"Viewer", 0, 10, 20, 200, 100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(window.Create(L"Other", 1, 0, 0, 5, 5), first);
  EXPECT_EQ(WindowsOfClassOnThisThread().size(), 1u);
  wchar_t title[32] = {};
  GetWindowTextW(first, title, 32);
  EXPECT_STREQ(title, L"Viewer");
  // The window's property points to its object.
  EXPECT_EQ(GetPropW(first, L"ZephPluginWindow"), &window);
}

TEST(ZephPluginWindow, FlagsGiveStyles) {
  struct Row {
    unsigned flags;
    LONG_PTR style;
    LONG_PTR exStyle;   // bits that must be set
    LONG_PTR exAbsent;  // bits that must be clear
  };
  const Row rows[] = {
      {0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_NOPARENTNOTIFY,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED},
      {1, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, WS_EX_TOPMOST | WS_EX_LAYERED},
      {2, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOPMOST, WS_EX_LAYERED},
      {4, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_LAYERED, WS_EX_TOPMOST},
      {7, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    ZephPluginWindow window;
    HWND handle = window.Create(L"flags", row.flags, 0, 0, 120, 80);
    ASSERT_NE(handle, nullptr);
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    EXPECT_EQ(style & row.style, row.style);
    EXPECT_EQ(style & WS_POPUP, row.style & WS_POPUP);
    EXPECT_EQ(exStyle & row.exStyle, row.exStyle);
    EXPECT_EQ(exStyle & row.exAbsent, 0);
    EXPECT_EQ(GetParent(handle), nullptr);
    BYTE alpha = 255;
    if (row.flags & 4) {
      ASSERT_TRUE(Alpha(handle, alpha));
      EXPECT_EQ(alpha, 0);  // starts fully transparent
    }
  }
}

TEST(ZephPluginWindow, TransparencyLevelOnLayeredWindow) {
  ZephPluginWindow window;
  HWND handle = window.Create(L"layered", 4, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  struct Row {
    float level;
    BYTE expected;  // alpha read back afterwards
  };
  const Row rows[] = {
      {0.5f, 127}, {1.5f, 127}, {-0.1f, 127}, {std::numeric_limits<float>::quiet_NaN(), 127},
      {1.0f, 255}, {0.0f, 0},   {0.2f, 51},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    window.SetTransparencyLevel(row.level);
    BYTE alpha = 0;
    ASSERT_TRUE(Alpha(handle, alpha));
    EXPECT_EQ(alpha, row.expected);
  }
}

TEST(ZephPluginWindow, TransparencyLevelIgnoredWithoutLayeredStyle) {
  ZephPluginWindow window;
  HWND handle = window.Create(L"plain", 0, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  window.SetTransparencyLevel(0.5f);
  EXPECT_EQ(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  BYTE alpha = 0;
  EXPECT_FALSE(Alpha(handle, alpha));

  ZephPluginWindow notCreated;
  notCreated.SetTransparencyLevel(0.5f);  // no window: nothing happens
}

struct DelegateProbe {
  bool callDefault = true;
  long long result = 0;
  UINT lastMessage = 0;
  WPARAM lastWParam = 0;
  LPARAM lastLParam = 0;
  HWND lastWindow = nullptr;
  void* data = nullptr;
};

long long Handler(void* data, HWND window, unsigned message, unsigned long long wParam, long long lParam,
                  bool& callDefault) {
  auto* probe = static_cast<DelegateProbe*>(data);
  if (message < WM_USER && message != WM_GETTEXTLENGTH) return 0;
  EXPECT_TRUE(callDefault);  // set beforehand
  probe->lastMessage = message;
  probe->lastWParam = static_cast<WPARAM>(wParam);
  probe->lastLParam = static_cast<LPARAM>(lParam);
  probe->lastWindow = window;
  probe->data = data;
  callDefault = probe->callDefault;
  return probe->result;
}

TEST(ZephPluginWindow, HandlerResults) {
  ZephPluginWindow window;
  DelegateProbe probe;
  window.Delegate(&Handler, &probe);
  HWND handle = window.Create(L"title", 0, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  struct Row {
    const char* name;
    UINT message;
    bool callDefault;
    long long result;
    LRESULT expected;
  };
  const Row rows[] = {
      {"own result", WM_USER + 1, false, 42, 42},
      {"negative own result", WM_USER + 2, false, -3, -3},
      {"default processing for user message", WM_USER + 1, true, 42, 0},
      {"default text length", WM_GETTEXTLENGTH, true, 99, 5},
      {"own text length", WM_GETTEXTLENGTH, false, 7, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    probe.callDefault = row.callDefault;
    probe.result = row.result;
    EXPECT_EQ(SendMessageW(handle, row.message, 11, 22), row.expected);
    EXPECT_EQ(probe.lastMessage, row.message);
    EXPECT_EQ(probe.lastWParam, 11u);
    EXPECT_EQ(probe.lastLParam, 22);
    EXPECT_EQ(probe.lastWindow, handle);
    EXPECT_EQ(probe.data, &probe);
  }
}

class OwnHandler : public ZephPluginWindow {
 public:
  std::vector<UINT> seen;
  long long OnMessage(HWND window, unsigned message, unsigned long long wParam, long long lParam,
                      bool& callDefault) override {
    seen.push_back(message);
    if (message == WM_USER + 5) {
      callDefault = false;
      return static_cast<long long>(wParam) + lParam;
    }
    return ZephPluginWindow::OnMessage(window, message, wParam, lParam, callDefault);
  }
};

TEST(ZephPluginWindow, OverriddenHandlerSeesCreateAndAnswers) {
  OwnHandler window;
  HWND handle = window.Create(L"own", 0, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(std::find(window.seen.begin(), window.seen.end(), static_cast<UINT>(WM_CREATE)),
            window.seen.end());
  EXPECT_EQ(SendMessageW(handle, WM_USER + 5, 40, 2), 42);
  // Without a delegate the default handler lets the default processing answer.
  EXPECT_EQ(SendMessageW(handle, WM_USER + 6, 40, 2), 0);
}

TEST(ZephPluginWindow, DestroyAndDestructorRemoveTheWindow) {
  HWND handle = nullptr;
  {
    ZephPluginWindow window;
    handle = window.Create(L"short", 0, 0, 0, 100, 100);
    ASSERT_NE(handle, nullptr);
    window.Destroy();
    EXPECT_FALSE(IsWindow(handle));
    HWND again = window.Create(L"again", 0, 0, 0, 100, 100);  // a new one after Destroy
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(IsWindow(again));
    handle = again;
  }
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(WindowsOfClassOnThisThread().empty());
}

TEST(ZephPluginWindow, WindowDestroyedFromOutsideLeavesNoStaleHandle) {
  ZephPluginWindow window;
  HWND first = window.Create(L"outside", 0, 0, 0, 100, 100);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(DestroyWindow(first));
  EXPECT_EQ(GetPropW(first, L"ZephPluginWindow"), nullptr);
  HWND second = window.Create(L"outside", 0, 0, 0, 100, 100);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(IsWindow(second));
  EXPECT_EQ(WindowsOfClassOnThisThread().size(), 1u);
}

long long QuitOnUserMessage(void* data, HWND, unsigned message, unsigned long long wParam, long long,
                            bool& callDefault) {
  if (message != WM_USER + 9) return 0;
  static_cast<ZephPluginWindow*>(data)->ExitLoop(static_cast<int>(wParam));
  callDefault = false;
  return 0;
}

TEST(ZephPluginWindow, RunLoopEndsWithTheExitCode) {
  ZephPluginWindow window;
  window.Delegate(&QuitOnUserMessage, &window);
  HWND handle = window.Create(L"loop", 0, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(PostMessageW(handle, WM_USER + 9, 5, 0));
  EXPECT_EQ(window.RunLoop(), 5);
}

TEST(ZephPluginWindow, MouseMoveRequestsLeaveTracking) {
  ZephPluginWindow window;
  HWND handle = window.Create(L"mouse", 1, 0, 0, 50, 50);
  ASSERT_NE(handle, nullptr);
  SetCursorPos(20, 20);  // over the window, so the tracking stays in place
  SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  TRACKMOUSEEVENT query{};
  query.cbSize = sizeof query;
  query.dwFlags = TME_QUERY;
  ASSERT_TRUE(TrackMouseEvent(&query));
  EXPECT_EQ(query.hwndTrack, handle);
  EXPECT_TRUE(query.dwFlags & TME_LEAVE);
}

TEST(ZephPluginWindow, UpdateInvalidatesTheClientArea) {
  ZephPluginWindow window;
  HWND handle = window.Create(L"paint", 1, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  ValidateRect(handle, nullptr);
  RECT dirty{};
  EXPECT_FALSE(GetUpdateRect(handle, &dirty, FALSE));
  window.Update();
  ASSERT_TRUE(GetUpdateRect(handle, &dirty, FALSE));
  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_TRUE(EqualRect(&dirty, &client));
}

TEST(ZephPluginProperties, SetGetRemove) {
  ZephPluginWindow window;
  HWND handle = window.Create(L"props", 0, 0, 0, 100, 100);
  ASSERT_NE(handle, nullptr);
  int value = 0;
  EXPECT_EQ(ZephPluginProperties::Get(handle, L"Custom"), nullptr);
  ZephPluginProperties::Set(handle, L"Custom", &value);
  EXPECT_EQ(ZephPluginProperties::Get(handle, L"Custom"), &value);
  EXPECT_EQ(GetPropW(handle, L"Custom"), &value);  // a plain window property
  EXPECT_EQ(ZephPluginProperties::Remove(handle, L"Custom"), &value);
  EXPECT_EQ(ZephPluginProperties::Get(handle, L"Custom"), nullptr);
  EXPECT_EQ(ZephPluginProperties::Remove(handle, L"Custom"), nullptr);
}

TEST(ZephPluginProperties, NullWindow) {
  int value = 0;
  EXPECT_EQ(ZephPluginProperties::Get(nullptr, L"Custom"), nullptr);
  ZephPluginProperties::Set(nullptr, L"Custom", &value);
  EXPECT_EQ(ZephPluginProperties::Remove(nullptr, L"Custom"), nullptr);
}

}  // namespace
