// The ray tracer of the visualization kernel, created through its factory
// component ("JuskVindralRayTracerFactory").
#pragma once

#include <cstdint>

#include "QORBaseUnknown.h"
#include "QORPixelImage.h"
#include "QORViewpoint.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationExport.h"

QOR_VIS_API extern const IID IID_QORIVisRayTracerFactory;

class QOR_VIS_API QORVisRayTracer : public QORBaseUnknown {
 public:
  struct RenderRequest {
    uint32_t width;
    uint32_t height;
    uint64_t reserved;
    uint16_t flags;
  };

  void SetProperties(const QORVisRayTracingProperties& properties) { properties_ = properties; }
  void SetPreciseQuality(const VisQualityData::VindralPreciseData& data) { precise_ = data; }
  void SetAmbiance(QORVisAmbiance* ambiance);
  void SetFocusDistance(float distance) { focus_ = distance; }
  void SetHardware(const QORVisRayTracingProperties::Hardware& hardware) { properties_.hardware = hardware; }
  // The view to render; the ray tracer holds a reference on viewpoint.
  void SetView(uint32_t width, uint32_t height, float mmInUnit, float ratio, QOR3DViewpoint* viewpoint);
  // Takes the scene's changes since the last render.
  void Refresh() { ++refreshes_; }
  // Renders the view into target, resized to the request. E_FAIL without a
  // view, for a null target or a request whose size is 0 or differs from
  // the view's.
  HRESULT Render(const RenderRequest& request, QORPixelImage* target);

  const VisQualityData::VindralPreciseData& GetPreciseQuality() const { return precise_; }
  const QORVisRayTracingProperties& GetProperties() const { return properties_; }
  int GetRefreshCount() const { return refreshes_; }

 protected:
  ~QORVisRayTracer() override;

 private:
  QORVisRayTracingProperties properties_;
  VisQualityData::VindralPreciseData precise_;
  float ambiance_ = 1.0f;
  float focus_ = 0.0f;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  QOR3DViewpoint* viewpoint_ = nullptr;
  int refreshes_ = 0;
};

class QOR_VIS_API QORIVisRayTracerFactory : public QORBaseUnknown {
 public:
  // A new ray tracer with one reference for the caller; null when out of memory.
  virtual QORVisRayTracer* CreateRayTracer() = 0;

 protected:
  ~QORIVisRayTracerFactory() override;
};

// Creates the component registered under lateType and queries it for iid.
// E_FAIL (and *ppv null) when no such class is registered, E_NOINTERFACE
// when it lacks iid.
QOR_VIS_API HRESULT QORInstantiateComponent(const char* lateType, const IID& iid, void** ppv);
