#include "ZephPluginSocketClient.h"

#include <ws2tcpip.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

// Winsock counts bytes in an int; larger sizes cannot be asked for.
constexpr unsigned long kMaxPacket = INT_MAX;

template <typename T>
HRESULT SendValue(ZephPluginSocketClient& client, const T& value) {
  return client.SendPacket(&value, sizeof value) == static_cast<int>(sizeof value) ? S_OK : E_FAIL;
}

// The first step of a block announced by the peer: the announced length
// bounds the reading, never what is allocated before the bytes are there.
constexpr unsigned long kFirstBlockStep = 64 * 1024;

// Receives exactly `count` bytes into a new[] block of count + 1 bytes whose
// last byte is zero. The block grows (doubling, up to `count`) as the bytes
// arrive, so a length that no data backs costs one first step at most. Null
// on a short read or when memory runs out.
unsigned char* RecvGrowing(ZephPluginSocketClient& client, unsigned long count) {
  unsigned long capacity = count < kFirstBlockStep ? count : kFirstBlockStep;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[capacity + 1]);
  if (!block) return nullptr;
  unsigned long received = 0;
  while (received < count) {
    if (received == capacity) {
      const unsigned long grown = capacity > count - capacity ? count : capacity * 2;
      std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[grown + 1]);
      if (!larger) return nullptr;
      std::memcpy(larger.get(), block.get(), received);
      block = std::move(larger);
      capacity = grown;
    }
    const unsigned long wanted = capacity - received;
    if (client.RecvPacket(block.get() + received, wanted, true) != static_cast<int>(wanted)) return nullptr;
    received += wanted;
  }
  block[count] = 0;
  return block.release();
}

template <typename T>
HRESULT RecvValue(ZephPluginSocketClient& client, T& value) {
  T received{};
  if (client.RecvPacket(&received, sizeof received, true) != static_cast<int>(sizeof received)) return E_FAIL;
  value = received;
  return S_OK;
}

}  // namespace

ZephPluginSocketClient::ZephPluginSocketClient() : m_socket(INVALID_SOCKET) {}

ZephPluginSocketClient::ZephPluginSocketClient(SOCKET socket) : m_socket(socket) {}

ZephPluginSocketClient::~ZephPluginSocketClient() {
  if (m_socket == INVALID_SOCKET) return;
  shutdown(m_socket, SD_BOTH);
  closesocket(m_socket);
  m_socket = INVALID_SOCKET;
}

int ZephPluginSocketClient::Connect(const char* address, unsigned short port) {
  if (m_socket != INVALID_SOCKET || !address) return -1;
  m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (m_socket == INVALID_SOCKET) return -1;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = inet_addr(address);
  peer.sin_port = htons(port);
  return connect(m_socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0 ? 0 : -1;
}

int ZephPluginSocketClient::IsReadyToRead(int timeoutMs) {
  if (m_socket == INVALID_SOCKET) return -1;
  if (timeoutMs == 0) timeoutMs = 1000;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(m_socket, &readable);
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  const int ready = select(0 /* ignored */, &readable, nullptr, nullptr, &limit);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  char byte;
  return recv(m_socket, &byte, 1, MSG_PEEK) == 1 ? 1 : -1;
}

int ZephPluginSocketClient::SendPacket(const void* bytes, unsigned long length) {
  if (m_socket == INVALID_SOCKET || !bytes || length == 0 || length > kMaxPacket) return -1;
  const int sent = send(m_socket, static_cast<const char*>(bytes), static_cast<int>(length), 0);
  return sent == SOCKET_ERROR ? -1 : sent;
}

int ZephPluginSocketClient::RecvPacket(void* buffer, unsigned long size, bool waitForAll) {
  if (m_socket == INVALID_SOCKET || !buffer || size == 0 || size > kMaxPacket) return -1;
  char* into = static_cast<char*>(buffer);
  int wanted = static_cast<int>(size);
  if (!waitForAll) {
    const int waiting = recv(m_socket, into, wanted, MSG_PEEK);
    if (waiting <= 0) return waiting == 0 ? 0 : -1;
    wanted = waiting;
  }
  int received = 0;
  while (received < wanted) {
    const int n = recv(m_socket, into + received, wanted - received, 0);
    if (n == SOCKET_ERROR) return -1;
    // The peer closed: the caller sees a short count instead of waiting forever.
    if (n == 0) break;
    received += n;
  }
  return received;
}

HRESULT ZephPluginSocketClient::SendID(int id) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return SendInteger(id);
}

HRESULT ZephPluginSocketClient::RecvID(int& id) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return RecvInteger(id);
}

HRESULT ZephPluginSocketClient::SendBoolean(bool value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  const unsigned char byte = value ? 1 : 0;
  return SendValue(*this, byte);
}

HRESULT ZephPluginSocketClient::RecvBoolean(bool& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  unsigned char byte = 0;
  if (FAILED(RecvValue(*this, byte))) return E_FAIL;
  value = byte != 0;
  return S_OK;
}

