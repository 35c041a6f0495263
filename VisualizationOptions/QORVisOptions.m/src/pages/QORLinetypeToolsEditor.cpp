#include "pages/QORLinetypeToolsEditor.h"

#include "QORFrmLayout.h"
#include "QORMsgCatalog.h"
#include "QORVisualizationRepositories.h"
#include "linetype/QORLinetypeToolsFrame.h"
#include "pages/QORToolsEditorSaveReport.h"

QORLinetypeToolsEditor::QORLinetypeToolsEditor() : QOREditor(ClassName()) {}

QORLinetypeToolsEditor::~QORLinetypeToolsEditor() { pageFrame = nullptr; }

HRESULT QORLinetypeToolsEditor::BuildFrame(QORDlgObject* parent) {
  if (!parent) return E_INVALIDARG;
  try {
    // Mode 0: the options page, under the linetype lock.
    pageFrame = new QORLinetypeToolsFrame(parent, ClassName(), 0xC0001, 0);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

QORUnicodeString QORLinetypeToolsEditor::GetTitle() {
  return QORMsgCatalog::BuildMessage(ClassName(), "TabPage.Title", "Linetype");
}

HRESULT QORLinetypeToolsEditor::Refresh() { return S_OK; }

HRESULT QORLinetypeToolsEditor::ResetToAdminValues() {
  QORInitializeLinetypeRepository(2);
  return S_OK;
}

HRESULT QORLinetypeToolsEditor::Commit() {
  if (QORApplicationFrame* frame = QORApplicationFrame::GetApplicationFrame()) frame->SetBusyCursor();
  return QORReportPageSave(QORSaveLinetypeRepository(), ClassName(), "LinetypeRepository");
}

HRESULT QORLinetypeToolsEditor::Rollback() {
  QORRollbackLinetypeRepository();
  return S_OK;
}
