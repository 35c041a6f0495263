#include "ZephPluginMSXMLSAXParser.h"

#include <new>

#include "ZephPluginXMLSupport.h"

namespace {

// Ends the parse at a document type declaration: documents from pages and
// URLs need none, and a reader that does not know "prohibit-dtd" still
// reports the declaration here before it reaches the content handler.
class RefuseDtdHandler final : public ISAXLexicalHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != zephxml::kIID_ISAXLexicalHandler) return E_NOINTERFACE;
    *out = static_cast<ISAXLexicalHandler*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  HRESULT STDMETHODCALLTYPE startDTD(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int) override {
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE endDTD() override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE startEntity(const wchar_t*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endEntity(const wchar_t*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startCDATA() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endCDATA() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE comment(const wchar_t*, int) override { return S_OK; }

 private:
  ~RefuseDtdHandler() = default;
  LONG m_refs = 1;
};

void SetFeature(ISAXXMLReader* reader, const wchar_t* name, bool on) {
  reader->putFeature(name, on ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace

ZephPluginMSXMLSAXParser::ZephPluginMSXMLSAXParser() : m_reader(nullptr), m_comInitialized(false) {
  m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (FAILED(CoCreateInstance(zephxml::kCLSID_SAXXMLReader60, nullptr, CLSCTX_INPROC_SERVER,
                              zephxml::kIID_ISAXXMLReader, reinterpret_cast<void**>(&m_reader)))) {
    m_reader = nullptr;
    return;
  }
  // Documents come from pages and URLs: no DTD, nothing fetched on their behalf.
  SetFeature(m_reader, L"prohibit-dtd", true);
  SetFeature(m_reader, L"http://xml.org/sax/features/external-general-entities", false);
  SetFeature(m_reader, L"http://xml.org/sax/features/external-parameter-entities", false);
  RefuseDtdHandler* lexical = new (std::nothrow) RefuseDtdHandler;
  if (lexical) {
    zephxml::UniqueVariant value;
    V_VT(value.get()) = VT_UNKNOWN;
    V_UNKNOWN(value.get()) = static_cast<ISAXLexicalHandler*>(lexical);  // released with `value`
    m_reader->putProperty(L"http://xml.org/sax/properties/lexical-handler", *value.get());
  }
}

ZephPluginMSXMLSAXParser::~ZephPluginMSXMLSAXParser() {
  if (m_reader) m_reader->Release();
  m_reader = nullptr;
  if (m_comInitialized) CoUninitialize();
}

HRESULT ZephPluginMSXMLSAXParser::SetHandler(ISAXContentHandler* handler) {
  if (!m_reader || !handler) return E_FAIL;
  return FAILED(m_reader->putContentHandler(handler)) ? E_FAIL : S_OK;
}

HRESULT ZephPluginMSXMLSAXParser::Parse(const ZephPluginString& url, ISAXContentHandler* handler) {
  if (FAILED(SetHandler(handler))) return E_FAIL;
  return m_reader->parseURL(url.GetWideCharPtr());
}

HRESULT ZephPluginMSXMLSAXParser::Parse(ISequentialStream* stream, ISAXContentHandler* handler) {
  if (!stream || FAILED(SetHandler(handler))) return E_FAIL;
  zephxml::UniqueVariant source;
  V_VT(source.get()) = VT_UNKNOWN;
  V_UNKNOWN(source.get()) = stream;
  stream->AddRef();  // dropped when `source` is cleared
  return m_reader->parse(*source.get());
}
