// Start of the local-save session of the process: a new one, or the restore
// of the last local save of the connected user.
//
// A local save keeps the session's state on the user's side, so that work
// not saved to the database survives the end of the process: every loaded
// PLM object with its changes, and one block per registered editor. It is
// kept in the connected provider's store, one per user, and replaced whole
// by each local save.
#pragma once

#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMLocalSaveUtilities {
 public:
  // Starts a new local-save session: local saves are possible from now on.
  // S_OK (also when one was started already).
  static HRESULT NewSession();

  // Restores the last local save of the connected user into the session:
  // its objects are loaded again with their changes, then each editor block
  // is handed to an unstreamer created by the class name that its stream
  // gave. Objects that no editor keeps (in a roots bag, for instance) are
  // let go when the restore ends. The local-save session starts when the
  // restore worked, or found nothing to restore.
  // S_OK when everything was restored. S_FALSE when there was nothing to
  // restore, or when a block was not taken (no unstreamer of that name, or
  // the unstreamer failed): the local save is then kept as it is and no
  // local-save session starts, so no later local save replaces it.
  // Failures, after which nothing was loaded and the local save is kept:
  // E_FAIL without a session or connected provider, or when the session has
  // objects loaded already; QOR_PLM_E_BAD_DATA for a local save that cannot
  // be read back; the store's code.
  static HRESULT Restore();

 private:
  QORPLMLocalSaveUtilities() = delete;
};
