// Rendering quality of a support: its infinite environment, ambiance, post
// effects and ray-tracing properties, and the quality records handed to the
// ray tracer.
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORString.h"
#include "QORViewpoint.h"
#include "QORVisTexture.h"
#include "QORVisualizationExport.h"

class QORSupport;
class QORVisHighlightRenderingData;

struct QOR_VIS_API QORVisRayTracingProperties {
  struct Hardware {
    int32_t useGPU = 1;
    uint8_t multiDevice = 0;
    QORUnicodeString deviceName;
    int32_t deviceIndex = 0;
    QORUnicodeString driverName;
  };
  int32_t maxBounces = 8;
  Hardware hardware;
};

namespace VisQualityData {
struct VindralPreciseData {
  uint32_t sampleCount = 256;
  uint32_t timeLimitSeconds = 60;
  uint8_t denoise = 0;
};
}  // namespace VisQualityData

// What a support carries for the quality manager.
struct QOR_VIS_API QORVisRenderingSettings {
  QORVisColor environment{90, 140, 200};
  float ambianceIntensity = 1.0f;
  int toneMappingType = 0;
  int bloomType = 0;
  int colorGradingType = 0;
  QORVisRayTracingProperties rayTracing;
};

class QOR_VIS_API QORVisInfiniteEnvironment : public QORBaseUnknown {
 public:
  explicit QORVisInfiniteEnvironment(const QORVisColor& sky) : sky_(sky) {}
  const QORVisColor& GetSky() const { return sky_; }

 protected:
  ~QORVisInfiniteEnvironment() override;

 private:
  QORVisColor sky_;
};

class QOR_VIS_API QORVisAmbiance : public QORBaseUnknown {
 public:
  // Carries one reference; null only when memory runs out.
  static QORVisAmbiance* Create();
  float intensity = 0.0f;

 protected:
  ~QORVisAmbiance() override;

 private:
  QORVisAmbiance() = default;
};

class QOR_VIS_API QORVisPostEffects : public QORBaseUnknown {
 public:
  static QORVisPostEffects* Create();
  int GetToneMappingType() const { return toneMapping_; }
  int GetBloomType() const { return bloom_; }
  int GetColorGradingType() const { return colorGrading_; }

 protected:
  ~QORVisPostEffects() override;

 private:
  friend class QORVisRenderingQualityManager;
  QORVisPostEffects() = default;
  int toneMapping_ = 0;
  int bloom_ = 0;
  int colorGrading_ = 0;
};

// Quality of dynamic drawing, as the kernel stores it: flag words, bit 0 of
// word 1 switching dynamic anti-aliasing off and bit 0 of word 4 dynamic
// outlines off.
struct QORVisDynamicRenderingQualityData {
  uint32_t words[8] = {};
};

class QOR_VIS_API QORVisRenderingQualityManager {
 public:
  // The process's default quality of dynamic drawing (the argument is
  // reserved; pass 0), and its replacement.
  static QORVisDynamicRenderingQualityData GetDefaultDynamicQuality(int reserved);
  static void SetDefaultDynamicQuality(const QORVisDynamicRenderingQualityData& data);
  // A copy of the support's infinite environment with one reference; null
  // for a null support.
  static QORVisInfiniteEnvironment* CloneInfiniteEnvironment(QORSupport* support, int mode);
  // The support's ray-tracing properties (defaults for a null support).
  static const QORVisRayTracingProperties& GetRayTracingProperties(QORSupport* support);
  // Fill the record from the support; E_POINTER for a null argument.
  static HRESULT GetAmbiance(QORSupport* support, QORVisAmbiance* ambiance, int fallbackKind);
  static HRESULT GetPostEffects(QORSupport* support, QORVisPostEffects* postEffects);
  // The support draws texture in place of its 3D view; E_POINTER for a null
  // support, E_INVALIDARG for an empty texture.
  static HRESULT ActivateFakeRayTracing(QORSupport* support, const IVisTexturePtr& texture);
  // Bring highlight (pre-highlight) rendering data in line with a highlight
  // mode of the settings.
  static void UpdateHighlightDataFromMode(QORVisHighlightRenderingData& data, int mode);
  static void UpdatePreHighlightDataFromMode(QORVisHighlightRenderingData& data, int mode);
  // Gives the support its highlight rendering of kind 0 or 1; E_POINTER for
  // a null support, E_INVALIDARG for another kind.
  static HRESULT SetHighlightRendering(QORSupport* support, int kind, const QORVisHighlightRenderingData& data);
  // Reloads the support's ray-tracing properties from the renderer's
  // settings (defined by the viewer library); E_POINTER for a null support.
  static HRESULT UpdateRayTracingProperties(QORSupport* support);
  // True when the support's GPU picking is overridden (false for null).
  static bool IsGPUPickingOverridden(QORSupport* support);

 private:
  QORVisRenderingQualityManager() = delete;
};
