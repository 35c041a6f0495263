// The control drawing itself into a container's device context through
// IViewObject::Draw: exactly the area the device context shows, in every
// mapping mode and world transform, with the picture's orientation readable
// from the pixels. The program runs from a folder of its own, where it puts a
// logo whose corners carry three colours.
#include <gtest/gtest.h>
#include <objbase.h>
#include <ocidl.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZephPluginInfraGDIInitializer.h"
#include "ZephPluginInfraGDIPlus.h"
#include "ZephVordaPixelCanvas.h"
#include "ZephVordaPluginInstance.h"

namespace {

constexpr DWORD kUnpainted = 0x13579B;  // a colour no picture holds
constexpr DWORD kWhite = 0xFFFFFF;

// The logo frame: red top-left, blue top-right, green bottom-left, white
// elsewhere; 30 frames stacked, as the display reads its strip.
constexpr int kLogoWidth = 120, kLogoHeight = 80, kLogoFrames = 30;

bool PngEncoder(CLSID& id) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<unsigned char> storage(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(encoders[i].MimeType) == L"image/png") {
      id = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

std::string Bytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char block[4096];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0) bytes.append(block, read);
  CloseHandle(file);
  return bytes;
}

// Writes the logo strip where the display looks for it, beside the program.
// Written under a name of its own and moved into place, so that programs
// started side by side never read half a file.
bool PutLogo() {
  wchar_t program[MAX_PATH] = {};
  if (!GetModuleFileNameW(nullptr, program, MAX_PATH)) return false;
  std::wstring folder(program);
  folder.resize(folder.rfind(L'\\'));
  for (const wchar_t* part : {L"\\resources", L"\\graphic"}) {
    folder += part;
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  Gdiplus::Bitmap strip(kLogoWidth, kLogoHeight * kLogoFrames, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics graphics(&strip);
    graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
    for (int frame = 0; frame < kLogoFrames; ++frame) {
      const int top = frame * kLogoHeight;
      Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000)), blue(Gdiplus::Color(0xFF0000FF)),
          green(Gdiplus::Color(0xFF00FF00));
      graphics.FillRectangle(&red, 0, top, 40, 30);
      graphics.FillRectangle(&blue, 80, top, 40, 30);
      graphics.FillRectangle(&green, 0, top + 50, 40, 30);
    }
  }
  CLSID png{};
  if (!PngEncoder(png)) return false;
  const std::wstring target = folder + L"\\ZrvAnimatedLogo_30.png";
  const std::wstring mine = target + L"." + std::to_wstring(GetCurrentProcessId());
  if (strip.Save(mine.c_str(), &png, nullptr) != Gdiplus::Ok) return false;
  if (MoveFileExW(mine.c_str(), target.c_str(), 0)) return true;
  // Another program may have put it there and be reading it: the same bytes
  // will do; other bytes are replaced.
  const std::string made = Bytes(mine);
  const bool put = (!made.empty() && made == Bytes(target)) ||
                   MoveFileExW(mine.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  DeleteFileW(mine.c_str());
  return put;
}

// Filled with kUnpainted, so that every pixel a draw touches shows.
class Canvas : public vordatest::PixelCanvas {
 public:
  Canvas(int width, int height) : PixelCanvas(width, height, kUnpainted) {}
};

// How a container sets up its device context before asking for a picture.
struct DeviceState {
  int mapMode = MM_TEXT;
  SIZE windowExtent{1, 1}, viewportExtent{1, 1};  // MM_ANISOTROPIC only
  POINT viewportOrigin{0, 0};
  XFORM world{1, 0, 0, 1, 0, 0};
  void Apply(HDC dc) const {
    SetMapMode(dc, mapMode);
    if (mapMode == MM_ANISOTROPIC) {
      SetWindowExtEx(dc, windowExtent.cx, windowExtent.cy, nullptr);
      SetViewportExtEx(dc, viewportExtent.cx, viewportExtent.cy, nullptr);
    }
    SetViewportOrgEx(dc, viewportOrigin.x, viewportOrigin.y, nullptr);
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, &world);
  }
};

XFORM Turn(double degrees, float dx, float dy) {
  const double a = degrees * 3.14159265358979323846 / 180;
  return {static_cast<FLOAT>(std::cos(a)),
          static_cast<FLOAT>(std::sin(a)),
          static_cast<FLOAT>(-std::sin(a)),
          static_cast<FLOAT>(std::cos(a)),
          dx,
          dy};
}

