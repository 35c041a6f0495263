// ZephPluginSocket through the DLL's exports, over 127.0.0.1 under Wine: the
// bytes each typed value puts on the wire (read by a plain Winsock peer), what
// the client makes of bytes and of lengths it must refuse, the client without
// or with a replaced transport, and the threaded server's start, hand-over of
// connections and shutdown.
// clang-format off
// Winsock 2 before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>
// clang-format on
#include <gtest/gtest.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "ZephPluginSocket.h"
#include "ZephPluginSocketClient.h"
#include "ZephPluginSocketServer.h"

namespace {

// Generous limit for things that must happen; a failure, not a timing check.
constexpr DWORD kPatienceMs = 120000;

std::wstring Text(const ZephPluginString& s) { return std::wstring(s.GetWideCharPtr(), s.GetLength()); }

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// A plain Winsock socket, closed when it goes; receives give up after the
// patience limit so that a failing test cannot hang.
class RawSocket {
 public:
  explicit RawSocket(SOCKET s = INVALID_SOCKET) : m_socket(INVALID_SOCKET) { put(s); }
  ~RawSocket() { reset(); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;
  SOCKET get() const { return m_socket; }
  void reset() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    m_socket = INVALID_SOCKET;
  }
  void put(SOCKET s) {
    reset();
    m_socket = s;
    if (s == INVALID_SOCKET) return;
    DWORD limit = kPatienceMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  }

