/*
 * Records the main 3D view of a support as a video, as TIFF images, or as both. The constructor
 * turns the parameters into encoder options and makes the encoder, leaving a failure in a status
 * that is read before the object is used. Each shot takes its picture from a latitude-longitude
 * map, the ray tracer or the rasterizer, pastes the manual layers on it, then encodes it, writes
 * it, or both. The last two sources can share one off-screen support and image, built when first
 * needed. GenerateVideo closes the recording; a spherical one is first coded into a temporary
 * file, from which the metadata service makes the final video.
 */
#include "vREVideoShooter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "QORCheck.h"
#include "QOREvent.h"
#include "QORExclusiveFile.h"
#include "QORFileSystem.h"
#include "QORFileUpdate.h"
#include "QORLibrary.h"
#include "QORVisBaseEnv.h"
#include "QORVisRenderingQualityManager.h"
#include "VisSphericalMetadataService.h"

namespace {

// Set once any shooter was made under the automated test harness.
std::atomic<uint8_t> testHarness{0};

// The harness's frame comparison: 0 when the frame matches its reference.
using CompareFrameFunction = int (*)(int, QORPixelImage*);
constexpr char kTestLibrary[] = "QORVisTestFrames";
constexpr char kCompareFrame[] = "QORVisCompareFrame";

// The lookup runs once per process, under call_once so that concurrent first calls wait for its
// result. A library that does not load leaves the pointer null for good, and WriteTiffFrame then
// skips the comparison.
CompareFrameFunction TestFrameComparison() {
  static std::once_flag once;
  static CompareFrameFunction compare = nullptr;
  std::call_once(once, [] {
    void* library = nullptr;
    if (SUCCEEDED(QORLibrary::Load(kTestLibrary, library)))
      compare = reinterpret_cast<CompareFrameFunction>(QORLibrary::GetFunction(library, kCompareFrame));
  });
  return compare;
}

// Makes a new empty file for the planar recording of a 360-degree video:
// base + "_temp.mp4", or, when a file of that name is there already (a
// user's, never to be touched), the same name with a number of this process
// before ".mp4". The name made, or empty when none could be made.
std::string NewTemporaryVideo(const std::string& base) {
  QORExclusiveFile video;
  return video.Create(base + "_temp", ".mp4", true) ? video.Keep() : std::string();
}

void PrintLine(FILE* stream, const char* text) {
  std::fputs(text, stream);
  std::fputc('\n', stream);
  // Flushed at each line, so that a message is not left in the buffer if the process stops
  // abruptly.
  std::fflush(stream);
}

// The generation configuration of the shooter's latitude-longitude maps.
class VisVideoEnvMapGenConfig final : public QORVisEnvMapGenConfig {
 public:
  ~VisVideoEnvMapGenConfig() override = default;
};

// The off-screen image that the off-screen support draws into.
class VisOffscreenImage final : public QORPixelImage {
 public:
  using QORPixelImage::QORPixelImage;

 protected:
  ~VisOffscreenImage() override = default;
};

// Returns the first viewpoint that is both 3D and flagged as main. The pointer is borrowed: no
// reference is added. A null entry ends the scan, so nothing after it is looked at.
QOR3DViewpoint* FindMainViewpoint(QORSupport* support) {
  if (!support) return nullptr;
  for (QORViewpoint* vp : support->GetListOfViewpoint()) {
    if (!vp) break;
    auto* vp3d = dynamic_cast<QOR3DViewpoint*>(vp);
    if (vp3d && vp3d->IsMain3DViewpoint()) return vp3d;
  }
  return nullptr;
}

// Frame size of a 360-degree preset: the base height h (the frame is 4h by
// 2h) and the rate; the second encoder flag is cleared for preset 256.
struct SphericalPreset {
  uint32_t height;
  float rate;
};

// Preset 1 gives h = 1080, a frame of 4320 by 2160 at 30 frames a second; preset 16 gives 2160 by
// 1080. An unknown preset gives 2048 by 1024 with rate 0, which the constructor refuses unless fps
// supplies a rate.
SphericalPreset PresetOf(uint32_t preset) {
  switch (preset) {
    case 1:
    case 4:
    case 64:
      return {1080, 30};
    case 2:
    case 8:
      return {1080, 60};
    case 16:
      return {540, 30};
    case 32:
    case 128:
    case 256:
      return {540, 60};
    default:
      return {512, 0};
  }
}

// Planar rate of formatFlags; the values of the table only.
float PlanarRate(uint32_t flags) {
  // The flags are matched as one whole value, not bit by bit: 1 gives 60 and 2 gives 30, but 3
  // gives 0. A 0 means that fps has to supply the rate.
  switch (flags) {
    case 1:
    case 4:
    case 16:
    case 64:
      return 60;
    case 2:
    case 8:
    case 32:
    case 128:
      return 30;
    default:
      return 0;
  }
}

}  // namespace

