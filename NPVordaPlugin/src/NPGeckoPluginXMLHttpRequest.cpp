/*
 * Makes HTTP requests through an XMLHttpRequest object that is created in the page and driven by
 * script calls from native code. The constructor obtains the object; if that fails, m_request
 * stays null and the public operations return E_FAIL. The order is Open, SetRequestHeader, Send,
 * then the response getters, and because the request is opened as synchronous, the response is
 * there once Send returns. Binary bodies have to travel as script strings, so EncodeBinary and
 * DecodeBinary translate between bytes and UTF-8.
 */
#include "NPGeckoPluginXMLHttpRequest.h"

#include <cstring>
#include <new>
#include <string>

#include "NPGeckoPluginBrowser.h"

namespace {

// A variant with nothing to free, so it can be handed to ReleaseVariantValue even if the browser
// never filled it.
NPVariant Void() {
  NPVariant value;
  value.type = NPVariantType_Void;
  value.value.objectValue = nullptr;
  return value;
}

// A script string over `text`, which the caller keeps alive and frees.
NPVariant Borrowed(const char* text, uint32_t length) {
  NPVariant value;
  value.type = NPVariantType_String;
  value.value.stringValue.UTF8Characters = text;
  value.value.stringValue.UTF8Length = length;
  return value;
}

}  // namespace

NPGeckoPluginXMLHttpRequest::NPGeckoPluginXMLHttpRequest(NPP npp)
    : m_npp(npp), m_window(nullptr), m_request(nullptr) {
  if (NPGeckoPluginBrowser::GetValue(npp, NPNVWindowNPObject, &m_window) != NPERR_NO_ERROR) {
    m_window = nullptr;
    return;
  }
  char script[] = "new XMLHttpRequest();";
  NPString text{script, static_cast<uint32_t>(std::strlen(script))};
  NPVariant result = Void();
  if (!NPGeckoPluginBrowser::Evaluate(npp, m_window, &text, &result)) return;
  if (result.type == NPVariantType_Object) {
    // The reference that came with the result is kept and released in the destructor, so the
    // variant must not be released here.
    m_request = result.value.objectValue;
  } else {
    NPGeckoPluginBrowser::ReleaseVariantValue(&result);
  }
}

NPGeckoPluginXMLHttpRequest::~NPGeckoPluginXMLHttpRequest() {
  NPGeckoPluginBrowser::ReleaseObject(m_request);
  NPGeckoPluginBrowser::ReleaseObject(m_window);
}

// Invokes a method of the request object. With a result pointer the caller must release the
// variant; without one the answer is released here.
bool NPGeckoPluginXMLHttpRequest::Call(const char* method, const NPVariant* args, uint32_t count,
                                       NPVariant* result) {
  NPVariant ignored = Void();
  NPVariant* out = result ? result : &ignored;
  *out = Void();
  const bool ok =
      m_request && NPGeckoPluginBrowser::Invoke(
                       m_npp, m_request, NPGeckoPluginBrowser::GetStringIdentifier(method), args, count, out);
  if (!result) NPGeckoPluginBrowser::ReleaseVariantValue(&ignored);
  return ok;
}

bool NPGeckoPluginXMLHttpRequest::Property(const char* name, NPVariant* result) {
  *result = Void();
  return m_request && NPGeckoPluginBrowser::GetProperty(
                          m_npp, m_request, NPGeckoPluginBrowser::GetStringIdentifier(name), result);
}

HRESULT NPGeckoPluginXMLHttpRequest::Open(const ZephPluginString& verb, const ZephPluginString& url) {
  if (!m_request) return E_FAIL;
  // These copies must live until Call returns, since the borrowed variants only point into them.
  const std::string verbText = verb.GetUTF8CharPtr();
  const std::string urlText = url.GetUTF8CharPtr();
  NPVariant args[3] = {Borrowed(verbText.c_str(), static_cast<uint32_t>(verbText.size())),
                       Borrowed(urlText.c_str(), static_cast<uint32_t>(urlText.size())), Void()};
  args[2].type = NPVariantType_Bool;
  // The third argument of open is the async flag; false makes send wait for the response.
  args[2].value.boolValue = false;
  return Call("open", args, 3, nullptr) ? S_OK : E_FAIL;
}

HRESULT NPGeckoPluginXMLHttpRequest::SetRequestHeader(const ZephPluginString& name,
                                                      const ZephPluginString& value) {
  if (!m_request) return E_FAIL;
  const std::string nameText = name.GetUTF8CharPtr();
  const std::string valueText = value.GetUTF8CharPtr();
  NPVariant args[2] = {Borrowed(nameText.c_str(), static_cast<uint32_t>(nameText.size())),
                       Borrowed(valueText.c_str(), static_cast<uint32_t>(valueText.size()))};
  return Call("setRequestHeader", args, 2, nullptr) ? S_OK : E_FAIL;
}

