/*
 * Measures and draws black text in a single GDI+ font that the object owns. Measurement and
 * drawing come in pairs with the same layout rules: Measure goes with Render, MeasureWrapped with
 * RenderWrapped, and sizes from one pair do not hold for the other. If the font cannot be made,
 * m_font stays null, both measuring methods give zeros and drawing does nothing.
 */
#include "ZephPluginInfraTextRenderer.h"

#include "ZephPluginInfraDrawing.h"

namespace {
// The full metrics record, padded border width included.
constexpr UINT kNonClientMetricsSize = 504;
// Stops the build if the headers declare the record with another size, because the same number is
// passed to Windows as cbSize.
static_assert(sizeof(NONCLIENTMETRICSW) == kNonClientMetricsSize);

// Wrapped at word breaks, whole lines only: a line that does not fit the box
// is not shown at all.
constexpr INT kWrappedFlags = Gdiplus::StringFormatFlagsLineLimit;
}  // namespace

ZephPluginInfraTextRenderer::ZephPluginInfraTextRenderer(const ZephPluginString& family, int size, bool bold)
    : m_font(nullptr) {
  // Declared outside the branch because face may point into it until the font family is built.
  NONCLIENTMETRICSW metrics{};
  const wchar_t* face = family.GetWideCharPtr();
  if (family.IsEmpty()) {
    metrics.cbSize = kNonClientMetricsSize;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0)) return;
    // Only the face name comes from the system's status font; size and weight remain the caller's.
    face = metrics.lfStatusFont.lfFaceName;
  }
  Gdiplus::FontFamily fontFamily(face);
  if (fontFamily.GetLastStatus() != Gdiplus::Ok) return;
  // UnitPixel makes the size a pixel count, independent of the display's DPI.
  auto* font =
      new Gdiplus::Font(&fontFamily, static_cast<Gdiplus::REAL>(size),
                        bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // A font in a failed state is dropped, so the other methods need to test only for null.
  if (font && font->GetLastStatus() != Gdiplus::Ok) {
    delete font;
    font = nullptr;
  }
  m_font = font;
}

ZephPluginInfraTextRenderer::~ZephPluginInfraTextRenderer() { delete m_font; }

void ZephPluginInfraTextRenderer::Measure(const ZephPluginString& text, int& width, int& height) {
  width = 0;
  height = 0;
  if (!m_font) return;
  // Empty text is measured as a dot, so it still has the height of a line.
  const ZephPluginString measured = text.IsEmpty() ? ZephPluginString(L".") : text;
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return;
  {
    // The inner block destroys the Graphics before DeleteDC releases the device context it draws
    // on.
    Gdiplus::Graphics graphics(display);
    // A layout of zero size sets no limit, so the text is neither wrapped nor cut.
    const Gdiplus::RectF layout(0, 0, 0, 0);
    Gdiplus::RectF box;
    if (graphics.MeasureString(measured.GetWideCharPtr(), measured.GetLength(), m_font, layout,
                               static_cast<const Gdiplus::StringFormat*>(nullptr), &box) == Gdiplus::Ok) {
      // Fractions are dropped: 57.8 becomes 57.
      width = static_cast<int>(box.Width);
      height = static_cast<int>(box.Height);
    }
  }
  DeleteDC(display);
}

void ZephPluginInfraTextRenderer::Render(const ZephPluginString& text, ZephPluginInfraDrawing& surface, int x,
                                         int y) {
  Gdiplus::Graphics* graphics = surface.GetGraphics();
  if (!graphics || !m_font) return;
  Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF000000)};
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), 0, 0);
  graphics->DrawString(text.GetWideCharPtr(), text.GetLength(), m_font, layout,
                       static_cast<const Gdiplus::StringFormat*>(nullptr), &brush);
}

void ZephPluginInfraTextRenderer::MeasureWrapped(const ZephPluginString& text, int width, int height,
                                                 int& measuredWidth, int& measuredHeight, int& fitted) {
  measuredWidth = 0;
  measuredHeight = 0;
  fitted = 0;
  // Zero has to be refused here, since GDI+ would take it as no limit instead of no room.
  if (!m_font || width <= 0 || height <= 0) return;
  const ZephPluginString measured = text.IsEmpty() ? ZephPluginString(L".") : text;
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return;
  {
    Gdiplus::Graphics graphics(display);
    Gdiplus::StringFormat format(kWrappedFlags);
    const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
    Gdiplus::RectF box;
    INT codepoints = 0;
    INT lines = 0;
    if (graphics.MeasureString(measured.GetWideCharPtr(), measured.GetLength(), m_font, layout, &format, &box,
                               &codepoints, &lines) == Gdiplus::Ok) {
      measuredWidth = static_cast<int>(box.Width);
      measuredHeight = static_cast<int>(box.Height);
      // The number of characters that fit the box; less than the text's length means that the end
      // is cut off. The dot standing in for empty text is not counted.
      fitted = text.IsEmpty() ? 0 : codepoints;
    }
  }
  DeleteDC(display);
}

void ZephPluginInfraTextRenderer::RenderWrapped(const ZephPluginString& text, ZephPluginInfraDrawing& surface,
                                                int x, int y, int width, int height) {
  Gdiplus::Graphics* graphics = surface.GetGraphics();
  if (!graphics || !m_font) return;
  Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF000000)};
  // These must be the flags used in MeasureWrapped, or the lines shown would differ from those
  // measured.
  Gdiplus::StringFormat format(kWrappedFlags);
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                              static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
  graphics->DrawString(text.GetWideCharPtr(), text.GetLength(), m_font, layout, &format, &brush);
}

int ZephPluginInfraTextRenderer::LineHeight() {
  int width = 0, height = 0;
  Measure(ZephPluginString(L"."), width, height);
  // At least 1, even without a font, so callers never get a line height of zero.
  return height > 0 ? height : 1;
}
