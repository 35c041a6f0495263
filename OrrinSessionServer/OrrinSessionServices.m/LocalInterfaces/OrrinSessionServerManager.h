// The per-session server manager: a data extension of the late type
// "QORSession", created by the object modeler at the session's first query
// of OrrinISessionServerManager and destroyed with the session.
#pragma once

#include "OrrinISessionServerManager.h"
#include "OvnViewModelSharableObject.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QOROmxEventSource.h"

class OrrinSessionServerManager : public OrrinISessionServerManager {
 public:
  // Adds the lifecycle event source under "orrin_lifecycle", with its two
  // events declared and enabled.
  OrrinSessionServerManager();

  QOROmbLifeCycleRootsBag* GetRootsBag() override { return &rootsBag_; }
  QOROmbLifeCycleRootsBag* GetSecondaryRootsBag() override { return &secondaryRootsBag_; }
  QOROmxEventSource* GetLifecycleEventSource() override { return &lifecycleEvents_; }

  HRESULT SetScene(OvnViewModelSharableObject* scene) override { return scene_.Keep(scene); }
  HRESULT SetViewModel(OvnViewModelSharableObject* viewModel) override { return viewModel_.Keep(viewModel); }
  HRESULT GetScene(OvnViewModelSharableObject*& scene) override { return scene_.Copy(scene); }
  HRESULT GetViewModel(OvnViewModelSharableObject*& viewModel) override { return viewModel_.Copy(viewModel); }
  HRESULT ReleaseScene() override;
  HRESULT ReleaseViewModel() override;

  void ResetConnectionState() override;
  HRESULT SetConnected(bool connected) override;
  HRESULT GetConnected(bool& connected) override;
  HRESULT SetServerUrl(const QORUnicodeString& url) override;
  HRESULT GetServerUrl(QORUnicodeString& url) override;
  HRESULT SetLoginTicket(const QORUnicodeString& loginTicket) override;
  HRESULT GetLoginTicket(QORUnicodeString& loginTicket) override;

 protected:
  // Releases the scene and the view model, empties the secondary and then the
  // main roots bag.
  ~OrrinSessionServerManager() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  // One kept view-model object and the manager's reference to it.
  class SharedObject {
   public:
    SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    ~SharedObject() { reset(); }
    // Never replaces a kept object.
    HRESULT Keep(OvnViewModelSharableObject* p) {
      if (!p || p_) return E_FAIL;
      p->AddRef();
      p_ = p;
      return S_OK;
    }
    HRESULT Copy(OvnViewModelSharableObject*& out) const {
      out = p_;
      if (!p_) return E_FAIL;
      p_->AddRef();
      return S_OK;
    }
    void reset() {
      if (OvnViewModelSharableObject* p = p_) {
        p_ = nullptr;
        p->Release();
      }
    }

   private:
    OvnViewModelSharableObject* p_ = nullptr;
  };

  QOROmbLifeCycleRootsBag rootsBag_;
  QOROmbLifeCycleRootsBag secondaryRootsBag_;
  SharedObject scene_;
  SharedObject viewModel_;
  QOROmxEventSource lifecycleEvents_;
  bool connected_ = false;
  QORUnicodeString serverUrl_;
  QORUnicodeString loginTicket_;
};
