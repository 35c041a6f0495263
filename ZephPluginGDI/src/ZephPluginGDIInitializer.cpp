#include "ZephPluginGDIInitializer.h"

ZephPluginGDIInitializer::ZephPluginGDIInitializer() : m_input(), m_token(0) {
  Gdiplus::GdiplusStartup(&m_token, &m_input, nullptr);
}

ZephPluginGDIInitializer::~ZephPluginGDIInitializer() {
  // A failed start handed out no token to shut down with.
  if (m_token) Gdiplus::GdiplusShutdown(m_token);
}