  bool Send(const std::string& bytes) const {
    return send(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
  }
  // Exactly n bytes, or what came before the peer closed or the limit passed.
  std::string Receive(size_t n) const {
    std::string bytes(n, '\0');
    size_t got = 0;
    while (got < n) {
      const int r = recv(m_socket, bytes.data() + got, static_cast<int>(n - got), 0);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return bytes;
  }
  // True when the peer has closed: a receive gives 0.
  bool PeerClosed() const {
    char byte;
    return recv(m_socket, &byte, 1, 0) == 0;
  }

 private:
  SOCKET m_socket;
};

int LocalPort(SOCKET s) {
  sockaddr_in local{};
  int length = sizeof local;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
  return ntohs(local.sin_port);
}

// A socket bound to a free loopback port, listening or not.
SOCKET BoundSocket(bool listening) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || (listening && listen(s, 4) != 0)) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

SOCKET ConnectRaw(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  peer.sin_port = htons(static_cast<unsigned short>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

class ZephPluginSocketTest : public testing::Test {
 protected:
  void SetUp() override { ZephPluginSocket::Startup(); }
  void TearDown() override { ZephPluginSocket::Cleanup(); }
};

// A client connected with Connect to a plain peer.
struct Connection {
  ZephPluginSocketClient* client = new ZephPluginSocketClient;
  RawSocket peer;

  Connection() {
    RawSocket listener(BoundSocket(true));
    if (listener.get() == INVALID_SOCKET) return;
    if (client->Connect("127.0.0.1", static_cast<unsigned short>(LocalPort(listener.get()))) != 0) return;
    peer.put(accept(listener.get(), nullptr, nullptr));
  }
  ~Connection() { client->Release(); }
  bool ok() const { return peer.get() != INVALID_SOCKET; }
};

TEST_F(ZephPluginSocketTest, TypedValuesGoOutInTheirWireForm) {
  using Sender = std::function<HRESULT(ZephPluginSocketClient&)>;
  ZephPluginVariant integer7, undefinedRef, boolean, real, stringRef;
  integer7.SetInteger(7);
  undefinedRef.SetRef();
  boolean.SetBoolean(true);
  real.SetDouble(1.5);
  stringRef.SetString(ZephPluginString(L"hi"));
  stringRef.SetRef();
  const unsigned char block[] = {1, 2, 3};
  const struct {
    const char* what;
    Sender send;
    std::string wire;
  } cases[] = {
      {"string abc", [](auto& c) { return c.SendString(ZephPluginString(L"abc")); },
       Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0})},
      {"empty string", [](auto& c) { return c.SendString(ZephPluginString()); }, Bytes({0, 0, 0, 0, 0})},
      {"string as UTF-8", [](auto& c) { return c.SendString(ZephPluginString(L"\u00e9")); },
       Bytes({2, 0, 0, 0, 0xC3, 0xA9, 0})},
      {"variant integer 7", [&](auto& c) { return c.SendVariant(integer7); },
       Bytes({2, 0, 0, 0, 0, 7, 0, 0, 0})},
      {"variant undefined by reference", [&](auto& c) { return c.SendVariant(undefinedRef); },
       Bytes({0, 0, 0, 0, 1})},
      {"variant boolean", [&](auto& c) { return c.SendVariant(boolean); }, Bytes({1, 0, 0, 0, 0, 1})},
      {"variant double", [&](auto& c) { return c.SendVariant(real); },
       Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
      {"variant string by reference", [&](auto& c) { return c.SendVariant(stringRef); },
       Bytes({4, 0, 0, 0, 1, 2, 0, 0, 0, 'h', 'i', 0})},
      {"id", [](auto& c) { return c.SendID(258); }, Bytes({2, 1, 0, 0})},
      {"true", [](auto& c) { return c.SendBoolean(true); }, Bytes({1})},
      {"false", [](auto& c) { return c.SendBoolean(false); }, Bytes({0})},
      {"short -2", [](auto& c) { return c.SendShort(-2); }, Bytes({0xFE, 0xFF})},
      {"integer -1", [](auto& c) { return c.SendInteger(-1); }, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"double 1.0", [](auto& c) { return c.SendDouble(1.0); }, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"data of three bytes", [&](auto& c) { return c.SendData(block, 3); }, Bytes({3, 0, 0, 0, 1, 2, 3})},
      {"empty data", [](auto& c) { return c.SendData(nullptr, 0); }, Bytes({0, 0, 0, 0})},
  };
  Connection connection;
  ASSERT_TRUE(connection.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.send(*connection.client), S_OK);
    EXPECT_EQ(connection.peer.Receive(c.wire.size()), c.wire);
  }
  // Nothing more went out than the table says.
  ASSERT_EQ(connection.client->SendBoolean(true), S_OK);
  EXPECT_EQ(connection.peer.Receive(1), Bytes({1}));
}

TEST_F(ZephPluginSocketTest, ValuesThatCannotTravelFailAfterTheirTypeAndFlag) {
  Connection connection;
  ASSERT_TRUE(connection.ok());
  int here = 0;
  ZephPluginVariant pointer;
  pointer.SetVoid(&here);
  EXPECT_EQ(connection.client->SendVariant(pointer), E_FAIL);
  EXPECT_EQ(connection.peer.Receive(5), Bytes({5, 0, 0, 0, 0}));
  // A block whose bytes are missing would make the peer read what follows
  // as the block, so nothing at all goes out.
  EXPECT_EQ(connection.client->SendData(nullptr, 4), E_FAIL);
  ASSERT_EQ(connection.client->SendBoolean(false), S_OK);
  EXPECT_EQ(connection.peer.Receive(1), Bytes({0}));
}

TEST_F(ZephPluginSocketTest, ReadsTypedValuesFromTheWire) {
  Connection connection;
  ASSERT_TRUE(connection.ok());
  ZephPluginSocketClient& client = *connection.client;
  ASSERT_TRUE(connection.peer.Send(Bytes({5, 0}) + Bytes({0xFE, 0xFF}) + Bytes({2, 1, 0, 0}) +
                                   Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) +
                                   Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0}) + Bytes({0, 0, 0, 0, 0})));
  bool b1 = false, b2 = true;
  short s = 0;
  int id = 0, i = 0;
  double d = 0;
  ZephPluginString text, empty(L"not empty");
  EXPECT_EQ(client.RecvBoolean(b1), S_OK);
  EXPECT_TRUE(b1);  // any non-zero byte
  EXPECT_EQ(client.RecvBoolean(b2), S_OK);
  EXPECT_FALSE(b2);
  EXPECT_EQ(client.RecvShort(s), S_OK);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(client.RecvID(id), S_OK);
  EXPECT_EQ(id, 258);
  EXPECT_EQ(client.RecvInteger(i), S_OK);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(client.RecvDouble(d), S_OK);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(client.RecvString(text), S_OK);
  EXPECT_EQ(Text(text), L"abc");
  EXPECT_EQ(client.RecvString(empty), S_OK);
  EXPECT_EQ(Text(empty), L"");

  ASSERT_TRUE(connection.peer.Send(Bytes({0, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7})));
  unsigned char* data = reinterpret_cast<unsigned char*>(&client);
  unsigned long length = 99;
  EXPECT_EQ(client.RecvData(data, length), S_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(client.RecvData(data, length), S_OK);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), Bytes({9, 8, 7}));
  EXPECT_EQ(data[length], 0);
  delete[] data;
}

