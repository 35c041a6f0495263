/*
 * Keeps GDI+ running for this object's lifetime; a token of zero skips the shutdown.
 */
#include "ZephPluginInfraGDIInitializer.h"

ZephPluginInfraGDIInitializer::ZephPluginInfraGDIInitializer() : m_token(0) {
  Gdiplus::GdiplusStartup(&m_token, &m_input, nullptr);
}

ZephPluginInfraGDIInitializer::~ZephPluginInfraGDIInitializer() {
  if (m_token) Gdiplus::GdiplusShutdown(m_token);
}
