// HTTP requests and response sinks through the DLL's exports, against a small
// HTTP server of this test on the loopback interface. The asynchronous request
// runs on this program's main thread (the DLL's loading thread, whose 20 ms
// timer drains the main-thread queue); the threaded request reports to a window
// of this thread. System dialogs are answered by a watcher thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZephPluginHttpAsyncRequest.h"
#include "ZephPluginHttpRequest.h"
#include "ZephPluginHttpResponse.h"
#include "ZephPluginLogTrace.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::PumpFor;
using zephtest::PumpUntil;
using zephtest::ReadBytes;
using zephtest::TempFolder;
using zephtest::WriteBytes;

// --- A loopback HTTP server: one connection at a time, each closed after
// its response. It records what it received.

struct ServerRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  std::string Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct ServerResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

class TestServer {
 public:
  using Handler = std::function<ServerResponse(const ServerRequest&)>;

  // Listens on `address` at `port` (0: any free port); false when it cannot.
  bool Start(Handler handler, const char* address = "127.0.0.1", unsigned short port = 0) {
    m_handler = std::move(handler);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET) return false;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, address, &where.sin_addr);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(m_listener, 8) != 0) {
      return false;
    }
    int length = sizeof where;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length);
    m_port = ntohs(where.sin_port);
    m_thread = std::thread([this] { Serve(); });
    return true;
  }

  ~TestServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
  }

  unsigned short port() const { return m_port; }
  std::vector<ServerRequest> Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }
  // First bytes of connections that did not start with an HTTP request.
  std::vector<std::string> Foreign() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_foreign;
  }
  int Connections() const { return m_connections; }
  // Responses sent so far.
  int Answered() const { return m_answered; }

 private:
  void Serve() {
    while (!m_stop) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(m_listener, &ready);
      timeval tick{0, 50000};
      if (select(0, &ready, nullptr, nullptr, &tick) <= 0) continue;
      SOCKET client = accept(m_listener, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      ++m_connections;
      DWORD patience = zephtest::kPatienceMs;
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
      Handle(client);
      shutdown(client, SD_BOTH);
      closesocket(client);
    }
  }

  void Handle(SOCKET client) {
    std::string data;
    char chunk[4096];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const int n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      data.append(chunk, n);
      if (static_cast<unsigned char>(data[0]) == 0x16) break;  // a TLS handshake, not HTTP
    }
    if (headerEnd == std::string::npos) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_foreign.push_back(data);
      return;
    }
    ServerRequest request;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t space1 = first.find(' ');
    const size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      const std::string line =
          head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      request.headers[Lower(line.substr(0, colon))] = line.substr(value);
    }
    request.body = data.substr(headerEnd + 4);
    const size_t expected = strtoul(request.Header("content-length").c_str(), nullptr, 10);
    while (request.body.size() < expected) {
      const int n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      request.body.append(chunk, n);
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(request);
    }
    const ServerResponse response = m_handler(request);
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const std::string& header : response.headers) out += header + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += response.body;
    size_t sent = 0;
    while (sent < out.size()) {
      const int n = send(client, out.data() + sent, static_cast<int>(out.size() - sent), 0);
      if (n <= 0) break;
      sent += n;
    }
    ++m_answered;
  }

  Handler m_handler;
  SOCKET m_listener = INVALID_SOCKET;
  unsigned short m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_answered{0};
  std::mutex m_mutex;
  std::vector<ServerRequest> m_requests;
  std::vector<std::string> m_foreign;
};

class Winsock {
 public:
  Winsock() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Winsock() { WSACleanup(); }
};

// A loopback port that was free a moment ago: nothing listens there.
unsigned short FreePort() {
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where);
  int length = sizeof where;
  getsockname(probe, reinterpret_cast<sockaddr*>(&where), &length);
  closesocket(probe);
  return ntohs(where.sin_port);
}

// A body of `size` bytes that is not the same block repeated.
std::string Pattern(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return body;
}

const char kUser[] = "alice";
const char kPassword[] = "s3cret";
// "alice:s3cret" in base 64.
const char kBasicCredentials[] = "Basic YWxpY2U6czNjcmV0";

// Answers by path: a body at /a/b, 404 elsewhere, an echo of POST bodies at
// /echo, and at /auth a denial unless the request carries the credentials.
ServerResponse Route(const ServerRequest& request) {
  ServerResponse response;
  std::string path = request.target.substr(0, request.target.find('?'));
  if (path.rfind("http://", 0) == 0) path = path.substr(path.find('/', 7));  // as a proxy
  if (path == "/a/b" || path == "/") {
    response.body = Pattern(10000);
  } else if (path == "/echo") {
    response.body = request.method + ":" + request.body;
  } else if (path == "/auth") {
    if (request.Header("authorization") != kBasicCredentials) {
      response.status = 401;
      response.reason = "Unauthorized";
      response.headers.push_back("WWW-Authenticate: Basic realm=\"zeph\"");
      response.body = "denied";
    } else {
      response.body = "welcome";
    }
  } else {
    response.status = 404;
    response.reason = "Not Found";
    response.body = "no such thing";
  }
  return response;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring UrlOf(const TestServer& server, const std::string& target) {
  return Wide("http://127.0.0.1:" + std::to_string(server.port()) + target);
}

// A top-level window of this thread: the dialogs' owner and the target of the
// threaded request's reports.
class PlainWindow {
 public:
  PlainWindow()
      : m_window(CreateWindowExW(0, L"STATIC", L"http", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr)) {}
  ~PlainWindow() {
    if (m_window) DestroyWindow(m_window);
  }
  HWND get() const { return m_window; }

 private:
  HWND m_window;
};

// Answers the system dialogs of this process from another thread: fills in
// the credentials and confirms, or cancels. Counts the dialogs seen.
class DialogWatcher {
 public:
  enum class Answer { Credentials, Cancel };

  explicit DialogWatcher(Answer answer) : m_answer(answer), m_thread([this] { Watch(); }) {}
  ~DialogWatcher() {
    m_stop = true;
    m_thread.join();
  }
  int Seen() const { return m_seen; }

 private:
  static BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == GetCurrentProcessId() && wcscmp(name, L"#32770") == 0) {
      reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    }
    return TRUE;
  }

  static BOOL CALLBACK FillEdit(HWND child, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Edit") != 0) return TRUE;
    const bool secret = (GetWindowLongW(child, GWL_STYLE) & ES_PASSWORD) != 0;
    SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(secret ? L"s3cret" : L"alice"));
    return TRUE;
  }

  void Watch() {
    std::set<HWND> answered;
    while (!m_stop) {
      std::vector<HWND> dialogs;
      EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&dialogs));
      for (HWND dialog : dialogs) {
        // Shown once its initialisation, which fills in the fields, is over.
        if (!IsWindowVisible(dialog) || !answered.insert(dialog).second) continue;
        ++m_seen;
        if (m_answer == Answer::Credentials) {
          EnumChildWindows(dialog, &FillEdit, 0);
          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else {
          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
      }
      Sleep(20);
    }
  }

  Answer m_answer;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_seen{0};
  std::thread m_thread;
};

