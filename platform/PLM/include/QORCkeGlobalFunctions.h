// The knowledge services' process-wide objects.
#pragma once

#include "QORIInstance.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORCkeGlobalFunctions {
 public:
  // The volatile value factory of the process (not owned by the caller).
  static QORICkeVolatileFactory* GetVolatileFactory();

 private:
  QORCkeGlobalFunctions() = delete;
};
