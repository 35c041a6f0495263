/*
 * Stacks the option frames of the page in one column and hands each setting to the frame that
 * shows it. Most setters are plain forwards generated by two macros and do nothing if their frame
 * is absent. Highlight and pre-highlight modes are split over two frames each: the glow frame
 * shows mode 3 and a radio frame shows the others, so their setters keep both in step.
 */
#include "pages/QORVisualizationToolsFrame.h"

#include "QORDlgLook.h"
#include "frames/QORAAliasingFrame.h"
#include "frames/QORColorsFrame.h"
#include "frames/QORDepthFrame.h"
#include "frames/QORGlowPoliteFrame.h"
#include "frames/QORHighlightRadioFrame.h"
#include "frames/QOROpaqueFacesFrame.h"
#include "frames/QORVisuDisplayOptionsFrame.h"
#include "frames/QORVisuMemoryManagementFrame.h"
#include "frames/QORVisuProjectionTypeFrame.h"
#include "frames/QORVisuStaticBatchingFrame.h"

namespace {
constexpr int kOptionFrameStyle = 0xC0001;
// The mode shown by a switch in the glow frame instead of by a radio button.
constexpr int kGlowMode = 3;

void PlaceRow(QORDlgObject* frame, int row) {
  // A null frame is skipped, yet its row stays reserved because the callers have already advanced
  // the counter.
  if (frame) frame->SetGridConstraints(row, 0, 1, 1, 30);
}
}  // namespace

// The look level is read once, here, and decides whether the anti-aliasing frame exists for the
// lifetime of the page.
QORVisualizationToolsFrame::QORVisualizationToolsFrame(QORDlgObject* parent, const char* name, int style)
    : QORDlgFrame(parent, name, style), lookLevel(GetVisLook()) {
  colorsFrame = new QORColorsFrame(this, "ColFrame", kOptionFrameStyle);
  highlightFrame = new QORHighlightFrame(this, "HighlightFrame", kOptionFrameStyle);
  preHighlightFrame = new QORPreHighlightFrame(this, "PreHighlightFrame", kOptionFrameStyle);
  glowFrame = new QORGlowPoliteFrame(this, "GlowPoliteFrame", kOptionFrameStyle);
  depthFrame = new QORDepthFrame(this, "DepFrame", kOptionFrameStyle);
  // Created before the anti-aliasing frame but placed after it: the row counter, not the order of
  // creation, sets the position.
  opaqueFacesFrame = new QOROpaqueFacesFrame(this, "OFFrames", kOptionFrameStyle);
  int row = 0;
  // The casts give the list a single element type; a braced list of different pointer types would
  // not compile in this loop.
  for (QORDlgObject* frame :
       {static_cast<QORDlgObject*>(colorsFrame), static_cast<QORDlgObject*>(highlightFrame),
        static_cast<QORDlgObject*>(preHighlightFrame), static_cast<QORDlgObject*>(glowFrame),
        static_cast<QORDlgObject*>(depthFrame)})
    PlaceRow(frame, row++);
  // The first five frames fill rows 0 to 4. From look level 2 on, anti-aliasing takes row 5 and
  // the opaque faces row 6; below that, the opaque faces move up to row 5 and no gap is left.
  if (lookLevel >= 2) {
    antiAliasingFrame = new QORAAliasingFrame(this, "AAlFrame", kOptionFrameStyle);
    PlaceRow(antiAliasingFrame, row++);
  }
  PlaceRow(opaqueFacesFrame, row++);
  displayOptionsFrame = new QORVisuDisplayOptionsFrame(this, "VDOFrame", kOptionFrameStyle);
  PlaceRow(displayOptionsFrame, row++);
  staticBatchingFrame = new QORVisuStaticBatchingFrame(this, "VSBFrame", kOptionFrameStyle);
  PlaceRow(staticBatchingFrame, row++);
  projectionTypeFrame = new QORVisuProjectionTypeFrame(this, "ProjectionTypeFrame", kOptionFrameStyle);
  PlaceRow(projectionTypeFrame, row++);
  memoryFrame = new QORVisuMemoryManagementFrame(this, "VMMFrame", kOptionFrameStyle);
  PlaceRow(memoryFrame, row++);
}

// Clears the pointers without deleting: the frames were created as children of this one.
QORVisualizationToolsFrame::~QORVisualizationToolsFrame() {
  colorsFrame = nullptr;
  highlightFrame = nullptr;
  preHighlightFrame = nullptr;
  glowFrame = nullptr;
  depthFrame = nullptr;
  opaqueFacesFrame = nullptr;
  antiAliasingFrame = nullptr;
  displayOptionsFrame = nullptr;
  staticBatchingFrame = nullptr;
  projectionTypeFrame = nullptr;
  memoryFrame = nullptr;
}

