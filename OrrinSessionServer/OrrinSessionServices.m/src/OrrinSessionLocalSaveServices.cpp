#include "OrrinSessionLocalSaveServices.h"

#include <iostream>

#include "OrrinEngOpenSaveServices.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionLocalSaveStream.h"
#include "QOROmyClientEditorRegistry.h"
#include "QORPLMLocalSaveServices.h"
#include "QORPLMLocalSaveUtilities.h"

namespace {

// The id of the session's registered editor; -1 until one is registered,
// then set for the rest of the process.
int editorId = -1;

constexpr const char* kEditorName = "OrrinOmyEditor";

// What the editor's registration asserts, where the host's operator sees it.
void ReportAssertion(const char* text) {
  std::cerr << "OrrinSessionLocalSaveServices: " << text << std::endl;
}

}  // namespace

void OrrinSessionLocalSaveServices::CreateAndRegisterEditor() {
  QOROmyClientEditorRegistry edtRegistry;
  QORIOmyEditorStream_var stream;
  stream.attach(new OrrinSessionLocalSaveStream());
  QOROmyEditor* editor = nullptr;
  edtRegistry.CreateEditor(kEditorName, stream.get(), QOROmyClientEditorRegistry::kEveryLocalSave, editor);
  if (!editor) {
    ReportAssertion("AssertionFailed:editor");
    return;
  }
  const QOROmyEditor* registered = editor;
  if (SUCCEEDED(edtRegistry.Register(registered))) {
    // Only a registered editor counts: a failed registration may be tried
    // again by the next new session or restore.
    editorId = editor->GetId();
  } else {
    ReportAssertion("AssertionFailed:SUCCEEDED(edtRegistry.Register((const QOROmyEditor*&)editor))");
  }
  editor->Release();
}

HRESULT OrrinSessionLocalSaveServices::LocalSaveAlreadyInitialized(OrrinSessionErrorMgr* errors) {
  if (editorId == -1) return E_FAIL;
  if (errors)
    errors->AddError(2, QORString(), "restoreAlreadyDone", "cannot restore a session twice in same process",
                     QORUnicodeString());
  return S_OK;
}

HRESULT OrrinSessionLocalSaveServices::NewSession(OrrinSessionErrorMgr* errors) {
  if (editorId != -1) return LocalSaveAlreadyInitialized(errors);
  const HRESULT r = QORPLMLocalSaveUtilities::NewSession();
  CreateAndRegisterEditor();
  return r;
}

HRESULT OrrinSessionLocalSaveServices::RestoreSession(bool& restored,
                                                      std::vector<QORUnicodeString>& rootPhysicalIds,
                                                      OrrinSessionErrorMgr* errors) {
  if (editorId != -1) return LocalSaveAlreadyInitialized(errors);
  const HRESULT r = QORPLMLocalSaveUtilities::Restore();
  CreateAndRegisterEditor();
  if (SUCCEEDED(r)) {
    std::vector<QORUnicodeString> ids;
    if (SUCCEEDED(OrrinEngOpenSaveServices::GetRootPhysicalIds(ids)) && !ids.empty()) {
      restored = true;
      rootPhysicalIds = std::move(ids);
    }
  }
  return r;
}

HRESULT OrrinSessionLocalSaveServices::ExecuteLocalSave() { return QORPLMLocalSaveServices::RunLocalSave(); }