// The device pixels that the rectangle covers on a device context set up the
// same way, as GDI fills it.
std::vector<bool> Shown(const DeviceState& setup, const RECTL& bounds, int width, int height) {
  Canvas reference(width, height);
  setup.Apply(reference.dc());
  const POINT corners[4] = {{bounds.left, bounds.top},
                            {bounds.right, bounds.top},
                            {bounds.right, bounds.bottom},
                            {bounds.left, bounds.bottom}};
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  const HGDIOBJ brush = SelectObject(reference.dc(), black);
  const HGDIOBJ pen = SelectObject(reference.dc(), GetStockObject(NULL_PEN));
  Polygon(reference.dc(), corners, 4);
  SelectObject(reference.dc(), pen);
  SelectObject(reference.dc(), brush);
  DeleteObject(black);
  std::vector<bool> shown(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) shown[static_cast<size_t>(y) * width + x] = reference.At(x, y) == 0;
  }
  return shown;
}

struct Centroid {
  double x = 0, y = 0;
  int count = 0;
};

// Where the pixels of one of the logo's pure colours lie.
Centroid Find(const Canvas& canvas, DWORD colour) {
  Centroid found;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const DWORD p = canvas.At(x, y);
      bool match = true;
      for (int shift : {0, 8, 16}) {
        const int want = (colour >> shift) & 0xFF, got = (p >> shift) & 0xFF;
        match = match && std::abs(want - got) < 48;
      }
      if (match) {
        found.x += x;
        found.y += y;
        ++found.count;
      }
    }
  }
  if (found.count) {
    found.x /= found.count;
    found.y /= found.count;
  }
  return found;
}

// The cosine of the angle between (dx, dy) and (ex, ey).
double Alignment(double dx, double dy, double ex, double ey) {
  return (dx * ex + dy * ey) / (std::hypot(dx, dy) * std::hypot(ex, ey));
}

class ZephVordaDrawTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ZephPluginInfraGDIInitializer gdiplus;
    s_logo = PutLogo();
  }
  void SetUp() override {
    ASSERT_TRUE(s_logo) << "the logo cannot be written beside the program";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(ZephVordaPluginInstance::Create(IID_IViewObject, reinterpret_cast<void**>(&m_view)), S_OK);
  }
  void TearDown() override {
    if (m_view) {
      EXPECT_EQ(m_view->Release(), 0u);
    }
    m_view = nullptr;
    CoUninitialize();
  }
  // Draws into a 400 by 400 canvas set up as `state`, and checks that exactly
  // the shown area is painted, with the picture's red-to-blue running along
  // `xAxis` and its red-to-green along `yAxis` on the device.
  void CheckPicture(const DeviceState& state, const RECTL& bounds, const double (&xAxis)[2],
                    const double (&yAxis)[2]) {
    Canvas canvas(400, 400);
    state.Apply(canvas.dc());
    ASSERT_EQ(Draw(canvas.dc(), bounds), S_OK);
    const std::vector<bool> shown = Shown(state, bounds, canvas.width(), canvas.height());
    int outside = 0, missed = 0;
    Compare(canvas, shown, outside, missed);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(missed, 0);
    const Centroid red = Find(canvas, 0xFF0000), blue = Find(canvas, 0x0000FF),
                   green = Find(canvas, 0x00FF00);
    ASSERT_GT(red.count, 400);
    ASSERT_GT(blue.count, 400);
    ASSERT_GT(green.count, 400);
    EXPECT_GT(Alignment(blue.x - red.x, blue.y - red.y, xAxis[0], xAxis[1]), 0.98);
    EXPECT_GT(Alignment(green.x - red.x, green.y - red.y, yAxis[0], yAxis[1]), 0.98);
  }
  HRESULT Draw(HDC dc, const RECTL& bounds) {
    return m_view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
  }
  // Pixels painted outside the shown area, and pixels of it left unpainted.
  static void Compare(const Canvas& canvas, const std::vector<bool>& shown, int& outside, int& missed) {
    outside = missed = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const bool painted = canvas.At(x, y) != kUnpainted;
        const bool inside = shown[static_cast<size_t>(y) * canvas.width() + x];
        outside += painted && !inside ? 1 : 0;
        missed += inside && !painted ? 1 : 0;
      }
    }
  }

  static bool s_logo;
  IViewObject* m_view = nullptr;
};
bool ZephVordaDrawTest::s_logo = false;