TEST_F(ZephPluginSocketTest, ReadsVariantsOfEveryTravellingType) {
  const struct {
    const char* what;
    std::string wire;
    ZephPluginVariantType type;
    bool byRef;
    std::function<void(const ZephPluginVariant&)> check;
  } cases[] = {
      {"undefined", Bytes({0, 0, 0, 0, 0}), ZephPluginVariant_Undefined, false, [](auto&) {}},
      {"undefined by reference", Bytes({0, 0, 0, 0, 1}), ZephPluginVariant_Undefined, true, [](auto&) {}},
      {"boolean", Bytes({1, 0, 0, 0, 0, 2}), ZephPluginVariant_Boolean, false,
       [](auto& v) { EXPECT_TRUE(v.GetBoolean()); }},
      {"integer by reference", Bytes({2, 0, 0, 0, 7, 7, 0, 0, 0}), ZephPluginVariant_Integer, true,
       [](auto& v) { EXPECT_EQ(v.GetInteger(), 7); }},
      {"double", Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), ZephPluginVariant_Double, false,
       [](auto& v) { EXPECT_EQ(v.GetDouble(), 1.5); }},
      {"string", Bytes({4, 0, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0}), ZephPluginVariant_String, false,
       [](auto& v) { EXPECT_EQ(Text(v.GetString()), L"hi"); }},
  };
  Connection connection;
  ASSERT_TRUE(connection.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(connection.peer.Send(c.wire));
    ZephPluginVariant value;
    value.SetInteger(-5);
    ASSERT_EQ(connection.client->RecvVariant(value), S_OK);
    EXPECT_EQ(value.GetType(), c.type);
    EXPECT_EQ(value.IsRef(), c.byRef);
    c.check(value);
  }
}