// Refused parameters do not throw. They leave a failure in creationStatus_, which
// Driver_CreateVideoShooter reads before it hands the shooter out.
vREVideoShooter::vREVideoShooter(const VisVideoShooter::Parameters& params) : params_(params) {
  const std::string& directory = params_.videoDirectory.str();
  if (directory.empty()) {
    Check_Pointer_Failed__("iVideoDirectory", __FILE__, __LINE__);
  } else if (QORCreateDirectory(directory.c_str()) != QORLibSuccess) {
    Check_TRUE_Failed__("QORCreateDirectory(iVideoDirectory) == QORLibSuccess", __FILE__, __LINE__);
  }
  folder_ = QORUnicodeString(directory);
  // Here the value must be exactly 256, while Shoot tests only the 0x100 bit. With 257 and an fps
  // of 25, a planar shooter therefore has an encoder and writes TIFF frames as well.
  imageOnly_ = !params_.spherical && params_.formatFlags == 256;
  if (QORVisBaseEnv::IsAutomatedTestHarness()) testHarness = 1;

  // The copied lists hold plain pointers, so the shooter takes its own reference on each layer
  // that is not null. ReleaseLayers or the setters give these references back. Null entries stay
  // in the lists, which is why the loops over them test for null.
  for (QOR2DViewpoint* vp : params_.rasterizerCompositingLayers)
    if (vp) vp->AddRef();
  for (const VisVideoShooter::ManualCompositingLayer& layer : params_.manualCompositingLayers)
    if (layer.image) layer.image->AddRef();

  options_.frameRate = 0.0f;
  options_.flag1 = 1;
  options_.flag2 = 1;
  options_.speedPreset = "veryfast";
  options_.tuning = "zerolatency";
  options_.quality = 23;
  if (params_.spherical) {
    const SphericalPreset preset = PresetOf(params_.sphericalPreset);
    latlongWidth_ = 4 * preset.height;
    latlongHeight_ = 2 * preset.height;
    options_.width = latlongWidth_;
    options_.height = latlongHeight_;
    options_.frameRate = preset.rate;
    if (params_.sphericalPreset == 256) options_.flag2 = 0;
  } else {
    options_.width = params_.width;
    options_.height = params_.height;
    options_.frameRate = PlanarRate(params_.formatFlags);
  }
  // An fps of 1 or more overrides the rate of the preset or table: preset 2 with fps 25 records at
  // 25, not 60. A smaller fps such as 0.5 is ignored and the table's rate stands.
  if (params_.fps >= 1.0f) options_.frameRate = params_.fps;

  if (!imageOnly_) {
    // Directory and name are joined without a separator, so the directory has to end with one:
    // "out/" and "a" give "out/a.mp4", while "out" and "a" would give "outa.mp4". The TIFF and
    // final video names are joined the same way.
    std::string file = directory + params_.videoName.str();
    if (params_.spherical) file += "_temp";
    file += ".mp4";
    outputFile_ = QORString(file);
    // A shooter that cannot code its frames would record nothing and still
    // end as if it had: such parameters are refused before any file is made.
    char message[160];
    // At this point the rate is 30, 60, an fps of at least 1, or 0. The test therefore catches the
    // case where neither source gave a rate, such as formatFlags 3 with fps 0.
    if (!(options_.frameRate >= 1.0f)) {
      std::snprintf(message, sizeof message,
                    "Error: Video frame rate %g is below 1: set fps or a rate in formatFlags",
                    double(options_.frameRate));
      PrintLine(stderr, message);
      Check_TRUE_Failed__("frameRate >= 1", __FILE__, __LINE__);
      // The spherical sizes 4h and 2h pass for each preset, so this concerns planar sizes given by
      // the caller: 1921 by 1080 is refused.
      creationStatus_ = E_INVALIDARG;
    } else if (options_.width == 0 || options_.height == 0 || options_.width % 2 || options_.height % 2) {
      std::snprintf(message, sizeof message, "Error: Video frame size %ux%u must be even and not zero",
                    options_.width, options_.height);
      PrintLine(stderr, message);
      Check_TRUE_Failed__("width and height even and not zero", __FILE__, __LINE__);
      creationStatus_ = E_INVALIDARG;
    } else {
      if (params_.spherical) {
        // The planar recording goes to a file this shooter made, never over
        // a file that was there.
        const std::string temporary = NewTemporaryVideo(directory + params_.videoName.str());
        // The flag means that this shooter made the file named by outputFile_ and may delete it.
        // If no file could be made, outputFile_ still holds the plain "_temp.mp4" name, which may
        // belong to someone else; the flag then stays false and no encoder is made on that name.
        temporaryVideo_ = !temporary.empty();
        if (temporaryVideo_) {
          file = temporary;
          outputFile_ = QORString(file);
        }
      }
      if (!params_.spherical || temporaryVideo_)
        encoder_.reset(CreateEncoder(options_, outputFile_, params_.videoDirectory));
      if (!encoder_) {
        const std::string text = "Error: Video encoder could not be created for " + file;
        PrintLine(stderr, text.c_str());
        Check_Pointer_Failed__("encoder", __FILE__, __LINE__);
        creationStatus_ = E_FAIL;
        // Without an encoder the empty file made above has no further use. For a planar video the
        // flag is false and nothing is deleted.
        DropTemporaryVideo();
      }
    }
  }
}

