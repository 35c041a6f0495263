#include "ZephPluginMSXMLSAXContentHandler.h"

#include "ZephPluginXMLSupport.h"

ZephPluginMSXMLSAXContentHandler::ZephPluginMSXMLSAXContentHandler() : m_refCount(1) {}

ZephPluginMSXMLSAXContentHandler::~ZephPluginMSXMLSAXContentHandler() = default;

HRESULT ZephPluginMSXMLSAXContentHandler::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != zephxml::kIID_ISAXContentHandler) return E_NOINTERFACE;
  *out = static_cast<ISAXContentHandler*>(this);
  AddRef();
  return S_OK;
}

ULONG ZephPluginMSXMLSAXContentHandler::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG ZephPluginMSXMLSAXContentHandler::Release() {
  const long count = InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT ZephPluginMSXMLSAXContentHandler::putDocumentLocator(ISAXLocator*) { return S_OK; }
HRESULT ZephPluginMSXMLSAXContentHandler::startDocument() { return S_OK; }
HRESULT ZephPluginMSXMLSAXContentHandler::endDocument() { return S_OK; }
HRESULT ZephPluginMSXMLSAXContentHandler::startPrefixMapping(const wchar_t*, int, const wchar_t*, int) {
  return S_OK;
}
HRESULT ZephPluginMSXMLSAXContentHandler::endPrefixMapping(const wchar_t*, int) { return S_OK; }
HRESULT ZephPluginMSXMLSAXContentHandler::startElement(const wchar_t*, int, const wchar_t*, int,
                                                       const wchar_t*, int, ISAXAttributes*) {
  return S_OK;
}
HRESULT ZephPluginMSXMLSAXContentHandler::endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*,
                                                     int) {
  return S_OK;
}
HRESULT ZephPluginMSXMLSAXContentHandler::characters(const wchar_t*, int) { return S_OK; }
HRESULT ZephPluginMSXMLSAXContentHandler::ignorableWhitespace(const wchar_t*, int) { return S_OK; }
HRESULT ZephPluginMSXMLSAXContentHandler::processingInstruction(const wchar_t*, int, const wchar_t*, int) {
  return S_OK;
}
HRESULT ZephPluginMSXMLSAXContentHandler::skippedEntity(const wchar_t*, int) { return S_OK; }
