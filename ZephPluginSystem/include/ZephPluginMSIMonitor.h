// ZephPluginMSIMonitor: installs or uninstalls a Windows Installer package
// without the installer's own user interface, reporting action texts, files in
// use and progress to a callback.
//
// The monitor installs its record handler as the process's external installer
// user interface and leaves it installed after the operation; once the monitor
// is destroyed the handler ignores the messages meant for it.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

enum MSIMonitorCallbackStatus : int {
  MSIMonitor_ActionText = 0,        // data: the action's description (UTF-16)
  MSIMonitor_FilesInUse = 1,        // value: count of the record's fields, field 0 included;
                                    // data: that many UTF-16 strings (null for an empty
                                    // field), then a null entry
  MSIMonitor_ProgressTotal = 2,     // value: the total
  MSIMonitor_ProgressPosition = 3,  // value: the new position
};

// The data is valid only during the call. For files in use a negative answer
// cancels the installation; other answers are ignored.
typedef long (*MSIMonitorCallback)(void* userData, MSIMonitorCallbackStatus status, unsigned long value,
                                   void* data);

class ZEPHPLUGINSYSTEM_API ZephPluginMSIMonitor {
 public:
  ZephPluginMSIMonitor();
  virtual ~ZephPluginMSIMonitor();
  ZephPluginMSIMonitor(const ZephPluginMSIMonitor&) = delete;
  ZephPluginMSIMonitor& operator=(const ZephPluginMSIMonitor&) = delete;

  // Installs the package at `package`, into `targetFolder` when it is not
  // empty. E_FAIL for a null callback or a folder holding a double quote
  // (both leave the installer untouched), when the user interface cannot be
  // set up, or when the installer does not report success; S_OK otherwise.
  HRESULT Install(const ZephPluginString& package, MSIMonitorCallback callback, void* userData,
                  const ZephPluginString& targetFolder);
  // Removes the product through its cached package. E_FAIL for a null
  // callback, an unknown product, when the user interface cannot be set up or
  // the installer does not report success.
  HRESULT Uninstall(const ZephPluginString& productCode, MSIMonitorCallback callback, void* userData);

 private:
  HRESULT SetupCallback(MSIMonitorCallback callback, void* userData);
  // The installer's entry: `context` is the monitor that installed the handler.
  static int WINAPI InstalluiHandlerRecord(void* context, unsigned messageType, unsigned long record);
  int InstalluiHandlerRecord(unsigned messageType, unsigned long record);
  int OnFilesInUse(unsigned long record);
  // Notes a call of the user's callback; the handler makes it once the
  // installed-monitor lock is released.
  void Report(MSIMonitorCallbackStatus status, unsigned long value, const wchar_t* text = nullptr);
  void Report(MSIMonitorCallbackStatus status, unsigned long value, const wchar_t* const* texts);

  struct PendingReports;

  MSIMonitorCallback m_callback;
  void* m_userData;
  unsigned long m_progressTotal;
  unsigned long m_progressPosition;
  unsigned long m_progressStep;
  bool m_forward;
  bool m_actionDataAdvances;
  // The calls noted by the message being handled now (under the lock).
  PendingReports* m_pending;
};
