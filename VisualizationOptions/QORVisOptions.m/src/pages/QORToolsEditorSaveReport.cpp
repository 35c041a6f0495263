/*
 * Passes a page's save result through unchanged and, when it is a failure, also queues an error
 * naming the repository.
 */
#include "pages/QORToolsEditorSaveReport.h"

#include <new>
#include <string>

#include "QOREditor.h"
#include "QORError.h"

HRESULT QORReportPageSave(HRESULT saved, const char* editorClass, const char* repository) {
  if (SUCCEEDED(saved)) return saved;
  const QORUnicodeString text =
      QORBuildMessage(editorClass, "SaveFailed", "The settings of /p1 could not be saved; they are kept until the next try.",
                      {QORUnicodeString(repository)});
  QORError_var error;
  // If this allocation fails, only the message is lost; the caller still gets the failing code.
  error.attach(new (std::nothrow) QORError(3, QORString(editorClass), QORString("SaveFailed"), text));
  if (error) QORError::PushError(saved, error.get());
  return saved;
}