vREVideoShooter::~vREVideoShooter() {
  // The order matters: the encoder goes before the file it records to is deleted, and the
  // off-screen support before the image it draws into. The layers and the ground overload were
  // handed to that support, so they are released after it.
  encoder_.reset();
  DropTemporaryVideo();
  _raytracer.reset();
  offscreenSupport_.reset();
  offscreenImage_.reset();
  ReleaseLayers();
  groundOverload_.reset();
}

// Gives back the references taken by the constructor or the setters. Clearing the lists afterwards
// ensures that no reference is released twice.
void vREVideoShooter::ReleaseLayers() {
  for (QOR2DViewpoint* vp : params_.rasterizerCompositingLayers)
    if (vp) vp->Release();
  params_.rasterizerCompositingLayers.clear();
  for (const VisVideoShooter::ManualCompositingLayer& layer : params_.manualCompositingLayers)
    if (layer.image) layer.image->Release();
  params_.manualCompositingLayers.clear();
}

HRESULT vREVideoShooter::SetRasterizerCompositingLayers(const std::vector<QOR2DViewpoint*>& layers) {
  std::vector<QOR2DViewpoint*> kept;
  // Reserving first means that no push_back below has to allocate. An exception after an AddRef
  // would otherwise lose that reference.
  kept.reserve(layers.size());
  // References on the new layers come first, so that a layer held before and
  // passed again is never freed in between.
  for (QOR2DViewpoint* vp : layers)
    if (vp) {
      vp->AddRef();
      kept.push_back(vp);
    }
  for (QOR2DViewpoint* vp : params_.rasterizerCompositingLayers)
    if (vp) vp->Release();
  params_.rasterizerCompositingLayers = std::move(kept);
  return S_OK;
}

// Works like the rasterizer setter: reserve, reference the new layers, release the old ones, then
// swap the list in. The images are shared, not copied, and their pixels are read again for each
// frame, so a later change to an image shows in the frames that follow.
HRESULT vREVideoShooter::SetManualCompositingLayers(
    const std::vector<VisVideoShooter::ManualCompositingLayer>& layers) {
  std::vector<VisVideoShooter::ManualCompositingLayer> kept;
  kept.reserve(layers.size());
  for (const VisVideoShooter::ManualCompositingLayer& layer : layers)
    if (layer.image) {
      layer.image->AddRef();
      kept.push_back(layer);
    }
  for (const VisVideoShooter::ManualCompositingLayer& layer : params_.manualCompositingLayers)
    if (layer.image) layer.image->Release();
  params_.manualCompositingLayers = std::move(kept);
  return S_OK;
}

void vREVideoShooter::ShootFrame() {
  try {
    Shoot();
  } catch (const std::bad_alloc&) {
    // A frame too large for memory is dropped; the shooter stays usable.
  }
}

