// The video shooter: captures frames of the support's main 3D viewpoint (a
// GPU latitude-longitude map, the ray tracer or the rasterizer), pastes the
// manual layers on them, encodes them and writes them as TIFF files when
// asked; GenerateVideo finalizes the MP4 file and, for a 360-degree video,
// injects the spherical metadata into the final file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QORMMVideoEncoder.h"
#include "QORPixelImage.h"
#include "QORSupport.h"
#include "QORVisEnvMapGenerator.h"
#include "QORVisRayTracer.h"
#include "QORVisTexture.h"
#include "VisRef.h"
#include "VisVideoShooterImpl.h"

class vREVideoShooter final : public VisVideoShooterImpl {
 public:
  // Reports (standard error and the check reporter) parameters that cannot
  // make a video and an encoder that could not be created; the shooter is
  // then built but GetCreationStatus fails, and Driver_CreateVideoShooter
  // hands out no such shooter.
  explicit vREVideoShooter(const VisVideoShooter::Parameters& params);
  ~vREVideoShooter() override;
  vREVideoShooter(const vREVideoShooter&) = delete;
  vREVideoShooter& operator=(const vREVideoShooter&) = delete;

  void ShootFrame() override;
  void GenerateVideo(QOREvent* event) override;
  HRESULT SetRasterizerCompositingLayers(const std::vector<QOR2DViewpoint*>& layers) override;
  HRESULT SetManualCompositingLayers(
      const std::vector<VisVideoShooter::ManualCompositingLayer>& layers) override;

  // The encoder options and output file the shooter was made with (empty
  // file for an image-only shooter).
  const QORMMVideoEncoderOptions& GetEncoderOptions() const { return options_; }
  const QORString& GetOutputFile() const { return outputFile_; }
  bool HasEncoder() const { return encoder_ != nullptr; }
  uint32_t GetFrameCount() const { return frameCounter_; }
  uint32_t GetDeferredSteps() const { return params_.deferredSteps; }
  // S_OK; E_INVALIDARG for a video without a rate of 1 or more or with a
  // frame size that is zero or odd; E_FAIL when the encoder could not be
  // created.
  HRESULT GetCreationStatus() const { return creationStatus_; }

 private:
  void Shoot();
  QORPixelImage* CaptureSpherical(QOR3DViewpoint* mainVp);
  // Each gives the frame with a reference for the caller, or null when the
  // frame is dropped (already reported).
  QORPixelImage* CaptureRayTraced(QOR3DViewpoint* mainVp);
  QORPixelImage* CaptureRasterized();
  void PrepareOffscreenSupport(bool deferred);
  HRESULT CompositeManualLayers(QORPixelImage* frame);
  void WriteTiffFrame(QORPixelImage* frame);
  // True when the frame is what the encoder codes; reported otherwise.
  bool MatchesEncoder(QORPixelImage* frame) const;
  HRESULT InjectSphericalMetadata();
  // Keeps the finalized 360-degree recording whose metadata could not be
  // injected: the planar video under the final name, or the temporary file
  // when that name cannot be taken.
  void KeepPlanarVideo(HRESULT injected);
  // Removes the temporary file of a 360-degree video while it is the
  // shooter's own.
  void DropTemporaryVideo();
  void ReleaseLayers();

  VisVideoShooter::Parameters params_;
  QORVisEnvMapGenerator::GPUData gpuData_;
  IVisTexturePtr _gpuLatlong;
  QORUnicodeString folder_;
  QORMMVideoEncoderOptions options_;
  QORString outputFile_;
  std::unique_ptr<QORMMVideoEncoder> encoder_;
  uint32_t latlongWidth_ = 0;
  uint32_t latlongHeight_ = 0;
  uint32_t frameCounter_ = 0;
  VisRef<QORVisRayTracer> _raytracer;
  uint8_t postEffects_ = 0;
  VisRef<QORSupport> offscreenSupport_;
  VisRef<QORPixelImage> offscreenImage_;
  VisRef<QORVisInfiniteEnvGroundOverload> groundOverload_;
  uint8_t imageOnly_ = 0;
  // The output file is the temporary file this shooter made for the planar
  // recording of a 360-degree video, and is still its own to remove.
  bool temporaryVideo_ = false;
  HRESULT creationStatus_ = S_OK;
};
