#include "ZephPluginMSXMLSAXParser.h"

#include <shlwapi.h>
#include <urlmon.h>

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

// Reads the document through to the reader and ends it at a document type
// declaration in the prolog, before the reader sees one: not every reader
// honours "prohibit-dtd" or reports the declaration to the lexical handler.
// The prolog's markup is ASCII, so the NUL bytes of UTF-16 text are skipped.
class DtdGuardStream final : public ISequentialStream {
 public:
  explicit DtdGuardStream(ISequentialStream* inner) : m_inner(inner) { m_inner->AddRef(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_ISequentialStream) return E_NOINTERFACE;
    *out = static_cast<ISequentialStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override {
    if (read) *read = 0;
    if (m_state == State::Refused) return E_FAIL;
    ULONG got = 0;
    const HRESULT hr = m_inner->Read(data, size, &got);
    if (FAILED(hr)) return hr;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (ULONG i = 0; i < got && m_state != State::Body; ++i) {
      if (bytes[i] != 0) Step(static_cast<char>(bytes[i]));
      if (m_state == State::Refused) return E_FAIL;
    }
    if (read) *read = got;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

 private:
  enum class State { Prolog, Open, Declaration, Instruction, CommentStart, Comment, Body, Refused };

  ~DtdGuardStream() { m_inner->Release(); }

  // One character of the prolog: markup until the root element's "<" + name.
  void Step(char c) {
    switch (m_state) {
      case State::Prolog:
        if (c == '<') m_state = State::Open;
        break;
      case State::Open:
        m_seen = 0;
        m_state = c == '?' ? State::Instruction : c == '!' ? State::Declaration : State::Body;
        break;
      case State::Declaration: {
        static constexpr char kDoctype[] = "DOCTYPE";
        if (m_seen == 0 && c == '-') {
          m_state = State::CommentStart;
        } else if (c == kDoctype[m_seen]) {
          if (++m_seen == sizeof(kDoctype) - 1) m_state = State::Refused;
        } else {
          m_state = State::Body;  // not prolog markup: the reader judges it
        }
        break;
      }
      case State::Instruction:
        m_seen = c == '?' ? 1 : (m_seen == 1 && c == '>') ? 2 : 0;
        if (m_seen == 2) m_state = State::Prolog;
        break;
      case State::CommentStart:
        m_seen = 0;
        m_state = c == '-' ? State::Comment : State::Body;
        break;
      case State::Comment:
        // m_seen counts the dashes just read: "-->" closes the comment.
        if (c == '-') {
          if (m_seen < 2) ++m_seen;
        } else {
          if (c == '>' && m_seen == 2) m_state = State::Prolog;
          m_seen = 0;
        }
        break;
      case State::Body:
      case State::Refused:
        break;
    }
  }

  LONG m_refs = 1;
  ISequentialStream* m_inner;
  State m_state = State::Prolog;
  unsigned m_seen = 0;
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
  // The document is read here rather than by the reader, so that it passes
  // the same guard as a stream.
  const wchar_t* where = url.GetWideCharPtr();
  IStream* stream = nullptr;
  const HRESULT opened = PathIsURLW(where) ? URLOpenBlockingStreamW(nullptr, where, &stream, 0, nullptr)
                                           : SHCreateStreamOnFileEx(where, STGM_READ | STGM_SHARE_DENY_WRITE,
                                                                    FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &stream);
  if (FAILED(opened) || !stream) return FAILED(opened) ? opened : E_FAIL;
  const HRESULT hr = Parse(stream, handler);
  stream->Release();
  return hr;
}

HRESULT ZephPluginMSXMLSAXParser::Parse(ISequentialStream* stream, ISAXContentHandler* handler) {
  if (!stream || FAILED(SetHandler(handler))) return E_FAIL;
  DtdGuardStream* guard = new (std::nothrow) DtdGuardStream(stream);
  if (!guard) return E_OUTOFMEMORY;
  zephxml::UniqueVariant source;
  V_VT(source.get()) = VT_UNKNOWN;
  V_UNKNOWN(source.get()) = static_cast<ISequentialStream*>(guard);  // released with `source`
  return m_reader->parse(*source.get());
}
