// Thickness panel of the styled preference panels: a grid of the 55 line
// thicknesses (number, size in pixels, size in millimetres) that the user
// edits and that each apply or save of the preferences writes back, saves
// and commits; it also carries "SystemFonts" of the repository
// "FrameGeneral".
#pragma once

#include "QORSettingRepository.h"
#include "QORVidCtl.h"
#include "QORVidItems.h"

class QORMePreferencesThicknessPanel : public QORVidCtlTweakerint {
 public:
  // Reads "SystemFonts" (0 without the repository) and chooses the style sheet.
  QORMePreferencesThicknessPanel();

  QORString GetResourceFilename(int depth) const override;
  // Builds the grid and subscribes the write-back to the preferences'
  // SETTINGS_SAVED and SETTINGS_APPLIED.
  void TemplateDataUpdated() override;

  int GetSystemFonts() const { return _systemFonts; }
  // Writes "SystemFonts" and keeps the value; nothing without the repository.
  void SetSystemFonts(int value);

  // Writes every row back to the thickness table, then saves and commits the
  // thickness repository. A row without its sizes stops it before the save;
  // a size that is not a number is left as stored.
  void WriteBack();

 protected:
  ~QORMePreferencesThicknessPanel() override;

 private:
  void OnSettingsCommitted(QORBaseUnknown*, const char*, void*, void*);

  QORVidCtlAbstractItemsView* _pAbstracItemView = nullptr;  // a widget of the style sheet
  int _systemFonts = 0;
  QORSettingRepository* _frameGeneral = nullptr;  // process-wide, not owned
  bool _subscribed = false;
};