void vREVideoShooter::Shoot() {
  // The main viewpoint is looked up again for each frame, because no reference to it is kept
  // between shots.
  QOR3DViewpoint* mainVp = FindMainViewpoint(params_.support);
  if (!mainVp) {
    Check_TRUE_Failed__("mainVp", __FILE__, __LINE__);
    return;
  }
  // The capture methods return a reference that this VisRef then owns. Those that return the
  // shared off-screen image add one first, so that releasing the frame does not free the image.
  VisRef<QORPixelImage> frame;
  if (params_.spherical)
    frame.reset(CaptureSpherical(mainVp));
  else if (params_.rayTracing)
    frame.reset(CaptureRayTraced(mainVp));
  else
    frame.reset(CaptureRasterized());
  if (!frame) return;

  // The layers are pasted into the frame itself before it is encoded or written, so the video and
  // the TIFF files show the same picture.
  const HRESULT compositingError = CompositeManualLayers(frame.get());
  if (!SUCCEEDED(compositingError)) {
    Check_TRUE_Failed__("SUCCEEDED(compositingError)", __FILE__, __LINE__, "Error Compositing");
    return;
  }
  if (encoder_ && frame->GetPixelsToRead()) {
    // A frame of the wrong size or format is dropped altogether: it is not written as TIFF and
    // does not advance the counter. A frame that AddFrame refuses is reported, but still goes on
    // to both steps.
    if (!MatchesEncoder(frame.get())) return;
    if (FAILED(encoder_->AddFrame(frame->GetPixelsToRead()))) {
      PrintLine(stderr, "Error: Video encoder failed to add the frame");
      Check_TRUE_Failed__("SUCCEEDED(encoder->AddFrame(pixels))", __FILE__, __LINE__);
    }
  }
  // Under the test harness spherical frames are written too, since the comparison with the
  // references happens inside WriteTiffFrame.
  if (testHarness || ((params_.formatFlags & 0x100) && !params_.spherical)) WriteTiffFrame(frame.get());
  frame.reset();
  ++frameCounter_;
}

// The first call builds the map texture and the GPU data behind it. Later calls move the viewpoint
// held in that data to the main viewpoint's origin, sight and up directions, then update the map.
// _gpuLatlong is not assigned again, so the update has to draw into the texture made first.
QORPixelImage* vREVideoShooter::CaptureSpherical(QOR3DViewpoint* mainVp) {
  if (!_gpuLatlong) {
    VisRef<QORVisInfiniteEnvironment> environment(
        QORVisRenderingQualityManager::CloneInfiniteEnvironment(params_.support, 1));
    auto config = std::make_unique<VisVideoEnvMapGenConfig>();
    config->cubeFaceSize = 384;
    const QORVisEnvMapGenerator::SupportConfig supportConfig(params_.support, config.get());
    _gpuLatlong = QORVisEnvMapGenerator::CreateGPULatLongFromViewpoint(
        mainVp, supportConfig, environment.get(), 1, latlongWidth_, latlongHeight_, gpuData_);
    if (!_gpuLatlong) Check_TRUE_Failed__("_gpuLatlong", __FILE__, __LINE__);
  } else {
    if (QOR3DViewpoint* own = gpuData_.GetViewpoint()) {
      // The three changes are made between StartModification and EndModification, so they form one
      // modification, completed before the map is updated.
      own->StartModification();
      own->SetOrigin(mainVp->GetOrigin());
      own->SetSightDirection(mainVp->GetSightDirection());
      own->SetUpDirection(mainVp->GetUpDirection());
      own->EndModification(1);
    }
    QORVisEnvMapGenerator::UpdateGPULatLongUsingGPUData(gpuData_);
  }
  QORPixelImage* frame = IVisTextureExporter::Export(_gpuLatlong);
  if (!frame) Check_Pointer_Failed__("latlong", __FILE__, __LINE__);
  return frame;
}

