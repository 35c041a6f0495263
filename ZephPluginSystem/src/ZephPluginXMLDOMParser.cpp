#include "ZephPluginXMLDOMParser.h"

#include <new>

#include "ZephPluginXMLDOMNode.h"
#include "ZephPluginXMLSupport.h"

ZephPluginXMLDOMParser::ZephPluginXMLDOMParser() : m_document(nullptr), m_comInitialized(false) {
  m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (FAILED(CoCreateInstance(zephxml::kCLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER,
                              zephxml::kIID_IXMLDOMDocument2, reinterpret_cast<void**>(&m_document)))) {
    m_document = nullptr;
  }
}

ZephPluginXMLDOMParser::~ZephPluginXMLDOMParser() {
  if (m_document) m_document->Release();
  m_document = nullptr;
  if (m_comInitialized) CoUninitialize();
}

HRESULT ZephPluginXMLDOMParser::Parse(const ZephPluginString& source, ZephPluginXMLDOMNode*& root) {
  if (!m_document) return E_FAIL;
  zephxml::UniqueBstr text = zephxml::ToBstr(source);
  if (!text.valid()) return E_FAIL;

  VARIANT_BOOL loaded = VARIANT_FALSE;
  HRESULT hr;
  if (source.GetWideCharPtr()[0] == L'<') {
    hr = m_document->loadXML(text.get(), &loaded);
  } else {
    zephxml::UniqueVariant location;
    V_VT(location.get()) = VT_BSTR;
    V_BSTR(location.get()) = text.release();  // freed with `location`
    hr = m_document->load(*location.get(), &loaded);
  }
  if (FAILED(hr) || loaded != VARIANT_TRUE) return E_FAIL;

  // A document still loading asynchronously has no element yet.
  ZephPluginComPtr<IXMLDOMElement> element;
  if (m_document->get_documentElement(element.put()) != S_OK || !element.get()) return E_FAIL;
  ZephPluginXMLDOMNode* node = new (std::nothrow) ZephPluginXMLDOMNode(element.get());
  if (!node) return E_FAIL;
  root = node;
  return S_OK;
}
