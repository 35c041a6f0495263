/*
 * Measures and draws text in one font and colour through GDI+, either on unbroken lines or wrapped
 * into a box. Each drawing method uses the same layout settings as its measuring counterpart, so
 * callers can measure first, reserve the space and draw later. If the font could not be made,
 * measuring returns zero sizes and drawing does nothing.
 */
#include "ZephPluginGDITextRenderer.h"

#include "ZephPluginGDIUnique.h"

namespace {

// The full metrics record, padded border width included.
constexpr UINT kNonClientMetricsSize = 504;
// Windows checks the size passed with the record, so a build with a different structure layout
// stops here.
static_assert(sizeof(NONCLIENTMETRICSW) == kNonClientMetricsSize);

// Wrapped at word breaks, whole lines only.
constexpr INT kWrappedFlags = Gdiplus::StringFormatFlagsLineLimit;

}  // namespace

ZephPluginGDITextRenderer::ZephPluginGDITextRenderer(const wchar_t* family, int size,
                                                     Gdiplus::FontStyle style, const Gdiplus::Color& color)
    : m_font(nullptr), m_color(color.GetValue()) {
  // Declared outside the branch because family may point into it until the font family has been
  // created.
  NONCLIENTMETRICSW metrics{};
  if (!family) {
    metrics.cbSize = kNonClientMetricsSize;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0)) return;
    family = metrics.lfStatusFont.lfFaceName;
  }
  Gdiplus::FontFamily fontFamily(family);
  if (fontFamily.GetLastStatus() != Gdiplus::Ok) return;
  // The size is in pixels, so it does not change with the screen's resolution setting.
  Gdiplus::Font* font =
      new Gdiplus::Font(&fontFamily, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel);
  if (font && font->GetLastStatus() != Gdiplus::Ok) {
    delete font;
    font = nullptr;
  }
  m_font = font;
}

ZephPluginGDITextRenderer::~ZephPluginGDITextRenderer() { delete m_font; }

Gdiplus::Size ZephPluginGDITextRenderer::GetSize(const ZephPluginString& text) {
  if (!m_font) return Gdiplus::Size(0, 0);
  // An empty text still has the height of a line.
  const ZephPluginString measured = text.IsEmpty() ? ZephPluginString(L".") : text;
  // A display context allows measuring before any window exists. It is declared before the
  // Graphics object, which is therefore destroyed first.
  ZephPluginGDIUniqueDC display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display.valid()) return Gdiplus::Size(0, 0);
  Gdiplus::Graphics graphics(display.get());
  // A layout of zero size sets no limit, so the text is not wrapped.
  const Gdiplus::RectF layout(0, 0, 0, 0);
  Gdiplus::RectF box;
  if (graphics.MeasureString(measured.GetWideCharPtr(), measured.GetLength(), m_font, layout,
                             static_cast<const Gdiplus::StringFormat*>(nullptr), &box) != Gdiplus::Ok) {
    return Gdiplus::Size(0, 0);
  }
  // Fractions are dropped: a width of 41.8 becomes 41.
  return Gdiplus::Size(static_cast<INT>(box.Width), static_cast<INT>(box.Height));
}

void ZephPluginGDITextRenderer::Render(const ZephPluginString& text, Gdiplus::Graphics* graphics, int x,
                                       int y) {
  if (!graphics || !m_font) return;
  Gdiplus::SolidBrush brush{Gdiplus::Color(m_color)};
  // The point is the top left corner; the zero size means no wrapping or clipping, as in GetSize.
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), 0, 0);
  graphics->DrawString(text.GetWideCharPtr(), text.GetLength(), m_font, layout,
                       static_cast<const Gdiplus::StringFormat*>(nullptr), &brush);
}

Gdiplus::Size ZephPluginGDITextRenderer::GetWrappedSize(const ZephPluginString& text, int width, int height,
                                                        int& fitted) {
  // Cleared first, so that every failure reports that no characters fitted.
  fitted = 0;
  if (!m_font || width <= 0 || height <= 0) return Gdiplus::Size(0, 0);
  const ZephPluginString measured = text.IsEmpty() ? ZephPluginString(L".") : text;
  ZephPluginGDIUniqueDC display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  if (!display.valid()) return Gdiplus::Size(0, 0);
  Gdiplus::Graphics graphics(display.get());
  Gdiplus::StringFormat format(kWrappedFlags);
  const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
  Gdiplus::RectF box;
  INT codepoints = 0;
  INT lines = 0;
  if (graphics.MeasureString(measured.GetWideCharPtr(), measured.GetLength(), m_font, layout, &format, &box,
                             &codepoints, &lines) != Gdiplus::Ok) {
    return Gdiplus::Size(0, 0);
  }
  // For an empty text the dot was measured, and its one character must not be counted.
  fitted = text.IsEmpty() ? 0 : codepoints;
  return Gdiplus::Size(static_cast<INT>(box.Width), static_cast<INT>(box.Height));
}

void ZephPluginGDITextRenderer::RenderWrapped(const ZephPluginString& text, Gdiplus::Graphics* graphics,
                                              int x, int y, int width, int height) {
  if (!graphics || !m_font) return;
  Gdiplus::SolidBrush brush{Gdiplus::Color(m_color)};
  // The flags must match those in GetWrappedSize, or the lines could break differently from what
  // was measured.
  Gdiplus::StringFormat format(kWrappedFlags);
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                              static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
  graphics->DrawString(text.GetWideCharPtr(), text.GetLength(), m_font, layout, &format, &brush);
}
