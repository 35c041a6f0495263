// The session's local save: a new local-save session or the restore of the
// last one, started once per process, and the local save itself. The command
// server adds its own block to each local save (the physical ids of the
// session's roots), so that a restore puts the model's root back into the
// session's main roots bag.
#pragma once

#include <vector>

#include "QORString.h"
#include "QORTypes.h"

class OrrinSessionErrorMgr;

class OrrinSessionLocalSaveServices {
 public:
  // Starts a new local-save session and registers the session's editor:
  // the platform's code, or S_FALSE when the platform's session started but
  // the editor could not be registered (recorded in errors). Once the editor is registered in the process (by a
  // new session or a restore): S_OK with "restoreAlreadyDone" recorded in
  // errors, and nothing started.
  static HRESULT NewSession(OrrinSessionErrorMgr* errors);

  // Restores the last local save and registers the session's editor (also
  // when the restore failed). restored and rootPhysicalIds tell the roots
  // that the session then holds. The restore's code (S_FALSE for a restore
  // whose editor could not be registered, recorded in errors), or, once the editor is
  // registered in the process, S_OK with "restoreAlreadyDone" recorded in
  // errors.
  static HRESULT RestoreSession(bool& restored, std::vector<QORUnicodeString>& rootPhysicalIds,
                                OrrinSessionErrorMgr* errors);

  // The local save's code.
  static HRESULT ExecuteLocalSave();

 private:
  // S_OK once the editor is registered; otherwise the failure, recorded in
  // errors (when given) as "localSaveEditorNotRegistered".
  static HRESULT CreateAndRegisterEditor(OrrinSessionErrorMgr* errors);
  static HRESULT LocalSaveAlreadyInitialized(OrrinSessionErrorMgr* errors);

  OrrinSessionLocalSaveServices() = delete;
  ~OrrinSessionLocalSaveServices() = delete;
};
