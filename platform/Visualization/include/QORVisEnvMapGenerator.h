// Latitude-longitude (equirectangular) maps of the scene around a viewpoint,
// rendered on the GPU and kept up to date from the GPU data.
#pragma once

#include <cstdint>

#include "QORViewpoint.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisTexture.h"
#include "QORVisualizationExport.h"

class QORSupport;

class QOR_VIS_API QORVisEnvMapGenConfig {
 public:
  QORVisEnvMapGenConfig() = default;
  virtual ~QORVisEnvMapGenConfig();
  uint32_t quality = 0;
  uint32_t cubeFaceSize = 256;  // pixels of the cube faces sampled into the map
};

class QOR_VIS_API QORVisEnvMapGenerator {
 public:
  // What the generator keeps between updates: its own viewpoint (placed like
  // the one the map was made from), the map and the environment.
  class QOR_VIS_API GPUData {
   public:
    GPUData();
    ~GPUData();
    GPUData(const GPUData&) = delete;
    GPUData& operator=(const GPUData&) = delete;
    // Null before the first map was made.
    QOR3DViewpoint* GetViewpoint() const { return viewpoint_; }

   private:
    friend class QORVisEnvMapGenerator;
    QOR3DViewpoint* viewpoint_ = nullptr;
    IVisTexturePtr texture_;  // the map it updates
    QORVisColor sky_{0, 0, 0};
  };

  struct QOR_VIS_API SupportConfig {
    SupportConfig(QORSupport* support, QORVisEnvMapGenConfig* config) : support(support), config(config) {}
    QORSupport* support;
    QORVisEnvMapGenConfig* config;
  };

  // A width by height map around viewpoint; empty for a null viewpoint or
  // environment, a zero size or a configuration whose cube faces are 0.
  static IVisTexturePtr CreateGPULatLongFromViewpoint(QOR3DViewpoint* viewpoint, const SupportConfig& config,
                                                      QORVisInfiniteEnvironment* environment, int mode,
                                                      uint32_t width, uint32_t height, GPUData& data);
  // Renders the map again from the data's viewpoint; E_FAIL without a map.
  static HRESULT UpdateGPULatLongUsingGPUData(GPUData& data);

 private:
  QORVisEnvMapGenerator() = delete;
};