// --- The response sink

// Records what the request delivers, in order.
class RecordingSink : public ZephPluginHttpResponse {
 public:
  explicit RecordingSink(std::atomic<bool>* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~RecordingSink() override {
    if (m_destroyed) *m_destroyed = true;
  }

  HRESULT SetResponseHeaders(const ZephPluginString& headers) override {
    events.push_back("headers");
    this->headers = headers.GetCharPtr();
    return S_OK;
  }
  HRESULT SetBodyBlock(unsigned char* data, unsigned size) override {
    events.push_back("block");
    blockSizes.push_back(size);
    body.append(reinterpret_cast<const char*>(data), size);
    return S_OK;
  }
  HRESULT EndResponse() override {
    events.push_back("end");
    return S_OK;
  }
  HRESULT SetError(const ZephPluginString& text, unsigned code) override {
    events.push_back("error " + std::string(text.GetCharPtr()) + " " + std::to_string(code));
    return S_OK;
  }

  std::vector<std::string> events;
  std::vector<unsigned> blockSizes;
  std::string headers;
  std::string body;

 private:
  std::atomic<bool>* m_destroyed;
};

// Events without the body blocks, which come in any number.
std::vector<std::string> Milestones(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const std::string& event : sink.events) {
    if (event != "block") out.push_back(event);
  }
  return out;
}

// A channel list that switches on the request's trace channel.
// The trace channels are read once per process, at its first trace: the
// program traces the requests' channel into one folder from its start, so
// that the trace tests see it whatever ran before them.
class HttpTraceEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(WriteBytes(Folder() / L"channels.txt", "HttpAsyncRequest\r\n"));
    SetEnvironmentVariableW(L"ZephPluginLogTrace", (Folder() / L"channels.txt").c_str());
  }
  static TempFolder& Folder() {
    static TempFolder folder;
    return folder;
  }
};
testing::Environment* const g_httpTraceEnvironment =
    testing::AddGlobalTestEnvironment(new HttpTraceEnvironment);

// Reads what the channel received since the test began.
class ZephPluginHttpTrace : public testing::Test {
 protected:
  void SetUp() override { m_start = Whole().size(); }
  std::string Channel() { return Whole().substr(m_start); }

 private:
  static std::string Whole() {
    TempFolder& folder = HttpTraceEnvironment::Folder();
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder / L"ZephPluginLogTrace_HttpAsyncRequest_*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return "";
    FindClose(find);
    return ReadBytes(folder / entry.cFileName);
  }
  size_t m_start = 0;
};

TEST_F(ZephPluginHttpTrace, BaseSinkTracesWhatItReceivesAndImplementsNothing) {
  auto* sink = new ZephPluginHttpResponse;
  unsigned char block[18];
  for (unsigned i = 0; i < sizeof block; ++i) block[i] = static_cast<unsigned char>('a' + i);
  block[2] = 0x07;
  EXPECT_EQ(sink->SetResponseHeaders(L"HTTP/1.1 200 OK\r\nA: b"), E_NOTIMPL);
  EXPECT_EQ(sink->SetBodyBlock(block, sizeof block), E_NOTIMPL);
  EXPECT_EQ(sink->EndResponse(), E_NOTIMPL);
  EXPECT_EQ(sink->SetError(L"SSL Error", 12045), E_NOTIMPL);
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(Channel(),
            "-> SetResponseHeaders\r\n"
            "HTTP/1.1 200 OK\r\nA: b\r\n"
            "-> SetBodyBlock (18)\r\n"
            "00000000h: 61 62 07 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 ab.defghijklmnop\r\n"
            "00000010h: 71 72                                           qr\r\n"
            "-> EndResponse\r\n"
            "-> SetError 'SSL Error' 12045\r\n");
}

// --- The asynchronous request

struct Done {
  int calls = 0;
  ZephPluginHttpResponse* sink = nullptr;
  bool sawEnd = false;  // the sink had ended when the completion ran
  RecordingSink* recorder = nullptr;
};

void OnDone(void* data, ZephPluginHttpResponse* sink) {
  auto* done = static_cast<Done*>(data);
  ++done->calls;
  done->sink = sink;
  done->sawEnd = done->recorder && !done->recorder->events.empty() && done->recorder->events.back() == "end";
}

class ZephPluginHttpAsync : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start(&Route)); }

  // Sends and pumps until the completion; the sink is released afterwards.
  HRESULT Run(ZephPluginHttpAsyncRequest& request, const std::wstring& verb, const std::wstring& url,
              const std::wstring& headers = L"", const std::string& body = "", bool withBody = false) {
    m_done.recorder = m_sink;
    std::string copy = body;
    const HRESULT hr = request.SendRequest(verb.c_str(), url.c_str(), headers.c_str(),
                                           withBody ? reinterpret_cast<unsigned char*>(copy.data()) : nullptr,
                                           static_cast<unsigned>(copy.size()), &OnDone, &m_done, m_sink);
    if (hr == S_OK) {
      EXPECT_TRUE(PumpUntil([&] { return m_done.calls > 0; })) << "no completion";
    }
    return hr;
  }

  void TearDown() override {
    if (m_sink) {
      EXPECT_EQ(m_sink->Release(), 0u);  // the request gave its reference back
    }
  }

  Winsock m_winsock;
  TestServer m_server;
  RecordingSink* m_sink = new RecordingSink;
  Done m_done;
};