// The first call creates the ray tracer and reads its settings from the support; later calls only
// refresh it and set the view. Post effects or 2D layers send the result through the off-screen
// rasterizer, otherwise the ray-traced picture is returned directly.
QORPixelImage* vREVideoShooter::CaptureRayTraced(QOR3DViewpoint* mainVp) {
  const float focusDistance = mainVp->GetFocusDistance();
  if (!_raytracer) {
    PrintLine(stdout, "Initializing ray tracer for video shooter");
    VisRef<QORIVisRayTracerFactory> factory;
    {
      void* p = nullptr;
      QORInstantiateComponent("JuskVindralRayTracerFactory", IID_QORIVisRayTracerFactory, &p);
      factory.reset(static_cast<QORIVisRayTracerFactory*>(p));
    }
    if (!factory) {
      Check_Pointer_Failed__("rayTracerFactory", __FILE__, __LINE__);
      return nullptr;
    }
    _raytracer.reset(factory->CreateRayTracer());
    if (!_raytracer) {
      Check_Pointer_Failed__("_raytracer", __FILE__, __LINE__);
      return nullptr;
    }
    const QORVisRayTracingProperties properties =
        QORVisRenderingQualityManager::GetRayTracingProperties(params_.support);
    _raytracer->SetProperties(properties);
    VisQualityData::VindralPreciseData precise;
    // Precision 0, 1 and 2 give 16, 128 and 2048 samples. With another value, sampleCount stays as
    // VindralPreciseData constructs it.
    switch (params_.rayTracingPrecision) {
      case 0:
        precise.sampleCount = 16;
        break;
      case 1:
        precise.sampleCount = 128;
        break;
      case 2:
        precise.sampleCount = 2048;
        break;
      default:
        break;
    }
    precise.timeLimitSeconds = 0;
    precise.denoise = params_.rayTracingPreciseFlag;
    _raytracer->SetPreciseQuality(precise);

    VisRef<QORVisAmbiance> ambience(QORVisAmbiance::Create());
    if (!ambience) {
      Check_Pointer_Failed__("ambience", __FILE__, __LINE__);
      return nullptr;
    }
    QORVisRenderingQualityManager::GetAmbiance(params_.support, ambience.get(), 2);
    _raytracer->SetAmbiance(ambience.get());
    ambience.reset();

    VisRef<QORVisPostEffects> postEffects(QORVisPostEffects::Create());
    if (!postEffects) {
      Check_Pointer_Failed__("postEffects", __FILE__, __LINE__);
      return nullptr;
    }
    QORVisRenderingQualityManager::GetPostEffects(params_.support, postEffects.get());
    // One active effect is enough to set the flag. It is remembered because it decides, for each
    // later frame as well, whether the picture has to go through the rasterizer.
    postEffects_ = postEffects->GetToneMappingType() || postEffects->GetBloomType() ||
                   postEffects->GetColorGradingType();
    postEffects.reset();

    _raytracer->SetFocusDistance(focusDistance);
    QORVisRayTracingProperties::Hardware hardware;
    hardware.useGPU = params_.rayTracingHardware ? 1 : 0;
    hardware.multiDevice = 0;
    hardware.deviceName = QORUnicodeString();
    hardware.deviceIndex = 0;
    _raytracer->SetHardware(hardware);
  } else {
    _raytracer->Refresh();
  }
  // The view is set for each frame, so that it follows the main viewpoint. The ratio for 1920 by
  // 1080 is about 1.78; a height of 0 gives 0 instead of a division by zero.
  _raytracer->SetView(params_.width, params_.height, params_.support->GetMMInSupportUnit(),
                      params_.height ? float(params_.width) / float(params_.height) : 0.0f, mainVp);

  PrintLine(stdout, "Starting shooting frame in raytracing mode");
  VisRef<QORPixelImage> target(new QORPixelImage());
  const QORVisRayTracer::RenderRequest request{params_.width, params_.height, 0, 0};
  if (FAILED(_raytracer->Render(request, target.get()))) {
    PrintLine(stderr, "Failed to generate image!!!");
    return nullptr;
  }

  if (!postEffects_ && params_.rasterizerCompositingLayers.empty()) {
    QORPixelImage* frame = target.get();
    // The caller gets a reference of its own, since the one in target is released on return.
    frame->AddRef();
    return frame;
  }
  // Post effects and 2D layers come from the rasterizer, which shows the
  // ray-traced picture in place of its own 3D view.
  IVisTexturePtr texture = VisTextureFactory::CreateTexture(target.get(), false, false);
  target.reset();
  PrepareOffscreenSupport(false);
  QORPixelImage* frame = nullptr;
  if (offscreenSupport_ && texture) {
    // The texture is set before Draw, because the drawing is what brings picture, effects and
    // layers together in offscreenImage_.
    QORVisRenderingQualityManager::ActivateFakeRayTracing(offscreenSupport_.get(), texture);
    offscreenSupport_->Draw();
    frame = offscreenImage_.get();
    frame->AddRef();
    // Without deferred drawing the support is built anew for the next frame, with the layers set
    // by then. The image is kept and reused.
    if (!params_.deferredDrawing) offscreenSupport_.reset();
  }
  if (!frame) Check_Pointer_Failed__("latlong", __FILE__, __LINE__);
  return frame;
}

