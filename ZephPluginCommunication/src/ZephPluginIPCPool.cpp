/*
 * Ties a map of GUID strings to COM's running object table. Registration generates the GUID, lets
 * the object publish itself through SetUID and only then enters it in the map; unregistration goes
 * the other way, map first. A query never looks at the map: it asks the table, which is why it
 * also finds objects of other processes, and wraps the answer in a new proxy.
 */
#include "ZephPluginIPCPool.h"

#include <objbase.h>
#include <oleauto.h>

#include <new>

#include "ZephPluginGUID.h"
#include "ZephPluginLogTrace.h"
#include "ZephPluginMutex.h"
#include "ZephPluginStringMapV.h"

namespace {
constexpr int kPoolBuckets = 16;
}

ZephPluginIPCPool ZephPluginIPCPool::_gblIPCPool;

ZephPluginIPCPool::ZephPluginIPCPool()
    : m_objects(new ZephPluginStringMapV(kPoolBuckets)), m_mutex(new ZephPluginMutex) {}

ZephPluginIPCPool::~ZephPluginIPCPool() {
  if (m_objects->GetSize() > 0) {
    ZephPluginLogTrace::Trace(
        "Warning : ZephPluginIPCPool is being destroyed, but there are still some IPC objects "
        "registered.\r\n");
  }
  delete m_mutex;
  delete m_objects;
}

// The mutex guards the map only: publishing and unpublishing call into COM and
// into the object (its interfaces, its destructor at the last release), which
// may wait for a thread that registers or unregisters meanwhile.
HRESULT ZephPluginIPCPool::RegisterIPCObject(ZephPluginIPCObject* object) {
  if (!object) return E_FAIL;
  ZephPluginIPCPool& pool = _gblIPCPool;
  ZephPluginString id;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), id);
  const HRESULT hr = object->SetUID(id);
  if (SUCCEEDED(hr)) {
    object->AddRef();
    ZephPluginMutexLocker lock(pool.m_mutex);
    pool.m_objects->Put(id, object);
  }
  return hr;
}

HRESULT ZephPluginIPCPool::UnregisterIPCObject(ZephPluginIPCObject* object) {
  if (!object) return E_FAIL;
  ZephPluginIPCPool& pool = _gblIPCPool;
  ZephPluginString id;
  if (FAILED(object->GetUID(id))) return E_FAIL;
  {
    ZephPluginMutexLocker lock(pool.m_mutex);
    void* held = nullptr;
    // The map must hold this very object under its id. Finding and removing the entry under one
    // lock lets a single caller win, so the pool's reference is dropped once.
    if (!pool.m_objects->Get(id, held) || held != object) return E_FAIL;
    pool.m_objects->Remove(id);
  }
  // The pool's reference keeps the object alive while it unpublishes itself; the Release after it
  // may run the destructor.
  object->SetUID(ZephPluginString());
  object->Release();
  return S_OK;
}

HRESULT ZephPluginIPCPool::QueryIPCObject(const ZephPluginString& id, ZephPluginIPCObject*& out) {
  GUID guid{};
  if (FAILED(ZephPluginGUID::FromString(id, guid))) return E_FAIL;
  IUnknown* active = nullptr;
  if (FAILED(GetActiveObject(guid, nullptr, &active)) || !active) return E_FAIL;
  IDispatch* dispatch = nullptr;
  const HRESULT asked = active->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  active->Release();
  if (FAILED(asked) || !dispatch) return E_FAIL;
  auto* proxy = new (std::nothrow) ZephPluginIPCObject(dispatch);
  // The proxy has taken its own reference, so the one from QueryInterface goes back whether or not
  // the allocation worked.
  dispatch->Release();
  if (!proxy) return E_FAIL;
  out = proxy;
  return S_OK;
}