TEST_F(ZephPluginHttpAsync, GetConnectsToThePortAndRequestsPathAndQuery) {
  {
    ZephPluginHttpAsyncRequest request;
    ASSERT_EQ(Run(request, L"GET", UrlOf(m_server, "/a/b?x=1"), L"X-Probe: one\r\n"), S_OK);
    EXPECT_EQ(m_done.calls, 1);
    EXPECT_EQ(m_done.sink, m_sink);
    EXPECT_TRUE(m_done.sawEnd);
  }
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/a/b?x=1");
  EXPECT_EQ(requests[0].Header("user-agent"), "Halvorn Veridane");
  EXPECT_EQ(requests[0].Header("x-probe"), "one");

  const std::vector<std::string> milestones = Milestones(*m_sink);
  EXPECT_EQ(milestones, (std::vector<std::string>{"headers", "end"}));
  EXPECT_EQ(m_sink->headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << m_sink->headers;
  EXPECT_NE(m_sink->headers.find("Content-Length: 10000\r\n"), std::string::npos);
  EXPECT_EQ(m_sink->body, Pattern(10000));
  ASSERT_GE(m_sink->blockSizes.size(), 3u);  // read 4096 bytes at a time
  for (unsigned size : m_sink->blockSizes) EXPECT_LE(size, 4096u);
}

TEST_F(ZephPluginHttpAsync, PostSendsItsBody) {
  struct Case {
    const wchar_t* verb;
    std::string body;
    bool withBody;
    std::string received;
  };
  const Case cases[] = {
      {L"POST", "name=value&x=%20", true, "name=value&x=%20"},
      {L"post", Pattern(9000), true, Pattern(9000)},  // written in one piece, read back in blocks
      {L"POST", "", false, ""},                       // without body: an empty one
      {L"PUT", "ignored", true, ""},                  // only a POST carries the body
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb, c.verb + wcslen(c.verb)) + " " + std::to_string(c.body.size()));
    auto* sink = new RecordingSink;
    m_sink = sink;
    m_done = Done{};
    {
      ZephPluginHttpAsyncRequest request;
      ASSERT_EQ(Run(request, c.verb, UrlOf(m_server, "/echo"), L"", c.body, c.withBody), S_OK);
    }
    EXPECT_EQ(Milestones(*sink), (std::vector<std::string>{"headers", "end"}));
    const auto requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    const std::string verb(c.verb, c.verb + wcslen(c.verb));
    EXPECT_EQ(requests.back().method, verb);
    EXPECT_EQ(requests.back().body, c.received);
    EXPECT_EQ(sink->body, verb + ":" + c.received);
    EXPECT_EQ(sink->Release(), 0u);
  }
  m_sink = nullptr;
}

