// Open viewers of the application. A viewer shows a rendering support with
// its main 3D viewpoint, has a colour map and the visualization viewer that
// draws it; the application walks every open viewer with InitViewerClassList
// and GetNextClassElement. Viewers kinds: QORViewer (2D), QOR3DViewer and
// QORNavigation3DViewer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORMathDirectionf.h"
#include "QORString.h"
#include "QORSupport.h"
#include "QORViewerExport.h"
#include "QORViewpoint.h"

// The kernel's colour table of a viewer: RGB in 0..1 by index.
class QOR_VIEWER_API QORColorMap {
 public:
  void SetColor(int index, float red, float green, float blue);
  // False (outputs untouched) when the index was never set.
  bool GetColor(int index, float& red, float& green, float& blue) const;

 private:
  std::map<int, std::array<float, 3>> colors_;
};

// What draws a viewer; the quality of dynamic drawing is session-wide.
class QOR_VIEWER_API QORVizViewer {
 public:
  virtual ~QORVizViewer();
  static void SetSessionDynamicQuality(float lod, int cull);
  static float GetSessionDynamicLOD();
  static int GetSessionDynamicCull();
  // The display context the viewer draws into; null while it has none (not
  // owned).
  class QORVizDisplayContext* GetDisplayContext() const { return displayContext_; }
  void SetDisplayContext(class QORVizDisplayContext* context) { displayContext_ = context; }

 private:
  class QORVizDisplayContext* displayContext_ = nullptr;
};

class QOR_VIEWER_API QORViz3DViewer : public QORVizViewer {
 public:
  ~QORViz3DViewer() override;
  void SetCurrentScaleDisplay(bool on);
  bool GetCurrentScaleDisplay() const { return scaleDisplay_; }
  int GetQualityUpdates() const { return qualityUpdates_; }

 private:
  friend class VisQualityServices;
  bool scaleDisplay_ = false;
  int qualityUpdates_ = 0;
};

// Quality of the new quality management applied to a visualization viewer.
class QOR_VIEWER_API VisQualityServices {
 public:
  // E_POINTER for a null viewer.
  static HRESULT UpdateQuality(QORViz3DViewer* viewer, int mode);
  // Bounds of a "min;max" range text; false (outputs untouched) when it is not one.
  static bool GetMinMax(const QORString& range, double& min, double& max);
  // The items of a list text split at separator (empty items dropped).
  static std::vector<QORString> GetListFromString(const QORString& text, char separator);
  // Display text of a list parameter's value (catalog "VisQualityParameters",
  // key "<name>.<value>", the value itself by default), and the value of a
  // display text (empty when no item of the parameter's ranges shows it).
  static QORUnicodeString GetParamNLSValue(const QORString& name, const QORString& value);
  static QORString GetParamValue(const QORString& name, const QORUnicodeString& display);

 private:
  VisQualityServices() = delete;
};

// Options of a scene-graph context by number.
class QOR_VIEWER_API QORSGOptionManager {
 public:
  void SetOption(int option, float value) { options_[option] = value; }
  // False (value untouched) when the option was never set.
  bool GetOption(int option, float& value) const;

 private:
  std::map<int, float> options_;
};

// A scene-graph context; context 0 is the process's shared one.
class QOR_VIEWER_API QORSGContext {
 public:
  static QORSGContext* GetContext(int index);  // null for any index but 0
  QORSGOptionManager* GetOptionManager() { return &options_; }

 private:
  QORSGOptionManager options_;
};

class QOR_VIEWER_API QORViewer : public QORBaseUnknown {
 public:
  // A new open viewer with one reference for the creator; it stays in the
  // list of open viewers until its last release.
  QORViewer();

  // Restart the walk over the open viewers; each GetNextClassElement gives
  // the next one (no reference added), then null.
  static void InitViewerClassList();
  static QORViewer* GetNextClassElement();

  virtual const char* IsA() const { return "QORViewer"; }
  // True for the viewer's own class and the classes it derives from.
  virtual bool IsAKindOf(const char* className) const;

  QORSupport* GetSupport() const { return support_; }
  QOR3DViewpoint* GetMain3DViewpoint() const { return viewpoint_; }
  QORViz3DViewer* GetVizViewer() { return &vizViewer_; }
  QORColorMap* GetQORColormap() { return &colorMap_; }

  void Draw();
  int GetDrawCount() const { return draws_; }

