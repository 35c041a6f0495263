/*
 * Finds the view tree key through the session server manager's scene; the tree view has no key of
 * its own and gets the one of the 3D view.
 */
#include "LumoCSGenUXOvnServices.h"

#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "OvnViewModelSharableObject.h"
#include "OvnViewTreeKey.h"

OvnViewTreeKey* LumoCSGenUXOvnServices::Get3DViewTreekey() {
  OrrinISessionServerManager_var manager;
  if (FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put())) || !manager) return nullptr;
  OvnViewModelSharableObject* scene = nullptr;
  if (FAILED(manager->GetScene(scene)) || !scene) return nullptr;
  // The scene serves as its own tree key; its reference goes to the caller.
  auto* key = dynamic_cast<OvnViewTreeKey*>(scene);
  // A scene that is no tree key goes to no caller, so its reference is given back here.
  if (!key) scene->Release();
  return key;
}

OvnViewTreeKey* LumoCSGenUXOvnServices::GetTreeViewTreekey() { return Get3DViewTreekey(); }

LumoCSGenUXOvnServices& LumoCSGenUXOvnServices::operator=(const LumoCSGenUXOvnServices&) { return *this; }
