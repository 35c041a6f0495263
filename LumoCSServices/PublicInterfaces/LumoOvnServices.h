// The view tree keys as this library sees them: it has no session manager
// to ask, so it knows no view tree.
#pragma once

#include "LumoCSServicesExport.h"

class OvnViewTreeKey;

class LUMO_CS_SERVICES_API LumoOvnServices {
 public:
  // Always null.
  static OvnViewTreeKey* Get3DViewTreekey();
  // Always null.
  static OvnViewTreeKey* GetTreeViewTreekey();

  // Does nothing: the class holds no data.
  LumoOvnServices& operator=(const LumoOvnServices&);
};
