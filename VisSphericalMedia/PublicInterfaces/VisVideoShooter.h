// Records frames of the platform's main 3D view into an H.264 video in an
// MP4 file: a planar video of the view, or a 360-degree video (equirectangular
// frames with spherical-video metadata); frames may also be written as TIFF
// images. Created, then ShootFrame any number of times, then GenerateVideo
// once, then destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "QORString.h"
#include "QORTypes.h"
#include "VisPanoVideoExport.h"

class QOR2DViewpoint;
class QOREvent;
class QORPixelImage;
class QORSupport;
class VisVideoShooterImpl;

class VIS_PANO_VIDEO_API VisVideoShooter {
 public:
  // An image pasted onto every frame with its top-left pixel at (x, y); x
  // and y are read as signed values, so a layer may stand partly outside.
  struct VIS_PANO_VIDEO_API ManualCompositingLayer {
    ManualCompositingLayer(QORPixelImage* image, uint32_t x, uint32_t y);
    ManualCompositingLayer(const ManualCompositingLayer&) = default;
    ManualCompositingLayer& operator=(const ManualCompositingLayer&);
    ManualCompositingLayer& operator=(ManualCompositingLayer&&) noexcept;

    QORPixelImage* image;  // not owned by the record
    uint32_t x;
    uint32_t y;
  };

  // What a shooter is made from. The record holds the pointers of its
  // vectors and its support without owning them; the shooter takes its own
  // references.
  struct VIS_PANO_VIDEO_API Parameters {
    Parameters();
    Parameters(const Parameters&);
    Parameters(Parameters&&) noexcept;
    Parameters& operator=(const Parameters&);
    Parameters& operator=(Parameters&&) noexcept;
    ~Parameters();

    uint32_t sphericalPreset = 0;  // frame size and rate of a 360-degree video
    uint32_t width = 1920;         // planar frame size
    uint32_t height = 1080;
    uint32_t formatFlags = 0;  // planar rate (1 to 128); 0x100 asks for TIFF frames
    uint8_t deferredDrawing = 0;
    uint32_t deferredSteps = 1;  // 0 is raised to 1 when used
    QORSupport* support = nullptr;
    QORUnicodeString videoDirectory;  // names are appended as they are: end it with a separator
    QORUnicodeString videoName;
    uint32_t firstFrameIndex = 0;  // number of the first TIFF frame
    uint32_t extraInt1 = 0;        // carried, never read
    uint8_t spherical = 0;
    uint8_t extraFlag = 0;  // carried, never read
    float fps = 0.0f;       // from 1.0 on, replaces the rate of the presets
    std::vector<QOR2DViewpoint*> rasterizerCompositingLayers;
    std::vector<ManualCompositingLayer> manualCompositingLayers;
    uint8_t rayTracing = 0;
    uint32_t rayTracingPrecision = 0;  // 0, 1 or 2: 16, 128 or 2048 samples
    uint32_t extraInt2 = 0;            // carried, never read
    uint8_t rayTracingPreciseFlag = 0;
    uint8_t rayTracingHardware = 1;
    uint32_t extraInt3 = 0;  // carried, never read
  };

  // Creates the implementation as Driver_CreateVideoShooter does; when that
  // fails, "m_impl" is reported and every call only reports.
  explicit VisVideoShooter(const Parameters& params);
  // A shooter owns its implementation: it is neither copied nor assigned.
  VisVideoShooter(const VisVideoShooter&) = delete;
  VisVideoShooter& operator=(const VisVideoShooter&) = delete;
  ~VisVideoShooter();

  void ShootFrame();
  // Finalizes the video and signals event (may be null).
  void GenerateVideo(QOREvent* event);
  // Replace the layers, skipping null entries. E_FAIL without an
  // implementation.
  HRESULT SetRasterizerCompositingLayers(const std::vector<QOR2DViewpoint*>& layers);
  HRESULT SetManualCompositingLayers(const std::vector<ManualCompositingLayer>& layers);

 private:
  VisVideoShooterImpl* m_impl;
};
