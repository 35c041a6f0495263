// Page frame of the Visualization page: its option frames in one column, and
// one set operation per attribute that the editor's refresh passes down,
// forwarded to the option frame that shows it (nothing when that frame is
// missing). It also combines the highlight and pre-highlight modes with the
// glow frame, as the glow frame asks of the page that holds it.
#pragma once

#include "QORDialog.h"
#include "frames/QORHighlightModeHost.h"

class QORColorsFrame;
class QORHighlightFrame;
class QORPreHighlightFrame;
class QORGlowPoliteFrame;
class QORDepthFrame;
class QOROpaqueFacesFrame;
class QORAAliasingFrame;
class QORVisuDisplayOptionsFrame;
class QORVisuStaticBatchingFrame;
class QORVisuProjectionTypeFrame;
class QORVisuMemoryManagementFrame;

class QORVisualizationToolsFrame : public QORDlgFrame, public QORHighlightModeHost {
 public:
  QORVisualizationToolsFrame(QORDlgObject* parent, const char* name, int style);
  ~QORVisualizationToolsFrame() override;

  void SetColorBackgroundMode(int flag);
  void SetBackgroundRGB(int red, int green, int blue);
  void SetNoShowBackgroundRGB(int red, int green, int blue);
  void SetSelectedElementRGB(int red, int green, int blue);
  void SetSelectedEdgeRGB(int red, int green, int blue);
  void SetUnderIntensifiedRGB(int red, int green, int blue);
  void SetHandlesRGB(int red, int green, int blue);
  void SetUpdateNeededRGB(int red, int green, int blue);
  void SetPreselectedElementLinetype(int index);
  void SetPreselectedElementRGB(int red, int green, int blue);
  void SetBorderEdgesMode(int flag);
  void SetBorderEdgesRGB(int red, int green, int blue);
  void SetBorderEdgesThickness(int index);
  void RefreshPreview();
  // The colours frame shows no ratio of sharp and smooth edges: nothing.
  void SetSharpeSmoothEdgesRatio(int ratio);
  void SetAdvancedSelectedElementRGB(int red, int green, int blue);
  void SetAdvancedPreSelectedElementRGB(int red, int green, int blue);
  // Mode 3 is the glow, shown by the glow frame; the others by the radio
  // buttons of the highlight (pre-highlight) frame.
  void SetHighlightMode(int mode) override;
  void SetPreHighlightMode(int mode) override;
  void SetAllZBufferElementMode(int flag);
  // The anti-aliasing settings reach the page only from look level 2 on.
  void SetAntiAliasingMode(int flag);
  void SetAntiAliasingOffset(double value);
  void SetFullSceneAntiAliasingMode(int level);
  void SetAAOnSSAO(int flag);
  void SetAADynamic(int flag);
  void SetDisplayCurrentScale(int value);
  void SetStaticBatchingMode(int flag);
  void SetUnloadMemoryFromGPU(int flag);
  void SetMeshCompressionNormalEnable(int flag);
  void RefreshProjectionType();

  int GetLookLevel() const { return lookLevel; }

 private:
  // Option frames belong to the dialog tree; null until built.
  QORColorsFrame* colorsFrame = nullptr;
  QORHighlightFrame* highlightFrame = nullptr;
  QORPreHighlightFrame* preHighlightFrame = nullptr;
  QORGlowPoliteFrame* glowFrame = nullptr;
  QORDepthFrame* depthFrame = nullptr;
  QOROpaqueFacesFrame* opaqueFacesFrame = nullptr;
  QORAAliasingFrame* antiAliasingFrame = nullptr;  // below look level 2: none
  QORVisuDisplayOptionsFrame* displayOptionsFrame = nullptr;
  QORVisuStaticBatchingFrame* staticBatchingFrame = nullptr;
  QORVisuProjectionTypeFrame* projectionTypeFrame = nullptr;
  QORVisuMemoryManagementFrame* memoryFrame = nullptr;
  int lookLevel = 0;
};
