// What the graphics optimizer allows on this machine's graphics adapter.
#pragma once

#include "QORTypes.h"
#include "QORViewerExport.h"

class QOR_VIEWER_API QORVisGraphicsOptimizerSettings {
 public:
  // Clears allowed when the adapter cannot do full-scene anti-aliasing,
  // leaves it otherwise; S_OK.
  static HRESULT IsAAAllowed(unsigned char& allowed);
  // Test hook: anti-aliasing refused while set (off by default).
  static void SetAARefusedForTest(bool refused);

 private:
  QORVisGraphicsOptimizerSettings() = delete;
};
