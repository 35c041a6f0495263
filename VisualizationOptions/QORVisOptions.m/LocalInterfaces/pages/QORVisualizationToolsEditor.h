// Editor of the Visualization page of the options dialog: keeps a snapshot of
// the display settings whose change must reach the open viewers and windows,
// pushes what changed on commit (everything after a reset to administrator
// values) and saves the visualization and general repositories.
#pragma once

#include <array>

#include "QOREditor.h"

class QORVisualizationToolsFrame;

class QORVisualizationToolsEditor : public QOREditor {
 public:
  QORVisualizationToolsEditor();
  static const char* ClassName() { return "QORVisualizationToolsEditor"; }

  HRESULT BuildFrame(QORDlgObject* parent) override;
  QORUnicodeString GetTitle() override;
  HRESULT Refresh() override;
  // The result of resetting the default projection type.
  HRESULT ResetToAdminValues() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;

  QORVisualizationToolsFrame* GetPageFrame() const { return pageFrame; }

  // The settings the page compares or shows, as the platform's getters give
  // them; colours are red, green, blue in 0..255.
  using RGB = std::array<unsigned int, 3>;
  struct Snapshot {
    int colorBackgroundMode = 0;
    RGB background{}, noShowBackground{}, selectedElement{}, selectedEdge{}, underIntensified{}, handles{},
        updateNeeded{};
    unsigned int preselectedLinetype = 0;
    int borderEdgesMode = 0;
    RGB borderEdges{};
    int borderEdgesThickness = 0;
    int antiAliasingMode = 0;
    float antiAliasingOffset = 0;
    unsigned int fullSceneAntiAliasingMode = 0, aaOnSSAO = 0, aaDynamic = 0;
    int allZBufferElementMode = 0;
    int sharpeSmoothEdgesRatio = 0;
    int opaqueFaces = 0;
    int displayCurrentScale = 0;
    unsigned int highlightMode = 0, preHighlightMode = 0;
    int staticBatchingMode = 0;
    RGB preselectedElement{}, advancedSelectedElement{}, advancedPreSelectedElement{};

    // The current values of the 27 settings.
    static Snapshot Read();
  };

 protected:
  ~QORVisualizationToolsEditor() override;

 private:
  QORVisualizationToolsFrame* pageFrame = nullptr;  // owned by the dialog tree
  int resetPending = 0;
  Snapshot snapshot;
};
