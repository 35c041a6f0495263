#include "pages/QORThicknessToolsEditor.h"

#include "QORCheck.h"
#include "QORFrmLayout.h"
#include "QORMsgCatalog.h"
#include "QORSettingRepository.h"
#include "QORVisualizationRepositories.h"
#include "pages/QORThicknessToolsFrame.h"
#include "pages/QORToolsEditorSaveReport.h"

namespace {
QORSettingRepository* FrameGeneral() {
  return QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
}
}  // namespace

QORThicknessToolsEditor::QORThicknessToolsEditor() : QOREditor(ClassName()) {
  QORSettingRepository* frameGeneral = FrameGeneral();
  if (!frameGeneral) {
    Check_Pointer_Failed__("ExpressionCheck:frameGeneral", "QORThicknessToolsEditor.cpp", 44);
    return;
  }
  // Loads the general settings and makes their current values the point
  // that a rollback returns to.
  int32_t systemFonts = 1;
  frameGeneral->ReadSetting("SystemFonts", &systemFonts, 1);
  frameGeneral->Commit(0);
}

QORThicknessToolsEditor::~QORThicknessToolsEditor() { pageFrame = nullptr; }

HRESULT QORThicknessToolsEditor::BuildFrame(QORDlgObject* parent) {
  if (!parent) return E_INVALIDARG;
  try {
    pageFrame = new QORThicknessToolsFrame(parent, ClassName(), 0xC0001);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

QORUnicodeString QORThicknessToolsEditor::GetTitle() {
  return QORMsgCatalog::BuildMessage(ClassName(), "TabPage.Title", "Thickness");
}

HRESULT QORThicknessToolsEditor::Refresh() {
  if (pageFrame) pageFrame->Refresh();
  return S_OK;
}

HRESULT QORThicknessToolsEditor::ResetToAdminValues() {
  QORInitializeThicknessRepository(2);
  if (QORSettingRepository* frameGeneral = FrameGeneral()) {
    const char* const names[] = {"SystemFonts"};
    frameGeneral->ResetToAdminValues(names, 1);
  }
  return S_OK;
}

HRESULT QORThicknessToolsEditor::Commit() {
  if (QORApplicationFrame* frame = QORApplicationFrame::GetApplicationFrame()) frame->SetBusyCursor();
  return QORReportPageSave(QORSaveThicknessRepository(), ClassName(), "ThicknessRepository");
}

HRESULT QORThicknessToolsEditor::Rollback() {
  QORRollbackThicknessRepository();
  return S_OK;
}
