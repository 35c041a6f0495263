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

HRESULT OrrinSessionLocalSaveServices::CreateAndRegisterEditor(OrrinSessionErrorMgr* errors) {
  QOROmyClientEditorRegistry edtRegistry;
  QORIOmyEditorStream_var stream;
  stream.attach(new OrrinSessionLocalSaveStream());
  QOROmyEditor* editor = nullptr;
  HRESULT hr =
      edtRegistry.CreateEditor(kEditorName, stream.get(), QOROmyClientEditorRegistry::kEveryLocalSave, editor);
  if (!editor) {
    ReportAssertion("AssertionFailed:editor");
  } else {
    const QOROmyEditor* registered = editor;
    hr = edtRegistry.Register(registered);
    if (SUCCEEDED(hr)) {
      // Only a registered editor counts: a failed registration may be tried
      // again by the next new session or restore.
      editorId = editor->GetId();
    } else {
      ReportAssertion("AssertionFailed:SUCCEEDED(edtRegistry.Register((const QOROmyEditor*&)editor))");
    }
    editor->Release();
  }
  if (editorId != -1) return S_OK;
  // Without the editor a local save would leave the session's roots out:
  // the client is told instead of being answered that all is well.
  if (errors)
    errors->AddError(2, QORString(), "localSaveEditorNotRegistered",
                     "the session's roots cannot be kept by a local save", QORUnicodeString());
  return FAILED(hr) ? hr : E_FAIL;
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
  if (FAILED(CreateAndRegisterEditor(errors)) && SUCCEEDED(r)) return S_FALSE;
  return r;
}

HRESULT OrrinSessionLocalSaveServices::RestoreSession(bool& restored,
                                                      std::vector<QORUnicodeString>& rootPhysicalIds,
                                                      OrrinSessionErrorMgr* errors) {
  if (editorId != -1) return LocalSaveAlreadyInitialized(errors);
  HRESULT r = QORPLMLocalSaveUtilities::Restore();
  if (FAILED(CreateAndRegisterEditor(errors)) && SUCCEEDED(r)) r = S_FALSE;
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
