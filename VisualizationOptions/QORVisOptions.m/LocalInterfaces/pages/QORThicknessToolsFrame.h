// Page frame of the Thickness page: the list of the 55 line thicknesses (size
// in pixels and in millimetres, written as each cell is accepted) under the
// thickness lock, and the "SystemFonts" check of "FrameGeneral", whose change
// asks the user to restart the application.
#pragma once

#include "QORDialog.h"

class QORDlgMultiList;

class QORThicknessToolsFrame : public QORDlgFrame {
 public:
  QORThicknessToolsFrame(QORDlgObject* parent, const char* name, int style);
  ~QORThicknessToolsFrame() override;

  // Shows the stored thicknesses and "SystemFonts" again.
  void Refresh();
  // "QORThicknessToolsFrame" at depth 0.
  std::string GetResourceName(int depth) const override;

 private:
  void FillRows(int flag);
  void OnCellModified();
  void OnLockModified();
  void OnSystemFontsModified();

  // Widgets belong to the dialog tree; null until built.
  QORDlgMultiList* thicknessList = nullptr;
  QORDlgLock* thicknessLock = nullptr;
  QORSettingRepository* frameGeneral = nullptr;  // may stay null
  QORDlgCheckButton* systemFontsCheck = nullptr;
  QORDlgLock* systemFontsLock = nullptr;
};