// Each row is a fresh connection: the peer sends the bytes (and closes when
// asked), the client reads one value and must fail, leaving its target as it
// was, without waiting on bytes that never come.
TEST_F(ZephPluginSocketTest, RefusesBadCountsAndShortValuesFromThePeer) {
  const struct {
    const char* what;
    std::string wire;
    bool close;
    std::function<void(ZephPluginSocketClient&)> readAndCheck;
  } cases[] = {
      {"string with a negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), false,
       [](auto& c) {
         ZephPluginString s(L"kept");
         EXPECT_EQ(c.RecvString(s), E_FAIL);
         EXPECT_EQ(Text(s), L"kept");
       }},
      {"string whose count leaves no room for its zero", Bytes({0xFF, 0xFF, 0xFF, 0x7F}), false,
       [](auto& c) {
         ZephPluginString s(L"kept");
         EXPECT_EQ(c.RecvString(s), E_FAIL);
         EXPECT_EQ(Text(s), L"kept");
       }},
      {"string cut short", Bytes({5, 0, 0, 0, 'a', 'b'}), true,
       [](auto& c) {
         ZephPluginString s(L"kept");
         EXPECT_EQ(c.RecvString(s), E_FAIL);
         EXPECT_EQ(Text(s), L"kept");
       }},
      {"data of 2^31 bytes", Bytes({0, 0, 0, 0x80}), false,
       [](auto& c) {
         unsigned char* data = reinterpret_cast<unsigned char*>(&c);
         unsigned long length = 99;
         EXPECT_EQ(c.RecvData(data, length), E_FAIL);
         EXPECT_EQ(data, nullptr);
         EXPECT_EQ(length, 0u);
       }},
      {"data cut short", Bytes({10, 0, 0, 0, 1, 2, 3}), true,
       [](auto& c) {
         unsigned char* data = reinterpret_cast<unsigned char*>(&c);
         unsigned long length = 99;
         EXPECT_EQ(c.RecvData(data, length), E_FAIL);
         EXPECT_EQ(data, nullptr);
         EXPECT_EQ(length, 0u);
       }},
      {"integer cut short", Bytes({1, 2}), true,
       [](auto& c) {
         int i = 42;
         EXPECT_EQ(c.RecvInteger(i), E_FAIL);
         EXPECT_EQ(i, 42);
       }},
      {"double cut short", Bytes({1, 2, 3, 4, 5}), true,
       [](auto& c) {
         double d = 4.5;
         EXPECT_EQ(c.RecvDouble(d), E_FAIL);
         EXPECT_EQ(d, 4.5);
       }},
      {"variant holding a pointer", Bytes({5, 0, 0, 0, 0}), false,
       [](auto& c) {
         ZephPluginVariant v;
         v.SetInteger(9);
         EXPECT_EQ(c.RecvVariant(v), E_FAIL);
         EXPECT_EQ(v.GetInteger(), 9);
       }},
      {"variant holding an object", Bytes({6, 0, 0, 0, 1}), false,
       [](auto& c) {
         ZephPluginVariant v;
         v.SetInteger(9);
         EXPECT_EQ(c.RecvVariant(v), E_FAIL);
         EXPECT_EQ(v.GetInteger(), 9);
         EXPECT_FALSE(v.IsRef());
       }},
      {"variant of an unknown type", Bytes({42, 0, 0, 0, 0}), false,
       [](auto& c) {
         ZephPluginVariant v;
         v.SetInteger(9);
         EXPECT_EQ(c.RecvVariant(v), E_FAIL);
         EXPECT_EQ(v.GetInteger(), 9);
       }},
      {"variant whose value is cut short", Bytes({2, 0, 0, 0, 1, 7, 0}), true,
       [](auto& c) {
         ZephPluginVariant v;
         v.SetString(ZephPluginString(L"kept"));
         EXPECT_EQ(c.RecvVariant(v), E_FAIL);
         EXPECT_EQ(Text(v.GetString()), L"kept");
         EXPECT_FALSE(v.IsRef());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Connection connection;
    ASSERT_TRUE(connection.ok());
    ASSERT_TRUE(connection.peer.Send(c.wire));
    if (c.close) shutdown(connection.peer.get(), SD_SEND);
    c.readAndCheck(*connection.client);
  }
}

// Committed private memory of this process, as the system accounts it.
size_t CommittedBytes() {
  size_t total = 0;
  const unsigned char* address = nullptr;
  MEMORY_BASIC_INFORMATION region{};
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const unsigned char* next = static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

// A client that notes, each time it is asked to receive a packet, how much
// more memory the process holds than when `Begin` was called: what a typed
// read has allocated before the bytes it waits for have come.
class MeasuringClient : public ZephPluginSocketClient {
 public:
  void Begin() {
    m_baseline = CommittedBytes();
    grown = 0;
  }
  int RecvPacket(void* buffer, unsigned long size, bool waitForAll) override {
    const size_t now = CommittedBytes();
    if (now > m_baseline) grown = std::max(grown, now - m_baseline);
    return ZephPluginSocketClient::RecvPacket(buffer, size, waitForAll);
  }
  size_t grown = 0;

 private:
  size_t m_baseline = 0;
};

TEST_F(ZephPluginSocketTest, AnnouncedLengthsCostNothingUntilTheirBytesArrive) {
  const struct {
    const char* what;
    std::string announced;
    std::function<HRESULT(ZephPluginSocketClient&)> read;
  } cases[] = {
      {"data of 2^31 - 1 bytes", Bytes({0xFF, 0xFF, 0xFF, 0x7F}),
       [](ZephPluginSocketClient& c) {
         unsigned char* data = reinterpret_cast<unsigned char*>(&c);
         unsigned long length = 99;
         const HRESULT hr = c.RecvData(data, length);
         EXPECT_EQ(data, nullptr);
         EXPECT_EQ(length, 0u);
         return hr;
       }},
      {"string of 2^31 - 2 bytes", Bytes({0xFE, 0xFF, 0xFF, 0x7F}),
       [](ZephPluginSocketClient& c) {
         ZephPluginString s(L"kept");
         const HRESULT hr = c.RecvString(s);
         EXPECT_EQ(Text(s), L"kept");
         return hr;
       }},
  };
  constexpr size_t kMegabyte = 1024 * 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket listener(BoundSocket(true));
    ASSERT_NE(listener.get(), INVALID_SOCKET);
    auto* client = new MeasuringClient;
    ASSERT_EQ(client->Connect("127.0.0.1", static_cast<unsigned short>(LocalPort(listener.get()))), 0);
    RawSocket peer(accept(listener.get(), nullptr, nullptr));
    ASSERT_NE(peer.get(), INVALID_SOCKET);
    // The length, a few bytes of what it announced, and the end.
    ASSERT_TRUE(peer.Send(c.announced + "abc"));
    shutdown(peer.get(), SD_SEND);
    client->Begin();
    EXPECT_EQ(c.read(*client), E_FAIL);
    EXPECT_LT(client->grown, kMegabyte);
    EXPECT_EQ(client->Release(), 0u);
  }
}

TEST_F(ZephPluginSocketTest, LargeBlocksArriveWholeWhileTheBufferGrows) {
  Connection connection;
  ASSERT_TRUE(connection.ok());
  std::string block(300000, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 251);
  const std::string text(200001, 'q');
  auto length = [](size_t n) {
    const uint32_t v = static_cast<uint32_t>(n);
    return std::string(reinterpret_cast<const char*>(&v), 4);
  };
  // The peer writes while the client reads: neither waits for the other's buffer.
  std::thread writer([&] {
    connection.peer.Send(length(block.size()) + block);
    connection.peer.Send(length(text.size()) + text + std::string(1, '\0'));
  });
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const HRESULT dataResult = connection.client->RecvData(data, size);
  ZephPluginString received;
  const HRESULT textResult = connection.client->RecvString(received);
  writer.join();
  ASSERT_EQ(dataResult, S_OK);
  ASSERT_EQ(size, block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), reinterpret_cast<const char*>(data)));
  EXPECT_EQ(data[size], 0);
  delete[] data;
  ASSERT_EQ(textResult, S_OK);
  EXPECT_EQ(received.GetLength(), static_cast<int>(text.size()));
  EXPECT_EQ(std::string(received.GetUTF8CharPtr()), text);
}

