// Hands out the key of the modelling session's 3D view tree, which
// selections of the generative-UX libraries are made in.
#pragma once

#include "LumoCSGenUXServicesExport.h"

class OvnViewTreeKey;

class LUMO_GENUX_SERVICES_API LumoCSGenUXOvnServices {
 public:
  // The session's scene as a view tree key, carrying a reference for the
  // caller (who releases it); null when there is no session, no manager or
  // no scene.
  static OvnViewTreeKey* Get3DViewTreekey();
  // The same, under the name the tree-view callers use.
  static OvnViewTreeKey* GetTreeViewTreekey();

  // Does nothing: the class holds no data.
  LumoCSGenUXOvnServices& operator=(const LumoCSGenUXOvnServices&);
};
