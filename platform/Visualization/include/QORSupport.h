// Rendering support of the visualization kernel: a drawing surface with its
// list of viewpoints and rendering settings. An on-screen support only holds
// the scene; an off-screen one (createSupport) draws into a pixel image.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORMetaClass.h"
#include "QORPixelImage.h"
#include "QORViewpoint.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisTexture.h"
#include "QORVisualizationExport.h"

QOR_VIS_API extern const IID IID_QORSupport;

class QOR_VIS_API QORVisHighlightRenderingData {
 public:
  void ClearHighlighting() { highlighted_ = false; }
  bool IsHighlighting() const { return highlighted_; }
  // The highlight mode the data was last updated from (-1: never).
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  // Works out the colour the highlight is drawn in for the data's mode:
  // the selected element colour for the basic style (mode 0 or none), the
  // advanced one for the advanced, polite and glow styles. Components 0 to
  // 255.
  void ComputeHighlightColor(const unsigned selected[3], const unsigned advanced[3]) {
    const unsigned* from = mode_ >= 1 && mode_ <= 3 ? advanced : selected;
    for (int i = 0; i < 3; ++i) color_[i] = static_cast<int>(from[i] > 255 ? 255 : from[i]);
  }
  // The computed colour; -1 components until it is computed.
  const int* GetHighlightColor() const { return color_; }

 private:
  bool highlighted_ = true;
  int mode_ = -1;
  int color_[3] = {-1, -1, -1};
};

// Replaces the ground of the infinite environment while the support draws.
class QOR_VIS_API QORVisInfiniteEnvGroundOverload : public QORBaseUnknown {
 public:
  // Null when support is null. The result carries one reference.
  static QORVisInfiniteEnvGroundOverload* Create(class QORSupport* support);
  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }

 protected:
  ~QORVisInfiniteEnvGroundOverload() override;

 private:
  QORVisInfiniteEnvGroundOverload() = default;
  int mode_ = 0;
};

class vSupport;

class QOR_VIS_API QORSupport : public QORBaseUnknown {
 public:
  // An on-screen support of that size in pixels.
  QORSupport(int width, int height);

  static const QORMetaClass* MetaObject();
  virtual const QORMetaClass* GetMetaObject() const;

  // The kernel's side of the support; lives as long as the support.
  vSupport* GetLetter() const { return letter_.get(); }

  // Render engine code of a viewpoint layer (2 until set).
  int GetLayerEngineCode(int layer) const;
  void SetLayerEngineCode(int layer, int code) { layerEngines_[layer] = code; }

  // The viewpoints, in drawing order; the support holds a reference on each.
  const std::vector<QORViewpoint*>& GetListOfViewpoint() const { return viewpoints_; }
  // Appends viewpoint (null too: readers stop at the first null entry).
  void AddViewpoint(QORViewpoint* viewpoint);
  void RemoveAllViewpoints();

  float GetMMInSupportUnit() const { return mmInUnit_; }
  void SetMMInSupportUnit(float mm) { mmInUnit_ = mm; }
  bool IsGroundLocked() const { return groundLocked_; }
  void SetGroundLocked(bool locked) { groundLocked_ = locked; }

  void PushHighlightRenderingMode(const QORVisHighlightRenderingData& data) { highlight_.push_back(data); }
  void PushPreHighlightRenderingMode(const QORVisHighlightRenderingData& data) {
    preHighlight_.push_back(data);
  }
  const std::vector<QORVisHighlightRenderingData>& GetHighlightRenderingModes() const { return highlight_; }
  const std::vector<QORVisHighlightRenderingData>& GetPreHighlightRenderingModes() const {
    return preHighlight_;
  }
  void UpdateDynamicWithStaticQuality() { dynamicIsStatic_ = true; }
  bool IsDynamicWithStaticQuality() const { return dynamicIsStatic_; }

  // Installs (adding a reference) or, with null, removes the ground overload.
  void SetGroundOverload(QORVisInfiniteEnvGroundOverload* overload);
  QORVisInfiniteEnvGroundOverload* GetGroundOverload() const { return ground_; }

  // The settings the rendering quality manager reads and hands out.
  QORVisRenderingSettings& GetRenderingSettings() { return settings_; }
  const QORVisRenderingSettings& GetRenderingSettings() const { return settings_; }

  // Off-screen supports: what they draw into (null on screen), their mode
  // (1 direct, 3 deferred) and the support they were made from.
  QORPixelImage* GetImage() const { return image_; }
  int GetMode() const { return mode_; }
  // Draws the main 3D viewpoint (or the fake ray-tracing texture when one is
  // active) and then every 2D viewpoint into the image. E_FAIL on screen or
  // without a main 3D viewpoint.
  HRESULT Draw();