TEST_F(ZephPluginSocketTest, PacketsTakeWhatIsWaitingOrEverythingAskedFor) {
  Connection connection;
  ASSERT_TRUE(connection.ok());
  ZephPluginSocketClient& client = *connection.client;
  char buffer[16] = {};
  EXPECT_EQ(client.SendPacket(nullptr, 4), -1);
  EXPECT_EQ(client.SendPacket("abcd", 0), -1);
  EXPECT_EQ(client.RecvPacket(nullptr, 4, true), -1);
  EXPECT_EQ(client.RecvPacket(buffer, 0, true), -1);
  EXPECT_EQ(client.RecvPacket(buffer, 0x80000000ul, true), -1);

  EXPECT_EQ(client.SendPacket("abcd", 4), 4);
  EXPECT_EQ(connection.peer.Receive(4), "abcd");

  ASSERT_TRUE(connection.peer.Send("xyz"));
  ASSERT_EQ(client.IsReadyToRead(kPatienceMs), 1);
  EXPECT_EQ(client.RecvPacket(buffer, sizeof buffer, false), 3);
  EXPECT_EQ(std::string(buffer, 3), "xyz");

  // Asked for everything, the peer closing first ends the wait short.
  ASSERT_TRUE(connection.peer.Send("12"));
  shutdown(connection.peer.get(), SD_SEND);
  EXPECT_EQ(client.RecvPacket(buffer, 4, true), 2);
  EXPECT_EQ(std::string(buffer, 2), "12");
  EXPECT_EQ(client.RecvPacket(buffer, sizeof buffer, false), 0);
}

TEST_F(ZephPluginSocketTest, IsReadyToReadTellsWaitingBytesFromSilenceAndFromAClosedPeer) {
  Connection connection;
  ASSERT_TRUE(connection.ok());
  ZephPluginSocketClient& client = *connection.client;
  EXPECT_EQ(client.IsReadyToRead(1), 0);
  ASSERT_TRUE(connection.peer.Send(Bytes({1})));
  ASSERT_EQ(client.IsReadyToRead(kPatienceMs), 1);
  // Only peeked: the byte is still there to read.
  bool value = false;
  EXPECT_EQ(client.RecvBoolean(value), S_OK);
  EXPECT_TRUE(value);
  connection.peer.reset();
  EXPECT_EQ(client.IsReadyToRead(kPatienceMs), -1);
}

TEST_F(ZephPluginSocketTest, ConnectsOnceAndKeepsAFailedAttemptsSocket) {
  Connection connection;
  ASSERT_TRUE(connection.ok());
  RawSocket other(BoundSocket(true));
  EXPECT_EQ(connection.client->Connect("127.0.0.1", static_cast<unsigned short>(LocalPort(other.get()))), -1);

  // Bound but not listening: the connection is refused.
  RawSocket deaf(BoundSocket(false));
  const auto deafPort = static_cast<unsigned short>(LocalPort(deaf.get()));
  auto* refused = new ZephPluginSocketClient;
  EXPECT_EQ(refused->Connect("127.0.0.1", deafPort), -1);
  RawSocket listener(BoundSocket(true));
  EXPECT_EQ(refused->Connect("127.0.0.1", static_cast<unsigned short>(LocalPort(listener.get()))), -1);
  EXPECT_EQ(refused->Release(), 0u);

  auto* nowhere = new ZephPluginSocketClient;
  EXPECT_EQ(nowhere->Connect(nullptr, deafPort), -1);
  EXPECT_EQ(nowhere->Release(), 0u);
}

