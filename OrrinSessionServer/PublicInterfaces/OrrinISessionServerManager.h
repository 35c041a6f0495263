// Per-session state of the command servers: the roots of the opened models,
// the client's 3D scene and view model, the representation lifecycle events
// and the PLM connection state. One object per modelling session, reached
// with OrrinSessionHelper::GetOrrinISessionServerManager.
#pragma once

#include "OrrinSessionServerExport.h"
#include "QORBaseUnknown.h"
#include "QORString.h"

class QOROmbLifeCycleRootsBag;
class QOROmxEventSource;
class OvnViewModelSharableObject;

ORRIN_SESSION_API extern const IID IID_OrrinISessionServerManager;

// The lifecycle event source and the numbers of its events.
inline constexpr const char* OrrinLifecycleEventSourceKey = "orrin_lifecycle";
inline constexpr int OrrinRepresentationCreatedEvent = 1;   // "representation_created"
inline constexpr int OrrinRepresentationSwitchedEvent = 2;  // "representation_switched"

class ORRIN_SESSION_API OrrinISessionServerManager : public QORBaseUnknown {
 public:
  // The main and the secondary roots bag; the manager keeps ownership.
  virtual QOROmbLifeCycleRootsBag* GetRootsBag() = 0;
  virtual QOROmbLifeCycleRootsBag* GetSecondaryRootsBag() = 0;
  // The source of the representation lifecycle events; the manager owns it.
  virtual QOROmxEventSource* GetLifecycleEventSource() = 0;

  // Keeps the scene (view model) with a reference of the manager. E_FAIL and
  // nothing kept for null or when one is already kept: release it first.
  virtual HRESULT SetScene(OvnViewModelSharableObject* scene) = 0;
  virtual HRESULT SetViewModel(OvnViewModelSharableObject* viewModel) = 0;
  // Writes the kept scene (view model) with a reference for the caller, S_OK;
  // E_FAIL and null when none is kept.
  virtual HRESULT GetScene(OvnViewModelSharableObject*& scene) = 0;
  virtual HRESULT GetViewModel(OvnViewModelSharableObject*& viewModel) = 0;
  // Releases and forgets the scene (view model); S_OK, also when none is kept.
  virtual HRESULT ReleaseScene() = 0;
  virtual HRESULT ReleaseViewModel() = 0;

  // Connected flag false, server URL and login ticket empty; nothing else changes.
  virtual void ResetConnectionState() = 0;
  virtual HRESULT SetConnected(bool connected) = 0;
  virtual HRESULT GetConnected(bool& connected) = 0;
  virtual HRESULT SetServerUrl(const QORUnicodeString& url) = 0;
  virtual HRESULT GetServerUrl(QORUnicodeString& url) = 0;
  virtual HRESULT SetLoginTicket(const QORUnicodeString& loginTicket) = 0;
  virtual HRESULT GetLoginTicket(QORUnicodeString& loginTicket) = 0;

 protected:
  ~OrrinISessionServerManager() override = default;
};

QOR_DECLARE_VAR(OrrinISessionServerManager);
