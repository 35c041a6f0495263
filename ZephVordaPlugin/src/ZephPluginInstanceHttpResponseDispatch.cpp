#include "ZephPluginInstanceHttpResponseDispatch.h"

#include <oleauto.h>

#include <cstring>

#include "ZephPluginGUID.h"
#include "ZephPluginString.h"

namespace {
constexpr LCID kLocale = LOCALE_SYSTEM_DEFAULT;  // 0x800
}

ZephPluginInstanceHttpResponseDispatch::ZephPluginInstanceHttpResponseDispatch(IDispatch* sink)
    : m_sink(sink) {
  if (m_sink) m_sink->AddRef();
}

ZephPluginInstanceHttpResponseDispatch::~ZephPluginInstanceHttpResponseDispatch() {
  if (m_sink) m_sink->Release();
}

bool ZephPluginInstanceHttpResponseDispatch::Lookup(const wchar_t* method, DISPID& id) const {
  if (!m_sink) return false;
  LPOLESTR name = const_cast<LPOLESTR>(method);
  return SUCCEEDED(m_sink->GetIDsOfNames(IID_NULL, &name, 1, kLocale, &id));
}

HRESULT ZephPluginInstanceHttpResponseDispatch::Call(DISPID id, VARIANT* args, unsigned count) const {
  DISPPARAMS params{args, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr =
      m_sink->Invoke(id, IID_NULL, kLocale, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  VariantClear(&result);
  return hr;
}

HRESULT ZephPluginInstanceHttpResponseDispatch::SetResponseHeaders(const wchar_t* headers) {
  DISPID id = 0;
  if (!Lookup(L"IPC_Http_SetResponseHeaders", id)) return E_POINTER;
  VARIANT argument;
  V_VT(&argument) = VT_BSTR;
  V_BSTR(&argument) = SysAllocString(headers ? headers : L"");
  const HRESULT hr = Call(id, &argument, 1);
  SysFreeString(V_BSTR(&argument));
  return hr;
}

HRESULT ZephPluginInstanceHttpResponseDispatch::SetBodyBlock(const unsigned char* bytes, unsigned length) {
  DISPID id = 0;
  if (!Lookup(L"IPC_Http_SetBodyBlock", id)) return E_POINTER;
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
  VARIANT args[2];
  V_VT(&args[0]) = VT_UI4;
  V_UI4(&args[0]) = length;
  V_VT(&args[1]) = VT_BSTR;
  V_BSTR(&args[1]) = SysAllocStringLen(name.GetWideCharPtr(), static_cast<UINT>(name.GetLength()));
  const HRESULT hr = Call(id, args, 2);
  SysFreeString(V_BSTR(&args[1]));
  CloseHandle(section);
  return hr;
}

HRESULT ZephPluginInstanceHttpResponseDispatch::EndResponse() {
  DISPID id = 0;
  if (!Lookup(L"IPC_Http_EndResponse", id)) return E_POINTER;
  return Call(id, nullptr, 0);
}
