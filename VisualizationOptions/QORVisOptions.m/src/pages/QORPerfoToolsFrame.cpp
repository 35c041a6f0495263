#include "pages/QORPerfoToolsFrame.h"

#include "QOREnvironment.h"
#include "QORRecord.h"
#include "QORViewer.h"
#include "VisQualityGPUOverrideFrame.h"
#include "frames/QORAccuracyFrame.h"
#include "frames/QORAccuratePickingFrame.h"
#include "frames/QORBackFaceCullingFrame.h"
#include "frames/QORCullFrame.h"
#include "frames/QORHaloFrame.h"
#include "frames/QORLODFrame.h"
#include "frames/QORMiscellaneousFrame.h"
#include "frames/QORTransparencyFrame.h"

namespace {

constexpr int kOptionFrameStyle = 0xC0001;

// Taken at the first construction of the process and kept: the rows of
// every later page are those of the first.
struct ProcessFacts {
  bool newQuality;
  bool captureOrReplay;
};
const ProcessFacts& Facts() {
  static const ProcessFacts facts = [] {
    const QORRecord* record = QORRecord::GetMain();
    return ProcessFacts{QORVisBaseEnv::IsNewQualityMgtActive() != 0,
                        record && (record->IsReplay() || record->IsCapture())};
  }();
  return facts;
}

bool IsSet(const char* variable) { return QORGetEnv(variable) != nullptr; }

void PlaceRow(QORDlgObject* frame, int row) {
  if (frame) frame->SetGridConstraints(row, 0, 1, 1, 30);
}

}  // namespace

QORPerfoToolsFrame::QORPerfoToolsFrame(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style) {
  const ProcessFacts& facts = Facts();
  const bool generateLODs = IsSet("QOR_GENERATE_LODS_ON_SAVE");
  const bool cleverCulling = IsSet("QOR_ENABLE_CLEVER_PIXEL_CULLING");

  accuracy3D = new QORAccuracyFrame(this, "PerfoAccuracy", kOptionFrameStyle, 0);
  accuracy2D = new QORAccuracyFrame(this, "Perfo2DAccuracy", kOptionFrameStyle, 1);
  if (facts.newQuality) qualityManagement = new VisQualityManagementFrame(this, "QualityMgt");
  if (!facts.newQuality || generateLODs) lod = new QORLODFrame(this, "PerfoLOD", kOptionFrameStyle);
  if (!facts.newQuality || cleverCulling) cull = new QORCullFrame(this, "PerfoCull", kOptionFrameStyle);
  if (!facts.newQuality) {
    if (facts.captureOrReplay)
      transparency = new QORRecordTransparencyFrame(this, "PerfoTransparency", kOptionFrameStyle);
    else
      transparency = new QORNRETransparencyFrame(this, "PerfoTransparency", kOptionFrameStyle);
  }
  miscellaneous = new QORMiscellaneousFrame(this, "PerfoMiscellaneous", kOptionFrameStyle);
  backFaceCulling = new QORBackFaceCullingFrame(this, "PerfoBackFaceCulling", kOptionFrameStyle);
  halo = new QORHaloFrame(this, "PerfoHalo", kOptionFrameStyle);
  accuratePicking = new QORAccuratePickingFrame(this, "PerfoAccuratePicking", kOptionFrameStyle);

  PlaceRow(accuracy3D, 0);
  PlaceRow(accuracy2D, 1);
  int row = 2;
  if (facts.newQuality) {
    if (generateLODs) PlaceRow(lod, row++);
    if (cleverCulling) PlaceRow(cull, row++);
    PlaceRow(qualityManagement, row++);
  } else {
    PlaceRow(lod, 2);
    PlaceRow(cull, 3);
    PlaceRow(transparency, 4);
    row = 5;
  }
  PlaceRow(miscellaneous, row);
  PlaceRow(backFaceCulling, row + 1);
  PlaceRow(halo, row + 2);
  PlaceRow(accuratePicking, row + 3);
}

QORPerfoToolsFrame::~QORPerfoToolsFrame() {
  accuracy3D = accuracy2D = nullptr;
  lod = nullptr;
  cull = nullptr;
  transparency = nullptr;
  miscellaneous = nullptr;
  backFaceCulling = nullptr;
  halo = nullptr;
  accuratePicking = nullptr;
  qualityManagement = nullptr;
}

std::string QORPerfoToolsFrame::GetResourceName(int depth) const {
  if (depth == 0) return "QORPerfoToolsFrame";
  return QORDlgFrame::GetResourceName(depth - 1);
}

#define QOR_FORWARD(Op, Type, row, RowOp)   \
  void QORPerfoToolsFrame::Op(Type value) { \
    if (row) row->RowOp(value);             \
  }

QOR_FORWARD(SetViz3DProportionnalAccuracy, double, accuracy3D, SetProportionalAccuracy)
QOR_FORWARD(SetViz3DFixedAccuracy, double, accuracy3D, SetFixedAccuracy)
QOR_FORWARD(SetViz3DCurveAccuracy, double, accuracy3D, SetCurveAccuracy)
QOR_FORWARD(SetViz3DAccuracyMode, int, accuracy3D, SetAccuracyMode)
QOR_FORWARD(SetOptimizedMeshMode, int, accuracy3D, SetOptimizedMeshMode)
QOR_FORWARD(SetViz2DProportionnalAccuracy, double, accuracy2D, SetProportionalAccuracy)
QOR_FORWARD(SetViz2DFixedAccuracy, double, accuracy2D, SetFixedAccuracy)
QOR_FORWARD(SetViz2DAccuracyMode, int, accuracy2D, SetAccuracyMode)
QOR_FORWARD(SetStaticLOD, double, lod, SetStaticLOD)
QOR_FORWARD(SetDynamicLOD, double, lod, SetDynamicLOD)
QOR_FORWARD(SetGenerateLODsOnSave, int, lod, SetGenerateLODsOnSave)
QOR_FORWARD(SetStaticCull, int, cull, SetStaticCull)
QOR_FORWARD(SetDynamicCull, int, cull, SetDynamicCull)
QOR_FORWARD(SetCullVanishingRatio, double, cull, SetCullVanishingRatio)
QOR_FORWARD(SetTransparencyMode, int, transparency, SetTransparencyMode)
QOR_FORWARD(SetInstantIsoparGeneration, int, miscellaneous, SetIsoparGenerationMode)
QOR_FORWARD(SetTwoSideLightingMode, int, miscellaneous, SetTwoSideLightingMode)
QOR_FORWARD(SetNbIsopars, int, miscellaneous, SetNbIsopars)
QOR_FORWARD(SetOutlinesDynamic, int, miscellaneous, SetOutlinesDynamic)
QOR_FORWARD(SetBackFaceCullingMode, int, backFaceCulling, SetBackFaceCullingMode)
QOR_FORWARD(SetHaloMode, int, halo, SetHaloMode)
QOR_FORWARD(SetAccuratePickingMode, int, accuratePicking, SetAccuratePickingMode)
QOR_FORWARD(SetPickingWindowSize, int, accuratePicking, SetPickingWindowSize)
QOR_FORWARD(SetAccuratePickingWindowSize, int, accuratePicking, SetAccuratePickingWindowSize)

#undef QOR_FORWARD

void QORPerfoToolsFrame::RefreshPages() {
  if (qualityManagement) qualityManagement->RefreshPages();
}
