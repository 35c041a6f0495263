// The XML readers through the DLL's exports, on Wine's MSXML: the SAX parser
// driving a content handler from a file and from a stream over a buffer, and
// the DOM parser with its node walk over XML text and files. Wine reports
// every parse error as E_FAIL, so failures are checked by sign only.
// clang-format off
// Winsock 2 before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>
// clang-format on
#include <gtest/gtest.h>
#include <msxml2.h>
#include <windows.h>

#include <string>
#include <utility>

#include "ZephPluginIStreamOverBuffer.h"
#include "ZephPluginMSXMLSAXContentHandler.h"
#include "ZephPluginMSXMLSAXParser.h"
#include "ZephPluginXMLDOMNode.h"
#include "ZephPluginXMLDOMParser.h"
#include "ZephTestSupport.h"

namespace {

std::wstring Text(const ZephPluginString& s) { return std::wstring(s.GetWideCharPtr(), s.GetLength()); }

const IID kIID_ISAXContentHandler = {
    0x1545cdfa, 0x9e4e, 0x4497, {0xa8, 0xa4, 0x2b, 0xf7, 0xd0, 0x11, 0x2c, 0x44}};

// Writes what the reader reports as a compact trace: elements as tags,
// character data as it comes. Stops the parse when it meets an element named
// "stop".
class RecordingHandler : public ZephPluginMSXMLSAXContentHandler {
 public:
  std::wstring trace;
  int documents = 0;

