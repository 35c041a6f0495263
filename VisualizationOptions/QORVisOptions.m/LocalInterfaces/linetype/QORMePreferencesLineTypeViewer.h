// The line-type viewer of the styled preference panels: the 63 line types as
// numbered sample rows, as on the Linetype options page, in the sheet's 2D
// viewer; a click opens the linetype chooser panel for that line type over
// the application's main window, and from it the 1D pattern editor panel.
// The panels work on the global line-type table (no display context).
#pragma once

#include <cstdint>
#include <memory>

#include "QOR2DViewer.h"
#include "QORVidCtl.h"
#include "QORVidCtl2DViewer.h"

class QORLinetypeEditorPanel;
class QORMonoDimEditorPanel;
class QORVizDisplayContext;

class QORMePreferencesLineTypeViewer : public QORVidCtlTweakerint {
 public:
  QORMePreferencesLineTypeViewer();

  QORString GetResourceFilename(int depth) const override;
  // Builds the rows in "_ctl2dViewer" and reframes it; nothing without it.
  void TemplateDataUpdated() override;

  // Null before the rows are built.
  QORManipulator* GetManipulator() const { return _manipulator.get(); }
  QOR2DCustomRep* GetRows() const { return _rows; }
  QOR2DViewer* GetHiddenViewer() const { return _hiddenViewer; }
  int GetSelectedLineType() const { return _selected; }
  QORLinetypeEditorPanel* GetChooserPanel() const { return _chooser; }
  QORMonoDimEditorPanel* GetMonoDimPanel() const { return _monoDim; }

 protected:
  ~QORMePreferencesLineTypeViewer() override;

 private:
  void BuildRows();
  void OnPick(int subElement);
  void OnMonoDimRequest();

  int _selected = 0;
  QORVidCtl2DViewer* _ctl2dViewer = nullptr;    // a widget of the style sheet
  QOR2DViewer* _hiddenViewer = nullptr;         // owned by _ctl2dViewer
  QOR2DCustomRep* _rows = nullptr;              // one reference
  std::unique_ptr<QORManipulator> _manipulator;
  QORVizDisplayContext* _context = nullptr;    // always empty here
  QORLinetypeEditorPanel* _chooser = nullptr;  // children of the main window
  QORMonoDimEditorPanel* _monoDim = nullptr;
};
