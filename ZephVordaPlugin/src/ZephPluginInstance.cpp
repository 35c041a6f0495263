#include "ZephPluginInstance.h"

#include <wininet.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ZephPluginCmdLine.h"
#include "ZephPluginCommunicationLayerCOM.h"
#include "ZephPluginEnvironment.h"
#include "ZephPluginEvent.h"
#include "ZephPluginIOServices.h"
#include "ZephPluginInfraDisplay.h"
#include "ZephPluginInfraDrawing.h"
#include "ZephPluginInfraGDIInitializer.h"
#include "ZephPluginInfraPopup.h"
#include "ZephPluginInstanceHttpResponseBuffer.h"
#include "ZephPluginInstanceHttpResponseDispatch.h"
#include "ZephPluginInstanceViewerObject.h"
#include "ZephPluginList.h"
#include "ZephPluginLogTrace.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginNLSString.h"
#include "ZephPluginPEModule.h"
#include "ZephPluginProcess.h"
#include "ZephPluginProperties.h"
#include "ZephPluginStringList.h"
#include "ZephPluginThread.h"
#include "ZephPluginThreadAsyncCall.h"
#include "ZephPluginUrl.h"
#include "ZephPluginWatchThread.h"
#include "ZephPluginXMLDOMNode.h"
#include "ZephPluginXMLDOMParser.h"

