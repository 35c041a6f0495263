// The kernel's side of a rendering support: sprite state and the pixel
// streams that copy its frames to outside OpenGL contexts.
#pragma once

#include <memory>
#include <vector>

#include "QORVisualizationExport.h"
#include "VisTextureInterop.h"

class QORSupport;

// One pixel stream of a support to an outside OpenGL context.
class QOR_VIS_API VisSyncedCaptureDescription {
 public:
  VisSyncedCaptureDescription(QORSupport* support, HGLRC context, unsigned int* targets)
      : support_(support), context_(context), targets_(targets) {}
  QORSupport* GetSupport() const { return support_; }
  HGLRC GetContext() const { return context_; }
  // The caller's texture names the frames go to; not owned.
  unsigned int* GetTargets() const { return targets_; }

 private:
  QORSupport* support_;
  HGLRC context_;
  unsigned int* targets_;
};

class QOR_VIS_API vSupport {
 public:
  vSupport();
  ~vSupport();
  vSupport(const vSupport&) = delete;
  vSupport& operator=(const vSupport&) = delete;

  // Non-zero keeps the support's sprites off.
  void ForceSpritesDeactivation(int force) { spritesOff_ = force; }
  int GetForcedSpritesDeactivation() const { return spritesOff_; }

  const std::vector<std::unique_ptr<VisSyncedCaptureDescription>>& GetPixelStreams() const {
    return streams_;
  }

 private:
  friend QOR_VIS_API VisSyncedCaptureDescription* enablePixelStreaming(QORSupport*, HGLRC, unsigned int*);
  friend QOR_VIS_API void disablePixelStreaming(QORSupport*, VisSyncedCaptureDescription*);
  int spritesOff_ = 0;
  std::vector<std::unique_ptr<VisSyncedCaptureDescription>> streams_;
};

// Starts streaming the support's frames to context; the support owns the
// stream. Null for a null support or context.
QOR_VIS_API VisSyncedCaptureDescription* enablePixelStreaming(QORSupport* support, HGLRC context,
                                                              unsigned int* targets);
// Stops and frees the stream; a stream the support does not have is left alone.
QOR_VIS_API void disablePixelStreaming(QORSupport* support, VisSyncedCaptureDescription* stream);
