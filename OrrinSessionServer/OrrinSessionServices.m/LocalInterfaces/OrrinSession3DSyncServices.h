// The client's 3D scene and view model of the session's single root: built
// with the session's scene builder from the root's model provider, kept in
// the session server manager until they are deleted again.
#pragma once

#include "OrrinISessionModelProvider.h"
#include "QORTypes.h"

class OrrinISessionServerManager;
class OvnSelectionObject;

class OrrinSession3DSyncServices {
 public:
  // With exactly one root providing OrrinISessionModelProvider, builds its
  // scene (and, withSpecTree, its view model) and hands back the root's
  // selection object in that scene (owned by the caller; null when none was
  // made). With no root, several roots or a root without the provider,
  // builds nothing and returns the manager lookup's code. A scene kept
  // already stays: the new build is deleted again. Failures: the manager
  // lookup's code, or the first failing step's.
  static HRESULT CreateViewModels(bool withSpecTree, OvnSelectionObject*& rootSelection);
  // Deletes the scene and releases the view model; then the root-occurrence
  // providers forget the model's root occurrence, so that its occurrence
  // tree is freed while the model stays open. The manager lookup's code, or
  // the deletion's failure code when the scene could not be deleted (the
  // scene and its root occurrence are then kept, the view model released).
  static HRESULT DeleteViewModels();

 private:
  static HRESULT CreateScene(OrrinISessionServerManager* manager,
                             const OrrinISessionModelProvider_var& provider, bool withSpecTree);
  static HRESULT DeleteScene(OrrinISessionServerManager* manager);

  OrrinSession3DSyncServices() = delete;
  ~OrrinSession3DSyncServices() = delete;
};
