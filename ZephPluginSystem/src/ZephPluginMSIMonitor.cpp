#include "ZephPluginMSIMonitor.h"

#include <msi.h>
#include <msiquery.h>

#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kMessageFilter = INSTALLLOGMODE_FILESINUSE | INSTALLLOGMODE_OUTOFDISKSPACE |
                                 INSTALLLOGMODE_ACTIONSTART | INSTALLLOGMODE_ACTIONDATA |
                                 INSTALLLOGMODE_PROGRESS;
static_assert(kMessageFilter == 1952);

// Answers of a record handler.
constexpr int kHandled = IDOK;
constexpr int kCancel = IDCANCEL;
constexpr int kRetry = IDRETRY;

using SetExternalUIRecordFn = UINT(WINAPI*)(INSTALLUI_HANDLER_RECORD, DWORD, LPVOID,
                                            PINSTALLUI_HANDLER_RECORD);

// The monitor whose handler is installed. The installer keeps calling the
// handler after the operation, possibly after the monitor died, so the
// context it passes is only trusted while it is this monitor; the lock also
// keeps a monitor alive until a call into it has returned.
class InstalledMonitor {
 public:
  InstalledMonitor() { InitializeCriticalSection(&m_lock); }
  ~InstalledMonitor() { DeleteCriticalSection(&m_lock); }
  void Lock() { EnterCriticalSection(&m_lock); }
  void Unlock() { LeaveCriticalSection(&m_lock); }
  ZephPluginMSIMonitor* current = nullptr;

 private:
  CRITICAL_SECTION m_lock;
};
InstalledMonitor g_installed;

class InstalledLock {
 public:
  InstalledLock() { g_installed.Lock(); }
  ~InstalledLock() { g_installed.Unlock(); }
  InstalledLock(const InstalledLock&) = delete;
  InstalledLock& operator=(const InstalledLock&) = delete;
};

// A record field as text; empty for an empty or unreadable field.
std::wstring FieldText(MSIHANDLE record, unsigned field) {
  DWORD size = 0;
  wchar_t probe[1] = {L'\0'};
  if (MsiRecordGetStringW(record, field, probe, &size) != ERROR_MORE_DATA || size == 0) return {};
  std::wstring text(size + 1, L'\0');
  DWORD length = size + 1;
  if (MsiRecordGetStringW(record, field, text.data(), &length) != ERROR_SUCCESS) return {};
  text.resize(length);
  return text;
}

int Field(MSIHANDLE record, unsigned field) { return MsiRecordGetInteger(record, field); }

}  // namespace

// Calls of the user's callback noted while a message was handled, with
// copies of their texts, so that they can be made after the lock is gone.
struct ZephPluginMSIMonitor::PendingReports {
  struct Call {
    MSIMonitorCallbackStatus status;
    unsigned long value;
    std::vector<std::wstring> texts;
    bool hasTexts;
  };
  MSIMonitorCallback callback = nullptr;
  void* userData = nullptr;
  std::vector<Call> calls;

  // Runs the calls in order; the answer of the last one, or 0.
  long Run() const {
    long answer = 0;
    for (const Call& call : calls) {
      std::vector<const wchar_t*> entries;
      void* data = nullptr;
      if (call.status == MSIMonitor_FilesInUse) {
        for (const std::wstring& text : call.texts) entries.push_back(text.empty() ? nullptr : text.c_str());
        entries.push_back(nullptr);
        data = entries.data();
      } else if (call.hasTexts) {
        data = const_cast<wchar_t*>(call.texts.front().c_str());
      }
      answer = callback ? callback(userData, call.status, call.value, data) : 0;
    }
    return answer;
  }
};

ZephPluginMSIMonitor::ZephPluginMSIMonitor()
    : m_callback(nullptr),
      m_userData(nullptr),
      m_progressTotal(0),
      m_progressPosition(0),
      m_progressStep(0),
      m_forward(true),
      m_actionDataAdvances(false),
      m_pending(nullptr) {}

