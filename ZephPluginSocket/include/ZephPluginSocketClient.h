// ZephPluginSocketClient: one connected IPv4 TCP stream carrying typed values
// (identifiers, booleans, 16- and 32-bit integers, doubles, UTF-8 strings, byte
// blocks, variants) in the machine's native little-endian form, without any
// framing: both sides call matching operations in the same order.
//
// Every typed operation goes through the virtual packet operations, and the
// composite ones through the simpler typed ones, so a subclass that replaces
// SendPacket and RecvPacket changes the transport of every type. Reference
// counted; one thread at a time uses a client. Nothing throws, and a failed
// operation does not close the socket.
#pragma once

#include <winsock2.h>

#include "ZephPluginObject.h"
#include "ZephPluginSocketExport.h"
#include "ZephPluginString.h"
#include "ZephPluginVariant.h"

class ZEPHPLUGINSOCKET_API ZephPluginSocketClient : public ZephPluginObject {
 public:
  // Without a socket: every operation but Connect fails until it connects.
  ZephPluginSocketClient();
  // Takes ownership of an already connected socket (as the server hands out).
  explicit ZephPluginSocketClient(SOCKET socket);
  // Shuts both directions down and closes the socket.
  ~ZephPluginSocketClient() override;

  // One send call: the count sent, or -1 (also without a socket, for null
  // bytes, a zero length or one beyond 2^31 - 1). A partial send is not
  // resumed.
  virtual int SendPacket(const void* bytes, unsigned long length);
  // -1 without a socket, for a null buffer, a zero size or one beyond
  // 2^31 - 1, and when a receive fails. With `waitForAll`, `size` once the
  // buffer is full, or the smaller count received when the peer closed
  // first. Without it, waits for at least one byte and takes what is waiting
  // (up to `size`): that count, or 0 when the peer closed.
  virtual int RecvPacket(void* buffer, unsigned long size, bool waitForAll);

  // Typed operations: S_OK, or E_FAIL (first of all without a socket). A
  // receiver writes its out-argument only on success unless said otherwise.
  virtual HRESULT SendID(int id);
  virtual HRESULT RecvID(int& id);
  // One byte; any non-zero byte reads as true.
  virtual HRESULT SendBoolean(bool value);
  virtual HRESULT RecvBoolean(bool& value);
  virtual HRESULT SendShort(short value);
  virtual HRESULT RecvShort(short& value);
  virtual HRESULT SendInteger(int value);
  virtual HRESULT RecvInteger(int& value);
  virtual HRESULT SendDouble(double value);
  virtual HRESULT RecvDouble(double& value);
  // The UTF-8 byte count as an Integer, then the bytes and a zero byte.
  virtual HRESULT SendString(const ZephPluginString& value);
  // Fails for a negative count or one that cannot be held with its zero byte,
  // and when fewer bytes come.
  virtual HRESULT RecvString(ZephPluginString& value);
  // The length as an Integer, then the bytes. Fails without sending anything
  // for null bytes with a non-zero length and for a length beyond 2^31 - 1.
  virtual HRESULT SendData(const unsigned char* bytes, unsigned long length);
  // Sets `bytes` and `length` to null and 0 first. A length of 0 succeeds with
  // no buffer; otherwise `bytes` gets length + 1 zero-filled bytes that the
  // caller frees with delete[]. Fails (with `bytes` null) for a length beyond
  // 2^31 - 1, when memory runs out and on a short read.
  virtual HRESULT RecvData(unsigned char*& bytes, unsigned long& length);
  // Type code as an Integer, by-reference flag as a Boolean, then the value;
  // pointers and automation objects cannot travel (their code and flag go out,
  // then the send fails). The result is that of the last send.
  virtual HRESULT SendVariant(const ZephPluginVariant& value);
  // Leaves the variant as it was on any failure, unknown type codes included.
  virtual HRESULT RecvVariant(ZephPluginVariant& value);

  // 0 on success, -1 otherwise: at once when a socket is already held (also
  // after an earlier failed attempt, whose socket stays), for a null address,
  // or when no socket can be made. The address is dotted IPv4, never looked
  // up by name.
  int Connect(const char* address, unsigned short port);
  // 1 when a byte is waiting, 0 when nothing came within `timeoutMs` (0 means
  // 1000), -1 without a socket, when waiting fails or when the peer closed.
  int IsReadyToRead(int timeoutMs);

 private:
  SOCKET m_socket;
};
