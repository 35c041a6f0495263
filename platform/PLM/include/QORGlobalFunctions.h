// The object modeler's process-wide knowledge objects.
#pragma once

#include "QORIType.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORGlobalFunctions {
 public:
  // The type dictionary of the process (not owned by the caller).
  static QORITypeDictionary* GetTypeDictionary();

 private:
  QORGlobalFunctions() = delete;
};
