/*
 * Passes texture creation and pixel streaming for an outside OpenGL context on to the kernel.
 * Creation checks the sides first, and an exception from creating a texture or starting a stream
 * ends here as an empty or null result. A stream that was started is handed back to
 * DisablePixelStreaming with its support.
 */
#include "VisOpenGLInterop.h"

#include "VisTextureSizeLimit.h"

VisOpenGLInterop& VisOpenGLInterop::operator=(const VisOpenGLInterop&) { return *this; }
VisOpenGLInterop& VisOpenGLInterop::operator=(VisOpenGLInterop&&) { return *this; }

IVisTexturePtr VisOpenGLInterop::CreateTextureFromExternalGLCtx(IVisTextureFormat::Type format,
                                                                uint32_t width, uint32_t height,
                                                                HGLRC context, void* pointer, uint32_t value,
                                                                OpenGLSharing::SyncCallback sync) {
  // Decided before the kernel is called: 16385 x 1 ends here, while 16384 x 16384 and a zero side
  // go on.
  if (!qorinner::SizeWithinLimit(width, height)) return IVisTexturePtr();
  try {
    return VisTextureFactory::CreateTextureFromExternalGLCtx(format, width, height, context, pointer, value,
                                                             sync);
  } catch (...) {
    return IVisTexturePtr();
  }
}

VisSyncedCaptureDescription* VisOpenGLInterop::EnablePixelStreaming(QORSupport* support, HGLRC context,
                                                                    unsigned int* targets) {
  try {
    // The small first letter selects the kernel's free function; with a capital the method would
    // call itself.
    return enablePixelStreaming(support, context, targets);
  } catch (...) {
    return nullptr;
  }
}

void VisOpenGLInterop::DisablePixelStreaming(QORSupport* support, VisSyncedCaptureDescription* stream) {
  disablePixelStreaming(support, stream);
}
