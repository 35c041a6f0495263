#include "OrrinSessionHelper.h"

#include "OrrinISessionServerManager.h"
#include "QORSession.h"

HRESULT OrrinSessionHelper::GetOrrinISessionServerManager(OrrinISessionServerManager*& manager) {
  manager = nullptr;
  QORSession* session = QORSession::GetPtrSession();
  if (!session) return E_FAIL;
  void* p = nullptr;
  const HRESULT hr = session->QueryInterface(IID_OrrinISessionServerManager, &p);
  if (SUCCEEDED(hr)) manager = static_cast<OrrinISessionServerManager*>(p);
  return hr;
}
