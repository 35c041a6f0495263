// Test-only library that exports createCommand and declareTypes but not
// deleteCommand. It links against a library that does export one, which a
// lookup on this library's handle must not take for its own.
#include "BrelCommandLibrary.h"

BrelOperation* createCommand(Ovn::Node&, const QORUnicodeString&, int) { return nullptr; }

// Uses the other library's deleteCommand, so that the link keeps it needed.
HRESULT declareTypes() {
  BrelDeleteCommandFunction volatile used = &deleteCommand;
  return used ? S_OK : E_FAIL;
}