ZephPluginMSIMonitor::~ZephPluginMSIMonitor() {
  InstalledLock lock;
  if (g_installed.current == this) g_installed.current = nullptr;
}

HRESULT ZephPluginMSIMonitor::Install(const ZephPluginString& package, MSIMonitorCallback callback,
                                      void* userData, const ZephPluginString& targetFolder) {
  if (!callback) return E_FAIL;
  // A path holds no double quote; one would end the property value and let
  // the rest of the text set other installer properties.
  if (std::wcschr(targetFolder.GetWideCharPtr(), L'"')) return E_FAIL;
  if (FAILED(SetupCallback(callback, userData))) return E_FAIL;
  ZephPluginString commandLine;
  if (!targetFolder.IsEmpty()) {
    commandLine = L"TARGETDIR=\"";
    commandLine.Append(targetFolder);
    commandLine.Append(L"\"", 1);
  }
  const UINT result = MsiInstallProductW(package.GetWideCharPtr(), commandLine.GetWideCharPtr());
  return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT ZephPluginMSIMonitor::Uninstall(const ZephPluginString& productCode, MSIMonitorCallback callback,
                                        void* userData) {
  if (!callback || productCode.IsEmpty()) return E_FAIL;
  DWORD size = 0;
  wchar_t probe[1] = {L'\0'};
  const UINT probed =
      MsiGetProductInfoW(productCode.GetWideCharPtr(), INSTALLPROPERTY_LOCALPACKAGE, probe, &size);
  if ((probed != ERROR_MORE_DATA && probed != ERROR_SUCCESS) || size == 0) return E_FAIL;
  std::vector<wchar_t> path(size + 1, L'\0');
  DWORD length = size + 1;
  if (MsiGetProductInfoW(productCode.GetWideCharPtr(), INSTALLPROPERTY_LOCALPACKAGE, path.data(), &length) !=
          ERROR_SUCCESS ||
      length == 0) {
    return E_FAIL;
  }
  if (FAILED(SetupCallback(callback, userData))) return E_FAIL;
  return MsiInstallProductW(path.data(), L"REMOVE=ALL") == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT ZephPluginMSIMonitor::SetupCallback(MSIMonitorCallback callback, void* userData) {
  if (!callback) return E_FAIL;
  InstalledLock lock;
  m_callback = callback;
  m_userData = userData;
  MsiSetInternalUI(static_cast<INSTALLUILEVEL>(INSTALLUILEVEL_NONE | INSTALLUILEVEL_SOURCERESONLY), nullptr);
  HMODULE msi = GetModuleHandleW(L"msi.dll");
  auto setExternalUIRecord = msi ? reinterpret_cast<SetExternalUIRecordFn>(
                                       reinterpret_cast<void*>(GetProcAddress(msi, "MsiSetExternalUIRecord")))
                                 : nullptr;
  if (!setExternalUIRecord) return E_FAIL;
  setExternalUIRecord(nullptr, 0, nullptr, nullptr);
  g_installed.current = nullptr;
  if (setExternalUIRecord(&ZephPluginMSIMonitor::InstalluiHandlerRecord, kMessageFilter, this, nullptr) !=
      ERROR_SUCCESS) {
    return E_FAIL;
  }
  g_installed.current = this;
  return S_OK;
}

int WINAPI ZephPluginMSIMonitor::InstalluiHandlerRecord(void* context, unsigned messageType,
                                                        unsigned long record) {
  PendingReports reports;
  int answer = 0;
  {
    InstalledLock lock;
    // Not this process's live monitor: leave the message to the installer.
    if (!context || context != g_installed.current) return 0;
    auto* monitor = static_cast<ZephPluginMSIMonitor*>(context);
    reports.callback = monitor->m_callback;
    reports.userData = monitor->m_userData;
    monitor->m_pending = &reports;
    try {
      answer = monitor->InstalluiHandlerRecord(messageType, record);
    } catch (...) {
      answer = 0;
      reports.calls.clear();
    }
    monitor->m_pending = nullptr;
  }
  // The user's callback runs without the lock and never reaches the monitor:
  // it may use or destroy monitors, or wait for a thread that does.
  try {
    const long last = reports.Run();
    if (!reports.calls.empty() && reports.calls.back().status == MSIMonitor_FilesInUse) {
      return last < 0 ? kCancel : kRetry;
    }
  } catch (...) {
    return 0;
  }
  return answer;
}

int ZephPluginMSIMonitor::InstalluiHandlerRecord(unsigned messageType, unsigned long record) {
  switch (static_cast<INSTALLMESSAGE>(messageType & 0xFF000000u)) {
    case INSTALLMESSAGE_FILESINUSE:
      return OnFilesInUse(record);
    case INSTALLMESSAGE_ACTIONSTART: {
      const std::wstring description = FieldText(record, 2);
      Report(MSIMonitor_ActionText, 0, description.c_str());
      return kHandled;
    }
    case INSTALLMESSAGE_ACTIONDATA:
      if (m_progressStep != 0 && m_actionDataAdvances) {
        m_progressPosition += m_forward ? m_progressStep : 0u - m_progressStep;
        Report(MSIMonitor_ProgressPosition, m_progressPosition);
      }
      return kHandled;
    case INSTALLMESSAGE_PROGRESS: {
      const int type = Field(record, 1);
      const int a = Field(record, 2);
      const int b = Field(record, 3);
      if (type == 0) {
        m_progressTotal = static_cast<unsigned long>(a);
        m_forward = b == 0;
        m_progressPosition = b != 0 ? static_cast<unsigned long>(a) : 0;
        Report(MSIMonitor_ProgressTotal, m_progressTotal);
        Report(MSIMonitor_ProgressPosition, m_progressPosition);
      } else if (type == 1) {
        if (b != 0) m_progressStep = static_cast<unsigned long>(a);
        m_actionDataAdvances = b != 0;
      } else if (type == 2 && a > 0) {
        const unsigned long move = static_cast<unsigned long>(a);
        m_progressPosition += m_forward ? move : 0u - move;
        Report(MSIMonitor_ProgressPosition, m_progressPosition);
      }
      return kHandled;
    }
    default:
      return kHandled;
  }
}

int ZephPluginMSIMonitor::OnFilesInUse(unsigned long record) {
  // Fields 0 (the template) to the field count, which does not include
  // field 0: reading only up to count - 1 would drop the last process.
  const unsigned count = MsiRecordGetFieldCount(record) + 1;
  std::vector<std::wstring> texts(count);
  std::vector<const wchar_t*> entries(count + 1, nullptr);
  for (unsigned i = 0; i < count; ++i) {
    texts[i] = FieldText(record, i);
    if (!texts[i].empty()) entries[i] = texts[i].c_str();
  }
  Report(MSIMonitor_FilesInUse, count, entries.data());
  return kRetry;  // the callback's answer decides, once it has been called
}

void ZephPluginMSIMonitor::Report(MSIMonitorCallbackStatus status, unsigned long value, const wchar_t* text) {
  if (!m_pending) return;
  PendingReports::Call call{status, value, {}, text != nullptr};
  if (text) call.texts.emplace_back(text);
  m_pending->calls.push_back(std::move(call));
}

void ZephPluginMSIMonitor::Report(MSIMonitorCallbackStatus status, unsigned long value,
                                  const wchar_t* const* texts) {
  if (!m_pending) return;
  PendingReports::Call call{status, value, {}, true};
  for (unsigned long i = 0; i < value; ++i) call.texts.emplace_back(texts[i] ? texts[i] : L"");
  m_pending->calls.push_back(std::move(call));
}
