/*
 * Sets allowed to 0 while the flag is set; otherwise the caller's value stays, so initialise it
 * beforehand.
 */
#include "QORVisGraphicsOptimizerSettings.h"

namespace {
bool aaRefused = false;
}  // namespace

HRESULT QORVisGraphicsOptimizerSettings::IsAAAllowed(unsigned char& allowed) {
  if (aaRefused) allowed = 0;
  return S_OK;
}

void QORVisGraphicsOptimizerSettings::SetAARefusedForTest(bool refused) { aaRefused = refused; }
