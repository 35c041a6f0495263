#include "VisOpenGLInterop.h"

VisOpenGLInterop& VisOpenGLInterop::operator=(const VisOpenGLInterop&) { return *this; }
VisOpenGLInterop& VisOpenGLInterop::operator=(VisOpenGLInterop&&) { return *this; }

IVisTexturePtr VisOpenGLInterop::CreateTextureFromExternalGLCtx(IVisTextureFormat::Type format,
                                                                uint32_t width, uint32_t height,
                                                                HGLRC context, void* pointer, uint32_t value,
                                                                OpenGLSharing::SyncCallback sync) {
  return VisTextureFactory::CreateTextureFromExternalGLCtx(format, width, height, context, pointer, value,
                                                           sync);
}

VisSyncedCaptureDescription* VisOpenGLInterop::EnablePixelStreaming(QORSupport* support, HGLRC context,
                                                                    unsigned int* targets) {
  return enablePixelStreaming(support, context, targets);
}

void VisOpenGLInterop::DisablePixelStreaming(QORSupport* support, VisSyncedCaptureDescription* stream) {
  disablePixelStreaming(support, stream);
}