  // Shows texture in place of the 3D view on the next draws (null stops it).
  void SetFakeRayTracingTexture(const IVisTexturePtr& texture) { fakeRayTracing_ = texture; }

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  // Anti-aliasing samples of the support (0: none).
  void SetNbJitteringSamples(int samples) { jitteringSamples_ = samples; }
  int GetNbJitteringSamples() const { return jitteringSamples_; }
  // Anti-aliasing of the ambient-occlusion pass (0: off).
  void SetAAOnSSAO(int value) { aaOnSSAO_ = value; }
  int GetAAOnSSAO() const { return aaOnSSAO_; }
  // Brings the highlight colours in line with the settings; counted.
  void UpdateHighlightColors() { ++highlightColorUpdates_; }
  int GetHighlightColorUpdates() const { return highlightColorUpdates_; }
  // Lighting of the viewer's own light sources (0: off).
  void SetLightViewerMode(int mode) { lightViewerMode_ = mode; }
  int GetLightViewerMode() const { return lightViewerMode_; }
  // Highlight rendering data of kind 0 (highlight) or 1 (pre-highlight).
  const QORVisHighlightRenderingData& GetHighlightRenderingData(int kind) const {
    return highlightData_[kind == 1 ? 1 : 0];
  }
  void SetHighlightRenderingData(int kind, const QORVisHighlightRenderingData& data) {
    highlightData_[kind == 1 ? 1 : 0] = data;
  }

  // GPU picking: on or off, its mode (0 normal, 1 fast), and whether an
  // override of the support's own keeps the settings from changing it.
  void ActivateGPUPicking(bool on, int mode) {
    gpuPicking_ = on;
    gpuPickingMode_ = mode;
  }
  bool IsGPUPickingActive() const { return gpuPicking_; }
  int GetGPUPickingMode() const { return gpuPickingMode_; }
  void SetGPUPickingOverride(bool overridden) { gpuPickingOverridden_ = overridden; }
  bool IsGPUPickingOverride() const { return gpuPickingOverridden_; }
  // Rebuild the rendering passes at the next draw.
  void SetUpdatePass(int flag) { updatePass_ = flag; }
  int GetUpdatePass() const { return updatePass_; }

  // Deferred drawing state, driven by QORVisDeferredTools.
  void SetDeferredSteps(int steps) { deferredSteps_ = steps; }
  int GetDeferredSteps() const { return deferredSteps_; }

 protected:
  ~QORSupport() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  friend QOR_VIS_API QORSupport* createSupport(QORSupport*, QORPixelImage*, void*, int);
  int width_;
  int height_;
  float mmInUnit_ = 1.0f;
  bool groundLocked_ = false;
  bool dynamicIsStatic_ = false;
  int mode_ = 0;
  int deferredSteps_ = -1;  // -1: deferred drawing not started
  int jitteringSamples_ = 0;
  int aaOnSSAO_ = 0;
  int highlightColorUpdates_ = 0;
  int lightViewerMode_ = 0;
  bool gpuPicking_ = false;
  int gpuPickingMode_ = 0;
  bool gpuPickingOverridden_ = false;
  int updatePass_ = 0;
  QORVisHighlightRenderingData highlightData_[2];
  QORPixelImage* image_ = nullptr;
  QORVisInfiniteEnvGroundOverload* ground_ = nullptr;
  std::vector<QORViewpoint*> viewpoints_;
  std::vector<QORVisHighlightRenderingData> highlight_;
  std::vector<QORVisHighlightRenderingData> preHighlight_;
  QORVisRenderingSettings settings_;
  IVisTexturePtr fakeRayTracing_;
  std::unique_ptr<vSupport> letter_;
  std::map<int, int> layerEngines_;
};

// An off-screen support drawing into image (its size is the image's), with
// the viewpoints and settings of parent; mode 1 draws directly, 3 in deferred
// steps. Null when parent or image is null or the mode is neither. The
// result carries one reference; the support holds one on image.
QOR_VIS_API QORSupport* createSupport(QORSupport* parent, QORPixelImage* image, void* reserved, int mode);

// Deferred drawing: a deferred support draws its frame in steps; each step
// refines the image drawn by the next Draw.
class QOR_VIS_API QORVisDeferredTools {
 public:
  // E_FAIL for a null support or one that does not draw in deferred mode.
  static HRESULT InitDeferredDraw(QORSupport* support);
  // Moves to the next step; done becomes 1 when no step remains to refine.
  static HRESULT NextDeferredStep(QORSupport* support, uint8_t& done);
  // Test hook: steps taken in this process, by every support.
  static int GetStepCountForTest();

 private:
  QORVisDeferredTools() = delete;
};

// Pictures of a support outside its own drawing.
class QOR_VIS_API QORVisPrintSupport {
 public:
  // A new width by height RGB picture of the support's main 3D viewpoint and
  // its 2D viewpoints, carrying one reference for the caller; null when the
  // support is null, has no main 3D viewpoint or the size is not positive.
  QORPixelImage* GeneratePicture(QORSupport* support, int width, int height);
};
