#include "ZephPluginWindow.h"

namespace {
constexpr wchar_t kClassName[] = L"ZephPluginWindow";
constexpr wchar_t kObjectProperty[] = L"ZephPluginWindow";

// The module this code is linked into (the DLL, or a host that compiles the
// library in): the window class belongs to it.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Registered once per process by the first window object, unregistered when the
// library unloads.
struct WindowClass {
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  ATOM atom = 0;
  ~WindowClass() {
    if (atom) UnregisterClassW(kClassName, ThisModule());
  }
};
WindowClass g_windowClass;

BOOL CALLBACK RegisterWindowClass(PINIT_ONCE, PVOID windowProc, PVOID*) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(windowProc);
  windowClass.hInstance = ThisModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kClassName;
  g_windowClass.atom = RegisterClassExW(&windowClass);
  return TRUE;  // one attempt, as the class is registered once
}
}  // namespace

ZephPluginWindow::ZephPluginWindow()
    : m_window(nullptr), m_track{}, m_delegate(nullptr), m_delegateData(nullptr) {
  m_track.cbSize = sizeof m_track;
  m_track.dwFlags = TME_LEAVE;
  m_track.hwndTrack = nullptr;
  m_track.dwHoverTime = 0;
  InitOnceExecuteOnce(&g_windowClass.once, &RegisterWindowClass,
                      reinterpret_cast<PVOID>(&ZephPluginWindow::WindowProc), nullptr);
}

ZephPluginWindow::~ZephPluginWindow() {
  // The delegate goes first: its data may already be gone, and destroying the
  // window still sends messages.
  m_delegate = nullptr;
  m_delegateData = nullptr;
  Destroy();
}

HWND ZephPluginWindow::Create(const ZephPluginString& title, unsigned flags, int x, int y, unsigned width,
                              unsigned height) {
  if (m_window) return m_window;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  DWORD exStyle = WS_EX_NOPARENTNOTIFY;
  if (flags & kPopup) {
    style = WS_POPUP | WS_VISIBLE;
    exStyle = WS_EX_TOOLWINDOW;
  }
  if (flags & kLayered) exStyle |= WS_EX_LAYERED;
  HWND window =
      CreateWindowExW(exStyle, kClassName, title.GetWideCharPtr(), style, x, y, static_cast<int>(width),
                      static_cast<int>(height), /*hWndParent=*/nullptr, /*hMenu=*/nullptr, ThisModule(),
                      /*lpParam=*/this);
  if (!window) return nullptr;
  m_window = window;
  if (flags & kTopmost) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (flags & kLayered) SetLayeredWindowAttributes(window, /*crKey=*/0, /*bAlpha=*/0, LWA_ALPHA);
  m_track.hwndTrack = window;
  return window;
}

void ZephPluginWindow::Delegate(DelegateFn fn, void* data) {
  m_delegate = fn;
  m_delegateData = data;
}

long long ZephPluginWindow::OnMessage(HWND window, unsigned message, unsigned long long wParam,
                                      long long lParam, bool& callDefault) {
  callDefault = true;
  if (!m_delegate) return 0;
  return m_delegate(m_delegateData, window, message, wParam, lParam, callDefault);
}

void ZephPluginWindow::Destroy() {
  if (!m_window) return;
  HWND window = m_window;
  m_window = nullptr;
  DestroyWindow(window);
}

int ZephPluginWindow::RunLoop() {
  MSG message{};
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return -1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void ZephPluginWindow::ExitLoop(int code) { PostQuitMessage(code); }

void ZephPluginWindow::SetTransparencyLevel(float level) {
  // Written so that a NaN level is refused too.
  if (!m_window || !(level >= 0.0f && level <= 1.0f)) return;
  if (!(GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_LAYERED)) return;
  SetLayeredWindowAttributes(m_window, /*crKey=*/0, static_cast<BYTE>(static_cast<int>(level * 255.0f)),
                             LWA_ALPHA);
}

void ZephPluginWindow::Update() {
  if (m_window) InvalidateRect(m_window, /*lpRect=*/nullptr, /*bErase=*/FALSE);
}

LRESULT CALLBACK ZephPluginWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create && create->lpCreateParams) SetPropW(window, kObjectProperty, create->lpCreateParams);
  }
  auto* object = static_cast<ZephPluginWindow*>(GetPropW(window, kObjectProperty));
  bool callDefault = true;
  LRESULT result = 0;
  if (object) {
    try {
      result = object->OnMessage(window, message, wParam, lParam, callDefault);
    } catch (...) {
      // Nothing may unwind through the system's message dispatch.
      callDefault = true;
    }
    if (message == WM_MOUSEMOVE) {
      TrackMouseEvent(&object->m_track);
      return callDefault ? DefWindowProcW(window, message, wParam, lParam) : result;
    }
  }
  if (message == WM_DESTROY) {
    RemovePropW(window, kObjectProperty);
    // A window destroyed from outside leaves no stale handle in its object.
    if (object && object->m_window == window) object->m_window = nullptr;
  }
  return callDefault ? DefWindowProcW(window, message, wParam, lParam) : result;
}
