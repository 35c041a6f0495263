// ZephPluginXMLDOMParser: MSXML's version-independent DOM document, loading XML
// text or a document by path or URL and handing out its root element. COM is
// initialised (apartment model) for the parser's lifetime on the constructing
// thread, where the parser and its nodes must be used and destroyed.
#pragma once

#include <msxml2.h>
#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZephPluginXMLDOMNode;

class ZEPHPLUGINSYSTEM_API ZephPluginXMLDOMParser {
 public:
  // Without the document (not installed, no memory) every Parse fails.
  ZephPluginXMLDOMParser();
  virtual ~ZephPluginXMLDOMParser();
  ZephPluginXMLDOMParser(const ZephPluginXMLDOMParser&) = delete;
  ZephPluginXMLDOMParser& operator=(const ZephPluginXMLDOMParser&) = delete;

  // A source that begins with "<" is XML text, anything else a path or URL.
  // A document with a document type declaration is refused (E_FAIL), and no
  // external entity or DTD is fetched for it.
  // On success `root` is a new node of the document element, which the caller
  // releases; on any failure E_FAIL and `root` is untouched.
  HRESULT Parse(const ZephPluginString& source, ZephPluginXMLDOMNode*& root);

 private:
  IXMLDOMDocument2* m_document;
  // COM is uninitialised only when this parser's initialisation counted.
  bool m_comInitialized;
};
