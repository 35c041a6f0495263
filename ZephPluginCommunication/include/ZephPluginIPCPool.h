// ZephPluginIPCPool: the process-wide registry of published IPC objects. It
// publishes server objects in the running object table under fresh braced
// GUIDs (holding one reference on each until it is unregistered) and reaches
// the objects of any process by those GUIDs. COM must be initialised on the
// calling thread. No lock is held while an object is published, unpublished
// or released, so an object's destructor may wait for a thread that
// registers another.
#pragma once

#include <windows.h>

#include "ZephPluginCommunicationExport.h"
#include "ZephPluginIPCObject.h"
#include "ZephPluginString.h"

class ZephPluginMutex;
class ZephPluginStringMapV;

class ZEPHPLUGINCOMMUNICATION_API ZephPluginIPCPool {
 public:
  // Publishes `object` under a new GUID (read it back with GetUID) and keeps
  // one reference on it. E_FAIL for null, a client proxy or an object
  // already published; otherwise the publication's result.
  static HRESULT RegisterIPCObject(ZephPluginIPCObject* object);
  // Unpublishes an object this pool registered and drops the pool's
  // reference; E_FAIL for any other object.
  static HRESULT UnregisterIPCObject(ZephPluginIPCObject* object);
  // A new client proxy (count 1; the caller releases it) for the object
  // published under the braced GUID `id` in any process. E_FAIL, and `out`
  // untouched, when `id` is not braced or nothing answers under it.
  static HRESULT QueryIPCObject(const ZephPluginString& id, ZephPluginIPCObject*& out);

  // Warns in the unnamed trace channel when objects are still registered;
  // does not release them.
  virtual ~ZephPluginIPCPool();
  ZephPluginIPCPool(const ZephPluginIPCPool&) = delete;
  ZephPluginIPCPool& operator=(const ZephPluginIPCPool&) = delete;

 private:
  ZephPluginIPCPool();

  static ZephPluginIPCPool _gblIPCPool;

  ZephPluginStringMapV* m_objects;
  ZephPluginMutex* m_mutex;
};