// A rectangle of 240 by 160 device pixels, whatever the units: the logo sits
// at the middle of its top, at scale 1.
TEST_F(ZephVordaDrawTest, PaintsExactlyTheShownAreaWithThePictureTurnedAsTheWorld) {
  const double r = std::sqrt(0.5);
  const struct {
    const char* what;
    DeviceState state;
    RECTL bounds;
    double xAxis[2], yAxis[2];  // the picture's right and down on the device
  } cases[] = {
      {"untransformed", {}, {80, 120, 320, 280}, {1, 0}, {0, 1}},
      {"turned 45 degrees", {.world = Turn(45, 200, 40)}, {0, 0, 240, 160}, {r, r}, {-r, r}},
      {"turned 90 degrees", {.world = Turn(90, 300, 80)}, {0, 0, 240, 160}, {0, 1}, {-1, 0}},
      {"turned 150 degrees", {.world = Turn(150, 330, 250)}, {0, 0, 240, 160}, {-0.866, 0.5}, {-0.5, -0.866}},
      {"sheared", {.world = {1, 0, 0.5f, 1, 60, 100}}, {0, 0, 240, 160}, {1, 0}, {0.447, 0.894}},
      {"mirrored by the world", {.world = {-1, 0, 0, 1, 360, 100}}, {0, 0, 240, 160}, {-1, 0}, {0, 1}},
      {"turned 30 degrees at half size",
       {.world = {0.433f, 0.25f, -0.25f, 0.433f, 160, 60}},
       {0, 0, 480, 320},
       {0.866, 0.5},
       {-0.5, 0.866}},
      // Mapping modes keep the page upright, y axis up or not.
      {"y axis up",
       {.mapMode = MM_ANISOTROPIC,
        .windowExtent = {1, 1},
        .viewportExtent = {1, -1},
        .viewportOrigin = {0, 400}},
       {80, 100, 320, 260},
       {1, 0},
       {0, 1}},
      {"x axis to the left",
       {.mapMode = MM_ANISOTROPIC,
        .windowExtent = {1, 1},
        .viewportExtent = {-1, 1},
        .viewportOrigin = {400, 0}},
       {80, 100, 320, 260},
       {1, 0},
       {0, 1}},
      {"y axis up, 4 units a pixel, turned 45 degrees",
       {.mapMode = MM_ANISOTROPIC,
        .windowExtent = {4, 4},
        .viewportExtent = {1, -1},
        .viewportOrigin = {0, 400},
        .world = Turn(45, 772.5f, 347.5f)},
       {0, 0, 960, 640},
       {r, -r},
       {r, r}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CheckPicture(c.state, c.bounds, c.xAxis, c.yAxis);
  }
}

// The viewer's frame, when its window shows, is drawn the same way: turned
// with the world, within the shown area only.
TEST_F(ZephVordaDrawTest, ViewerFrameIsPaintedExactlyOverTheTurnedArea) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZephVordaDrawWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"plug-in", WS_POPUP | WS_VISIBLE, 0, 0, 240, 160,
                                nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // The control's identity is its dual interface, the class's first base.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(m_view->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  auto* control = static_cast<ZephVordaPluginInstance*>(static_cast<ZephVordaPluginInterface*>(unknown));
  unknown->Release();
  bool callPrevious = true;
  control->OnMessage(window, ZephPluginInstance::kAttachMessage, 0, 0, callPrevious);
  HWND viewer = CreateWindowExW(0, wc.lpszClassName, L"viewer", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, window,
                                nullptr, wc.hInstance, nullptr);
  ASSERT_NE(viewer, nullptr);
  // The viewer's frame: the logo's colours in its corners, a third of its
  // size each.
  HDC frame = GetDC(viewer);
  const struct {
    RECT area;
    COLORREF colour;
  } parts[] = {{{0, 0, 240, 160}, RGB(255, 255, 255)},
               {{0, 0, 80, 60}, RGB(255, 0, 0)},
               {{160, 0, 240, 60}, RGB(0, 0, 255)},
               {{0, 100, 80, 160}, RGB(0, 255, 0)}};
  for (const auto& part : parts) {
    HBRUSH brush = CreateSolidBrush(part.colour);
    FillRect(frame, &part.area, brush);
    DeleteObject(brush);
  }
  ReleaseDC(viewer, frame);
  const double r = std::sqrt(0.5);
  CheckPicture({.world = Turn(45, 200, 40)}, {0, 0, 240, 160}, {r, r}, {-r, r});
  CheckPicture({.world = {1, 0, 0.5f, 1, 60, 100}}, {0, 0, 240, 160}, {1, 0}, {0.447, 0.894});
  DestroyWindow(viewer);
  DestroyWindow(window);
}