TEST_F(ZephPluginHttpAsync, RejectedSetUpCallsNothing) {
  struct Case {
    const char* why;
    std::wstring url;
    bool withOnDone;
  };
  const Case cases[] = {
      {"ftp scheme", Wide("ftp://127.0.0.1:" + std::to_string(m_server.port()) + "/a/b"), true},
      {"no host", L"http:///a/b", true},
      {"empty URL", L"", true},
      {"no completion function", UrlOf(m_server, "/a/b"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZephPluginHttpAsyncRequest request;
    EXPECT_EQ(request.SendRequest(L"GET", c.url.c_str(), L"", nullptr, 0, c.withOnDone ? &OnDone : nullptr,
                                  &m_done, m_sink),
              E_FAIL);
  }
  PumpFor(300);
  EXPECT_EQ(m_done.calls, 0);
  EXPECT_TRUE(m_sink->events.empty());
  EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(ZephPluginHttpAsync, OneRequestPerObject) {
  ZephPluginHttpAsyncRequest request;
  ASSERT_EQ(Run(request, L"GET", UrlOf(m_server, "/a/b")), S_OK);
  EXPECT_EQ(
      request.SendRequest(L"GET", UrlOf(m_server, "/a/b").c_str(), L"", nullptr, 0, &OnDone, &m_done, m_sink),
      E_FAIL);
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(ZephPluginHttpAsync, ServerNotReachableEndsWithoutError) {
  const std::wstring url = Wide("http://127.0.0.1:" + std::to_string(FreePort()) + "/a/b");
  ZephPluginHttpAsyncRequest request;
  ASSERT_EQ(Run(request, L"GET", url), S_OK);
  EXPECT_EQ(m_done.calls, 1);
  EXPECT_EQ(m_sink->events, (std::vector<std::string>{"end"}));
}

TEST_F(ZephPluginHttpAsync, DeniedAnswerWithoutRetriesIsDeliveredWithoutDialog) {
  PlainWindow window;
  DialogWatcher watcher(DialogWatcher::Answer::Cancel);
  ZephPluginHttpAsyncRequest request;
  request.SetWindowHandle(window.get());
  request.SetRetryAttemptCount(0);
  ASSERT_EQ(Run(request, L"GET", UrlOf(m_server, "/auth")), S_OK);
  EXPECT_EQ(watcher.Seen(), 0);
  EXPECT_EQ(Milestones(*m_sink), (std::vector<std::string>{"headers", "end"}));
  EXPECT_EQ(m_sink->headers.rfind("HTTP/1.1 401 Unauthorized\r\n", 0), 0u) << m_sink->headers;
  EXPECT_EQ(m_sink->body, "denied");
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(ZephPluginHttpAsync, CredentialsFromTheDialogAreSentAgain) {
  PlainWindow window;
  DialogWatcher watcher(DialogWatcher::Answer::Credentials);
  ZephPluginHttpAsyncRequest request;
  request.SetWindowHandle(window.get());
  request.SetRetryAttemptCount(1);
  ASSERT_EQ(Run(request, L"GET", UrlOf(m_server, "/auth")), S_OK);
  EXPECT_EQ(watcher.Seen(), 1);
  EXPECT_EQ(Milestones(*m_sink), (std::vector<std::string>{"headers", "end"}));
  EXPECT_EQ(m_sink->headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << m_sink->headers;
  EXPECT_EQ(m_sink->body, "welcome");
  const auto requests = m_server.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.back().Header("authorization"), kBasicCredentials);
}

TEST_F(ZephPluginHttpAsync, DeletedBeforeItsCompletionIsLeftAlone) {
  // Deleted at once, or once the server has answered: WinINet's completion
  // then waits in the main-thread queue (this thread dispatches no messages),
  // and a new request most likely takes the deleted one's address.
  for (const bool afterAnswer : {false, true}) {
    SCOPED_TRACE(afterAnswer ? "after the answer" : "at once");
    m_done = Done{};
    const int answered = m_server.Answered();
    auto* request = new ZephPluginHttpAsyncRequest;
    ASSERT_EQ(request->SendRequest(L"GET", UrlOf(m_server, "/a/b").c_str(), L"", nullptr, 0, &OnDone, &m_done,
                                   m_sink),
              S_OK);
    if (afterAnswer) {
      const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
      while (m_server.Answered() == answered && GetTickCount64() < deadline) Sleep(10);
      ASSERT_GT(m_server.Answered(), answered);
      Sleep(300);  // room for WinINet to read the answer and report
    }
    delete request;

    auto* next = new ZephPluginHttpAsyncRequest;
    auto* nextSink = new RecordingSink;
    Done nextDone;
    ASSERT_EQ(next->SendRequest(L"GET", UrlOf(m_server, "/echo").c_str(), L"", nullptr, 0, &OnDone, &nextDone,
                                nextSink),
              S_OK);
    ASSERT_TRUE(PumpUntil([&] { return nextDone.calls > 0; }));
    delete next;
    // The new request saw its own answer only; the old one's completion went nowhere.
    EXPECT_EQ(Milestones(*nextSink), (std::vector<std::string>{"headers", "end"}));
    EXPECT_EQ(nextSink->body, "GET:");
    EXPECT_EQ(nextSink->Release(), 0u);
    EXPECT_EQ(m_done.calls, 0);
    EXPECT_TRUE(m_sink->events.empty());
  }
}

// One connection: the headers of a 8192-byte answer and its first 100 bytes,
// then, once released, the rest, all 'Z'.
class StallingServer {
 public:
  bool Start() {
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof where;
    if (m_listener == INVALID_SOCKET ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(m_listener, 2) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
      return false;
    }
    m_port = ntohs(where.sin_port);
    m_thread = std::thread([this] { Serve(); });
    return true;
  }
  ~StallingServer() {
    Release();
    if (m_thread.joinable()) m_thread.join();
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
  }
  unsigned short port() const { return m_port; }
  void Release() { m_released = true; }
  bool Finished() const { return m_finished; }

 private:
  void Serve() {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(m_listener, &ready);
    timeval patience{zephtest::kPatienceMs / 1000, 0};
    if (select(0, &ready, nullptr, nullptr, &patience) > 0) {
      SOCKET client = accept(m_listener, nullptr, nullptr);
      std::string request;
      char chunk[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, n);
      }
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 8192\r\nConnection: close\r\n\r\n";
      send(client, head.data(), static_cast<int>(head.size()), 0);
      const std::string first(100, 'a');
      send(client, first.data(), static_cast<int>(first.size()), 0);
      for (DWORD waited = 0; !m_released && waited < zephtest::kPatienceMs; waited += 10) Sleep(10);
      const std::string rest(8092, 'Z');
      send(client, rest.data(), static_cast<int>(rest.size()), 0);
      shutdown(client, SD_BOTH);
      closesocket(client);
    }
    m_finished = true;
  }

  SOCKET m_listener = INVALID_SOCKET;
  unsigned short m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_released{false};
  std::atomic<bool> m_finished{false};
};

TEST(ZephPluginHttpAsyncRequest, DeletedWithAReadUnderWayLeavesItsBufferToWinInet) {
  Winsock winsock;
  StallingServer server;
  ASSERT_TRUE(server.Start());
  auto* sink = new RecordingSink;
  Done done;
  auto* request = new ZephPluginHttpAsyncRequest;
  ASSERT_EQ(
      request->SendRequest(L"GET", Wide("http://127.0.0.1:" + std::to_string(server.port()) + "/").c_str(),
                           L"", nullptr, 0, &OnDone, &done, sink),
      S_OK);
  // The headers are in, and a read of the body waits for the rest.
  ASSERT_TRUE(PumpUntil([&] { return !sink->events.empty(); }));
  zephtest::PumpFor(200);
  ASSERT_EQ(Milestones(*sink), (std::vector<std::string>{"headers"}));
  delete request;
  // Blocks of the read buffer's size, marked: the deleted request's buffer,
  // were it freed, would be among them.
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  for (int i = 0; i < 64; ++i) {
    blocks.emplace_back(new unsigned char[4096]);
    std::fill(blocks.back().get(), blocks.back().get() + 4096, 0xA5);
  }
  server.Release();
  ASSERT_TRUE(PumpUntil([&] { return server.Finished(); }));
  zephtest::PumpFor(500);  // room for WinINet to finish the read it had under way
  for (const auto& block : blocks) {
    ASSERT_EQ(std::count(block.get(), block.get() + 4096, 0xA5), 4096) << "a read landed in freed memory";
  }
  EXPECT_EQ(done.calls, 0);
  EXPECT_EQ(Milestones(*sink), (std::vector<std::string>{"headers"}));
  EXPECT_EQ(sink->Release(), 0u);
}

TEST_F(ZephPluginHttpTrace, WithoutSinkTheBaseSinkReceivesTheResponse) {
  Winsock winsock;
  TestServer server;
  ASSERT_TRUE(server.Start([](const ServerRequest&) {
    ServerResponse response;
    response.body = "hello";
    return response;
  }));
  Done done;
  auto* request = new ZephPluginHttpAsyncRequest;
  ASSERT_EQ(
      request->SendRequest(L"GET", UrlOf(server, "/x").c_str(), L"", nullptr, 0, &OnDone, &done, nullptr),
      S_OK);
  ASSERT_TRUE(PumpUntil([&] { return done.calls > 0; }));
  EXPECT_NE(done.sink, nullptr);
  delete request;

  const std::string trace = Channel();
  const std::string expected[] = {
      "new HttpAsyncRequest\r\n",
      "SendRequest\r\n  VERB : 'GET'\r\n  URL : '" + std::string("http://127.0.0.1:") +
          std::to_string(server.port()) + "/x'\r\n",
      "=> InternetOpen\r\n=> InternetSetStatusCallback\r\n=> InternetConnect\r\n=> HttpOpenRequest\r\n",
      "REQ_STATE_SEND_REQ\r\n",
      "REQ_STATE_RESPONSE_RECV_DATA\r\nStatusCode : 200\r\n",
      "-> SetResponseHeaders\r\nHTTP/1.1 200 OK\r\n",
      "REQ_STATE_RESPONSE_WRITE_DATA\r\n-> SetBodyBlock (5)\r\n"
      "00000000h: 68 65 6c 6c 6f                                  hello\r\n",
      "REQ_STATE_RESPONSE_WRITE_DATA\r\n-> EndResponse\r\n",
      "~HttpAsyncRequest\r\n",
  };
  size_t at = 0;
  for (const std::string& part : expected) {
    SCOPED_TRACE(part);
    const size_t found = trace.find(part, at);
    ASSERT_NE(found, std::string::npos) << trace;
    at = found + part.size();
  }
}

TEST_F(ZephPluginHttpTrace, PasswordOfTheUrlIsNotTraced) {
  Winsock winsock;
  TestServer server;
  ASSERT_TRUE(server.Start(&Route));
  Done done;
  const std::string port = std::to_string(server.port());
  ZephPluginHttpAsyncRequest request;
  ASSERT_EQ(request.SendRequest(L"GET", Wide("http://user:topsecret@127.0.0.1:" + port + "/a/b").c_str(), L"",
                                nullptr, 0, &OnDone, &done, nullptr),
            S_OK);
  ASSERT_TRUE(PumpUntil([&] { return done.calls > 0; }));
  const std::string trace = Channel();
  EXPECT_NE(trace.find("  URL : 'http://user:***@127.0.0.1:" + port + "/a/b'\r\n"), std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("topsecret"), std::string::npos);
}

// The connection modes: through the named proxy (which then sees the whole
// URL as target), directly (the proxy given is not used), or as the system is
// set up (no proxy in the test prefix).
struct ModeCase {
  HttpRequestConnectionMode mode;
  bool viaProxy;
};
// The target that the server saw: the whole URL through a proxy (Wine adds
// the default port), the path otherwise.
bool ProxiedAs(const std::string& target, bool viaProxy) {
  if (!viaProxy) return target == "/a/b";
  return target == "http://zeph.invalid/a/b" || target == "http://zeph.invalid:80/a/b";
}

const ModeCase kModeCases[] = {
    {HttpRequestConnectionMode_Proxy, true},
    {HttpRequestConnectionMode_Direct, false},
    {HttpRequestConnectionMode_Preconfigured, false},
};

TEST_F(ZephPluginHttpAsync, ConnectionModeChoosesTheProxy) {
  const std::wstring proxy = Wide("127.0.0.1:" + std::to_string(m_server.port()));
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto* sink = new RecordingSink;
    m_sink = sink;
    m_done = Done{};
    {
      ZephPluginHttpAsyncRequest request;
      request.SetConnectionMode(c.mode, proxy.c_str(), L"");
      const std::wstring url = c.viaProxy ? L"http://zeph.invalid/a/b" : UrlOf(m_server, "/a/b");
      ASSERT_EQ(Run(request, L"GET", url), S_OK);
    }
    ASSERT_FALSE(m_server.Requests().empty());
    EXPECT_TRUE(ProxiedAs(m_server.Requests().back().target, c.viaProxy))
        << m_server.Requests().back().target;
    EXPECT_EQ(sink->body, Pattern(10000));
    EXPECT_EQ(sink->Release(), 0u);
  }
  m_sink = nullptr;
}

// Default ports: HTTP goes to 80, HTTPS to 443 and starts a TLS handshake
// there. Each case listens on an address of its own in 127/8, so parallel
// tests do not meet.
TEST(ZephPluginHttpAsyncRequest, UrlWithoutPortUsesTheSchemeDefault) {
  Winsock winsock;
  struct Case {
    const char* scheme;
    unsigned short port;
    bool tls;
  };
  const Case cases[] = {{"http", 80, false}, {"https", 443, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    const std::string address = "127.0.0." + std::to_string(2 + GetCurrentProcessId() % 250);
    TestServer server;
    if (!server.Start(&Route, address.c_str(), c.port)) {
      GTEST_SKIP() << "cannot listen on " << address << ":" << c.port;
    }
    auto* sink = new RecordingSink;
    Done done;
    done.recorder = sink;
    {
      ZephPluginHttpAsyncRequest request;
      const std::wstring url = Wide(std::string(c.scheme) + "://" + address + "/a/b");
      ASSERT_EQ(request.SendRequest(L"GET", url.c_str(), L"", nullptr, 0, &OnDone, &done, sink), S_OK);
      ASSERT_TRUE(PumpUntil([&] { return done.calls > 0; }));
    }
    if (c.tls) {
      // The server does not speak TLS: the handshake fails, which ends the
      // response without an error report (only certificate errors give one).
      const auto foreign = server.Foreign();
      ASSERT_FALSE(foreign.empty());
      EXPECT_EQ(foreign[0][0], '\x16');  // a TLS handshake record
      EXPECT_EQ(sink->events, (std::vector<std::string>{"end"}));
    } else {
      ASSERT_EQ(server.Requests().size(), 1u);
      EXPECT_EQ(server.Requests()[0].target, "/a/b");
      EXPECT_EQ(sink->body, Pattern(10000));
    }
    EXPECT_EQ(sink->Release(), 0u);
  }
}

// An HTTPS server with a self-signed certificate for 127.0.0.1, whose
// authority no one trusts: OpenSSL's test server, a Linux program that Wine
// starts. It serves `accepts` connections ("GET /page" answers "hello"), and
// ends by itself within a minute whatever happens.
class UntrustedTlsServer {
 public:
  // An empty reason when the server listens.
  std::string Start(int accepts) {
    if (GetFileAttributesW(L"Z:\\usr\\bin\\openssl") == INVALID_FILE_ATTRIBUTES) return "no /usr/bin/openssl";
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixName) return "not under Wine";
    char* folder = unixName(m_temp.path().c_str());
    if (!folder) return "no Unix name for the scratch folder";
    const std::string unixFolder = folder;
    HeapFree(GetProcessHeap(), 0, folder);
    m_port = FreePort();
    const std::string script = "cd '" + unixFolder +
                               "' || exit 1\n"
                               "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
                               "-keyout key.pem -out cert.pem -days 2 >req.log 2>&1 || exit 1\n"
                               "exec timeout 60 openssl s_server -accept 127.0.0.1:" +
                               std::to_string(m_port) + " -cert cert.pem -key key.pem -HTTP -naccept " +
                               std::to_string(accepts) + " >server.log 2>&1\n";
    if (!WriteBytes(m_temp / L"run.sh", script) ||
        !WriteBytes(m_temp / L"page", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello")) {
      return "cannot write the script";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"/bin/sh " + Wide(unixFolder) + L"/run.sh";
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return "cannot start /bin/sh";
    }
    // Wine gives no handle for a Linux process: its log tells when it listens.
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    if (!PumpUntil([&] { return ReadBytes(m_temp / L"server.log").find("ACCEPT") != std::string::npos; })) {
      return "the server did not start: " + ReadBytes(m_temp / L"req.log") +
             ReadBytes(m_temp / L"server.log");
    }
    return "";
  }
  std::wstring Url(const std::string& target) const {
    return Wide("https://127.0.0.1:" + std::to_string(m_port) + target);
  }

 private:
  Winsock m_winsock;
  TempFolder m_temp;
  unsigned short m_port = 0;
};

TEST(ZephPluginHttpAsyncRequest, RejectedCertificateEndsWithSslError) {
  struct Case {
    const char* why;
    bool window;
  };
  // Without an owner window the system shows no dialog, which counts as a rejection.
  const Case cases[] = {{"dialog cancelled", true}, {"no window for the dialog", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    UntrustedTlsServer server;
    const std::string problem = server.Start(1);
    if (!problem.empty()) GTEST_SKIP() << problem;
    PlainWindow window;
    DialogWatcher watcher(DialogWatcher::Answer::Cancel);
    auto* sink = new RecordingSink;
    Done done;
    done.recorder = sink;
    {
      ZephPluginHttpAsyncRequest request;
      if (c.window) request.SetWindowHandle(window.get());
      ASSERT_EQ(
          request.SendRequest(L"GET", server.Url("/page").c_str(), L"", nullptr, 0, &OnDone, &done, sink),
          S_OK);
      ASSERT_TRUE(PumpUntil([&] { return done.calls > 0; }));
    }
    EXPECT_EQ(sink->events, (std::vector<std::string>{"error SSL Error 12045", "end"}));
    EXPECT_TRUE(done.sawEnd);
    EXPECT_EQ(watcher.Seen(), c.window ? 1 : 0);
    EXPECT_EQ(sink->Release(), 0u);
  }
}

TEST(ZephPluginHttpAsyncRequest, AcceptedCertificateSendsAgain) {
  UntrustedTlsServer server;
  const std::string problem = server.Start(2);
  if (!problem.empty()) GTEST_SKIP() << problem;
  PlainWindow window;
  DialogWatcher watcher(DialogWatcher::Answer::Credentials);  // confirms
  auto* sink = new RecordingSink;
  Done done;
  done.recorder = sink;
  {
    ZephPluginHttpAsyncRequest request;
    request.SetWindowHandle(window.get());
    ASSERT_EQ(request.SendRequest(L"GET", server.Url("/page").c_str(), L"", nullptr, 0, &OnDone, &done, sink),
              S_OK);
    ASSERT_TRUE(PumpUntil([&] { return done.calls > 0; }));
  }
  EXPECT_EQ(watcher.Seen(), 1);
  EXPECT_EQ(Milestones(*sink), (std::vector<std::string>{"headers", "end"}));
  EXPECT_EQ(sink->headers.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << sink->headers;
  EXPECT_EQ(sink->body, "hello");
  EXPECT_EQ(sink->Release(), 0u);
}

// --- The threaded request

struct ThreadReport {
  int status;
  unsigned value;
  std::string data;  // the bytes of blocks; the header text as 8-bit
  DWORD thread;
};

struct Reports {
  std::vector<ThreadReport> list;
  bool ended() const { return !list.empty() && list.back().status == HttpRequestCallbackStatus_End; }
  std::vector<int> Statuses() const {
    std::vector<int> out;
    for (const ThreadReport& report : list) {
      if (report.status != HttpRequestCallbackStatus_BodyBlock || out.empty() ||
          out.back() != HttpRequestCallbackStatus_BodyBlock) {
        out.push_back(report.status);
      }
    }
    return out;
  }
  std::string Body() const {
    std::string body;
    for (const ThreadReport& report : list) {
      if (report.status == HttpRequestCallbackStatus_BodyBlock) body += report.data;
    }
    return body;
  }
  const ThreadReport* Find(int status) const {
    for (const ThreadReport& report : list) {
      if (report.status == status) return &report;
    }
    return nullptr;
  }
};

long OnReport(void* userData, HttpRequestCallbackStatus status, unsigned value, void* data) {
  auto* reports = static_cast<Reports*>(userData);
  ThreadReport report{status, value, "", GetCurrentThreadId()};
  if (status == HttpRequestCallbackStatus_BodyBlock) {
    report.data.assign(static_cast<const char*>(data), value);
  } else if (status == HttpRequestCallbackStatus_Headers) {
    const auto* text = static_cast<const wchar_t*>(data);
    const size_t units = wcslen(text);
    EXPECT_EQ(units * sizeof(wchar_t), value);
    for (size_t i = 0; i < units; ++i) report.data += static_cast<char>(text[i]);
  } else {
    EXPECT_EQ(data, nullptr);
  }
  reports->list.push_back(report);
  return 0;
}

class ZephPluginHttpThreaded : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(&Route));
    ASSERT_NE(m_window.get(), nullptr);
  }
  Winsock m_winsock;
  TestServer m_server;
  PlainWindow m_window;
  Reports m_reports;
};

TEST_F(ZephPluginHttpThreaded, WaitReturnsTheStatusAfterTheReports) {
  struct Case {
    std::string target;
    int result;
    std::vector<int> statuses;
    std::string body;
    unsigned endValue;
  };
  const Case cases[] = {
      {"/a/b?x=1", 0, {0, 1, 2, 3, 4}, Pattern(10000), 0},
      {"/missing", 404, {0, 5, 3, 4}, "no such thing", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    m_reports = Reports{};
    ZephPluginHttpRequest request;
    request.SetWindowHandle(m_window.get());
    EXPECT_EQ(request.SendRequest(L"GET", UrlOf(m_server, c.target).c_str(), L"", nullptr, 0, &OnReport,
                                  &m_reports, true),
              c.result);
    ASSERT_TRUE(m_reports.ended());  // all delivered before the wait ended
    EXPECT_EQ(m_reports.Statuses(), c.statuses);
    EXPECT_EQ(m_reports.Body(), c.body);
    EXPECT_EQ(m_reports.list.back().value, c.endValue);
    EXPECT_NE(m_reports.list[0].data.find(c.result == 0 ? "200 OK" : "404 Not Found"), std::string::npos);
    const ThreadReport* length = m_reports.Find(HttpRequestCallbackStatus_ContentLength);
    const ThreadReport* failed = m_reports.Find(HttpRequestCallbackStatus_Failed);
    if (length) {
      EXPECT_EQ(length->value, c.body.size());
    }
    if (failed) {
      EXPECT_EQ(failed->value, 404u);
    }
    for (const ThreadReport& report : m_reports.list) EXPECT_EQ(report.thread, GetCurrentThreadId());
    EXPECT_EQ(m_server.Requests().back().target, c.target);
    EXPECT_EQ(m_server.Requests().back().Header("user-agent"), "Halvorn Veridane");
  }
}

TEST_F(ZephPluginHttpThreaded, ReportsStillArriveAfterTheFacadeIsGone) {
  {
    ZephPluginHttpRequest request;
    request.SetWindowHandle(m_window.get());
    ASSERT_EQ(request.SendRequest(L"GET", UrlOf(m_server, "/a/b").c_str(), L"", nullptr, 0, &OnReport,
                                  &m_reports, false),
              0);
  }
  EXPECT_TRUE(m_reports.list.empty());  // delivered by the window's timer, later
  ASSERT_TRUE(PumpUntil([&] { return m_reports.ended(); }));
  EXPECT_EQ(m_reports.Statuses(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(m_reports.Body(), Pattern(10000));
}

TEST_F(ZephPluginHttpThreaded, AWindowThatIsGoneIsRefused) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"gone", 0, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "waiting" : "not waiting");
    ZephPluginHttpRequest request;
    request.SetWindowHandle(gone);
    EXPECT_EQ(request.SendRequest(L"GET", UrlOf(m_server, "/a/b").c_str(), L"", nullptr, 0, &OnReport,
                                  &m_reports, wait),
              -1);
  }
  EXPECT_EQ(m_server.Connections(), 0);
  EXPECT_TRUE(m_reports.list.empty());
}

// The window the waiting test destroys from a timer of its own thread, and
// the flag that lets the server answer afterwards.
HWND g_windowToDestroy = nullptr;
std::atomic<bool> g_windowDestroyed{false};

void CALLBACK DestroyTheWindow(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  DestroyWindow(g_windowToDestroy);
  g_windowDestroyed = true;
}

TEST(ZephPluginHttpRequest, AWaitEndsWhenItsWindowIsDestroyed) {
  Winsock winsock;
  TestServer server;
  // Answers only once the window is gone.
  ASSERT_TRUE(server.Start([](const ServerRequest&) {
    for (DWORD waited = 0; !g_windowDestroyed && waited < zephtest::kPatienceMs; waited += 10) Sleep(10);
    ServerResponse response;
    response.body = "late";
    return response;
  }));
  g_windowDestroyed = false;
  g_windowToDestroy = CreateWindowExW(0, L"STATIC", L"http", 0, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(g_windowToDestroy, nullptr);
  Reports reports;
  ZephPluginHttpRequest request;
  request.SetWindowHandle(g_windowToDestroy);
  ASSERT_NE(SetTimer(nullptr, 0, 100, &DestroyTheWindow), 0u);
  EXPECT_EQ(
      request.SendRequest(L"GET", UrlOf(server, "/late").c_str(), L"", nullptr, 0, &OnReport, &reports, true),
      -1);
  EXPECT_TRUE(g_windowDestroyed);
  ASSERT_TRUE(PumpUntil([&] { return server.Answered() == 1; }));
  zephtest::PumpFor(800);
  EXPECT_TRUE(reports.list.empty());  // nothing reaches a window that is gone
}

TEST_F(ZephPluginHttpThreaded, PostSendsItsBody) {
  std::string body = Pattern(5000);
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  EXPECT_EQ(request.SendRequest(L"Post", UrlOf(m_server, "/echo").c_str(), L"",
                                reinterpret_cast<unsigned char*>(body.data()),
                                static_cast<unsigned>(body.size()), &OnReport, &m_reports, true),
            0);
  EXPECT_EQ(m_reports.Body(), "Post:" + body);
  EXPECT_EQ(m_server.Requests().back().body, body);
}

TEST_F(ZephPluginHttpThreaded, SendFailureReportsTheErrorAndEnds) {
  const std::wstring url = Wide("http://127.0.0.1:" + std::to_string(FreePort()) + "/a/b");
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  EXPECT_EQ(request.SendRequest(L"GET", url.c_str(), L"", nullptr, 0, &OnReport, &m_reports, true),
            ERROR_INTERNET_CANNOT_CONNECT);
  EXPECT_EQ(m_reports.Statuses(), (std::vector<int>{5, 4}));
  EXPECT_EQ(m_reports.list[0].value, static_cast<unsigned>(ERROR_INTERNET_CANNOT_CONNECT));
  EXPECT_EQ(m_reports.list[1].value, static_cast<unsigned>(ERROR_INTERNET_CANNOT_CONNECT));
}

TEST_F(ZephPluginHttpThreaded, DeniedAnswerWithoutRetriesEndsWithItsStatus) {
  DialogWatcher watcher(DialogWatcher::Answer::Cancel);
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  request.SetRetryAttemptCount(0);
  EXPECT_EQ(request.SendRequest(L"GET", UrlOf(m_server, "/auth").c_str(), L"", nullptr, 0, &OnReport,
                                &m_reports, true),
            401);
  EXPECT_EQ(watcher.Seen(), 0);
  EXPECT_EQ(m_reports.Statuses(), (std::vector<int>{0, 5, 4}));  // the denial's body is discarded
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(ZephPluginHttpThreaded, RejectedArgumentsReportNothing) {
  struct Case {
    const char* why;
    const wchar_t* verb;
    std::wstring url;
    bool callback;
    bool window;
  };
  const Case cases[] = {
      {"empty verb", L"", UrlOf(m_server, "/a/b"), true, true},
      {"empty URL", L"GET", L"", true, true},
      {"URL that does not crack", L"GET", L"not a url", true, true},
      // The system would copy this path into a buffer of MAX_PATH characters.
      {"file URL past MAX_PATH", L"GET", L"file:///C:/" + std::wstring(300, L'f'), true, true},
      {"URL past the system's limit", L"GET", UrlOf(m_server, "/" + std::string(3000, 'a')), true, true},
      {"no callback", L"GET", UrlOf(m_server, "/a/b"), false, true},
      {"no window", L"GET", UrlOf(m_server, "/a/b"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZephPluginHttpRequest request;
    if (c.window) request.SetWindowHandle(m_window.get());
    EXPECT_EQ(request.SendRequest(c.verb, c.url.c_str(), L"", nullptr, 0, c.callback ? &OnReport : nullptr,
                                  &m_reports, true),
              -1);
  }
  PumpFor(700);
  EXPECT_TRUE(m_reports.list.empty());
  EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(ZephPluginHttpThreaded, OneRequestPerObject) {
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  EXPECT_EQ(request.SendRequest(L"GET", UrlOf(m_server, "/a/b").c_str(), L"", nullptr, 0, &OnReport,
                                &m_reports, true),
            0);
  EXPECT_EQ(request.SendRequest(L"GET", UrlOf(m_server, "/a/b").c_str(), L"", nullptr, 0, &OnReport,
                                &m_reports, true),
            -1);
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(ZephPluginHttpThreaded, CookieLinesAreStoredUnlessCookiesAreOff) {
  struct Case {
    const char* path;
    std::wstring headers;
    bool stored;
  };
  const Case cases[] = {
      // Each in a folder of its own: a cookie stored for one is not seen by the others.
      {"/lower/x", L"cookie: sid=abc\r\n", false},  // the header text must hold "Cookie:"
      {"/off/x", L"Cookie: sid=abc\r\nHV-Http-NoCookie: yes\r\n", false},
      {"/on/x", L"Accept: */*\r\nCookie: sid=abc\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::wstring url = UrlOf(m_server, c.path);
    ZephPluginHttpRequest request;
    request.SetWindowHandle(m_window.get());
    ASSERT_EQ(
        request.SendRequest(L"GET", url.c_str(), c.headers.c_str(), nullptr, 0, &OnReport, &m_reports, false),
        0);
    // The worker stores them before it sends: once the request ended, they are there.
    ASSERT_TRUE(PumpUntil([&] { return m_reports.ended(); }));
    wchar_t cookies[256] = {};
    DWORD size = 256;
    const bool found = InternetGetCookieW(url.c_str(), nullptr, cookies, &size) &&
                       std::wstring(cookies).find(L"sid=abc") != std::wstring::npos;
    EXPECT_EQ(found, c.stored) << std::string(cookies, cookies + wcslen(cookies));
    m_reports = Reports{};
  }
}

// The cookie store's cookies for `url`, as "a=1; b=2"; empty when none.
std::wstring StoredCookies(const std::wstring& url) {
  DWORD size = 0;
  if (!InternetGetCookieW(url.c_str(), nullptr, nullptr, &size) || size == 0) return L"";
  std::wstring cookies(size, L'\0');
  if (!InternetGetCookieW(url.c_str(), nullptr, cookies.data(), &size)) return L"";
  cookies.resize(wcslen(cookies.c_str()));
  return cookies;
}

// A viewer's header text of 10,000 Cookie lines: the worker stores them, not
// the caller's thread, before it sends (the server finds them in the store
// when the request arrives), and only as many, each only as long, as a
// browser keeps for a site.
TEST_F(ZephPluginHttpThreaded, CookieLinesAreStoredBoundedByTheWorkerBeforeItSends) {
  Winsock winsock;
  TestServer server;
  const std::wstring path = L"/bounded/x";
  std::wstring url;
  std::mutex seenLock;
  std::wstring seen = L"<no request>";
  ASSERT_TRUE(server.Start([&](const ServerRequest& request) {
    std::lock_guard<std::mutex> hold(seenLock);
    seen = StoredCookies(url);
    return Route(request);
  }));
  url = UrlOf(server, "/bounded/x");
  std::wstring headers = L"Accept: */*\r\nCookie: big=" + std::wstring(4097, L'b') + L"\r\n";
  headers += L"Cookie: edge=" + std::wstring(4096 - 5, L'e') + L"\r\n";  // name and data: 4096
  for (int i = 0; i < 10000; ++i) headers += L"Cookie: c" + std::to_wstring(i) + L"=v\r\n";
  const long long before = ZephPluginHttpRequest::CookiesStoredOnThisThreadForTesting();
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  ASSERT_EQ(
      request.SendRequest(L"GET", url.c_str(), headers.c_str(), nullptr, 0, &OnReport, &m_reports, false), 0);
  EXPECT_EQ(ZephPluginHttpRequest::CookiesStoredOnThisThreadForTesting(), before);
  ASSERT_TRUE(PumpUntil([&] { return m_reports.ended(); }));
  std::lock_guard<std::mutex> hold(seenLock);
  const auto has = [&](const std::wstring& name) {
    return (L"; " + seen + L";").find(L"; " + name + L"=") != std::wstring::npos;
  };
  EXPECT_FALSE(has(L"big"));
  EXPECT_TRUE(has(L"edge"));
  EXPECT_TRUE(has(L"c0"));
  EXPECT_TRUE(has(L"c178"));  // with "edge", 180
  EXPECT_FALSE(has(L"c179"));
  EXPECT_FALSE(has(L"c9999"));
  EXPECT_EQ(StoredCookies(url), seen);
}

// A gzip member holding `text` in one stored deflate block.
std::string Gzip(const std::string& text) {
  unsigned crc = 0xFFFFFFFFu;
  for (unsigned char byte : text) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  auto le32 = [](unsigned v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const unsigned n = static_cast<unsigned>(text.size());
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  out += '\x01';  // final stored block
  out += static_cast<char>(n);
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(~n);
  out += static_cast<char>(~n >> 8);
  out += text;
  return out + le32(crc) + le32(n);
}

TEST_F(ZephPluginHttpThreaded, DecodingIsSwitchedOnByItsPseudoHeader) {
  const std::string text = "decoded content";
  TestServer gzipServer;
  ASSERT_TRUE(gzipServer.Start([&](const ServerRequest&) {
    ServerResponse response;
    response.headers.push_back("Content-Encoding: gzip");
    response.body = Gzip(text);
    return response;
  }));
  struct Case {
    std::wstring headers;
    std::string body;
  };
  const Case cases[] = {
      {L"HV-Http-Decode: yes\r\n", text},
      {L"", Gzip(text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.headers.begin(), c.headers.end()));
    m_reports = Reports{};
    ZephPluginHttpRequest request;
    request.SetWindowHandle(m_window.get());
    EXPECT_EQ(request.SendRequest(L"GET", UrlOf(gzipServer, "/z").c_str(), c.headers.c_str(), nullptr, 0,
                                  &OnReport, &m_reports, true),
              0);
    EXPECT_EQ(m_reports.Body(), c.body);
  }
}

TEST_F(ZephPluginHttpThreaded, RejectedCertificateEndsWithTheError) {
  UntrustedTlsServer server;
  const std::string problem = server.Start(1);
  if (!problem.empty()) GTEST_SKIP() << problem;
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  DialogWatcher watcher(DialogWatcher::Answer::Cancel);
  EXPECT_EQ(
      request.SendRequest(L"GET", server.Url("/page").c_str(), L"", nullptr, 0, &OnReport, &m_reports, true),
      ERROR_INTERNET_INVALID_CA);
  EXPECT_EQ(watcher.Seen(), 1);
  EXPECT_EQ(m_reports.Statuses(), (std::vector<int>{5, 4}));
  EXPECT_EQ(m_reports.list.back().value, static_cast<unsigned>(ERROR_INTERNET_INVALID_CA));
}

TEST_F(ZephPluginHttpThreaded, AcceptedCertificateSendsAgain) {
  UntrustedTlsServer server;
  const std::string problem = server.Start(2);
  if (!problem.empty()) GTEST_SKIP() << problem;
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  DialogWatcher watcher(DialogWatcher::Answer::Credentials);  // confirms
  EXPECT_EQ(
      request.SendRequest(L"GET", server.Url("/page").c_str(), L"", nullptr, 0, &OnReport, &m_reports, true),
      0);
  EXPECT_EQ(watcher.Seen(), 1);
  EXPECT_EQ(m_reports.Statuses(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(m_reports.Body(), "hello");
}

TEST_F(ZephPluginHttpThreaded, CredentialsFromTheDialogAreSentAgain) {
  DialogWatcher watcher(DialogWatcher::Answer::Credentials);
  ZephPluginHttpRequest request;
  request.SetWindowHandle(m_window.get());
  request.SetRetryAttemptCount(1);
  EXPECT_EQ(request.SendRequest(L"GET", UrlOf(m_server, "/auth").c_str(), L"", nullptr, 0, &OnReport,
                                &m_reports, true),
            0);
  EXPECT_EQ(watcher.Seen(), 1);
  EXPECT_EQ(m_reports.Statuses(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(m_reports.Body(), "welcome");
  EXPECT_EQ(m_server.Requests().back().Header("authorization"), kBasicCredentials);
}

TEST_F(ZephPluginHttpThreaded, ConnectionModeChoosesTheProxy) {
  const std::wstring proxy = Wide("127.0.0.1:" + std::to_string(m_server.port()));
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    m_reports = Reports{};
    ZephPluginHttpRequest request;
    request.SetWindowHandle(m_window.get());
    request.SetConnectionMode(c.mode, proxy.c_str(), L"");
    const std::wstring url = c.viaProxy ? L"http://zeph.invalid/a/b" : UrlOf(m_server, "/a/b");
    EXPECT_EQ(request.SendRequest(L"GET", url.c_str(), L"", nullptr, 0, &OnReport, &m_reports, true), 0);
    ASSERT_FALSE(m_server.Requests().empty());
    EXPECT_TRUE(ProxiedAs(m_server.Requests().back().target, c.viaProxy))
        << m_server.Requests().back().target;
    EXPECT_EQ(m_reports.Body(), Pattern(10000));
  }
}

}  // namespace
