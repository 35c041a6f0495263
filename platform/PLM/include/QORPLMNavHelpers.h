// Navigation helpers over occurrences.
#pragma once

#include "QORIPLMNavOccurrence.h"
#include "QORPLMExport.h"

class QOR_PLM_API QORPLMNavHelpers {
 public:
  // The root occurrence above occurrence (itself for a root occurrence),
  // with a reference of the handle; null for null or for an occurrence that
  // no longer hangs under a root.
  static QORIPLMNavOccurrence_var GetRootOccurrence(QORIPLMNavOccurrence* occurrence);

 private:
  QORPLMNavHelpers() = delete;
};