QORPixelImage* vREVideoShooter::CaptureRasterized() {
  PrintLine(stdout, "Starting shooting frame in rasterizer mode");
  QORPixelImage* frame = nullptr;
  // With neither layers nor deferred drawing, the print support makes the picture at the requested
  // size. Layers need the off-screen support, because PrepareOffscreenSupport is where they are
  // added as viewpoints. Deferred drawing uses it with or without layers.
  if (!params_.deferredDrawing && params_.rasterizerCompositingLayers.empty()) {
    QORVisPrintSupport printSupport;
    frame = printSupport.GeneratePicture(params_.support, int(params_.width), int(params_.height));
  } else if (!params_.deferredDrawing) {
    PrepareOffscreenSupport(false);
    if (offscreenSupport_) {
      offscreenSupport_->Draw();
      frame = offscreenImage_.get();
      frame->AddRef();
      // The frame survives this, since offscreenImage_ and the reference just added both hold the
      // image.
      offscreenSupport_.reset();
    }
  } else {
    PrepareOffscreenSupport(true);
    if (offscreenSupport_) {
      QORVisDeferredTools::InitDeferredDraw(offscreenSupport_.get());
      // At least one step has to run, or nothing would be drawn before the image is taken. The
      // count is corrected in params_, so it holds for later frames too.
      if (params_.deferredSteps == 0) params_.deferredSteps = 1;
      // Each round advances the deferred drawing by one step and draws again: with 8 steps the
      // support is drawn eight times, and only the last state is returned as the frame.
      for (uint32_t step = 0; step < params_.deferredSteps; ++step) {
        uint8_t done = 0;
        QORVisDeferredTools::NextDeferredStep(offscreenSupport_.get(), done);
        offscreenSupport_->Draw();
      }
      frame = offscreenImage_.get();
      frame->AddRef();
    }
  }
  if (!frame) Check_Pointer_Failed__("latlong", __FILE__, __LINE__);
  return frame;
}

// Returns at once when a support exists, so the deferred argument counts only when one is built.
// On failure offscreenSupport_ stays null, and the callers test for that. The image is made once
// and outlives the supports that draw into it.
void vREVideoShooter::PrepareOffscreenSupport(bool deferred) {
  if (offscreenSupport_) return;
  if (!offscreenImage_) {
    VisRef<QORPixelImage> image(
        new VisOffscreenImage(int(params_.width), int(params_.height), QORPixelImage::kRGB));
    if (!image->GetPixelsToRead()) return;  // no size: no support
    offscreenImage_ = std::move(image);
  }
  offscreenSupport_.reset(createSupport(params_.support, offscreenImage_.get(), nullptr, deferred ? 3 : 1));
  if (!offscreenSupport_) return;

  // The new support is reduced to its main 3D viewpoints, then the 2D layers are added after them.
  // The main ones are collected first because RemoveAllViewpoints empties the list being walked.
  std::vector<QORViewpoint*> mainViewpoints;
  for (QORViewpoint* vp : offscreenSupport_->GetListOfViewpoint()) {
    if (!vp) break;
    auto* vp3d = dynamic_cast<QOR3DViewpoint*>(vp);
    if (vp3d && vp3d->IsMain3DViewpoint()) {
      // This reference keeps the viewpoint alive while it belongs to no list of the support; it is
      // released once the viewpoint has been added again.
      vp->AddRef();
      mainViewpoints.push_back(vp);
    }
  }
  offscreenSupport_->RemoveAllViewpoints();
  for (QORViewpoint* vp : mainViewpoints) {
    offscreenSupport_->AddViewpoint(vp);
    vp->Release();
  }
  for (QOR2DViewpoint* vp : params_.rasterizerCompositingLayers)
    if (vp) offscreenSupport_->AddViewpoint(vp);

  QORVisHighlightRenderingData highlight;
  highlight.ClearHighlighting();
  offscreenSupport_->PushHighlightRenderingMode(highlight);
  offscreenSupport_->PushPreHighlightRenderingMode(highlight);
  offscreenSupport_->UpdateDynamicWithStaticQuality();

  // The overload is created when the source support's ground is locked, and then kept: supports
  // built for later frames receive the same object.
  if (!groundOverload_ && params_.support->IsGroundLocked()) {
    groundOverload_.reset(QORVisInfiniteEnvGroundOverload::Create(params_.support));
    if (groundOverload_) groundOverload_->SetMode(2);
  }
  if (groundOverload_) offscreenSupport_->SetGroundOverload(groundOverload_.get());
}