HRESULT ZephPluginSocketClient::SendShort(short value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return SendValue(*this, value);
}

HRESULT ZephPluginSocketClient::RecvShort(short& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return RecvValue(*this, value);
}

HRESULT ZephPluginSocketClient::SendInteger(int value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return SendValue(*this, value);
}

HRESULT ZephPluginSocketClient::RecvInteger(int& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return RecvValue(*this, value);
}

HRESULT ZephPluginSocketClient::SendDouble(double value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return SendValue(*this, value);
}

HRESULT ZephPluginSocketClient::RecvDouble(double& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  return RecvValue(*this, value);
}

HRESULT ZephPluginSocketClient::SendString(const ZephPluginString& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  const char* utf8 = value.GetUTF8CharPtr();
  if (!utf8) return E_FAIL;
  const size_t count = strlen(utf8);
  if (count >= kMaxPacket) return E_FAIL;
  if (FAILED(SendInteger(static_cast<int>(count)))) return E_FAIL;
  const unsigned long withZero = static_cast<unsigned long>(count) + 1;
  return SendPacket(utf8, withZero) == static_cast<int>(withZero) ? S_OK : E_FAIL;
}

HRESULT ZephPluginSocketClient::RecvString(ZephPluginString& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  int count = 0;
  if (FAILED(RecvInteger(count))) return E_FAIL;
  // The count comes from the peer: with its zero byte it must still be a
  // packet size that can be received.
  if (count < 0 || static_cast<unsigned long>(count) >= kMaxPacket) return E_FAIL;
  // The zero byte travels too: count + 1 bytes, the last one dropped.
  unsigned char* text = RecvGrowing(*this, static_cast<unsigned long>(count) + 1);
  if (!text) return E_FAIL;
  value.Assign(reinterpret_cast<const char*>(text), count, true);
  delete[] text;
  return S_OK;
}

HRESULT ZephPluginSocketClient::SendData(const unsigned char* bytes, unsigned long length) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  // A length that does not describe what follows would leave the peer
  // reading the next values as this block.
  if (length > kMaxPacket || (!bytes && length != 0)) return E_FAIL;
  if (FAILED(SendInteger(static_cast<int>(length)))) return E_FAIL;
  if (length == 0) return S_OK;
  return SendPacket(bytes, length) == static_cast<int>(length) ? S_OK : E_FAIL;
}

HRESULT ZephPluginSocketClient::RecvData(unsigned char*& bytes, unsigned long& length) {
  bytes = nullptr;
  length = 0;
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  int count = 0;
  if (FAILED(RecvInteger(count))) return E_FAIL;
  if (count == 0) return S_OK;
  if (count < 0) return E_FAIL;  // 2^31 or more as an unsigned length
  unsigned char* block = RecvGrowing(*this, static_cast<unsigned long>(count));
  if (!block) return E_FAIL;
  bytes = block;
  length = static_cast<unsigned long>(count);
  return S_OK;
}

HRESULT ZephPluginSocketClient::SendVariant(const ZephPluginVariant& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  const ZephPluginVariantType type = value.GetType();
  HRESULT hr = SendInteger(static_cast<int>(type));
  if (SUCCEEDED(hr)) hr = SendBoolean(value.IsRef());
  if (FAILED(hr)) return hr;
  switch (type) {
    case ZephPluginVariant_Undefined:
      return hr;
    case ZephPluginVariant_Boolean:
      return SendBoolean(value.GetBoolean());
    case ZephPluginVariant_Integer:
      return SendInteger(value.GetInteger());
    case ZephPluginVariant_Double:
      return SendDouble(value.GetDouble());
    case ZephPluginVariant_String:
      return SendString(value.GetString());
    default:
      return E_FAIL;  // pointers and objects mean nothing to the peer
  }
}

HRESULT ZephPluginSocketClient::RecvVariant(ZephPluginVariant& value) {
  if (m_socket == INVALID_SOCKET) return E_FAIL;
  int type = 0;
  bool byRef = false;
  HRESULT hr = RecvInteger(type);
  if (FAILED(hr)) return hr;
  hr = RecvBoolean(byRef);
  if (FAILED(hr)) return hr;
  switch (type) {
    case ZephPluginVariant_Undefined:
      value.SetUndefined();
      break;
    case ZephPluginVariant_Boolean: {
      bool b = false;
      if (FAILED(hr = RecvBoolean(b))) return hr;
      value.SetBoolean(b);
      break;
    }
    case ZephPluginVariant_Integer: {
      int i = 0;
      if (FAILED(hr = RecvInteger(i))) return hr;
      value.SetInteger(i);
      break;
    }
    case ZephPluginVariant_Double: {
      double d = 0;
      if (FAILED(hr = RecvDouble(d))) return hr;
      value.SetDouble(d);
      break;
    }
    case ZephPluginVariant_String: {
      ZephPluginString s;
      if (FAILED(hr = RecvString(s))) return hr;
      value.SetString(s);
      break;
    }
    default:
      return E_FAIL;
  }
  if (byRef) value.SetRef();
  return S_OK;
}
