#include "ZephPluginMSXMLSAXParser.h"

#include "ZephPluginXMLSupport.h"

ZephPluginMSXMLSAXParser::ZephPluginMSXMLSAXParser() : m_reader(nullptr), m_comInitialized(false) {
  m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (FAILED(CoCreateInstance(zephxml::kCLSID_SAXXMLReader60, nullptr, CLSCTX_INPROC_SERVER,
                              zephxml::kIID_ISAXXMLReader, reinterpret_cast<void**>(&m_reader)))) {
    m_reader = nullptr;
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