// Pastes the layers into the frame in list order, so a later layer covers an earlier one. A frame
// that is not RGB fails even when the list is empty, because its format is checked before the
// loop. A layer that cannot be used is skipped without failing the frame.
HRESULT vREVideoShooter::CompositeManualLayers(QORPixelImage* frame) {
  unsigned char* pixels = frame->GetPixelsToModify();
  const int64_t frameBpp = frame->GetBytesPerPixel();
  int frameWidth = 0, frameHeight = 0;
  frame->GetSize(frameWidth, frameHeight);
  if (frame->GetFormat() != QORPixelImage::kRGB) {
    PrintLine(stderr, "Error: Buffer format is not supported for compositing");
    return E_FAIL;
  }
  const int64_t W = frameWidth, H = frameHeight;
  for (const VisVideoShooter::ManualCompositingLayer& layer : params_.manualCompositingLayers) {
    QORPixelImage* image = layer.image;
    if (!image) continue;  // nothing to paste
    const int format = image->GetFormat();
    if (format != QORPixelImage::kRGB && format != QORPixelImage::kRGBA) {
      PrintLine(stderr, "Error: Compositing layer format is not supported");
      continue;
    }
    int layerWidth = 0, layerHeight = 0;
    image->GetSize(layerWidth, layerHeight);
    const int64_t w = layerWidth, h = layerHeight;
    // The unsigned positions are read as signed, so 0xFFFFFFF6 means -10 and a layer may start
    // left of or above the frame. The sums are done in 64 bits, where positions and sizes of 32
    // bits cannot overflow.
    const int64_t x = static_cast<int32_t>(layer.x), y = static_cast<int32_t>(layer.y);
    if (x + w > W || y + h > H || x < 0 || y < 0)
      PrintLine(stderr, "Warning: Compositing layer is entirely or partially out of the frame's bounds");
    const unsigned char* source = image->GetPixelsToRead();
    if (!pixels || !source) continue;
    const int64_t layerBpp = image->GetBytesPerPixel();
    // Only the part inside the frame is visited. With y = -10 the loop starts at layer row 10,
    // which lands on frame row 0; with y = 1070 in a frame 1080 high it stops after 10 rows. A
    // layer wholly outside leaves the loops with nothing to do.
    for (int64_t r = std::max<int64_t>(0, -y); r < h && y + r < H; ++r)
      for (int64_t c = std::max<int64_t>(0, -x); c < w && x + c < W; ++c) {
        // Rows are taken as packed without padding: in a frame 1920 wide with 3 bytes a pixel, row
        // 2, column 5 is at (2 * 1920 + 5) * 3 = 11535.
        unsigned char* to = pixels + ((y + r) * W + (x + c)) * frameBpp;
        const unsigned char* from = source + (r * w + c) * layerBpp;
        if (format == QORPixelImage::kRGB) {
          to[0] = from[0];
          to[1] = from[1];
          to[2] = from[2];
        } else {
          const float a = from[3] / 255.0f;
          // The layer's colour is weighted by its alpha and the frame's by the rest, with the
          // fraction cut off. Colour 200 over 100 with alpha 128 gives 100.4 + 49.8, stored as
          // 150; alpha 255 replaces the pixel and alpha 0 leaves it.
          for (int k = 0; k < 3; ++k) to[k] = static_cast<unsigned char>(from[k] * a + to[k] * (1.0f - a));
        }
      }
  }
  return S_OK;
}

void vREVideoShooter::WriteTiffFrame(QORPixelImage* frame) {
  char number[16];
  // With the counter at 2 and firstFrameIndex 10, the name ends in "_Frame12.tif".
  std::snprintf(number, sizeof number, "%d", static_cast<int>(frameCounter_ + params_.firstFrameIndex));
  const std::string path = folder_.str() + params_.videoName.str() + "_Frame" + number + ".tif";
  if (FAILED(frame->WriteToFile("TIFF", path.c_str()))) {
    const std::string text = "Error: Frame could not be written to " + path;
    PrintLine(stderr, text.c_str());
    Check_TRUE_Failed__("SUCCEEDED(frame->WriteToFile(\"TIFF\", path))", __FILE__, __LINE__);
  }
  if (!testHarness) return;
  if (CompareFrameFunction compare = TestFrameComparison()) {
    const int result = compare(1, frame);
    // A frame that differs from its reference ends the test run, with the comparison's result
    // passed to QORExit.
    if (result != 0) QORExit(result);
  }
}