// Sends the body, or none if it is null or empty. The MIME override must precede the send: with
// x-user-defined the browser turns each response byte into one character, which DecodeBinary can
// map back.
HRESULT NPGeckoPluginXMLHttpRequest::Send(const unsigned char* body, unsigned length) {
  if (!m_request) return E_FAIL;
  const char mime[] = "text/plain; charset=x-user-defined";
  NPVariant type = Borrowed(mime, static_cast<uint32_t>(std::strlen(mime)));
  Call("overrideMimeType", &type, 1, nullptr);
  if (!body || length == 0) return Call("send", nullptr, 0, nullptr) ? S_OK : E_FAIL;
  char* text = nullptr;
  unsigned textLength = 0;
  EncodeBinary(body, length, text, textLength);
  if (!text) return E_OUTOFMEMORY;
  NPVariant data = Borrowed(text, textLength);
  // sendAsBinary transmits the low byte of each character, which is why EncodeBinary makes one
  // character per byte.
  const bool sent = Call("sendAsBinary", &data, 1, nullptr);
  delete[] text;
  return sent ? S_OK : E_FAIL;
}

HRESULT NPGeckoPluginXMLHttpRequest::GetResponseHeaders(ZephPluginString& text) {
  if (!m_request) return E_FAIL;
  NPVariant headers = Void();
  NPVariant status = Void();
  NPVariant statusText = Void();
  HRESULT hr = E_FAIL;
  // The chain stops at the first value that is missing or of another type. Values not reached are
  // still Void, so all three can be released below in any case.
  if (Call("getAllResponseHeaders", nullptr, 0, &headers) && headers.type == NPVariantType_String &&
      Property("status", &status) && status.type == NPVariantType_Int32 &&
      Property("statusText", &statusText) && statusText.type == NPVariantType_String) {
    // Rebuilds a status line in front of the headers, such as "HTTP/1.1 200 OK" and a newline. The
    // protocol version is fixed text, since the request object does not report one.
    std::string made = "HTTP/1.1 " + std::to_string(status.value.intValue) + " ";
    made.append(statusText.value.stringValue.UTF8Characters, statusText.value.stringValue.UTF8Length);
    made += "\n";
    made.append(headers.value.stringValue.UTF8Characters, headers.value.stringValue.UTF8Length);
    text.Assign(made.c_str(), static_cast<int>(made.size()), true);
    hr = S_OK;
  }
  NPGeckoPluginBrowser::ReleaseVariantValue(&headers);
  NPGeckoPluginBrowser::ReleaseVariantValue(&status);
  NPGeckoPluginBrowser::ReleaseVariantValue(&statusText);
  return hr;
}

// On success the caller owns bytes and must free it with delete[]. An empty response still gives a
// non-null array, with length 0.
HRESULT NPGeckoPluginXMLHttpRequest::GetResponseBody(unsigned char*& bytes, unsigned& length) {
  if (!m_request) return E_FAIL;
  NPVariant text = Void();
  if (!Property("responseText", &text) || text.type != NPVariantType_String) {
    NPGeckoPluginBrowser::ReleaseVariantValue(&text);
    return E_FAIL;
  }
  DecodeBinary(text.value.stringValue.UTF8Characters, text.value.stringValue.UTF8Length, bytes, length);
  NPGeckoPluginBrowser::ReleaseVariantValue(&text);
  return bytes ? S_OK : E_OUTOFMEMORY;
}

void NPGeckoPluginXMLHttpRequest::EncodeBinary(const unsigned char* body, unsigned length, char*& text,
                                               unsigned& textLength) {
  // Worst case is two characters per byte plus the terminator, which textLength does not count.
  // The cast keeps the multiplication from wrapping at 32 bits.
  text = new (std::nothrow) char[static_cast<size_t>(length) * 2 + 1];
  textLength = 0;
  if (!text) return;
  for (unsigned i = 0; i < length; ++i) {
    const unsigned char byte = body[i];
    if (byte < 0x80) {
      text[textLength++] = static_cast<char>(byte);
    } else {
      // Bytes from 0x80 up become two-byte UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
      // 0xA9.
      text[textLength++] = static_cast<char>(0xC0 | (byte >> 6));
      text[textLength++] = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  text[textLength] = 0;
}

// Undoes the x-user-defined mapping, in which bytes 0x80 to 0xFF become U+F780 to U+F7FF, three
// UTF-8 bytes starting with 0xEF. The output is never longer than the input, so textLength plus a
// terminator is enough room.
void NPGeckoPluginXMLHttpRequest::DecodeBinary(const char* text, unsigned textLength, unsigned char*& bytes,
                                               unsigned& length) {
  bytes = new (std::nothrow) unsigned char[static_cast<size_t>(textLength) + 1];
  length = 0;
  if (!bytes) return;
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  for (unsigned i = 0; i < textLength;) {
    if (in[i] != 0xEF) {
      bytes[length++] = in[i++];
    } else if (i + 2 < textLength && in[i + 1] == 0x9E) {
      // After 0x9E the last byte is already the value: EF 9E 80 stands for 0x80 and EF 9E BF for
      // 0xBF.
      bytes[length++] = in[i + 2];
      i += 3;
    } else if (i + 2 < textLength && in[i + 1] == 0x9F) {
      // After 0x9F the value lies 0x40 higher: EF 9F A9 gives 0xA9 + 0x40 = 0xE9.
      bytes[length++] = static_cast<unsigned char>(in[i + 2] + 0x40);
      i += 3;
    } else {
      // A lead byte of any other character: only it is dropped.
      ++i;
    }
  }
  bytes[length] = 0;
}
