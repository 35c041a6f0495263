/*
 * Reads the visualization settings, shows them on an options page and applies changes to the open
 * viewers and windows. The snapshot member is the baseline: Refresh replaces it and fills the
 * frame from it, while Commit takes a new reading, compares the two and pushes what differs.
 * Commit then saves both repositories and makes its reading the next baseline. ResetToAdminValues
 * raises resetPending, which makes the next Commit push everything even if no value differs. The
 * frame is optional throughout: without one, Refresh still updates the baseline.
 */
#include "pages/QORVisualizationToolsEditor.h"

#include "QORDefaultProjectionType.h"
#include "QORFrmLayout.h"
#include "QORMsgCatalog.h"
#include "QORSupport.h"
#include "QORViewer.h"
#include "QORVisRenderingQualityManager.h"
#include "QORVisualizationRepositories.h"
#include "QORVisualizationSettingAccessors.h"
#include "pages/QORToolsEditorSaveReport.h"
#include "pages/QORVisualizationToolsFrame.h"

namespace {

using RGB = QORVisualizationToolsEditor::RGB;

RGB ReadRGB(void (*getter)(unsigned int&, unsigned int&, unsigned int&)) {
  // Zeroed first, so a component the getter leaves unwritten reads as 0.
  RGB rgb{};
  getter(rgb[0], rgb[1], rgb[2]);
  return rgb;
}

// Jittering samples of the full-scene anti-aliasing modes 0 to 5.
int JitteringSamples(unsigned int mode) {
  // Mode 3 gives 4 samples. A negative setting became a huge unsigned number when the snapshot
  // cast it, so the single upper bound sends it to 0 too. Table length and bound must change
  // together.
  constexpr int kSamples[] = {0, 1, 2, 4, 8, 16};
  return mode <= 5 ? kSamples[mode] : 0;
}

bool FullSceneActive(unsigned int mode) { return mode >= 1 && mode <= 5; }

void SetColor(QORColorMap* map, int index, const RGB& rgb) {
  // Scales 0..255 to 0..1; dividing by 255.0 rather than 255 avoids integer division, which would
  // turn 128 into 0 instead of about 0.502.
  map->SetColor(index, static_cast<float>(rgb[0] / 255.0), static_cast<float>(rgb[1] / 255.0),
                static_cast<float>(rgb[2] / 255.0));
}

// The support's highlight (kind 0) or pre-highlight (kind 1) rendering for a
// mode of the settings.
void PushHighlight(QORSupport* support, int kind, unsigned int mode) {
  if (!support) return;
  // Starts from the support's present data, so whatever the mode update does not set keeps its
  // value when the data is written back.
  QORVisHighlightRenderingData data = support->GetHighlightRenderingData(kind);
  if (kind == 0)
    QORVisRenderingQualityManager::UpdateHighlightDataFromMode(data, static_cast<int>(mode));
  else
    QORVisRenderingQualityManager::UpdatePreHighlightDataFromMode(data, static_cast<int>(mode));
  QORVisRenderingQualityManager::SetHighlightRendering(support, kind, data);
}

}  // namespace

// A field added here must also be compared in Commit if a change to it should reach the viewers.
// The preselected linetype, opaque faces, current scale and static batching are read but not
// compared, so changing only those leads to a save without a push.
QORVisualizationToolsEditor::Snapshot QORVisualizationToolsEditor::Snapshot::Read() {
  Snapshot s;
  s.colorBackgroundMode = QORGetColorBackgroundMode();
  s.background = ReadRGB(QORGetBackgroundRGB);
  s.noShowBackground = ReadRGB(QORGetNoShowBackgroundRGB);
  s.selectedElement = ReadRGB(QORGetSelectedElementRGB);
  s.selectedEdge = ReadRGB(QORGetSelectedEdgeRGB);
  s.underIntensified = ReadRGB(QORGetUnderIntensifiedRGB);
  s.handles = ReadRGB(QORGetHandlesRGB);
  s.updateNeeded = ReadRGB(QORGetUpdateNeededRGB);
  s.preselectedLinetype = static_cast<unsigned int>(QORGetPreselectedElementLinetype());
  s.borderEdgesMode = QORGetBorderEdgesMode();
  s.borderEdges = ReadRGB(QORGetBorderEdgesRGB);
  s.borderEdgesThickness = QORGetBorderEdgesThickness();
  s.antiAliasingMode = QORGetAntiAliasingMode();
  s.antiAliasingOffset = QORGetAntiAliasingOffset();
  s.fullSceneAntiAliasingMode = static_cast<unsigned int>(QORGetFullSceneAntiAliasingMode());
  s.aaOnSSAO = QORGetAAOnSSAO();
  s.aaDynamic = QORGetAADynamic();
  s.allZBufferElementMode = QORGetAllZBufferElementMode();
  s.sharpeSmoothEdgesRatio = QORGetSharpeSmoothEdgesRatio();
  s.opaqueFaces = QORGetOpaqueFaces();
  s.displayCurrentScale = QORGetDisplayCurrentScale();
  s.highlightMode = static_cast<unsigned int>(QORGetHighlightMode());
  s.preHighlightMode = static_cast<unsigned int>(QORGetPreHighlightMode());
  s.staticBatchingMode = QORGetStaticBatchingMode();
  s.preselectedElement = ReadRGB(QORGetPreselectedElementRGB);
  s.advancedSelectedElement = ReadRGB(QORGetAdvancedSelectedElementRGB);
  s.advancedPreSelectedElement = ReadRGB(QORGetAdvancedPreSelectedElementRGB);
  return s;
}