// Has to be asked before AddFrame. For 1920 by 1080 the encoder reads 6220800 bytes, so a smaller
// frame would be read past its end. Negative sizes are ruled out before the casts, which would
// turn them into large unsigned numbers.
bool vREVideoShooter::MatchesEncoder(QORPixelImage* frame) const {
  // The encoder reads width x height x 3 bytes whatever it is handed.
  int width = 0, height = 0;
  frame->GetSize(width, height);
  if (frame->GetFormat() == QORPixelImage::kRGB && width >= 0 && height >= 0 &&
      uint32_t(width) == options_.width && uint32_t(height) == options_.height)
    return true;
  char message[160];
  std::snprintf(message, sizeof message,
                "Error: Frame of %dx%d pixels in format %d does not match the video's %ux%u in format %d",
                width, height, frame->GetFormat(), options_.width, options_.height, int(QORPixelImage::kRGB));
  PrintLine(stderr, message);
  Check_TRUE_Failed__("frame matches the encoder", __FILE__, __LINE__);
  return false;
}

void vREVideoShooter::GenerateVideo(QOREvent* event) {
  // The end is signalled on every way out, a failure included: a caller
  // may wait for it without a time-out.
  struct SignalAtEnd {
    QOREvent* event;
    ~SignalAtEnd() {
      if (event) event->Signal();
    }
  } signalAtEnd{event};
  // The support goes first because it draws into the image. Both are released before the video is
  // finalized, and a later shot would build them again.
  offscreenSupport_.reset();
  offscreenImage_.reset();
  // An image-only shooter has no encoder, and under the test harness the video is not finalized.
  // In both cases the event is still signalled on return.
  if (encoder_ && !testHarness) {
    if (FAILED(encoder_->FinalizeVideo())) {
      std::string text = "Error: Video could not be finalized: " + outputFile_.str();
      const std::string kept = encoder_->KeptRecording();
      if (!kept.empty()) text += "; the video is kept as " + kept;
      PrintLine(stderr, text.c_str());
      Check_TRUE_Failed__("SUCCEEDED(encoder->FinalizeVideo())", __FILE__, __LINE__);
    } else if (params_.spherical) {
      // Injection reads the planar recording back from disk, so it can only follow a successful
      // FinalizeVideo.
      const HRESULT injected = InjectSphericalMetadata();
      if (FAILED(injected)) KeepPlanarVideo(injected);
    }
    // After a successful injection the temporary file is no longer needed. After KeepPlanarVideo
    // the flag is already false, so the recording it kept is not deleted here.
    DropTemporaryVideo();
  }
}

// Deletes only a file that this shooter made. Clearing the flag turns the destructor's later call
// into a no-op.
void vREVideoShooter::DropTemporaryVideo() {
  if (temporaryVideo_) QORDeleteFile(outputFile_.CastToCharPtr());
  temporaryVideo_ = false;
}

// Reads the temporary recording and writes the final name. The two have to differ, and the input
// has to end in ".mp4" or ".mov", or the service refuses them; the temporary name meets both
// conditions.
HRESULT vREVideoShooter::InjectSphericalMetadata() {
  VisSphericalMetadataService::InputParams input;
  input.inputPath = outputFile_;
  input.outputPath = QORString(folder_.str() + params_.videoName.str() + ".mp4");
  VisSphericalMetadataService service(input);
  return service.InjectMetadata();
}

// Called when injection failed. Both outcomes clear temporaryVideo_, because GenerateVideo calls
// DropTemporaryVideo next and would otherwise delete the only copy of the recording.
void vREVideoShooter::KeepPlanarVideo(HRESULT injected) {
  const std::string temp = outputFile_.str();
  const std::string finalName = folder_.str() + params_.videoName.str() + ".mp4";
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(injected));
  // The recording is worth more than its metadata: a failed injection never
  // costs the video. It takes the final name under the rule of the
  // whole-file writers; where that name refuses it (a link leading nowhere,
  // a read-only file, no plain file), it stays in the temporary file.
  std::string text = std::string("Error: Spherical metadata could not be injected (") + code + "); ";
  // Renamed, not copied: a disk with room for the video once keeps it.
  const HRESULT placed = QORPlaceFile(finalName, temp);
  if (SUCCEEDED(placed)) {
    text += "the video is kept without it as " + finalName;
    temporaryVideo_ = false;  // it is the final file now
  } else {
    text += "the video is kept without it as " + temp;
    temporaryVideo_ = false;  // the user's now
  }
  PrintLine(stderr, text.c_str());
  // Reported even though the video was kept, since it lacks the spherical metadata that was asked
  // for.
  Check_TRUE_Failed__("SUCCEEDED(InjectMetadata())", __FILE__, __LINE__);
}