TEST_F(ZephPluginSocketTest, WithoutASocketEveryOperationFails) {
  auto* client = new ZephPluginSocketClient;
  ZephPluginVariant v;
  ZephPluginString s;
  unsigned char* data = nullptr;
  unsigned long length = 0;
  bool b;
  short sh;
  int i;
  double d;
  char buffer[4];
  const std::function<HRESULT()> typed[] = {
      [&] { return client->SendID(1); },
      [&] { return client->RecvID(i); },
      [&] { return client->SendBoolean(true); },
      [&] { return client->RecvBoolean(b); },
      [&] { return client->SendShort(1); },
      [&] { return client->RecvShort(sh); },
      [&] { return client->SendInteger(1); },
      [&] { return client->RecvInteger(i); },
      [&] { return client->SendDouble(1); },
      [&] { return client->RecvDouble(d); },
      [&] { return client->SendString(s); },
      [&] { return client->RecvString(s); },
      [&] { return client->SendData(nullptr, 0); },
      [&] { return client->RecvData(data, length); },
      [&] { return client->SendVariant(v); },
      [&] { return client->RecvVariant(v); },
  };
  for (size_t k = 0; k < std::size(typed); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(typed[k](), E_FAIL);
  }
  EXPECT_EQ(client->SendPacket("a", 1), -1);
  EXPECT_EQ(client->RecvPacket(buffer, sizeof buffer, false), -1);
  EXPECT_EQ(client->IsReadyToRead(1), -1);
  EXPECT_EQ(client->Release(), 0u);
}

// A client whose transport is a byte string: every typed value must reach it
// through the packet operations.
class MemoryClient : public ZephPluginSocketClient {
 public:
  using ZephPluginSocketClient::ZephPluginSocketClient;
  std::string wire;
  size_t readAt = 0;

  int SendPacket(const void* bytes, unsigned long length) override {
    wire.append(static_cast<const char*>(bytes), length);
    return static_cast<int>(length);
  }
  int RecvPacket(void* buffer, unsigned long size, bool) override {
    const size_t n = std::min<size_t>(size, wire.size() - readAt);
    memcpy(buffer, wire.data() + readAt, n);
    readAt += n;
    return static_cast<int>(n);
  }
};

TEST_F(ZephPluginSocketTest, AReplacedTransportCarriesEveryType) {
  // An unconnected socket, so that the client counts as having one.
  auto* client = new MemoryClient(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  ZephPluginVariant sent;
  sent.SetString(ZephPluginString(L"v\u00e9"));
  sent.SetRef();
  const unsigned char block[] = {7, 0, 7};
  ASSERT_EQ(client->SendID(11), S_OK);
  ASSERT_EQ(client->SendBoolean(true), S_OK);
  ASSERT_EQ(client->SendShort(-300), S_OK);
  ASSERT_EQ(client->SendInteger(123456), S_OK);
  ASSERT_EQ(client->SendDouble(-0.25), S_OK);
  ASSERT_EQ(client->SendString(ZephPluginString(L"abc")), S_OK);
  ASSERT_EQ(client->SendData(block, sizeof block), S_OK);
  ASSERT_EQ(client->SendVariant(sent), S_OK);
  EXPECT_EQ(client->wire.substr(0, 4), Bytes({11, 0, 0, 0}));
  EXPECT_EQ(client->wire.size(), 4u + 1 + 2 + 4 + 8 + 8 + 7 + (4 + 1 + 4 + 4));

  int id = 0, integer = 0;
  bool flag = false;
  short small = 0;
  double real = 0;
  ZephPluginString text;
  unsigned char* data = nullptr;
  unsigned long length = 0;
  ZephPluginVariant received;
  ASSERT_EQ(client->RecvID(id), S_OK);
  ASSERT_EQ(client->RecvBoolean(flag), S_OK);
  ASSERT_EQ(client->RecvShort(small), S_OK);
  ASSERT_EQ(client->RecvInteger(integer), S_OK);
  ASSERT_EQ(client->RecvDouble(real), S_OK);
  ASSERT_EQ(client->RecvString(text), S_OK);
  ASSERT_EQ(client->RecvData(data, length), S_OK);
  ASSERT_EQ(client->RecvVariant(received), S_OK);
  EXPECT_EQ(id, 11);
  EXPECT_TRUE(flag);
  EXPECT_EQ(small, -300);
  EXPECT_EQ(integer, 123456);
  EXPECT_EQ(real, -0.25);
  EXPECT_EQ(Text(text), L"abc");
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), Bytes({7, 0, 7}));
  delete[] data;
  EXPECT_TRUE(received.IsString());
  EXPECT_TRUE(received.IsRef());
  EXPECT_EQ(Text(received.GetString()), L"v\u00e9");
  EXPECT_EQ(client->readAt, client->wire.size());
  EXPECT_EQ(client->Release(), 0u);
}

