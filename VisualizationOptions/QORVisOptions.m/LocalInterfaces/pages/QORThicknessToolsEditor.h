// Editor of the Thickness page of the options dialog: the page frame writes
// the thicknesses as they are entered; the editor saves, rolls back and
// resets the thickness repository (and "SystemFonts" of "FrameGeneral").
#pragma once

#include "QOREditor.h"

class QORThicknessToolsFrame;

class QORThicknessToolsEditor : public QOREditor {
 public:
  QORThicknessToolsEditor();
  static const char* ClassName() { return "QORThicknessToolsEditor"; }

  HRESULT BuildFrame(QORDlgObject* parent) override;
  QORUnicodeString GetTitle() override;
  HRESULT Refresh() override;
  HRESULT ResetToAdminValues() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;

  QORThicknessToolsFrame* GetPageFrame() const { return pageFrame; }

 protected:
  ~QORThicknessToolsEditor() override;

 private:
  QORThicknessToolsFrame* pageFrame = nullptr;  // owned by the dialog tree
};
