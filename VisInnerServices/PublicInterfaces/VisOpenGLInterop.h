// Engine textures over an outside OpenGL context's textures, and the pixel
// streams of a support to such a context.
#pragma once

#include <cstdint>

#include "QORSupport.h"
#include "QORVisTexture.h"
#include "VisInnerServicesExport.h"
#include "vSupport.h"

class VIS_INNER_SERVICES_API VisOpenGLInterop {
 public:
  VisOpenGLInterop() = default;
  VisOpenGLInterop(const VisOpenGLInterop&) = default;
  // Nothing to assign: both give the object itself.
  VisOpenGLInterop& operator=(const VisOpenGLInterop&);
  VisOpenGLInterop& operator=(VisOpenGLInterop&&);

  // The kernel's texture; the arguments reach it unchanged. Empty when it
  // makes none, for a width or height above kVisMaxTextureSide (16384
  // pixels), or when memory runs out.
  static IVisTexturePtr CreateTextureFromExternalGLCtx(IVisTextureFormat::Type format, uint32_t width,
                                                       uint32_t height, HGLRC context, void* pointer,
                                                       uint32_t value, OpenGLSharing::SyncCallback sync);
  // The support owns the stream; null when the kernel starts none or memory
  // runs out.
  static VisSyncedCaptureDescription* EnablePixelStreaming(QORSupport* support, HGLRC context,
                                                           unsigned int* targets);
  static void DisablePixelStreaming(QORSupport* support, VisSyncedCaptureDescription* stream);
};