namespace {

constexpr wchar_t kInstanceProperty[] = L"ZephPluginInstance";
constexpr wchar_t kCatalog[] = L"ZephPluginInfra";
constexpr wchar_t kPluginNameToken[] = L"%PLUGIN_NAME%";

const ZephPluginString& TraceChannel() {
  static const ZephPluginString channel(L"ZephPluginInstance");
  return channel;
}

ZephPluginString CatalogText(const wchar_t* key, const wchar_t* defaultText) {
  return ZephPluginNLSString::QueryNLS(kCatalog, key, defaultText);
}

bool EndsWithIgnoreCase(const ZephPluginString& text, const wchar_t* suffix) {
  const ZephPluginString tail(suffix);
  if (text.GetLength() < tail.GetLength()) return false;
  return text.Right(tail.GetLength()).EqualsIgnoreCase(tail);
}

bool IsVersionText(const ZephPluginString& text) {
  for (const wchar_t* c = text.GetWideCharPtr(); *c; ++c) {
    if (*c != L'.' && (*c < L'0' || *c > L'9')) return false;
  }
  return true;
}

// The whole file as ANSI text; false for a missing or empty file.
bool ReadTextFile(const ZephPluginString& path, ZephPluginString& text) {
  HANDLE file = CreateFileW(path.GetWideCharPtr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bool ok = false;
  if (size != 0 && size != INVALID_FILE_SIZE) {
    std::vector<char> bytes(size + 1, 0);
    DWORD read = 0;
    if (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size) {
      text.Assign(bytes.data(), static_cast<int>(read), false);
      ok = true;
    }
  }
  CloseHandle(file);
  return ok;
}

ZephPluginString FirstLine(const ZephPluginString& text) {
  ZephPluginString line = text;
  int cut = line.IndexOf(L"\r", 0);
  if (cut >= 0) line = line.SubString(0, cut);
  cut = line.IndexOf(L"\n", 0);
  if (cut >= 0) line = line.SubString(0, cut);
  return line;
}

// The process-wide list of full-page extensions, read once.
std::vector<ZephPluginString>& FullPageExtensions(const CLSID& classId) {
  static std::vector<ZephPluginString> extensions;
  static std::once_flag once;
  std::call_once(once, [&classId] {
    wchar_t clsid[64] = {};
    if (!StringFromGUID2(classId, clsid, 64)) return;
    const ZephPluginString path = ZephPluginString(L"CLSID\\") + clsid + L"\\EnableFullPage";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.GetWideCharPtr(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (DWORD index = 0;; ++index) {
      wchar_t name[63];
      DWORD length = 63;
      if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      extensions.emplace_back(name, static_cast<int>(length));
    }
    RegCloseKey(key);
  });
  return extensions;
}

}  // namespace

struct ZephPluginInstance::Property {
  ZephPluginString name;
  ZephPluginString value;
  int flags;
};

ZephPluginInstance::ZephPluginInstance()
    : m_window(nullptr),
      m_gdiplus(new (std::nothrow) ZephPluginInfraGDIInitializer),
      m_display(new (std::nothrow) ZephPluginInfraDisplay),
      m_popup(new (std::nothrow) ZephPluginInfraPopup),
      m_propertyState(StateNone),
      m_layer(new (std::nothrow) ZephPluginCommunicationLayerCOM),
      m_previousProc(nullptr),
      m_properties(new (std::nothrow) ZephPluginStringMap(16)),
      m_initialSetComplete(false),
      m_windowAttached(false),
      m_stopping(false),
      m_watchThread(nullptr),
      m_queue(nullptr),
      m_propertyEvent(nullptr),
      m_propertyThread(nullptr),
      m_startEvent(nullptr),
      m_startThread(nullptr),
      m_propertyFinished(nullptr),
      m_startFinished(nullptr),
      m_threadsStopped(true),
      m_sessionEnded(false),
      m_windingDown(0),
      m_browserThread(GetCurrentThreadId()) {
  InitializeCriticalSection(&m_lock);
  ZephPluginString modulePath;
  if (ZephPluginPEModule::GetCurrentModulePath(modulePath)) {
    const int slash = modulePath.LastIndexOf(L'\\');
    if (slash >= 0) {
      ZephPluginString root = modulePath.SubString(0, slash);
      if (EndsWithIgnoreCase(root, L"\\plugins")) {
        root = root.SubString(0, root.GetLength() - 8);
      } else if (EndsWithIgnoreCase(root, L"\\code\\bin")) {
        root = root.SubString(0, root.GetLength() - 9);
      }
      ZephPluginNLSString::AddNLSRootFolder(root + L"\\resources\\msgcatalog");
    }
  }
  ZephPluginIOServices::GetTemporaryFile(m_temporaryFolder);
  if (!m_temporaryFolder.IsEmpty()) ZephPluginIOServices::CreateFolder(m_temporaryFolder, 0);

  m_queue = new (std::nothrow) ZephPluginList(0);
  m_propertyEvent = new (std::nothrow) ZephPluginEvent;
  m_propertyThread = new (std::nothrow) ZephPluginThread(L"PropertiesThread");
  m_propertyFinished = new (std::nothrow) ZephPluginEvent;
  m_startEvent = new (std::nothrow) ZephPluginEvent;
  m_startThread = new (std::nothrow) ZephPluginThread(L"StartK7Thread");
  m_startFinished = new (std::nothrow) ZephPluginEvent;
  StartThreads();
}

void ZephPluginInstance::StartThreads() {
  m_stopping = false;
  m_threadsStopped = false;
  // A thread whose end could not be awaited is not started at all.
  if (m_propertyThread && m_propertyFinished)
    m_propertyThread->Start(&ZephPluginInstance::PropertyThreadCB, this);
  if (m_startThread && m_startFinished) m_startThread->Start(&ZephPluginInstance::StartThreadCB, this);
}

void ZephPluginInstance::JoinWorker(ZephPluginThread* thread, ZephPluginEvent* finished) {
  if (!thread || !thread->IsStarted()) return;
  // The worker may be waiting for a report that this thread's messages carry
  // (a request's end through the window's deferred calls): keep them flowing.
  if (finished) finished->Wait(0);
  thread->Join();
}

void ZephPluginInstance::EndViewerCalls() {
  if (m_layer) m_layer->BeginTeardown();
}

void ZephPluginInstance::StopThreads() {
  EndViewerCalls();
  if (m_threadsStopped) return;
  m_threadsStopped = true;
  m_stopping = true;
  ++m_windingDown;
  if (m_propertyEvent) m_propertyEvent->Raise();
  if (m_startEvent) m_startEvent->Raise();
  JoinWorker(m_propertyThread, m_propertyFinished);
  JoinWorker(m_startThread, m_startFinished);
  // The start-up thread made the watch thread; it is gone now.
  if (ZephPluginWatchThread* watch = m_watchThread.exchange(nullptr)) {
    watch->Stop();
    watch->Release();
  }
  --m_windingDown;
}

bool ZephPluginInstance::RestartSession() {
  if (!m_layer) m_layer = new (std::nothrow) ZephPluginCommunicationLayerCOM;
  if (!m_display) m_display = new (std::nothrow) ZephPluginInfraDisplay;
  if (!m_temporaryFolder.IsEmpty() && !ZephPluginIOServices::IsFolder(m_temporaryFolder)) {
    m_temporaryFolder.Empty();
  }
  if (m_temporaryFolder.IsEmpty()) {
    ZephPluginIOServices::GetTemporaryFile(m_temporaryFolder);
    if (!m_temporaryFolder.IsEmpty()) ZephPluginIOServices::CreateFolder(m_temporaryFolder, 0);
  }
  // The last session's wake-up call must not start the new viewer before its
  // window is attached.
  delete m_startEvent;
  m_startEvent = new (std::nothrow) ZephPluginEvent;
  if (!m_layer || !m_display || !m_startEvent) return false;
  m_sessionEnded = false;
  StartThreads();
  return true;
}

ZephPluginInstance::~ZephPluginInstance() {
  // A window still attached would call into a dead instance.
  if (m_window) OnDestroy();
  // The most derived class should have stopped the threads already, while its
  // hooks were whole; this is the last line of defence.
  StopThreads();
  delete m_layer;
  if (m_queue) {
    while (m_queue->GetSize() > 0) delete static_cast<Property*>(m_queue->Remove(0));
    delete m_queue;
  }
  delete m_properties;
  delete m_propertyEvent;
  delete m_startEvent;
  delete m_propertyFinished;
  delete m_startFinished;
  if (m_propertyThread) m_propertyThread->Release();
  if (m_startThread) m_startThread->Release();
  delete m_display;
  delete m_popup;
  delete m_gdiplus;
  // An instance that never had a window, or whose window never went, still
  // made its folder.
  if (!m_temporaryFolder.IsEmpty() && ZephPluginIOServices::IsFolder(m_temporaryFolder)) {
    ZephPluginIOServices::DeleteFolder(m_temporaryFolder, true);
  }
  DeleteCriticalSection(&m_lock);
}

HRESULT ZephPluginInstance::SetProperty(const ZephPluginString& name, const ZephPluginString& value,
                                        int flags) {
  ZephPluginLogTrace::TraceEx(TraceChannel(), "SetProperty : '%s' = '%s' (%d)\r\n", name.GetCharPtr(),
                              value.GetCharPtr(), flags);
  if (m_propertyState == StatePassive || !m_queue || !m_propertyEvent) return E_FAIL;
  const HRESULT checked = CheckProperty(value, flags);
  if (FAILED(checked)) return checked;
  auto* property = new (std::nothrow) Property{name, value, flags};
  if (!property) return E_OUTOFMEMORY;
  const int before = m_queue->GetSize();
  m_queue->AddTail(property);
  if (m_queue->GetSize() == before) {
    delete property;
    return E_OUTOFMEMORY;
  }
  m_propertyEvent->Raise();
  return S_OK;
}

HRESULT ZephPluginInstance::CheckProperty(const ZephPluginString& value, int flags) {
  // A URL no system call may be handed is refused while the caller can still hear of it.
  if ((flags & PropertyRelative) && value.GetLength() > ZephPluginUrl::kMaxLength) return E_INVALIDARG;
  // So is one that the property thread would drop once the page is known:
  // too long once combined with the page's URL, or a file URL naming no file.
  if ((flags & (PropertyRelative | PropertyVersion | PropertyList)) == PropertyRelative) {
    EnterCriticalSection(&m_lock);
    const bool pageKnown = !m_containerUrl.IsEmpty();
    LeaveCriticalSection(&m_lock);
    ZephPluginString resolved;
    bool isLocalFile = false;
    if (pageKnown && FAILED(CombineURL(value, resolved, isLocalFile))) return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT ZephPluginInstance::GetProperty(const ZephPluginString& name, ZephPluginString& value) {
  value.Empty();
  if (!m_properties) return S_FALSE;
  EnterCriticalSection(&m_lock);
  const bool found = m_properties->Get(name, value);
  LeaveCriticalSection(&m_lock);
  return found ? S_OK : S_FALSE;
}

HRESULT ZephPluginInstance::SetContainerUrl(const ZephPluginString& url) {
  ZephPluginLogTrace::TraceEx(TraceChannel(), "SetContainerUrl : '%s'\r\n", url.GetCharPtr());
  EnterCriticalSection(&m_lock);
  m_containerUrl = url;
  LeaveCriticalSection(&m_lock);
  return S_OK;
}

HRESULT ZephPluginInstance::SetPassive() {
  int expected = StateNone;
  if (m_propertyState.compare_exchange_strong(expected, StatePassive)) return S_OK;
  return expected == StatePassive ? S_OK : E_FAIL;
}

namespace {

constexpr size_t kMaxUrl = ZephPluginUrl::kMaxLength;

// Combines `relative` with `base` (InternetCombineUrlW in browser mode), first
// into 256 characters and then into the size the call asks for. The system
// copies both inputs into buffers of one URL's length and overruns them with a
// longer result (escaping can triple the text), so the inputs together and the
// result must each fit one URL: a result that cannot be made whole is refused,
// never cut. False when it is refused or does not combine.
bool CombineWhole(const std::wstring& base, const std::wstring& relative, std::wstring& combined) {
  if (base.size() + relative.size() > kMaxUrl) return false;
  std::vector<wchar_t> buffer(256);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (InternetCombineUrlW(base.c_str(), relative.c_str(), buffer.data(), &size, ICU_BROWSER_MODE)) {
      // The answer's length is trusted only as far as the buffer and its text go.
      combined.assign(buffer.data(), wcsnlen(buffer.data(), std::min<size_t>(size, buffer.size())));
      return combined.size() <= kMaxUrl;
    }
    // A short buffer does not always set the last error: the size tells.
    if (size < buffer.size() || size > kMaxUrl + 1) return false;
    buffer.assign(static_cast<size_t>(size) + 1, L'\0');
  }
  return false;
}

}  // namespace

HRESULT ZephPluginInstance::CombineURL(const ZephPluginString& relative, ZephPluginString& result,
                                       bool& isLocalFile) {
  ZephPluginLogTrace::TraceEx(TraceChannel(), "CombineURL : '%s'\r\n", relative.GetCharPtr());
  EnterCriticalSection(&m_lock);
  const ZephPluginString base = m_containerUrl;
  LeaveCriticalSection(&m_lock);
  const std::wstring baseText(base.GetWideCharPtr(), base.GetLength());
  const std::wstring relativeText(relative.GetWideCharPtr(), relative.GetLength());
  std::wstring whole;
  if (!CombineWhole(baseText, relativeText, whole)) return E_FAIL;
  const ZephPluginString combined(whole.c_str(), static_cast<int>(whole.size()));
  ZephPluginString path;
  switch (IsFileURL(combined, path)) {
    case -1:
      return E_FAIL;
    case 1: {
      // The system writes the fragment of a file URL without a query into
      // the file's name ("a.vorda#f" gives "a.vorda%23f"); a fragment is no
      // part of a local path, so the file is the one named without it.
      const size_t hash = relativeText.find(L'#');
      if (hash != std::wstring::npos) {
        std::wstring unfragmented;
        if (!CombineWhole(baseText, relativeText.substr(0, hash), unfragmented)) return E_FAIL;
        const ZephPluginString named(unfragmented.c_str(), static_cast<int>(unfragmented.size()));
        if (IsFileURL(named, path) != 1) return E_FAIL;
      }
      result = path;
      isLocalFile = true;
      return S_OK;
    }
    default:
      result = combined;
      return S_OK;
  }
}

int ZephPluginInstance::IsFileURL(const ZephPluginString& url, ZephPluginString& path) {
  ZephPluginLogTrace::TraceEx(TraceChannel(), "ZephPluginInstance::IsFileURL : '%s'\r\n", url.GetCharPtr());
  if (url.GetLength() > static_cast<int>(kMaxUrl)) return -1;
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = 1;  // ask for the scheme only
  if (!InternetCrackUrlW(url.GetWideCharPtr(), 0, 0, &parts)) return -1;
  if (parts.nScheme != INTERNET_SCHEME_FILE) return 0;
  // The path is read from the URL itself, not from the system's canonical
  // form: that one writes a share as "file://\\server\share\a", whose host
  // holds everything and whose path is empty, and keeps a query or fragment
  // in the path. A file URL that names no drive path and no share is refused,
  // as is a path no file can have (MAX_PATH characters or more).
  ZephPluginString local;
  if (FAILED(ZephPluginUrl::FileUrlToPath(url, local)) || local.GetLength() >= MAX_PATH) return -1;
  path = local;
  return 1;
}

HRESULT ZephPluginInstance::IsFullPageDocument(const CLSID& classId, ZephPluginString& document) {
  EnterCriticalSection(&m_lock);
  const ZephPluginString container = m_containerUrl;
  LeaveCriticalSection(&m_lock);
  ZephPluginString path;
  const int kind = IsFileURL(container, path);
  if (kind == -1) return E_FAIL;
  document = kind == 1 ? path : container;
  const std::vector<ZephPluginString>& extensions = FullPageExtensions(classId);
  ZephPluginString name = document;
  const int query = name.LastIndexOf(L'?');
  if (query >= 0) name = name.SubString(0, query);
  const int dot = name.LastIndexOf(L'.');
  if (dot < 0) return E_FAIL;
  const ZephPluginString extension = name.SubString(dot, -1);
  for (const ZephPluginString& known : extensions) {
    if (known.EqualsIgnoreCase(extension)) return S_OK;
  }
  return E_FAIL;
}

void ZephPluginInstance::ShowError(const ZephPluginString& displayText, const ZephPluginString& title,
                                   const ZephPluginString& message) {
  ZephPluginString name;
  if (FAILED(GetPluginName(name))) return;
  ZephPluginString texts[] = {displayText, title, message};
  for (ZephPluginString& text : texts) text.ReplaceAll(kPluginNameToken, name);
  if (m_display) m_display->StopAnimation(texts[0]);
  ShowPopup(texts[1], texts[2]);
}

namespace {
struct PopupRequest {
  HWND window;
  ZephPluginInstance* instance;
  ZephPluginString title;
  ZephPluginString message;
};
}  // namespace

void ZephPluginInstance::ShowPopup(const ZephPluginString& title, const ZephPluginString& message) {
  if (!m_popup) return;
  if (GetCurrentThreadId() == m_browserThread) {
    m_popup->Show(title, message, ZephPluginInfraPopup::KindError);
    return;
  }
  // A pop-up made on a worker thread would vanish when that thread ends, so
  // the browser's thread makes it. The call goes through the plug-in window,
  // which dies before the instance does.
  const HWND window = m_window;
  if (!window) return;
  auto* request = new (std::nothrow) PopupRequest{window, this, title, message};
  // The request is freed also when the window goes before it runs.
  if (request) {
    ZephPluginThreadAsyncCall::Call(window, &ZephPluginInstance::ShowPopupCB, request,
                                    [](void* data) { delete static_cast<PopupRequest*>(data); });
  }
}

void ZephPluginInstance::ShowPopupCB(void* data) {
  std::unique_ptr<PopupRequest> request(static_cast<PopupRequest*>(data));
  // The instance may have let the window go, or be gone, since the request.
  if (ZephPluginProperties::Get(request->window, kInstanceProperty) != request->instance) return;
  ZephPluginInstance* instance = request->instance;
  if (instance->m_popup && !instance->m_stopping) {
    instance->m_popup->Show(request->title, request->message, ZephPluginInfraPopup::KindError);
  }
}

HRESULT ZephPluginInstance::GetChannelID(ZephPluginString& id) {
  return m_layer ? m_layer->GetID(id) : E_FAIL;
}

// ---------------------------------------------------------------------------
// Property thread

void ZephPluginInstance::PropertyThreadCB(void* instance) {
  auto* self = static_cast<ZephPluginInstance*>(instance);
  self->RunProperties();
  // The last touch of the instance: the browser's thread may free it next.
  self->m_propertyFinished->Raise();
}

void ZephPluginInstance::RunProperties() {
  while (!m_stopping && m_propertyEvent && m_queue && m_properties) {
    if (m_propertyEvent->Wait(0) != 0 || m_stopping) return;
    while (m_queue->GetSize() > 0 && !m_stopping) {
      std::unique_ptr<Property> property(static_cast<Property*>(m_queue->Remove(0)));
      if (!property) continue;
      ZephPluginString value;
      if (!Resolve(*property, value)) continue;
      EnterCriticalSection(&m_lock);
      m_properties->Put(property->name, value);
      LeaveCriticalSection(&m_lock);
      if (property->flags & PropertyEndOfInitialSet) m_initialSetComplete = true;
      int expected = StateNone;
      m_propertyState.compare_exchange_strong(expected, StateHandled);
      // The layer outlives this thread; its connection is set atomically.
      const bool connected = m_layer && m_layer->IsConnected() == S_OK;
      if (connected && !(property->flags & PropertyLocalOnly)) m_layer->SendProperty(property->name, value);
      if (!connected && m_initialSetComplete && m_windowAttached && m_queue->GetSize() == 0 && m_startEvent) {
        m_startEvent->Raise();
      }
    }
  }
}

bool ZephPluginInstance::Resolve(const Property& property, ZephPluginString& value) {
  if (property.flags & PropertyList) {
    if (FAILED(ResolvePropertyList(property.value))) return false;
    value = property.value;
    return true;
  }
  if (property.flags & PropertyVersion) return SUCCEEDED(ResolveVersion(property.value, value));
  if (property.flags & PropertyRelative) {
    bool isLocalFile = false;
    return SUCCEEDED(CombineURL(property.value, value, isLocalFile));
  }
  value = property.value;
  return true;
}

HRESULT ZephPluginInstance::Download(const ZephPluginString& url, ZephPluginString& text) {
  auto* sink = new (std::nothrow) ZephPluginInstanceHttpResponseBuffer;
  if (!sink) return E_OUTOFMEMORY;
  HRESULT hr = HttpRequest(L"GET", url, L"", nullptr, 0, sink, true);
  if (SUCCEEDED(hr)) {
    if (sink->GetData() && sink->GetSize() > 0) {
      text.Assign(reinterpret_cast<const char*>(sink->GetData()), static_cast<int>(sink->GetSize()), false);
    } else {
      hr = E_FAIL;
    }
  }
  sink->Release();
  return hr;
}

HRESULT ZephPluginInstance::ResolvePropertyList(const ZephPluginString& value) {
  if (value.IsEmpty()) return S_OK;
  ZephPluginString source;
  if (value.GetWideCharPtr()[0] == L'<') {
    source = value;
  } else {
    ZephPluginString resolved;
    bool isLocalFile = false;
    if (FAILED(CombineURL(value, resolved, isLocalFile))) return E_FAIL;
    if (isLocalFile) {
      // The page names the file: only an existing plain file is handed on.
      if (!ZephPluginIOServices::IsFile(resolved)) return E_FAIL;
      source = resolved;
    } else if (FAILED(Download(resolved, source))) {
      return E_FAIL;
    }
  }
  if (source.IsEmpty()) return E_FAIL;
  ZephPluginXMLDOMParser parser;
  ZephPluginXMLDOMNode* root = nullptr;
  if (FAILED(parser.Parse(source, root))) return E_FAIL;
  HRESULT result = S_OK;
  ZephPluginXMLDOMNode* child = nullptr;
  for (HRESULT walk = root->GetFirstChild(child); SUCCEEDED(walk); walk = root->GetNextChild(child)) {
    ZephPluginString name;
    const bool isElement = SUCCEEDED(child->GetNodeName(name));
    if (isElement) {
      ZephPluginString type;
      int flags = 0;
      if (SUCCEEDED(child->GetAttribute(L"type", type))) {
        if (type.Equals(L"relative"))
          flags = PropertyRelative;
        else if (type.Equals(L"version"))
          flags = PropertyVersion;
      }
      ZephPluginXMLDOMNode* valueNode = nullptr;
      ZephPluginString propertyValue;
      const bool hasValue =
          SUCCEEDED(child->GetFirstChild(valueNode)) && SUCCEEDED(valueNode->GetNodeValue(propertyValue));
      if (valueNode) valueNode->Release();
      if (!hasValue || FAILED(SetProperty(name, propertyValue, flags))) result = E_FAIL;
    }
    child->Release();
    child = nullptr;
    if (FAILED(result)) break;
  }
  root->Release();
  return result;
}

HRESULT ZephPluginInstance::ResolveVersion(const ZephPluginString& value, ZephPluginString& version) {
  if (value.IsEmpty()) return E_FAIL;
  if (IsVersionText(value)) {
    version = value;
    return S_OK;
  }
  ZephPluginString resolved;
  bool isLocalFile = false;
  if (FAILED(CombineURL(value, resolved, isLocalFile))) return E_FAIL;
  ZephPluginString text;
  if (isLocalFile) {
    if (!ReadTextFile(resolved, text)) return E_FAIL;
    version = FirstLine(text);
    return S_OK;
  }
  if (FAILED(Download(resolved, text))) return E_FAIL;
  version = text;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Start-up thread

void ZephPluginInstance::StartThreadCB(void* instance) {
  auto* self = static_cast<ZephPluginInstance*>(instance);
  self->RunStart();
  self->m_startFinished->Raise();
}

void ZephPluginInstance::RunStart() {
  if (!m_startEvent || m_startEvent->Wait(0) != 0 || !m_layer) return;
  // Woken by the destructor: the page went away before the viewer started.
  if (m_stopping) return;
  if (m_display) m_display->StartAnimation(CatalogText(L"Loading", L"Loading ..."));
  ZephPluginStringMap environment(16);
  ZephPluginEnvironment::GetFullEnvironment(environment);
  ZephPluginString commandLine;
  const HWND window = m_window;
  const HWND parent = window ? GetParent(window) : nullptr;
  if (FAILED(GetViewerCommandLine(commandLine, environment)) || commandLine.IsEmpty()) {
    const ZephPluginString error = CatalogText(L"Error", L"Error");
    ShowError(error, ZephPluginString(L"%PLUGIN_NAME% ") + error,
              ZephPluginString(L"%PLUGIN_NAME% ") +
                  CatalogText(L"InstallationFailed", L"is not correctly installed."));
    if (parent) PostMessageW(parent, RegisterWindowMessageW(L"InstallationCorrupted"), 0, 0);
    return;
  }
  ZephPluginStringList arguments;
  if (FAILED(ZephPluginCmdLine::Split(commandLine, arguments)) || arguments.GetSize() == 0) return;
  ZephPluginString channel;
  m_layer->GetID(channel);
  ZephPluginStringList viewerArguments;
  bool substituted = false;
  for (int i = 1; i < arguments.GetSize(); ++i) {
    const ZephPluginString& argument = arguments.GetAt(i);
    if (!substituted && argument.SubString(0, 2).Equals(L"%1")) {
      substituted = true;
      if (arguments.GetAt(i - 1).Equals(L"-object")) {
        viewerArguments.AddTail(ZephPluginString(L"-ipc ") + channel + argument.SubString(2, -1));
      } else {
        viewerArguments.AddTail(L"-ipc");
        viewerArguments.AddTail(channel);
      }
      continue;
    }
    viewerArguments.AddTail(argument);
  }
  if (!substituted) {
    viewerArguments.AddTail(L"-ipc");
    viewerArguments.AddTail(channel);
  }
  // The page may have gone while the command line was read.
  if (m_stopping) return;
  ZephPluginProcess process;
  process.SetEnvironment(environment);
  HANDLE viewer = process.Start(arguments.GetAt(0), viewerArguments);
  if (parent)
    PostMessageW(parent, RegisterWindowMessageW(L"ProcessHandle"), reinterpret_cast<WPARAM>(viewer), 0);
  auto* watch = new (std::nothrow) ZephPluginWatchThread(viewer, window);
  if (!watch) {
    if (viewer) CloseHandle(viewer);
    return;
  }
  watch->Start();
  m_watchThread = watch;
}

// ---------------------------------------------------------------------------
// Window

LRESULT ZephPluginInstance::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      bool& callPrevious) {
  callPrevious = true;
  static const UINT interrupted = RegisterWindowMessageW(L"Q2Interrupted");
  if (message == kAttachMessage) {
    if (m_windingDown > 0) return 0;
    // A window again after the last one went: a new viewer session.
    if (m_sessionEnded && !RestartSession()) return 0;
    m_window = window;
    m_windowAttached = true;
    ZephPluginProperties::Set(window, kInstanceProperty, this);
    // Pop-ups asked for by workers are queued on this window: its list is
    // made here, on the window's thread, so that it is freed with the window
    // even after those workers have ended.
    ZephPluginThreadAsyncCall::Watch(window);
    if (m_layer) m_layer->Attach(window);
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ZephPluginInstance::WindowProc)));
    if (m_display) m_display->Attach(window);
    if (m_propertyState != StatePassive && m_initialSetComplete && m_startEvent) m_startEvent->Raise();
    return 0;
  }
  switch (message) {
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE: {
      const int width = LOWORD(lParam);
      const int height = HIWORD(lParam);
      HWND child = GetWindow(window, GW_CHILD);
      if (child && width != 0 && height != 0) {
        SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_PAINT: {
      int width = 0;
      int height = 0;
      if (wParam) {
        const int* size = reinterpret_cast<const int*>(wParam);
        width = size[0];
        height = size[1];
      }
      if (m_display) {
        m_display->Paint(width, height);
      } else {
        ValidateRect(window, nullptr);
      }
      callPrevious = false;
      return 0;
    }
    case WM_ERASEBKGND:
      InvalidateRect(window, nullptr, FALSE);
      callPrevious = false;
      return 0;
    default:
      break;
  }
  if (message == interrupted && m_display) {
    m_display->StopAnimation(CatalogText(L"UnexpectedError", L"Unexpected Error"));
  }
  return 0;
}

void ZephPluginInstance::OnDestroy() {
  // Messages flow while the threads are joined; a second destroy waits for
  // nothing.
  if (m_sessionEnded) return;
  m_sessionEnded = true;
  m_windowAttached = false;
  ++m_windingDown;
  // Nothing below may go while a thread still uses it.
  StopThreads();
  if (m_layer) {
    m_layer->Detach();
    delete m_layer;
    m_layer = nullptr;
  }
  if (m_display) {
    m_display->Attach(nullptr);
    delete m_display;
    m_display = nullptr;
  }
  if (m_window) {
    if (m_previousProc) {
      SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    }
    ZephPluginProperties::Remove(m_window, kInstanceProperty);
    m_window = nullptr;
  }
  if (!m_temporaryFolder.IsEmpty()) ZephPluginIOServices::DeleteFolder(m_temporaryFolder, true);
  --m_windingDown;
}

LRESULT CALLBACK ZephPluginInstance::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* instance = static_cast<ZephPluginInstance*>(ZephPluginProperties::Get(window, kInstanceProperty));
  if (!instance) return DefWindowProcW(window, message, wParam, lParam);
  WNDPROC previous = instance->m_previousProc;
  if (message == WM_DESTROY) {
    if (previous) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ZephPluginProperties::Remove(window, kInstanceProperty);
  }
  int size[2] = {0, 0};
  if (message == WM_PAINT) {
    if (const auto* control = dynamic_cast<const ZephPluginInstanceExtent*>(instance)) {
      ExtentToPixels(control->GetPaintExtent(), size);
      wParam = reinterpret_cast<WPARAM>(size);
    }
  }
  bool callPrevious = true;
  const LRESULT result = instance->OnMessage(window, message, wParam, lParam, callPrevious);
  if (!callPrevious) return result;
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

HRESULT ZephPluginInstance::DrawInto(HDC dc, const RECT& bounds) {
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (!dc || width <= 0 || height <= 0) return E_INVALIDARG;
  const int saved = SaveDC(dc);
  const HWND window = m_window;
  const HWND viewer = window ? GetWindow(window, GW_CHILD) : nullptr;
  HRESULT hr = S_FALSE;
  if (viewer && IsWindowVisible(viewer)) hr = ZephPluginInfraDrawing::PaintWindowOnDevice(dc, bounds, viewer);
  if (hr == S_FALSE) {
    if (m_display) {
      hr = m_display->PaintOn(dc, bounds.left, bounds.top, width, height);
    } else {
      // Between sessions there is no display: an idle one shows the logo.
      ZephPluginInfraDisplay idle;
      hr = idle.PaintOn(dc, bounds.left, bounds.top, width, height);
    }
  }
  if (saved) RestoreDC(dc, saved);
  return hr;
}

void ZephPluginInstance::ExtentToPixels(const SIZEL& extent, int size[2]) {
  HDC screen = GetDC(nullptr);
  const int ppiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int ppiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  size[0] = MulDiv(ppiX, extent.cx, 2540);
  size[1] = MulDiv(ppiY, extent.cy, 2540);
  if (size[0] == 0 || size[1] == 0) {
    size[0] = 1;
    size[1] = 1;
  }
}

// ---------------------------------------------------------------------------
// Calls of the plug-in's automation object

HRESULT ZephPluginInstance::ProcessGetEventListenersCount(int& count) {
  return GetEventListenersCount(count);
}

HRESULT ZephPluginInstance::ProcessConnect(const ZephPluginString& viewerId) {
  // No lock is held: the lookup calls the viewer, which may call back, and
  // a page handler of that call may end the session and join the property
  // thread, which takes the instance's lock.
  if (!m_layer) return E_POINTER;
  return m_layer->Connect(viewerId);
}

HRESULT ZephPluginInstance::ProcessQueryProperty(const ZephPluginString& name, unsigned flags,
                                                 ZephPluginString& value) {
  if (!m_properties) return E_POINTER;
  ZephPluginString stored;
  EnterCriticalSection(&m_lock);
  const bool found = m_properties->Get(name, stored);
  LeaveCriticalSection(&m_lock);
  if (!found) return E_POINTER;
  if (flags & 1) {
    bool isLocalFile = false;
    ZephPluginString resolved;
    const HRESULT hr = CombineURL(stored, resolved, isLocalFile);
    if (FAILED(hr)) return hr;
    stored = resolved;
  }
  value = stored;
  return S_OK;
}

HRESULT ZephPluginInstance::ProcessStartAnimation(const ZephPluginString& text) {
  if (!m_display) return E_POINTER;
  m_display->StartAnimation(text);
  return S_OK;
}

HRESULT ZephPluginInstance::ProcessStopAnimation(const ZephPluginString& text) {
  if (!m_display) return E_POINTER;
  m_display->StopAnimation(text);
  return S_OK;
}

HRESULT ZephPluginInstance::ProcessHttpRequest(const ZephPluginString& verb, const ZephPluginString& url,
                                               const ZephPluginString& headers, const unsigned char* body,
                                               unsigned bodyLength, IDispatch* sink) {
  auto* wrapper = new (std::nothrow)
      ZephPluginInstanceHttpResponseDispatch(sink, m_layer ? m_layer->GetViewerState() : nullptr);
  if (!wrapper) return E_OUTOFMEMORY;
  const HRESULT hr = HttpRequest(verb, url, headers, body, bodyLength, wrapper, m_stopping);
  wrapper->Release();
  return hr;
}

HRESULT ZephPluginInstance::ProcessThrowEvent(const ZephPluginString& name, const ZephPluginString& data,
                                              IDispatch* first, IDispatch* second) {
  // The page may keep what the viewer passes: it gets the viewer's objects as
  // the session's call threads reach them, never a proxy in its own
  // apartment.
  ZephPluginCommunicationLayerCOM::ViewerState* state = m_layer ? m_layer->GetViewerState() : nullptr;
  IDispatch* objects[2] = {ZephPluginInstanceViewerObject::Wrap(first, state),
                           ZephPluginInstanceViewerObject::Wrap(second, state)};
  if ((first && !objects[0]) || (second && !objects[1])) {
    for (IDispatch* object : objects) {
      if (object) object->Release();
    }
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = ThrowEvent(name, data, objects[0], objects[1]);
  for (IDispatch* object : objects) {
    if (object) object->Release();
  }
  return hr;
}

HRESULT ZephPluginInstance::ProcessDisplayError(const ZephPluginString& title,
                                                const ZephPluginString& message) {
  if (!m_popup) return E_POINTER;
  ShowPopup(title, message);
  return S_OK;
}

HRESULT ZephPluginInstance::ProcessInstallerDisplayError(const ZephPluginString& message) {
  const ZephPluginString text = ZephPluginString(L"%PLUGIN_NAME% ") + CatalogText(L"Error", L"Error");
  ShowError(text, text, message);
  return S_OK;
}

HRESULT ZephPluginInstance::ProcessInstallerRequestMSI(const ZephPluginString&, ZephPluginString&) {
  // Nothing gives the installer base URL a value, so there is nothing to fetch from.
  return E_FAIL;
}

HRESULT ZephPluginInstance::ProcessGetCookies(const ZephPluginString& url, ZephPluginMemoryBuffer*& cookies) {
  return GetCookies(url, cookies);
}
