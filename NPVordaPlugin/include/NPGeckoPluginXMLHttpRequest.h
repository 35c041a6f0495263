// NPGeckoPluginXMLHttpRequest: drives an XMLHttpRequest object made in the
// page, synchronously, through NPRuntime calls. Bodies travel as binary
// strings (bytes from 0x80 up as two UTF-8 bytes going out, and the
// "x-user-defined" private-use characters coming back).
#pragma once

#include <windows.h>

#include "NPVordaPluginAPI.h"
#include "ZephPluginString.h"

class NPGeckoPluginXMLHttpRequest {
 public:
  // Evaluates "new XMLHttpRequest();" in the page's window object.
  explicit NPGeckoPluginXMLHttpRequest(NPP npp);
  ~NPGeckoPluginXMLHttpRequest();
  NPGeckoPluginXMLHttpRequest(const NPGeckoPluginXMLHttpRequest&) = delete;
  NPGeckoPluginXMLHttpRequest& operator=(const NPGeckoPluginXMLHttpRequest&) = delete;

  // Each answers E_FAIL without the page's request object or when its call fails.
  HRESULT Open(const ZephPluginString& verb, const ZephPluginString& url);
  HRESULT SetRequestHeader(const ZephPluginString& name, const ZephPluginString& value);
  HRESULT Send(const unsigned char* body, unsigned length);
  // "HTTP/1.1 <status> <status text>\n" and the header text, UTF-8.
  HRESULT GetResponseHeaders(ZephPluginString& text);
  // A new zero-terminated buffer (delete[]) of `length` bytes.
  HRESULT GetResponseBody(unsigned char*& bytes, unsigned& length);

  // The string "sendAsBinary" carries for `body`.
  static void EncodeBinary(const unsigned char* body, unsigned length, char*& text, unsigned& textLength);
  // The bytes of a response text read as "x-user-defined".
  static void DecodeBinary(const char* text, unsigned textLength, unsigned char*& bytes, unsigned& length);

 private:
  bool Call(const char* method, const NPVariant* args, uint32_t count, NPVariant* result);
  bool Property(const char* name, NPVariant* result);

  NPP m_npp;
  NPObject* m_window;
  NPObject* m_request;
};