// Op names both the method defined here and the one called on the child, so the two must be
// spelled alike.
#define QOR_FORWARD_RGB(Op, frame)                                    \
  void QORVisualizationToolsFrame::Op(int red, int green, int blue) { \
    if (frame) frame->Op(red, green, blue);                           \
  }
#define QOR_FORWARD_INT(Op, frame)                 \
  void QORVisualizationToolsFrame::Op(int value) { \
    if (frame) frame->Op(value);                   \
  }

// To move a setting to another child, change the frame named in its line; that child must offer a
// method of the same name.
QOR_FORWARD_INT(SetColorBackgroundMode, colorsFrame)
QOR_FORWARD_RGB(SetBackgroundRGB, colorsFrame)
QOR_FORWARD_RGB(SetNoShowBackgroundRGB, colorsFrame)
QOR_FORWARD_RGB(SetSelectedElementRGB, colorsFrame)
QOR_FORWARD_RGB(SetSelectedEdgeRGB, colorsFrame)
QOR_FORWARD_RGB(SetUnderIntensifiedRGB, colorsFrame)
QOR_FORWARD_RGB(SetHandlesRGB, colorsFrame)
QOR_FORWARD_RGB(SetUpdateNeededRGB, colorsFrame)
QOR_FORWARD_INT(SetPreselectedElementLinetype, colorsFrame)
QOR_FORWARD_RGB(SetPreselectedElementRGB, colorsFrame)
QOR_FORWARD_INT(SetBorderEdgesMode, colorsFrame)
QOR_FORWARD_RGB(SetBorderEdgesRGB, colorsFrame)
QOR_FORWARD_INT(SetBorderEdgesThickness, colorsFrame)
QOR_FORWARD_RGB(SetAdvancedSelectedElementRGB, glowFrame)
QOR_FORWARD_RGB(SetAdvancedPreSelectedElementRGB, glowFrame)
QOR_FORWARD_INT(SetAllZBufferElementMode, depthFrame)
QOR_FORWARD_INT(SetAntiAliasingMode, antiAliasingFrame)
QOR_FORWARD_INT(SetFullSceneAntiAliasingMode, antiAliasingFrame)
QOR_FORWARD_INT(SetAAOnSSAO, antiAliasingFrame)
QOR_FORWARD_INT(SetAADynamic, antiAliasingFrame)
QOR_FORWARD_INT(SetDisplayCurrentScale, displayOptionsFrame)
QOR_FORWARD_INT(SetStaticBatchingMode, staticBatchingFrame)
QOR_FORWARD_INT(SetUnloadMemoryFromGPU, memoryFrame)
QOR_FORWARD_INT(SetMeshCompressionNormalEnable, memoryFrame)

#undef QOR_FORWARD_RGB
#undef QOR_FORWARD_INT

void QORVisualizationToolsFrame::RefreshPreview() {
  if (colorsFrame) colorsFrame->RefreshPreview();
}

void QORVisualizationToolsFrame::SetSharpeSmoothEdgesRatio(int) {}

void QORVisualizationToolsFrame::SetAntiAliasingOffset(double value) {
  // Written out because the integer macro would cut the offset to a whole number, turning 0.5 into
  // 0.
  if (antiAliasingFrame) antiAliasingFrame->SetAntiAliasingOffset(value);
}

void QORVisualizationToolsFrame::RefreshProjectionType() {
  if (projectionTypeFrame) projectionTypeFrame->RefreshProjectionType();
}

// Exactly one of the two frames is in charge after the call: mode 3 switches glow on and greys the
// radio frame, any other mode does the reverse.
void QORVisualizationToolsFrame::SetHighlightMode(int mode) {
  if (mode == kGlowMode) {
    if (glowFrame) glowFrame->SetHighlightGlow(1);
    // The radio frame is not told about mode 3, so it is not given a new choice, only made
    // insensitive.
    if (highlightFrame) highlightFrame->SetRadioSensitivity(0);
    return;
  }
  if (highlightFrame) {
    highlightFrame->SetHighlightMode(mode);
    highlightFrame->SetRadioSensitivity(1);
  }
  // Without this, going from mode 3 to mode 1 would leave the glow switch on beside an active
  // radio button.
  if (glowFrame) glowFrame->SetHighlightGlow(0);
}

// Follows SetHighlightMode with the pre-highlight radio frame. The glow frame is shared but has a
// separate switch for each, so highlight can be in mode 3 while pre-highlight is in mode 1.
void QORVisualizationToolsFrame::SetPreHighlightMode(int mode) {
  if (mode == kGlowMode) {
    if (glowFrame) glowFrame->SetPreHighlightGlow(1);
    if (preHighlightFrame) preHighlightFrame->SetRadioSensitivity(0);
    return;
  }
  if (preHighlightFrame) {
    preHighlightFrame->SetPreHighlightMode(mode);
    preHighlightFrame->SetRadioSensitivity(1);
  }
  if (glowFrame) glowFrame->SetPreHighlightGlow(0);
}
