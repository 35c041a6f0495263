// Editor of the Linetype page of the options dialog: saves, rolls back and
// resets the linetype repository; the page frame shows the line types.
#pragma once

#include "QOREditor.h"

class QORLinetypeToolsEditor : public QOREditor {
 public:
  QORLinetypeToolsEditor();
  static const char* ClassName() { return "QORLinetypeToolsEditor"; }

  // The page frame as a child of parent; E_INVALIDARG without a parent.
  HRESULT BuildFrame(QORDlgObject* parent) override;
  QORUnicodeString GetTitle() override;
  // The frame shows the line types as they are drawn; nothing to read.
  HRESULT Refresh() override;
  HRESULT ResetToAdminValues() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;

  QORDlgFrame* GetPageFrame() const { return pageFrame; }

 protected:
  ~QORLinetypeToolsEditor() override;

 private:
  QORDlgFrame* pageFrame = nullptr;  // owned by the dialog tree
};
