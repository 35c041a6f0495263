// ZephPluginMSXMLSAXParser: MSXML's version 6 SAX reader, driving a content
// handler over a document given by URL, file path or stream. COM is
// initialised (apartment model) for the parser's lifetime on the constructing
// thread, where the parser must be used and destroyed.
#pragma once

#include <msxml2.h>
#include <objidl.h>
#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginMSXMLSAXParser {
 public:
  // Without the reader (not installed, no memory) every Parse fails.
  ZephPluginMSXMLSAXParser();
  virtual ~ZephPluginMSXMLSAXParser();
  ZephPluginMSXMLSAXParser(const ZephPluginMSXMLSAXParser&) = delete;
  ZephPluginMSXMLSAXParser& operator=(const ZephPluginMSXMLSAXParser&) = delete;

  // Makes `handler` the reader's content handler (the reader keeps a reference
  // until it is destroyed or given another) and parses the document at the URL
  // or file path. E_FAIL without reader or handler or when the handler is
  // refused; otherwise the reader's result, a failure for a document with a
  // document type declaration. No external entity or DTD is fetched.
  HRESULT Parse(const ZephPluginString& url, ISAXContentHandler* handler);
  // The same from a stream, which is referenced only while parsing; E_FAIL
  // also for a null stream.
  HRESULT Parse(ISequentialStream* stream, ISAXContentHandler* handler);

 private:
  HRESULT SetHandler(ISAXContentHandler* handler);

  ISAXXMLReader* m_reader;
  // COM is uninitialised only when this parser's initialisation counted.
  bool m_comInitialized;
};
