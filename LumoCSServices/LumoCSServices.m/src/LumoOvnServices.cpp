/*
 * Answers both view key requests with null; assignment copies nothing between instances.
 */
#include "LumoOvnServices.h"

OvnViewTreeKey* LumoOvnServices::Get3DViewTreekey() { return nullptr; }

OvnViewTreeKey* LumoOvnServices::GetTreeViewTreekey() { return nullptr; }

LumoOvnServices& LumoOvnServices::operator=(const LumoOvnServices&) { return *this; }