  void SetOcclusionMode(bool on);
  bool GetOcclusionMode() const { return occlusion_; }
  void SetTransparencyMode(int mode);
  // Anti-aliasing of lines and edges (0: off).
  void SetAntiAliasingMode(int mode) { antiAliasingMode_ = mode; }
  int GetAntiAliasingMode() const { return antiAliasingMode_; }
  // Objects smaller than this part of the view vanish (0 to 1).
  void SetCullVanishingRatio(float ratio) { cullVanishingRatio_ = ratio; }
  float GetCullVanishingRatio() const { return cullVanishingRatio_; }
  int GetTransparencyMode() const { return transparency_; }
  void SetStaticQuality(float lod, int cull);
  void SetDynamicQuality(float lod, int cull);
  float GetStaticLOD() const { return staticLod_; }
  int GetStaticCull() const { return staticCull_; }
  float GetDynamicLOD() const { return dynamicLod_; }
  int GetDynamicCull() const { return dynamicCull_; }
  // Picking: accurate mode and the two window sizes in pixels (the second
  // argument asks for the change to take effect at once).
  void SetAccuratePickMode(int mode, int) { accuratePickMode_ = mode; }
  void SetPickWindowSize(int size, int) { pickWindowSize_ = size; }
  void SetAccuratePickWindowSize(int size, int) { accuratePickWindowSize_ = size; }
  int GetAccuratePickMode() const { return accuratePickMode_; }
  int GetPickWindowSize() const { return pickWindowSize_; }
  int GetAccuratePickWindowSize() const { return accuratePickWindowSize_; }

  // The scene-graph context the viewer draws with; null when it has none.
  class QORSGContext* GetSGContext() const {
    return sgContext_;
  }
  // Gives the viewer a context (null removes it; not owned).
  void SetSGContext(class QORSGContext* context) { sgContext_ = context; }

  // Hidden-object highlighting of every representation the viewer's
  // viewpoints show.
  void SetHiddenObjectHighlighting(bool on) { hiddenHighlighting_ = on; }
  bool GetHiddenObjectHighlighting() const { return hiddenHighlighting_; }
  // Brings the support's highlight colours in line with the settings.
  void UpdateSupportHighlightColors() { ++highlightColorUpdates_; }
  int GetSupportHighlightColorUpdates() const { return highlightColorUpdates_; }
  // Rebuild the infinite environment at the next draw.
  void InvalidInfiniteEnv(int mode);
  int GetInfiniteEnvInvalidations() const { return envInvalidations_; }

 protected:
  ~QORViewer() override;

 private:
  QORSupport* support_;
  QOR3DViewpoint* viewpoint_;
  QORViz3DViewer vizViewer_;
  QORColorMap colorMap_;
  int draws_ = 0;
  bool occlusion_ = true;
  int transparency_ = 0;
  int antiAliasingMode_ = 0;
  float cullVanishingRatio_ = 0.0f;
  float staticLod_ = 0.0f;
  int staticCull_ = 0;
  float dynamicLod_ = 0.0f;
  int dynamicCull_ = 0;
  int envInvalidations_ = 0;
  bool hiddenHighlighting_ = false;
  int highlightColorUpdates_ = 0;
  int accuratePickMode_ = 0;
  int pickWindowSize_ = 0;
  int accuratePickWindowSize_ = 0;
  class QORSGContext* sgContext_ = nullptr;
};

class QOR_VIEWER_API QOR3DViewer : public QORViewer {
 public:
  const char* IsA() const override { return "QOR3DViewer"; }
  bool IsAKindOf(const char* className) const override;
  // The ground plane's two axes.
  void SetGround(const QORMathDirectionf& first, const QORMathDirectionf& second);
  const QORMathDirectionf& GetGroundFirst() const { return groundFirst_; }
  const QORMathDirectionf& GetGroundSecond() const { return groundSecond_; }

 protected:
  ~QOR3DViewer() override;

 private:
  QORMathDirectionf groundFirst_{0, 0, 1};
  QORMathDirectionf groundSecond_{1, 0, 0};
};

class QOR_VIEWER_API QORNavigation3DViewer : public QOR3DViewer {
 public:
  const char* IsA() const override { return "QORNavigation3DViewer"; }
  bool IsAKindOf(const char* className) const override;
  // 0 or 1: which axis the viewer takes as up.
  int GetWorldOrientation() const { return worldOrientation_; }
  void SetWorldOrientation(int orientation) { worldOrientation_ = orientation; }

 protected:
  ~QORNavigation3DViewer() override;

 private:
  int worldOrientation_ = 0;
};

// Video memory kept for objects outside the view.
QOR_VIEWER_API void SetVideoMemoryUnloading(bool on);
QOR_VIEWER_API bool GetVideoMemoryUnloading();

// Global switches of the visualization base.
class QOR_VIEWER_API QORVisBaseEnv {
 public:
  // Non-zero when the new quality management is active (off by default).
  static int IsNewQualityMgtActive();
  static void SetNewQualityMgtActive(bool on);

 private:
  QORVisBaseEnv() = delete;
};