// Zoomed in, the area runs past the device: every pixel the device has is the
// picture's, up to its last row and column, also when one logical unit is
// larger than the whole device.
TEST_F(ZephVordaDrawTest, ZoomedInPaintsEveryPixelTheDeviceShows) {
  const struct {
    const char* what;
    DeviceState setup;
    RECTL bounds;
    RECT painted;  // on a 100 by 100 canvas
  } cases[] = {
      {"world zoom 3", {.world = {3, 0, 0, 3, 0, 0}}, {0, 0, 40, 40}, {0, 0, 100, 100}},
      {"world zoom 7, from the middle", {.world = {7, 0, 0, 7, 0, 0}}, {5, 5, 40, 40}, {35, 35, 100, 100}},
      {"mapping zoom 3",
       {.mapMode = MM_ANISOTROPIC, .windowExtent = {1, 1}, .viewportExtent = {3, 3}},
       {0, 0, 40, 40},
       {0, 0, 100, 100}},
      {"one unit larger than the device", {.world = {250, 0, 0, 250, 0, 0}}, {0, 0, 1, 1}, {0, 0, 100, 100}},
      {"one unit of 400 pixels, y axis up",
       {.mapMode = MM_ANISOTROPIC,
        .windowExtent = {1, 1},
        .viewportExtent = {400, -400},
        .viewportOrigin = {0, 100}},
       {0, 0, 1, 1},
       {0, 0, 100, 100}},
      {"a million pixels a unit",
       {.world = {1e6f, 0, 0, 1e6f, 0, 0}},
       {-1000, -1000, 1000, 1000},
       {0, 0, 100, 100}},
      {"a million pixels a unit, beside the device",
       {.world = {1e6f, 0, 0, 1e6f, 0, 0}},
       {-1000, 1, 1000, 1000},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(100, 100);
    c.setup.Apply(canvas.dc());
    ASSERT_EQ(Draw(canvas.dc(), c.bounds), S_OK);
    int outside = 0, missed = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const bool painted = canvas.At(x, y) != kUnpainted;
        const bool inside =
            x >= c.painted.left && x < c.painted.right && y >= c.painted.top && y < c.painted.bottom;
        outside += painted && !inside ? 1 : 0;
        missed += inside && !painted ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(missed, 0);
  }
}

// An area that covers no device pixel cannot be shown: the answer says so,
// and nothing is painted.
TEST_F(ZephVordaDrawTest, AnAreaSmallerThanAPixelIsAnError) {
  const struct {
    const char* what;
    DeviceState setup;
    RECTL bounds;
  } cases[] = {
      {"a thousandth of a pixel a unit", {.world = {0.001f, 0, 0, 0.001f, 10, 10}}, {0, 0, 100, 100}},
      {"flattened by the mapping",
       {.mapMode = MM_ANISOTROPIC, .windowExtent = {10000, 1}, .viewportExtent = {1, 1}},
       {0, 0, 2000, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(100, 100);
    c.setup.Apply(canvas.dc());
    EXPECT_EQ(Draw(canvas.dc(), c.bounds), VIEW_E_DRAW);
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) painted += canvas.At(x, y) != kUnpainted ? 1 : 0;
    }
    EXPECT_EQ(painted, 0);
  }
}

// The container's own clip still holds inside a turned area.
TEST_F(ZephVordaDrawTest, TurnedAreaKeepsTheContainersClip) {
  Canvas canvas(400, 400);
  const DeviceState setup{.world = Turn(45, 200, 40)};
  const RECTL bounds{0, 0, 240, 160};
  IntersectClipRect(canvas.dc(), 0, 0, 200, 400);
  setup.Apply(canvas.dc());
  RECT before{}, after{};
  const int kind = GetClipBox(canvas.dc(), &before);
  ASSERT_EQ(Draw(canvas.dc(), bounds), S_OK);
  std::vector<bool> shown = Shown(setup, bounds, canvas.width(), canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 200; x < canvas.width(); ++x) shown[static_cast<size_t>(y) * canvas.width() + x] = false;
  }
  int outside = 0, missed = 0;
  Compare(canvas, shown, outside, missed);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(missed, 0);
  // The device context is handed back as it came.
  XFORM world{};
  ASSERT_TRUE(GetWorldTransform(canvas.dc(), &world));
  EXPECT_FLOAT_EQ(world.eM12, setup.world.eM12);
  EXPECT_EQ(GetClipBox(canvas.dc(), &after), kind);
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
