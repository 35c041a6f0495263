// Page frame of the Performances page: its rows of option frames, chosen at
// construction from the quality management in force, two environment
// variables and the capture or replay state; and one set operation per value
// that the editor's refresh passes down, forwarded to the row that shows it
// (nothing when that row was not built).
#pragma once

#include "QORDialog.h"

class QORAccuracyFrame;
class QORLODFrame;
class QORCullFrame;
class QORTransparencyFrame;
class QORMiscellaneousFrame;
class QORBackFaceCullingFrame;
class QORHaloFrame;
class QORAccuratePickingFrame;
class VisQualityManagementFrame;

class QORPerfoToolsFrame : public QORDlgFrame {
 public:
  QORPerfoToolsFrame(QORDlgObject* parent, const char* name, int style);
  ~QORPerfoToolsFrame() override;
  // "QORPerfoToolsFrame" at depth 0.
  std::string GetResourceName(int depth) const override;

  void SetViz3DProportionnalAccuracy(double value);
  void SetViz3DFixedAccuracy(double value);
  void SetViz3DCurveAccuracy(double value);
  void SetViz3DAccuracyMode(int mode);
  void SetOptimizedMeshMode(int value);
  void SetViz2DProportionnalAccuracy(double value);
  void SetViz2DFixedAccuracy(double value);
  void SetViz2DAccuracyMode(int mode);
  void SetStaticLOD(double value);
  void SetDynamicLOD(double value);
  void SetGenerateLODsOnSave(int flag);
  void SetStaticCull(int value);
  void SetDynamicCull(int value);
  void SetCullVanishingRatio(double value);
  void SetTransparencyMode(int mode);
  void SetInstantIsoparGeneration(int flag);
  void SetTwoSideLightingMode(int flag);
  void SetNbIsopars(int count);
  void SetOutlinesDynamic(int value);
  void SetBackFaceCullingMode(int mode);
  void SetHaloMode(int flag);
  void SetAccuratePickingMode(int flag);
  void SetPickingWindowSize(int size);
  void SetAccuratePickingWindowSize(int size);
  void RefreshPages();
  // The page has no row for these two.
  void SetSLIMode(int) {}
  void SetMouseDoubleClicDelay(int) {}

 private:
  // Rows belong to the dialog tree; null when not built.
  QORAccuracyFrame* accuracy3D = nullptr;
  QORAccuracyFrame* accuracy2D = nullptr;
  QORLODFrame* lod = nullptr;
  QORCullFrame* cull = nullptr;
  QORTransparencyFrame* transparency = nullptr;
  QORMiscellaneousFrame* miscellaneous = nullptr;
  QORBackFaceCullingFrame* backFaceCulling = nullptr;
  QORHaloFrame* halo = nullptr;
  QORAccuratePickingFrame* accuratePicking = nullptr;
  VisQualityManagementFrame* qualityManagement = nullptr;
};
