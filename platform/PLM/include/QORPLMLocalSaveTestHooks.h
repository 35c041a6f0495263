// TEST HOOKS of the local save: faults of the editor registry and a view of
// the process's local-save state. Off unless a test turns them on; not for
// production code.
#pragma once

#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMLocalSaveTestHooks {
 public:
  // CreateEditor (Register) returns code instead of doing its work. S_OK
  // turns it off.
  static void FailEditorCreation(HRESULT code);
  static void FailEditorRegistration(HRESULT code);
  // Whether a local-save session was started in the process.
  static bool IsSessionStarted();
  // The name of the connected user's local-save slot in the store.
  static const char* SlotPrefix();

 private:
  QORPLMLocalSaveTestHooks() = delete;
};
