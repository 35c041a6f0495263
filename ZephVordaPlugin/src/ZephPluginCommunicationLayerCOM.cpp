#include "ZephPluginCommunicationLayerCOM.h"

#include <oleauto.h>

#include <mutex>
#include <new>
#include <set>

#include "ZephPluginInstance.h"
#include "ZephPluginInstanceIPCObject.h"
#include "ZephPluginList.h"
#include "ZephPluginProperties.h"
#include "ZephPluginROTObject.h"
#include "ZephPluginThreadAsyncCall.h"

namespace {
std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<const ZephPluginCommunicationLayerCOM*>& LiveLayers() {
  static std::set<const ZephPluginCommunicationLayerCOM*> layers;
  return layers;
}

// The list SendProperty queues: the name, the value (both owned) and the layer.
void FreePropertyList(void* data) {
  auto* list = static_cast<ZephPluginList*>(data);
  delete static_cast<ZephPluginString*>(list->GetAt(0));
  delete static_cast<ZephPluginString*>(list->GetAt(1));
  delete list;
}
}  // namespace

ZephPluginCommunicationLayerCOM::ZephPluginCommunicationLayerCOM()
    : m_object(new (std::nothrow) ZephPluginInstanceIPCObject),
      m_registration(nullptr),
      m_viewer(nullptr),
      m_window(nullptr) {
  if (m_object) ZephPluginROTObject::Create(m_object, m_registration);
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveLayers().insert(this);
}

ZephPluginCommunicationLayerCOM::~ZephPluginCommunicationLayerCOM() {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveLayers().erase(this);
  }
  delete m_viewer;
  delete m_registration;
  if (m_object) {
    m_object->SetInstance(nullptr);
    m_object->Release();
  }
}

bool ZephPluginCommunicationLayerCOM::IsAlive(const ZephPluginCommunicationLayerCOM* layer) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return LiveLayers().count(layer) != 0;
}

void ZephPluginCommunicationLayerCOM::Attach(HWND window) {
  m_window = window;
  // Made on the window's thread, the deferred-call list is freed with the
  // window even when the threads that queue properties have ended.
  ZephPluginThreadAsyncCall::Watch(window);
  if (m_object) {
    m_object->SetInstance(
        static_cast<ZephPluginInstance*>(ZephPluginProperties::Get(window, L"ZephPluginInstance")));
  }
}

HRESULT ZephPluginCommunicationLayerCOM::GetID(ZephPluginString& id) {
  return m_registration ? m_registration->GetID(id) : E_FAIL;
}

HRESULT ZephPluginCommunicationLayerCOM::Connect(const ZephPluginString& viewerId) {
  if (m_viewer) return S_FALSE;
  ZephPluginROTObject* viewer = nullptr;
  if (FAILED(ZephPluginROTObject::Create(viewerId, viewer)) || !viewer) return E_FAIL;
  m_viewer = viewer;
  return S_OK;
}

HRESULT ZephPluginCommunicationLayerCOM::IsConnected() { return m_viewer ? S_OK : E_FAIL; }

HRESULT ZephPluginCommunicationLayerCOM::SendProperty(const ZephPluginString& name,
                                                      const ZephPluginString& value) {
  auto* list = new (std::nothrow) ZephPluginList(0);
  if (!list) return E_OUTOFMEMORY;
  list->AddTail(new (std::nothrow) ZephPluginString(name));
  list->AddTail(new (std::nothrow) ZephPluginString(value));
  list->AddTail(this);
  // The list is freed also when the window goes before the call runs.
  ZephPluginThreadAsyncCall::Call(m_window, &ZephPluginCommunicationLayerCOM::SendPropertyCB, list,
                                  &FreePropertyList);
  return S_OK;
}

void ZephPluginCommunicationLayerCOM::SendPropertyCB(void* data) {
  auto* list = static_cast<ZephPluginList*>(data);
  auto* name = static_cast<ZephPluginString*>(list->GetAt(0));
  auto* value = static_cast<ZephPluginString*>(list->GetAt(1));
  auto* layer = static_cast<ZephPluginCommunicationLayerCOM*>(list->GetAt(2));
  if (list->GetSize() == 3 && name && value && IsAlive(layer) && layer->m_viewer) {
    VARIANT args[2];
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = SysAllocStringLen(name->GetWideCharPtr(), static_cast<UINT>(name->GetLength()));
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = SysAllocStringLen(value->GetWideCharPtr(), static_cast<UINT>(value->GetLength()));
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    layer->m_viewer->Invoke(L"IPC_Q2_SetProperty", DISPATCH_METHOD, &params, &result);
    VariantClear(&result);
    SysFreeString(V_BSTR(&args[0]));
    SysFreeString(V_BSTR(&args[1]));
  }
  FreePropertyList(list);
}

HRESULT ZephPluginCommunicationLayerCOM::Detach() {
  if (!m_viewer) return E_FAIL;
  DISPPARAMS params{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = m_viewer->Invoke(L"IPC_Q2_Detach", DISPATCH_METHOD, &params, &result);
  VariantClear(&result);
  return hr;
}
