// NPGeckoPluginInstance: the browser-facing half of one plug-in element: its
// own NPP record (passed to every browser call), the element's arguments, the
// plug-in window, and the operations page script reaches on the element.
#pragma once

#include <windows.h>

#include "NPGeckoPluginRecord.h"
#include "NPVordaPluginAPI.h"
#include "ZephPluginString.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginVariant.h"

class NPGeckoPluginScriptableObjectInstance;

class NPGeckoPluginInstance {
 public:
  // `browserData` is the browser's data pointer of its NPP.
  explicit NPGeckoPluginInstance(void* browserData);
  virtual ~NPGeckoPluginInstance();
  NPGeckoPluginInstance(const NPGeckoPluginInstance&) = delete;
  NPGeckoPluginInstance& operator=(const NPGeckoPluginInstance&) = delete;

  NPP GetNPP() { return &m_npp; }
  // Later names replace earlier ones.
  void SetArgument(const ZephPluginString& name, const ZephPluginString& value);
  bool GetArgument(const ZephPluginString& name, ZephPluginString& value) const;
  HWND GetWindowHandle() const { return m_window; }
  // The first window only: later calls, and any call after DetachWindow,
  // change nothing. Sends the attach.
  void SetWindowHandle(HWND window);
  // Forgets the window and sends WM_DESTROY to OnMessage; nothing without one.
  void DetachWindow();
  // The browser's destroy: unlinks the element's script object, detaches the
  // window, stops what the instance runs and deletes it. The teardown pumps
  // the thread's messages, so the browser may destroy the element from inside
  // one of its own operations; the deletion then waits until that operation
  // has returned. The caller no longer uses `instance`.
  static void Destroy(NPGeckoPluginInstance* instance);

  // What page script reaches on the element. S_OK / E_NOTIMPL / E_FAIL.
  HRESULT HasMethod(const ZephPluginString& name);
  HRESULT Invoke(const ZephPluginString& name, const ZephPluginVariant* args, int count,
                 ZephPluginVariant* result);
  HRESULT HasProperty(const ZephPluginString& name);
  HRESULT GetProperty(const ZephPluginString& name, ZephPluginVariant* result);
  HRESULT SetProperty(const ZephPluginString& name, const ZephPluginVariant& value);

  // The page's script function named id + "_" + name: S_OK when it exists;
  // E_FAIL also once Destroy has begun.
  HRESULT HasPageFunction(const ZephPluginString& name);
  // Calls it with the arguments; E_FAIL without "id", without the function,
  // when the call fails or once Destroy has begun.
  HRESULT CallPageFunction(const ZephPluginString& name, const ZephPluginVariant* args, int count);
  // document.URL of the page; E_FAIL (`url` untouched) when it cannot be read.
  HRESULT GetPageUrl(ZephPluginString& url);

  // The element's script object, made at the first request, with a reference
  // for the caller. False (`object` untouched) when it cannot be made or the
  // instance is being destroyed.
  bool GetScriptableObject(NPObject*& object);

  // Window messages (1: attach; WM_DESTROY); nothing here.
  virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& callPrevious);

 protected:
  virtual HRESULT DoHasMethod(const ZephPluginString& name);
  virtual HRESULT DoHasProperty(const ZephPluginString& name);
  virtual HRESULT DoInvoke(const ZephPluginString& name, const ZephPluginVariant* args, int count,
                           ZephPluginVariant* result);
  virtual HRESULT DoGetProperty(const ZephPluginString& name, ZephPluginVariant* result);
  virtual HRESULT DoSetProperty(const ZephPluginString& name, const ZephPluginVariant& value);
  // Destroy's last step before the deletion, with or without a window: stops
  // whatever dispatches messages (threads joined), so that the destructors
  // dispatch none. Nothing here.
  virtual void StopBeforeDeletion();

 private:
  // Held by each operation that may pump messages: the instance outlives it.
  class Busy {
   public:
    explicit Busy(NPGeckoPluginInstance& instance) : m_instance(instance) { ++m_instance.m_busy; }
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    NPGeckoPluginInstance& m_instance;
  };

  // Unlinks the script object from the instance and drops its reference.
  void ReleaseScriptObject();
  // The page's window object with a reference for the caller; null when none.
  NPObject* PageWindow();
  // The page function's identifier; null without "id".
  NPIdentifier PageFunction(const ZephPluginString& name);

  NPP_t m_npp;
  // The record as the element's script objects hold it; closed by Destroy.
  NPGeckoPluginRecordRef m_record;
  ZephPluginStringMap m_arguments;
  HWND m_window;
  // Set once the window was let go: the viewer's life has ended.
  bool m_windowGone;
  NPGeckoPluginScriptableObjectInstance* m_scriptObject;
  // Operations under way, and whether the browser destroyed the element
  // meanwhile (the last one to return deletes it).
  int m_busy;
  bool m_destroyed;
};
