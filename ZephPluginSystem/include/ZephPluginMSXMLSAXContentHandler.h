// ZephPluginMSXMLSAXContentHandler: the base of the plug-in family's SAX content
// handlers. Every callback answers S_OK; a user derives and overrides what it
// needs, and hands the object to ZephPluginMSXMLSAXParser::Parse.
#pragma once

#include <msxml2.h>
#include <windows.h>

#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginMSXMLSAXContentHandler : public ISAXContentHandler {
 public:
  // Reference count 1.
  ZephPluginMSXMLSAXContentHandler();
  ZephPluginMSXMLSAXContentHandler(const ZephPluginMSXMLSAXContentHandler&) = delete;
  ZephPluginMSXMLSAXContentHandler& operator=(const ZephPluginMSXMLSAXContentHandler&) = delete;

  // Answers ISAXContentHandler only (not IUnknown); E_POINTER for a null out
  // pointer, E_NOINTERFACE (and a null *out) otherwise.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  // Deletes the handler when the count reaches 0.
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) override;
  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE endDocument() override;
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const wchar_t* prefix, int prefixLength, const wchar_t* uri,
                                               int uriLength) override;
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const wchar_t* prefix, int prefixLength) override;
  HRESULT STDMETHODCALLTYPE startElement(const wchar_t* namespaceUri, int namespaceUriLength,
                                         const wchar_t* localName, int localNameLength,
                                         const wchar_t* qualifiedName, int qualifiedNameLength,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const wchar_t* namespaceUri, int namespaceUriLength,
                                       const wchar_t* localName, int localNameLength,
                                       const wchar_t* qualifiedName, int qualifiedNameLength) override;
  HRESULT STDMETHODCALLTYPE characters(const wchar_t* chars, int length) override;
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const wchar_t* chars, int length) override;
  HRESULT STDMETHODCALLTYPE processingInstruction(const wchar_t* target, int targetLength,
                                                  const wchar_t* data, int dataLength) override;
  HRESULT STDMETHODCALLTYPE skippedEntity(const wchar_t* name, int length) override;

 protected:
  virtual ~ZephPluginMSXMLSAXContentHandler();

 private:
  long m_refCount;
};
