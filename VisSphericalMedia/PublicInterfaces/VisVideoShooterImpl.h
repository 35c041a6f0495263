// The implementation interface of the video shooter, as
// Driver_CreateVideoShooter hands it out.
#pragma once

#include <vector>

#include "QORTypes.h"
#include "VisPanoVideoExport.h"
#include "VisVideoShooter.h"

class VIS_PANO_VIDEO_API VisVideoShooterImpl {
 public:
  virtual void ShootFrame() = 0;
  virtual void GenerateVideo(QOREvent* event) = 0;
  virtual ~VisVideoShooterImpl();
  // By default the layers are ignored: S_OK.
  virtual HRESULT SetRasterizerCompositingLayers(const std::vector<QOR2DViewpoint*>& layers);
  virtual HRESULT SetManualCompositingLayers(
      const std::vector<VisVideoShooter::ManualCompositingLayer>& layers);
};

// A new shooter made from params, which the caller owns and destroys through
// its virtual destructor; null for null params or when memory runs out.
extern "C" VIS_PANO_VIDEO_API VisVideoShooterImpl* Driver_CreateVideoShooter(
    const VisVideoShooter::Parameters* params);
