// Editor of the Navigation page of the options dialog: keeps the gravity,
// gravity axis and highlight activation whose change must reach the open 3D
// viewers, pushes them on commit (all of them after a reset to administrator
// values) and saves the visualization repository.
#pragma once

#include "QOREditor.h"

class QORNavigationToolsFrame;

class QORNavigationToolsEditor : public QOREditor {
 public:
  QORNavigationToolsEditor();
  static const char* ClassName() { return "QORNavigationToolsEditor"; }

  HRESULT BuildFrame(QORDlgObject* parent) override;
  QORUnicodeString GetTitle() override;
  HRESULT Refresh() override;
  HRESULT ResetToAdminValues() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;

  QORNavigationToolsFrame* GetPageFrame() const { return pageFrame; }

 protected:
  ~QORNavigationToolsEditor() override;

 private:
  QORNavigationToolsFrame* pageFrame = nullptr;  // owned by the dialog tree
  int Gravity = 0;
  int GravityAxis = 0;
  int HighlightActivation = 0;
  int resetPending = 0;
};