  HRESULT STDMETHODCALLTYPE startDocument() override {
    ++documents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* name,
                                         int length, ISAXAttributes*) override {
    const std::wstring tag(name, length);
    if (tag == L"stop") return E_ABORT;
    trace += L"<" + tag + L">";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* name,
                                       int length) override {
    trace += L"</" + std::wstring(name, length) + L">";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const wchar_t* chars, int length) override {
    trace.append(chars, length);
    return S_OK;
  }
};

// Releases a handler the test made, after the parser that referenced it.
struct HandlerRef {
  RecordingHandler* h = new RecordingHandler;
  ~HandlerRef() {
    if (h) h->Release();
  }
  ULONG ReleaseLast() { return std::exchange(h, nullptr)->Release(); }
};

const char kDocument[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>t</b>u</a>";

TEST(ZephPluginMSXMLSAXContentHandler, AnswersOnlyItsOwnInterface) {
  HandlerRef handler;
  void* out = reinterpret_cast<void*>(1);
  ASSERT_EQ(handler.h->QueryInterface(kIID_ISAXContentHandler, &out), S_OK);
  EXPECT_EQ(out, static_cast<ISAXContentHandler*>(handler.h));
  static_cast<IUnknown*>(out)->Release();
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(handler.h->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handler.h->QueryInterface(kIID_ISAXContentHandler, nullptr), E_POINTER);
  EXPECT_EQ(handler.ReleaseLast(), 0u);
}

TEST(ZephPluginMSXMLSAXContentHandler, BaseCallbacksAcceptEverything) {
  HandlerRef handler;
  ZephPluginMSXMLSAXContentHandler* base = handler.h;
  EXPECT_EQ(base->ZephPluginMSXMLSAXContentHandler::startElement(L"", 0, L"a", 1, L"a", 1, nullptr), S_OK);
  EXPECT_EQ(base->ZephPluginMSXMLSAXContentHandler::characters(L"x", 1), S_OK);
  EXPECT_EQ(base->processingInstruction(L"t", 1, L"d", 1), S_OK);
  EXPECT_EQ(base->skippedEntity(L"e", 1), S_OK);
}

TEST(ZephPluginMSXMLSAXParser, ParsesAFileByPath) {
  zephtest::TempFolder folder;
  const std::wstring path = folder / L"doc.xml";
  ASSERT_TRUE(zephtest::WriteBytes(path, kDocument));
  HandlerRef handler;
  {
    ZephPluginMSXMLSAXParser parser;
    ASSERT_EQ(parser.Parse(ZephPluginString(path.c_str()), handler.h), S_OK);
  }
  EXPECT_EQ(handler.h->trace, L"<a><b>t</b>u</a>");
  EXPECT_EQ(handler.h->documents, 1);
  // The reader held its reference only while it lived.
  EXPECT_EQ(handler.ReleaseLast(), 0u);
}

TEST(ZephPluginMSXMLSAXParser, ParsesAStreamOverABufferAndKeepsNoReferenceOnIt) {
  std::string bytes = kDocument;
  auto* stream =
      new ZephPluginIStreamOverBuffer(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  HandlerRef handler;
  {
    ZephPluginMSXMLSAXParser parser;
    ASSERT_EQ(parser.Parse(stream, handler.h), S_OK);
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
  }
  EXPECT_EQ(handler.h->trace, L"<a><b>t</b>u</a>");
  EXPECT_EQ(stream->Release(), 0u);
}

TEST(ZephPluginMSXMLSAXParser, RefusesMissingArgumentsAndReportsReaderFailures) {
  zephtest::TempFolder folder;
  const std::wstring broken = folder / L"broken.xml";
  ASSERT_TRUE(zephtest::WriteBytes(broken, "<a><b></a>"));
  const std::wstring stopped = folder / L"stopped.xml";
  ASSERT_TRUE(zephtest::WriteBytes(stopped, "<a><stop/><b/></a>"));
  std::string bytes = kDocument;
  auto* stream =
      new ZephPluginIStreamOverBuffer(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  HandlerRef handler;
  {
    ZephPluginMSXMLSAXParser parser;
    EXPECT_EQ(parser.Parse(ZephPluginString(broken.c_str()), nullptr), E_FAIL);
    EXPECT_EQ(parser.Parse(stream, nullptr), E_FAIL);
    EXPECT_EQ(parser.Parse(static_cast<ISequentialStream*>(nullptr), handler.h), E_FAIL);
    EXPECT_TRUE(FAILED(parser.Parse(ZephPluginString(broken.c_str()), handler.h)));
    EXPECT_TRUE(FAILED(parser.Parse(ZephPluginString((folder / L"missing.xml").c_str()), handler.h)));
    // A handler that refuses an element ends the parse with a failure.
    handler.h->trace.clear();
    EXPECT_TRUE(FAILED(parser.Parse(ZephPluginString(stopped.c_str()), handler.h)));
    EXPECT_EQ(handler.h->trace.find(L"<b>"), std::wstring::npos);
  }
  EXPECT_EQ(stream->Release(), 0u);
}

// Releases the nodes a test walks, before the parser goes.
struct NodeRef {
  ZephPluginXMLDOMNode* n = nullptr;
  NodeRef() = default;
  NodeRef(const NodeRef&) = delete;
  ~NodeRef() { reset(); }
  void reset() {
    if (n) n->Release();
    n = nullptr;
  }
  ZephPluginXMLDOMNode*& put() {
    reset();
    return n;
  }
  ZephPluginXMLDOMNode* operator->() const { return n; }
};

TEST(ZephPluginXMLDOMParser, WalksElementsAttributesAndTextOfXmlText) {
  ZephPluginXMLDOMParser parser;
  NodeRef root;
  ASSERT_EQ(parser.Parse(ZephPluginString(L"<a x=\"1\" e=\"\"><b/>t</a>"), root.put()), S_OK);
  ASSERT_NE(root.n, nullptr);
  ZephPluginString s;
  ASSERT_EQ(root->GetNodeName(s), S_OK);
  EXPECT_EQ(Text(s), L"a");
  ASSERT_EQ(root->GetAttribute(ZephPluginString(L"x"), s), S_OK);
  EXPECT_EQ(Text(s), L"1");
  ASSERT_EQ(root->GetAttribute(ZephPluginString(L"e"), s), S_OK);
  EXPECT_EQ(Text(s), L"");

  s = L"untouched";
  EXPECT_EQ(root->GetAttribute(ZephPluginString(L"y"), s), E_FAIL);
  EXPECT_EQ(root->GetNodeValue(s), E_FAIL);
  EXPECT_EQ(Text(s), L"untouched");

  NodeRef b;
  ASSERT_EQ(root->GetFirstChild(b.put()), S_OK);
  ASSERT_EQ(b->GetNodeName(s), S_OK);
  EXPECT_EQ(Text(s), L"b");
  NodeRef none;
  EXPECT_EQ(b->GetFirstChild(none.put()), E_FAIL);  // an element without children
  EXPECT_EQ(none.n, nullptr);

  NodeRef text;
  ASSERT_EQ(root->GetNextChild(text.put()), S_OK);
  ASSERT_EQ(text->GetNodeValue(s), S_OK);
  EXPECT_EQ(Text(s), L"t");
  s = L"untouched";
  EXPECT_EQ(text->GetNodeName(s), E_FAIL);
  EXPECT_EQ(text->GetAttribute(ZephPluginString(L"x"), s), E_FAIL);
  EXPECT_EQ(Text(s), L"untouched");
  NodeRef below;
  EXPECT_EQ(text->GetFirstChild(below.put()), E_FAIL);
  EXPECT_EQ(text->GetNextChild(below.put()), E_FAIL);

  NodeRef after;
  EXPECT_EQ(root->GetNextChild(after.put()), E_FAIL);
  EXPECT_EQ(after.n, nullptr);
  // The first child rewinds the walk.
  NodeRef again;
  ASSERT_EQ(root->GetFirstChild(again.put()), S_OK);
  ASSERT_EQ(again->GetNodeName(s), S_OK);
  EXPECT_EQ(Text(s), L"b");
}

TEST(ZephPluginXMLDOMParser, LoadsAFileByPathWithCommentsAndUnicodeText) {
  zephtest::TempFolder folder;
  const std::wstring path = folder / L"doc.xml";
  // UTF-8 of "é€" inside the text.
  ASSERT_TRUE(zephtest::WriteBytes(
      path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><!--note-->\xC3\xA9\xE2\x82\xAC</root>"));
  ZephPluginXMLDOMParser parser;
  NodeRef root;
  ASSERT_EQ(parser.Parse(ZephPluginString(path.c_str()), root.put()), S_OK);
  ZephPluginString s;
  ASSERT_EQ(root->GetNodeName(s), S_OK);
  EXPECT_EQ(Text(s), L"root");
  NodeRef comment;
  ASSERT_EQ(root->GetFirstChild(comment.put()), S_OK);
  ASSERT_EQ(comment->GetNodeValue(s), S_OK);
  EXPECT_EQ(Text(s), L"note");
  NodeRef text;
  ASSERT_EQ(root->GetNextChild(text.put()), S_OK);
  ASSERT_EQ(text->GetNodeValue(s), S_OK);
  EXPECT_EQ(Text(s), L"\u00e9\u20ac");
}

TEST(ZephPluginXMLDOMParser, FailsWithoutTouchingTheRootOnBadSources) {
  zephtest::TempFolder folder;
  const std::wstring broken = folder / L"broken.xml";
  ASSERT_TRUE(zephtest::WriteBytes(broken, "<a><b></a>"));
  const std::wstring cases[] = {
      L"<a><b></a>",            // text that does not close
      L"<",                     // text that is only the marker
      L"",                      // nothing
      broken,                   // a file that does not close
      folder / L"missing.xml",  // a file that is not there
  };
  ZephPluginXMLDOMParser parser;
  for (const std::wstring& source : cases) {
    SCOPED_TRACE(testing::Message() << source.c_str());
    auto* const sentinel = reinterpret_cast<ZephPluginXMLDOMNode*>(&parser);
    ZephPluginXMLDOMNode* root = sentinel;
    EXPECT_EQ(parser.Parse(ZephPluginString(source.c_str()), root), E_FAIL);
    EXPECT_EQ(root, sentinel);
  }
  // The same parser still reads a sound document afterwards.
  NodeRef root;
  ASSERT_EQ(parser.Parse(ZephPluginString(L"<ok/>"), root.put()), S_OK);
  ZephPluginString s;
  ASSERT_EQ(root->GetNodeName(s), S_OK);
  EXPECT_EQ(Text(s), L"ok");
}

// A thread already in the multithreaded apartment: the parsers cannot enter
// a single-threaded one there, and must not end the thread's own COM use.
// A loopback port that nobody answers: it only counts who connects, which
// tells whether a parser went to fetch an entity or a DTD there.
class CountingListener {
 public:
  CountingListener() {
    WSADATA data;
    m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    if (m_socket == INVALID_SOCKET || bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
      return;
    }
    m_port = ntohs(local.sin_port);
  }
  ~CountingListener() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    if (m_started) WSACleanup();
  }
  int port() const { return m_port; }
  // Connections waiting now (none are accepted before).
  bool Connected() const {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(m_socket, &ready);
    timeval now{0, 0};
    return select(0, &ready, nullptr, nullptr, &now) > 0;
  }

 private:
  bool m_started = false;
  SOCKET m_socket = INVALID_SOCKET;
  int m_port = 0;
};

// Documents with a document type declaration of each kind; `%URL%` is a
// loopback address that counts who comes to fetch it.
const char* const kDocumentsWithADtd[] = {
    "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>&e;</a>",
    "<?xml version=\"1.0\"?>\n<!-- a comment first -->\n<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a>t</a>",
    "<!DOCTYPE a [<!ENTITY e SYSTEM \"%URL%/entity\">]><a>&e;</a>",
    "<!DOCTYPE a SYSTEM \"%URL%/dtd\"><a>t</a>",
    "<!DOCTYPE a [<!ENTITY % p SYSTEM \"%URL%/parameter\"> %p;]><a>t</a>",
    "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;&l;&l;&l;&l;\">"
    "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">]><a>&l3;</a>",
};

std::string WithUrl(std::string text, int port) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  for (size_t at; (at = text.find("%URL%")) != std::string::npos;) text.replace(at, 5, url);
  return text;
}

TEST(ZephPluginXMLDOMParser, RefusesDocumentsWithADtdAndFetchesNothing) {
  CountingListener listener;
  ASSERT_NE(listener.port(), 0);
  zephtest::TempFolder folder;
  int n = 0;
  for (const char* document : kDocumentsWithADtd) {
    const std::string text = WithUrl(document, listener.port());
    SCOPED_TRACE(text);
    const std::wstring path = folder / (L"dtd" + std::to_wstring(n++) + L".xml");
    ASSERT_TRUE(zephtest::WriteBytes(path, text));
    const std::wstring wide(text.begin(), text.end());
    for (const std::wstring& source : {wide, path}) {
      ZephPluginXMLDOMParser parser;
      ZephPluginXMLDOMNode* root = reinterpret_cast<ZephPluginXMLDOMNode*>(&parser);
      EXPECT_EQ(parser.Parse(ZephPluginString(source.c_str()), root), E_FAIL);
      EXPECT_EQ(root, reinterpret_cast<ZephPluginXMLDOMNode*>(&parser));
    }
  }
  EXPECT_FALSE(listener.Connected());
  // The same words where they declare nothing are text like any other.
  ZephPluginXMLDOMParser parser;
  NodeRef root;
  ASSERT_EQ(parser.Parse(ZephPluginString(L"<!-- <!DOCTYPE a> --><a><![CDATA[<!DOCTYPE b>]]></a>"), root.put()),
            S_OK);
  NodeRef text;
  ASSERT_EQ(root->GetFirstChild(text.put()), S_OK);
  ZephPluginString value;
  ASSERT_EQ(text->GetNodeValue(value), S_OK);
  EXPECT_EQ(Text(value), L"<!DOCTYPE b>");
}

TEST(ZephPluginMSXMLSAXParser, RefusesDocumentsWithADtdAndFetchesNothing) {
  CountingListener listener;
  ASSERT_NE(listener.port(), 0);
  zephtest::TempFolder folder;
  int n = 0;
  for (const char* document : kDocumentsWithADtd) {
    std::string text = WithUrl(document, listener.port());
    SCOPED_TRACE(text);
    const std::wstring path = folder / (L"dtd" + std::to_wstring(n++) + L".xml");
    ASSERT_TRUE(zephtest::WriteBytes(path, text));
    {
      HandlerRef handler;
      ZephPluginMSXMLSAXParser parser;
      EXPECT_TRUE(FAILED(parser.Parse(ZephPluginString(path.c_str()), handler.h)));
      EXPECT_EQ(handler.h->trace, L"") << "the content went on past the DTD";
    }
    {
      auto* stream =
          new ZephPluginIStreamOverBuffer(reinterpret_cast<unsigned char*>(text.data()), text.size());
      HandlerRef handler;
      {
        ZephPluginMSXMLSAXParser parser;
        EXPECT_TRUE(FAILED(parser.Parse(stream, handler.h)));
      }
      EXPECT_EQ(handler.h->trace, L"") << "the content went on past the DTD";
      EXPECT_EQ(stream->Release(), 0u);
    }
  }
  EXPECT_FALSE(listener.Connected());
}

TEST(ZephPluginXMLParsers, LeaveTheCallersApartmentAsTheyFoundIt) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  {
    ZephPluginMSXMLSAXParser sax;
    ZephPluginXMLDOMParser dom;
  }
  // Still initialised once: this call only counts.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
