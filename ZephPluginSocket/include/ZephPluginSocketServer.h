// ZephPluginSocketServer: a TCP server running as a thread. It listens on a
// port (or the first free one from a given port upward), accepts connections
// by polling every 500 ms, and hands each one, on its own thread and one at a
// time, to OnClientConnected. While a connection is handled no other is
// accepted.
//
// Lifetime: the running thread holds a reference; after RequestShutdown the
// loop ends within one pause and drops it, and the listening socket is closed
// when the last reference goes.
#pragma once

#include <winsock2.h>

#include <atomic>

#include "ZephPluginSocketClient.h"
#include "ZephPluginSocketExport.h"
#include "ZephPluginThread.h"

class ZEPHPLUGINSOCKET_API ZephPluginSocketServer : public ZephPluginThread {
 public:
  // Receives each connection on the server thread. The client is released
  // when the handler returns; a handler that keeps it takes a reference.
  using ConnectionHandler = void (*)(void* context, ZephPluginSocketClient* client, const char* address,
                                     int port);

  ZephPluginSocketServer();
  ~ZephPluginSocketServer() override;

  // Binds every local address on `port`, or with `scan` on the first port
  // from `port` up to 65535 that binds; port 0 lets the system choose. Then
  // listens and starts the thread. The port it listens on, or -1: when a
  // listening socket is already held (also after an earlier failed start),
  // when no socket can be made, when no port binds or when listening fails.
  int Start(unsigned short port, bool scan);
  // The same after storing the handler and its context.
  int Start(ConnectionHandler handler, void* context, unsigned short port, bool scan);
  // The accept loop ends before its next accept.
  void RequestShutdown();

  // Calls the handler with its context when one is set.
  virtual void OnClientConnected(ZephPluginSocketClient* client, const char* address, int port);

 protected:
  // The accept loop.
  void Run() override;
  // A new client on `socket`, or null when memory runs out (the socket is
  // then closed by the loop). A subclass may return its own client class.
  virtual ZephPluginSocketClient* CreateSocketClient(SOCKET socket);

 private:
  int m_port;
  SOCKET m_listenSocket;
  std::atomic<unsigned char> m_shutdownRequested;
  ConnectionHandler m_handler;
  void* m_context;
};
