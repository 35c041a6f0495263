#include "OrrinSessionServerManager.h"

#include "QOROmxEventController.h"

OrrinSessionServerManager::OrrinSessionServerManager() {
  // The key is taken only while an earlier session's manager still lives;
  // the source then works without being known by key.
  QOROmxEventController::AddEventSource(OrrinLifecycleEventSourceKey, &lifecycleEvents_);
  lifecycleEvents_.DeclareEvent("representation_created", OrrinRepresentationCreatedEvent);
  lifecycleEvents_.DeclareEvent("representation_switched", OrrinRepresentationSwitchedEvent);
  lifecycleEvents_.EnableEvent(OrrinRepresentationCreatedEvent);
  lifecycleEvents_.EnableEvent(OrrinRepresentationSwitchedEvent);
}

OrrinSessionServerManager::~OrrinSessionServerManager() {
  scene_.reset();
  viewModel_.reset();
  secondaryRootsBag_.EmptyAll();
  rootsBag_.EmptyAll();
}

void* OrrinSessionServerManager::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OrrinISessionServerManager) return static_cast<OrrinISessionServerManager*>(this);
  return OrrinISessionServerManager::QueryOwnInterface(iid);
}

HRESULT OrrinSessionServerManager::ReleaseScene() {
  scene_.reset();
  return S_OK;
}

HRESULT OrrinSessionServerManager::ReleaseViewModel() {
  viewModel_.reset();
  return S_OK;
}

void OrrinSessionServerManager::ResetConnectionState() {
  connected_ = false;
  serverUrl_ = QORUnicodeString();
  loginTicket_ = QORUnicodeString();
}

HRESULT OrrinSessionServerManager::SetConnected(bool connected) {
  connected_ = connected;
  return S_OK;
}

HRESULT OrrinSessionServerManager::GetConnected(bool& connected) {
  connected = connected_;
  return S_OK;
}

HRESULT OrrinSessionServerManager::SetServerUrl(const QORUnicodeString& url) {
  serverUrl_ = url;
  return S_OK;
}

HRESULT OrrinSessionServerManager::GetServerUrl(QORUnicodeString& url) {
  url = serverUrl_;
  return S_OK;
}

HRESULT OrrinSessionServerManager::SetLoginTicket(const QORUnicodeString& loginTicket) {
  loginTicket_ = loginTicket;
  return S_OK;
}

HRESULT OrrinSessionServerManager::GetLoginTicket(QORUnicodeString& loginTicket) {
  loginTicket = loginTicket_;
  return S_OK;
}
