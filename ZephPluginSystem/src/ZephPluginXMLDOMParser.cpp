#include "ZephPluginXMLDOMParser.h"

#include <new>

#include "ZephPluginXMLDOMNode.h"
#include "ZephPluginXMLSupport.h"

ZephPluginXMLDOMParser::ZephPluginXMLDOMParser() : m_document(nullptr), m_comInitialized(false) {
  m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (FAILED(CoCreateInstance(zephxml::kCLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER,
                              zephxml::kIID_IXMLDOMDocument2, reinterpret_cast<void**>(&m_document)))) {
    m_document = nullptr;
    return;
  }
  // Documents come from pages and URLs: no DTD, nothing fetched on their
  // behalf. A parser that ignores these is still checked after each load.
  zephxml::UniqueVariant yes;
  V_VT(yes.get()) = VT_BOOL;
  V_BOOL(yes.get()) = VARIANT_TRUE;
  zephxml::UniqueVariant no;
  V_VT(no.get()) = VT_BOOL;
  V_BOOL(no.get()) = VARIANT_FALSE;
  zephxml::UniqueBstr prohibitDtd(SysAllocString(L"ProhibitDTD"));
  zephxml::UniqueBstr resolveExternals(SysAllocString(L"ResolveExternals"));
  if (prohibitDtd.valid()) m_document->setProperty(prohibitDtd.get(), *yes.get());
  if (resolveExternals.valid()) m_document->setProperty(resolveExternals.get(), *no.get());
  m_document->put_resolveExternals(VARIANT_FALSE);
  m_document->put_validateOnParse(VARIANT_FALSE);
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
    if (zephxml::DeclaresDocumentType(source.GetWideCharPtr(), static_cast<size_t>(source.GetLength()))) {
      return E_FAIL;
    }
    hr = m_document->loadXML(text.get(), &loaded);
  } else {
    zephxml::UniqueVariant location;
    V_VT(location.get()) = VT_BSTR;
    V_BSTR(location.get()) = text.release();  // freed with `location`
    hr = m_document->load(*location.get(), &loaded);
  }
  if (FAILED(hr) || loaded != VARIANT_TRUE) return E_FAIL;
  ZephPluginComPtr<IXMLDOMDocumentType> doctype;
  if (SUCCEEDED(m_document->get_doctype(doctype.put())) && doctype.get()) return E_FAIL;

  // A document still loading asynchronously has no element yet.
  ZephPluginComPtr<IXMLDOMElement> element;
  if (m_document->get_documentElement(element.put()) != S_OK || !element.get()) return E_FAIL;
  ZephPluginXMLDOMNode* node = new (std::nothrow) ZephPluginXMLDOMNode(element.get());
  if (!node) return E_FAIL;
  root = node;
  return S_OK;
}
