#include "ZephPluginInstanceHttpResponseDispatch.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <map>
#include <utility>

#include "ZephPluginGUID.h"
#include "ZephPluginRemoteDispatch.h"
#include "ZephPluginString.h"

namespace {
constexpr LCID kLocale = LOCALE_SYSTEM_DEFAULT;  // 0x800

// Whether `object` is a proxy of an object elsewhere: only proxies answer for
// the client's security themselves.
bool IsProxy(IDispatch* object) {
  IClientSecurity* security = nullptr;
  if (FAILED(object->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security))) || !security) {
    return false;
  }
  security->Release();
  return true;
}

// Calls `method` on `sink` with up to two arguments: the length (VT_UI4)
// first, then the text (BSTR), as the sink's methods list them last to first.
// A failed name lookup answers E_POINTER, or, with `gone`, the lookup's own
// failure when it says the sink's process is gone. With `known`, a name
// looked up once is not asked again (an object's ids stay what they are for
// its life): a block then costs one call into the viewer's process, not two.
HRESULT Invoke(IDispatch* sink, const wchar_t* method, const std::wstring* text, const unsigned* length,
               bool gone = false, std::map<std::wstring, DISPID>* known = nullptr) {
  if (!sink) return E_POINTER;
  DISPID id = 0;
  const auto cached = known ? known->find(method) : std::map<std::wstring, DISPID>::iterator();
  if (known && cached != known->end()) {
    id = cached->second;
  } else {
    LPOLESTR name = const_cast<LPOLESTR>(method);
    const HRESULT found = sink->GetIDsOfNames(IID_NULL, &name, 1, kLocale, &id);
    if (FAILED(found))
      return gone && ZephPluginCommunicationLayerCOM::IsViewerGone(found) ? found : E_POINTER;
    if (known) (*known)[method] = id;
  }
  VARIANT args[2];
  unsigned count = 0;
  if (length) {
    V_VT(&args[count]) = VT_UI4;
    V_UI4(&args[count]) = *length;
    ++count;
  }
  if (text) {
    V_VT(&args[count]) = VT_BSTR;
    V_BSTR(&args[count]) = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    ++count;
  }
  DISPPARAMS params{count ? args : nullptr, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = sink->Invoke(id, IID_NULL, kLocale, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  VariantClear(&result);
  if (text) SysFreeString(V_BSTR(&args[count - 1]));
  return hr;
}
}  // namespace

// The sink marshalled for the multithreaded apartment, unmarshalled by the
// first call; the calls follow one another (each is awaited, and none is made
// after one that was not).
struct ZephPluginInstanceHttpResponseDispatch::Remote : ZephPluginRemoteDispatch {
  // The sink's methods by name, as looked up.
  std::map<std::wstring, DISPID> ids;
};

ZephPluginInstanceHttpResponseDispatch::ZephPluginInstanceHttpResponseDispatch(
    IDispatch* sink, ZephPluginCommunicationLayerCOM::ViewerState* state)
    : m_sink(nullptr), m_state(nullptr) {
  if (!sink) return;
  // Made while the viewer calls the plug-in: the window thread keeps no
  // reference of its own, whose release would be one more call to the viewer
  // that nothing bounds. The sink's proxy lives in the multithreaded
  // apartment, kept by a count of its own.
  if (state && IsProxy(sink)) {
    auto remote = std::make_shared<Remote>();
    remote->mtaUsage = ZephPluginCommunicationLayerCOM::HoldMTA();
    if (remote->mtaUsage &&
        SUCCEEDED(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, sink, &remote->stream))) {
      m_remote = std::move(remote);
      m_state = state;
      m_state->AddRef();
      return;
    }
    remote->Drop();
  }
  m_sink = sink;
  m_sink->AddRef();
}

ZephPluginInstanceHttpResponseDispatch::~ZephPluginInstanceHttpResponseDispatch() {
  if (m_sink) m_sink->Release();
  if (m_remote) {
    // The release is a call into the viewer: made on a thread of its own,
    // awaited by nobody.
    std::shared_ptr<Remote> remote = m_remote;
    ZephPluginCommunicationLayerCOM::PostToViewer(
        [remote]() -> HRESULT {
          remote->Drop();
          return S_OK;
        },
        m_state);
    m_state->Release();
  }
}

HRESULT ZephPluginInstanceHttpResponseDispatch::Call(const wchar_t* method, const std::wstring* text,
                                                     const unsigned* length) {
  if (!m_remote) return Invoke(m_sink, method, text, length);
  std::shared_ptr<Remote> remote = m_remote;
  const bool withText = text != nullptr;
  const bool withLength = length != nullptr;
  // A lookup that failed because the viewer is gone is told as such, so
  // that nothing more is sent to it.
  return ZephPluginCommunicationLayerCOM::CallViewer(
      [remote, method, copy = withText ? *text : std::wstring(), withText, count = withLength ? *length : 0u,
       withLength]() -> HRESULT {
        return Invoke(remote->Object(), method, withText ? &copy : nullptr, withLength ? &count : nullptr,
                      /*gone=*/true, &remote->ids);
      },
      m_state);
}

HRESULT ZephPluginInstanceHttpResponseDispatch::SetResponseHeaders(const wchar_t* headers) {
  const std::wstring text(headers ? headers : L"");
  return Call(L"IPC_Http_SetResponseHeaders", &text, nullptr);
}

HRESULT ZephPluginInstanceHttpResponseDispatch::SetBodyBlock(const unsigned char* bytes, unsigned length) {
  if (!m_sink && !m_remote) return E_POINTER;
  // Nothing more goes to a viewer that counts as dead.
  if (m_remote && m_state->silent) return RPC_E_DISCONNECTED;
  // A section of zero bytes cannot be created.
  if (!bytes || length == 0) return E_POINTER;
  ZephPluginString name;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), name);
  if (name.GetLength() != 38) return E_POINTER;
  HANDLE section =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length, name.GetWideCharPtr());
  if (!section) return E_POINTER;
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, length);
  if (!view) {
    CloseHandle(section);
    return E_POINTER;
  }
  std::memcpy(view, bytes, length);
  UnmapViewOfFile(view);
  const std::wstring text(name.GetWideCharPtr(), static_cast<size_t>(name.GetLength()));
  const HRESULT hr = Call(L"IPC_Http_SetBodyBlock", &text, &length);
  // A call that did not end in time may still open the section: it then
  // finds it gone.
  CloseHandle(section);
  return hr;
}

HRESULT ZephPluginInstanceHttpResponseDispatch::EndResponse() {
  return Call(L"IPC_Http_EndResponse", nullptr, nullptr);
}