// The snapshot is taken at construction so that a Commit that comes before any Refresh already has
// a baseline to compare with.
QORVisualizationToolsEditor::QORVisualizationToolsEditor()
    : QOREditor(ClassName()), snapshot(Snapshot::Read()) {}

// Drops the pointer without deleting the frame, which was created under the parent given to
// BuildFrame.
QORVisualizationToolsEditor::~QORVisualizationToolsEditor() { pageFrame = nullptr; }

// Creates the frame but puts no values in it; Refresh does that. Any exception from the
// construction is turned into E_OUTOFMEMORY, and pageFrame then keeps its former value because the
// assignment never takes place.
HRESULT QORVisualizationToolsEditor::BuildFrame(QORDlgObject* parent) {
  if (!parent) return E_INVALIDARG;
  try {
    pageFrame = new QORVisualizationToolsFrame(parent, ClassName(), 0xC0001);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  resetPending = 0;
  return S_OK;
}

QORUnicodeString QORVisualizationToolsEditor::GetTitle() {
  return QORMsgCatalog::BuildMessage(ClassName(), "TabPage.Title", "Visualization");
}

HRESULT QORVisualizationToolsEditor::Refresh() {
  // The opaque faces keep the value of the last snapshot.
  const int opaqueFaces = snapshot.opaqueFaces;
  // The whole snapshot is overwritten here, which is why the opaque faces value has to be copied
  // out before and put back after.
  snapshot = Snapshot::Read();
  snapshot.opaqueFaces = opaqueFaces;
  // These two settings are not part of the snapshot: they are only shown, and Commit does not look
  // at them for changes.
  const int unloadMemory = QORGetUnloadMemoryFromGPU();
  const int meshCompression = QORGetMeshCompressionNormalEnable();
  QORVisualizationToolsFrame* f = pageFrame;
  if (!f) return S_OK;
  const Snapshot& s = snapshot;
  auto rgb = [](const RGB& c, auto op) {
    op(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
  };
  rgb(s.selectedEdge, [f](int r, int g, int b) { f->SetSelectedEdgeRGB(r, g, b); });
  f->SetColorBackgroundMode(s.colorBackgroundMode);
  rgb(s.background, [f](int r, int g, int b) { f->SetBackgroundRGB(r, g, b); });
  rgb(s.noShowBackground, [f](int r, int g, int b) { f->SetNoShowBackgroundRGB(r, g, b); });
  rgb(s.selectedElement, [f](int r, int g, int b) { f->SetSelectedElementRGB(r, g, b); });
  rgb(s.underIntensified, [f](int r, int g, int b) { f->SetUnderIntensifiedRGB(r, g, b); });
  rgb(s.handles, [f](int r, int g, int b) { f->SetHandlesRGB(r, g, b); });
  rgb(s.updateNeeded, [f](int r, int g, int b) { f->SetUpdateNeededRGB(r, g, b); });
  f->SetPreselectedElementLinetype(static_cast<int>(s.preselectedLinetype));
  f->SetBorderEdgesMode(s.borderEdgesMode);
  rgb(s.borderEdges, [f](int r, int g, int b) { f->SetBorderEdgesRGB(r, g, b); });
  f->SetBorderEdgesThickness(s.borderEdgesThickness);
  f->SetSharpeSmoothEdgesRatio(s.sharpeSmoothEdgesRatio);
  f->SetPreselectedElementLinetype(static_cast<int>(s.preselectedLinetype));
  f->SetAntiAliasingMode(s.antiAliasingMode);
  f->SetAntiAliasingOffset(s.antiAliasingOffset);
  f->SetFullSceneAntiAliasingMode(static_cast<int>(s.fullSceneAntiAliasingMode));
  f->SetAAOnSSAO(static_cast<int>(s.aaOnSSAO));
  f->SetAADynamic(static_cast<int>(s.aaDynamic));
  f->SetAllZBufferElementMode(s.allZBufferElementMode);
  f->SetDisplayCurrentScale(s.displayCurrentScale);
  rgb(s.preselectedElement, [f](int r, int g, int b) { f->SetPreselectedElementRGB(r, g, b); });
  f->SetHighlightMode(static_cast<int>(s.highlightMode));
  f->SetPreHighlightMode(static_cast<int>(s.preHighlightMode));
  rgb(s.advancedSelectedElement, [f](int r, int g, int b) { f->SetAdvancedSelectedElementRGB(r, g, b); });
  rgb(s.advancedPreSelectedElement,
      [f](int r, int g, int b) { f->SetAdvancedPreSelectedElementRGB(r, g, b); });
  // Comes after the setters of the colors frame, so the preview is refreshed with all the new
  // colours in place.
  f->RefreshPreview();
  f->SetStaticBatchingMode(s.staticBatchingMode);
  f->SetUnloadMemoryFromGPU(unloadMemory);
  f->SetMeshCompressionNormalEnable(meshCompression);
  // Takes no value from here, since the snapshot holds no projection type.
  f->RefreshProjectionType();
  return S_OK;
}

// Pushes changes first, then saves. The saves run even when nothing differs, because the
// comparison covers only part of the settings.
HRESULT QORVisualizationToolsEditor::Commit() {
  if (QORApplicationFrame* frame = QORApplicationFrame::GetApplicationFrame()) frame->SetBusyCursor();
  // One reading serves the comparison, the pushes and the next baseline, so all three agree.
  const Snapshot now = Snapshot::Read();
  // A reference, not a copy: snapshot must not be assigned until the last comparison with old is
  // done.
  const Snapshot& old = snapshot;
  const bool reset = resetPending == 1;
  // An unordered comparison (NaN) counts as a change.
  const bool offsetChanged = !(now.antiAliasingOffset == old.antiAliasingOffset);
  const bool changed =
      reset || now.colorBackgroundMode != old.colorBackgroundMode || now.background != old.background ||
      now.noShowBackground != old.noShowBackground || now.selectedElement != old.selectedElement ||
      now.selectedEdge != old.selectedEdge || now.underIntensified != old.underIntensified ||
      now.handles != old.handles || now.updateNeeded != old.updateNeeded ||
      now.borderEdgesMode != old.borderEdgesMode || now.borderEdges != old.borderEdges ||
      now.borderEdgesThickness != old.borderEdgesThickness || now.antiAliasingMode != old.antiAliasingMode ||
      offsetChanged || now.fullSceneAntiAliasingMode != old.fullSceneAntiAliasingMode ||
      now.aaOnSSAO != old.aaOnSSAO || now.aaDynamic != old.aaDynamic ||
      now.allZBufferElementMode != old.allZBufferElementMode ||
      now.sharpeSmoothEdgesRatio != old.sharpeSmoothEdgesRatio || now.highlightMode != old.highlightMode ||
      now.preHighlightMode != old.preHighlightMode || now.preselectedElement != old.preselectedElement ||
      now.advancedSelectedElement != old.advancedSelectedElement ||
      now.advancedPreSelectedElement != old.advancedPreSelectedElement;

  if (changed) {
    // Viewers: highlight colours, colour maps, anti-aliasing and highlight rendering.
    if (QORFrmEditor::GetCurrentEditor()) {
      // Restarts the walk over the viewers, which GetNextClassElement advances until it returns
      // null. Starting another walk inside the loop would disturb this one.
      QORViewer::InitViewerClassList();
      while (QORViewer* viewer = QORViewer::GetNextClassElement()) {
        QORSupport* support = viewer->GetSupport();
        if (support) support->UpdateHighlightColors();
        // Every open viewer is a 2D (QORViewer) or a 3D one.
        if (QORColorMap* map = viewer->GetQORColormap()) {
          // The slot numbers are fixed places in the colour map, each tied to one setting; the
          // selected element goes to 251, for example.
          SetColor(map, 251, now.selectedElement);
          SetColor(map, 239, now.selectedEdge);
          SetColor(map, 252, now.underIntensified);
          SetColor(map, 241, now.handles);
          SetColor(map, 240, now.updateNeeded);
        }
        viewer->SetAntiAliasingMode(now.antiAliasingMode);
        // Highlight data is pushed only while highlighting is active and for modes 0 to 3. A
        // negative mode, huge once unsigned, fails the same test.
        if (QORGetHighlightActivation() != 0 && now.highlightMode < 4)
          PushHighlight(support, 0, now.highlightMode);
        // The same rule for pre-highlighting, with its own activation setting and mode.
        if (QORGetPreSelectionMode() != 0 && now.preHighlightMode < 4)
          PushHighlight(support, 1, now.preHighlightMode);
      }
    }
    // Windows: background colour, jitter and the default dynamic quality.
    const bool windowsChanged = reset || now.background != old.background ||
                                now.noShowBackground != old.noShowBackground ||
                                now.colorBackgroundMode != old.colorBackgroundMode ||
                                now.fullSceneAntiAliasingMode != old.fullSceneAntiAliasingMode ||
                                now.aaOnSSAO != old.aaOnSSAO || now.aaDynamic != old.aaDynamic;
    QORFrmLayout* layout = QORFrmLayout::GetCurrentLayout();
    if (windowsChanged && layout) {
      const QORListPtrQORFrmWindow windows = layout->GetWindowList(0, 0);
      const bool newQuality = QORVisBaseEnv::IsNewQualityMgtActive() != 0;
      // The window list counts from 1, so the last index is Size() itself.
      for (int i = 1; i <= windows.Size(); ++i) {
        QORFrmWindow* window = windows[i];
        if (!window) continue;
        window->SetBackgroundColor(static_cast<float>(now.background[0] / 255.0),
                                   static_cast<float>(now.background[1] / 255.0),
                                   static_cast<float>(now.background[2] / 255.0));
        QORViewer* viewer = window->GetViewer();
        // A window without a viewer has still received its background colour.
        if (!viewer) continue;
        // With the new quality management active, the samples and the default dynamic quality are
        // left alone here; only the background and the invalidation below apply.
        if (!newQuality) {
          const unsigned int fsaa = now.fullSceneAntiAliasingMode;
          if (QORSupport* support = viewer->GetSupport()) {
            support->SetNbJitteringSamples(JitteringSamples(fsaa));
            // The SSAO option counts only with full-scene modes 1 to 5; with mode 0 the support
            // gets 0 even if the option is on.
            support->SetAAOnSSAO(FullSceneActive(fsaa) ? static_cast<int>(now.aaOnSSAO) : 0);
          }
          QORVisDynamicRenderingQualityData quality =
              QORVisRenderingQualityManager::GetDefaultDynamicQuality(0);
          const bool dynamicOff = !FullSceneActive(fsaa) || now.aaDynamic == 0;
          // Bit 0 means "off", the reverse of the setting, and the other bits are kept. With
          // words[1] at 6 and mode 2, aaDynamic 1 leaves 6 and aaDynamic 0 gives 7.
          quality.words[1] = (quality.words[1] & ~1u) | (dynamicOff ? 1u : 0u);
          // This default is not tied to a viewer; each pass of the loop derives the bit from the
          // same settings.
          QORVisRenderingQualityManager::SetDefaultDynamicQuality(quality);
        }
        viewer->InvalidInfiniteEnv(1);
      }
    }
    // Edges drawn differently: every viewer redraws.
    if (reset || now.borderEdges != old.borderEdges || now.borderEdgesMode != old.borderEdgesMode ||
        now.borderEdgesThickness != old.borderEdgesThickness ||
        now.sharpeSmoothEdgesRatio != old.sharpeSmoothEdgesRatio) {
      // The earlier walk may have run to its end, so the list is started again. Redrawing comes
      // last so that it happens with the new colours and modes already set.
      QORViewer::InitViewerClassList();
      while (QORViewer* viewer = QORViewer::GetNextClassElement()) viewer->Draw();
    }
  }
  // Both repositories are saved whatever the first result is, and each failure is reported
  // separately under its own name.
  const HRESULT visualization =
      QORReportPageSave(QORSaveVisualizationRepository(), ClassName(), "VisualizationRepository");
  const HRESULT frameGeneral = QORReportPageSave(QORSaveFrameGeneralRepository(), ClassName(), "FrameGeneral");
  // The baseline moves on even after a failed save, since the viewers already have these values;
  // the next Commit tries the save again without pushing them again.
  snapshot = now;
  resetPending = 0;
  // The first failure wins. If the visualization save succeeded, the result is that of the second
  // save, good or bad.
  return FAILED(visualization) ? visualization : frameGeneral;
}

// Only the repositories are rolled back. The frame and the snapshot keep their values until
// Refresh reads the settings again.
HRESULT QORVisualizationToolsEditor::Rollback() {
  QORRollbackVisualizationRepository();
  QORRollbackFrameGeneralRepository();
  return S_OK;
}

HRESULT QORVisualizationToolsEditor::ResetToAdminValues() {
  // Makes the next Commit treat everything as changed, even settings whose reset value equals the
  // baseline.
  resetPending = 1;
  QORInitializeVisualizationRepository(2, QORVisualizationPageVisualization);
  // The returned code covers the projection type alone; the frame is not refreshed here.
  return QORResetDefaultProjectionType();
}