// What a connection handler saw, filled on the server thread.
struct Seen {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string address;
  int port = -1;
  DWORD thread = 0;
  int received = 0;
  bool keep = false;
  ZephPluginSocketClient* kept = nullptr;
  ~Seen() {
    if (kept) kept->Release();
    CloseHandle(done);
  }
  bool Wait() const { return WaitForSingleObject(done, kPatienceMs) == WAIT_OBJECT_0; }
};

// Reads an integer, answers it plus one, and keeps the client when asked.
void EchoHandler(void* context, ZephPluginSocketClient* client, const char* address, int port) {
  auto* seen = static_cast<Seen*>(context);
  seen->address = address;
  seen->port = port;
  seen->thread = GetCurrentThreadId();
  if (SUCCEEDED(client->RecvInteger(seen->received))) client->SendInteger(seen->received + 1);
  if (seen->keep) {
    client->AddRef();
    seen->kept = client;
  }
  SetEvent(seen->done);
}

// Ends a server's loop and waits for its thread before dropping the owner's
// reference.
void Stop(ZephPluginSocketServer* server) {
  server->RequestShutdown();
  server->Join();
  server->Release();
}

TEST_F(ZephPluginSocketTest, ServerOnASystemPortHandsEachConnectionToTheHandler) {
  Seen seen;
  auto* server = new ZephPluginSocketServer;
  const int port = server->Start(&EchoHandler, &seen, 0, false);
  ASSERT_GT(port, 0);
  EXPECT_EQ(server->Start(0, false), -1);  // already listening

  RawSocket peer(ConnectRaw(port));
  ASSERT_NE(peer.get(), INVALID_SOCKET);
  ASSERT_TRUE(peer.Send(Bytes({41, 0, 0, 0})));
  ASSERT_TRUE(seen.Wait());
  EXPECT_EQ(seen.address, "127.0.0.1");
  EXPECT_EQ(seen.port, LocalPort(peer.get()));
  EXPECT_NE(seen.thread, GetCurrentThreadId());
  EXPECT_EQ(peer.Receive(4), Bytes({42, 0, 0, 0}));
  // The handler kept no reference: the connection closed when it returned.
  EXPECT_TRUE(peer.PeerClosed());
  Stop(server);
}

TEST_F(ZephPluginSocketTest, AHandlerThatTakesAReferenceKeepsTheConnection) {
  Seen seen;
  seen.keep = true;
  auto* server = new ZephPluginSocketServer;
  const int port = server->Start(&EchoHandler, &seen, 0, false);
  ASSERT_GT(port, 0);
  RawSocket peer(ConnectRaw(port));
  ASSERT_TRUE(peer.Send(Bytes({1, 0, 0, 0})));
  ASSERT_TRUE(seen.Wait());
  EXPECT_EQ(peer.Receive(4), Bytes({2, 0, 0, 0}));
  ASSERT_NE(seen.kept, nullptr);
  EXPECT_EQ(seen.kept->SendString(ZephPluginString(L"later")), S_OK);
  EXPECT_EQ(peer.Receive(10), Bytes({5, 0, 0, 0, 'l', 'a', 't', 'e', 'r', 0}));
  Stop(server);
}

TEST_F(ZephPluginSocketTest, AServerScansUpwardPastAPortInUse) {
  Seen first, second;
  auto* holder = new ZephPluginSocketServer;
  const int busy = holder->Start(&EchoHandler, &first, 0, false);
  ASSERT_GT(busy, 0);
  ASSERT_LT(busy, 65535);

  auto* refused = new ZephPluginSocketServer;
  EXPECT_EQ(refused->Start(static_cast<unsigned short>(busy), false), -1);
  EXPECT_EQ(refused->Start(0, false), -1);  // keeps the socket of the failed start
  refused->Release();

  auto* scanner = new ZephPluginSocketServer;
  const int port = scanner->Start(&EchoHandler, &second, static_cast<unsigned short>(busy), true);
  EXPECT_GT(port, busy);
  RawSocket peer(ConnectRaw(port));
  ASSERT_TRUE(peer.Send(Bytes({9, 0, 0, 0})));
  ASSERT_TRUE(second.Wait());
  EXPECT_EQ(second.received, 9);
  EXPECT_EQ(WaitForSingleObject(first.done, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Stop(scanner);
  Stop(holder);
}

// A server that makes its own clients and handles connections itself, and
// tells when it is destroyed.
class TaggedClient : public ZephPluginSocketClient {
 public:
  using ZephPluginSocketClient::ZephPluginSocketClient;
};

class OwnServer : public ZephPluginSocketServer {
 public:
  HANDLE handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE destroyed;
  bool sawOwnClient = false;

  explicit OwnServer(HANDLE destroyedEvent) : destroyed(destroyedEvent) {}
  ~OwnServer() override {
    CloseHandle(handled);
    SetEvent(destroyed);
  }
  void OnClientConnected(ZephPluginSocketClient* client, const char*, int) override {
    sawOwnClient = dynamic_cast<TaggedClient*>(client) != nullptr;
    client->SendBoolean(true);
    SetEvent(handled);
  }

 protected:
  ZephPluginSocketClient* CreateSocketClient(SOCKET socket) override { return new TaggedClient(socket); }
};

TEST_F(ZephPluginSocketTest, ShutdownEndsTheLoopAndTheLastReferenceClosesThePort) {
  HANDLE destroyed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* server = new OwnServer(destroyed);
  const int port = server->Start(0, false);
  ASSERT_GT(port, 0);
  {
    RawSocket peer(ConnectRaw(port));
    ASSERT_EQ(WaitForSingleObject(server->handled, kPatienceMs), WAIT_OBJECT_0);
    EXPECT_TRUE(server->sawOwnClient);
    EXPECT_EQ(peer.Receive(1), Bytes({1}));
  }
  server->RequestShutdown();
  server->Join();  // the loop ends; the owner's reference keeps the server
  EXPECT_EQ(WaitForSingleObject(destroyed, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(server->Release(), 0u);  // destroyed here, listening socket and all
  EXPECT_EQ(WaitForSingleObject(destroyed, 0), WAIT_OBJECT_0);
  CloseHandle(destroyed);
  RawSocket late(ConnectRaw(port));
  EXPECT_EQ(late.get(), INVALID_SOCKET);
}

TEST_F(ZephPluginSocketTest, TheRunningThreadKeepsAServerItsOwnerReleased) {
  HANDLE destroyed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* server = new OwnServer(destroyed);
  ASSERT_GT(server->Start(0, false), 0);
  EXPECT_EQ(server->Release(), 1u);
  EXPECT_EQ(WaitForSingleObject(destroyed, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Only the thread's reference is left: the shutdown request ends the loop,
  // whose thread then drops it.
  server->RequestShutdown();
  EXPECT_EQ(WaitForSingleObject(destroyed, kPatienceMs), WAIT_OBJECT_0);
  CloseHandle(destroyed);
}

// A server that cannot make clients.
class ClientlessServer : public ZephPluginSocketServer {
 public:
  bool connected = false;
  void OnClientConnected(ZephPluginSocketClient*, const char*, int) override { connected = true; }

 protected:
  ZephPluginSocketClient* CreateSocketClient(SOCKET) override { return nullptr; }
};

TEST_F(ZephPluginSocketTest, AConnectionWithoutAClientIsClosedNotLeaked) {
  auto* server = new ClientlessServer;
  const int port = server->Start(0, false);
  ASSERT_GT(port, 0);
  RawSocket peer(ConnectRaw(port));
  ASSERT_NE(peer.get(), INVALID_SOCKET);
  EXPECT_TRUE(peer.PeerClosed());
  Stop(server);
  EXPECT_FALSE(server->connected);
}

}  // namespace
