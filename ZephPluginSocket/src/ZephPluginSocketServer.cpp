#include "ZephPluginSocketServer.h"

#include <ws2tcpip.h>

#include <new>

namespace {
constexpr DWORD kAcceptPauseMs = 500;
constexpr int kBacklog = 10;
}  // namespace

ZephPluginSocketServer::ZephPluginSocketServer()
    : ZephPluginThread(ZephPluginString()),
      m_port(-1),
      m_listenSocket(INVALID_SOCKET),
      m_shutdownRequested(0),
      m_handler(nullptr),
      m_context(nullptr) {}

ZephPluginSocketServer::~ZephPluginSocketServer() {
  if (m_listenSocket != INVALID_SOCKET) {
    shutdown(m_listenSocket, SD_BOTH);
    closesocket(m_listenSocket);
    m_listenSocket = INVALID_SOCKET;
  }
  m_handler = nullptr;
  m_context = nullptr;
}

int ZephPluginSocketServer::Start(ConnectionHandler handler, void* context, unsigned short port, bool scan) {
  m_handler = handler;
  m_context = context;
  return Start(port, scan);
}

int ZephPluginSocketServer::Start(unsigned short port, bool scan) {
  if (m_listenSocket != INVALID_SOCKET) return -1;
  m_listenSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (m_listenSocket == INVALID_SOCKET) return -1;

  const int last = scan ? 65535 : port;
  int bound = -1;
  for (int candidate = port; candidate <= last; ++candidate) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<unsigned short>(candidate));
    if (bind(m_listenSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
      bound = candidate;
      break;
    }
  }
  if (bound < 0) return -1;
  if (bound == 0) {
    sockaddr_in local{};
    int length = sizeof local;
    if (getsockname(m_listenSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
    bound = ntohs(local.sin_port);
  }
  // A port nobody listens on is no success.
  if (listen(m_listenSocket, kBacklog) != 0) return -1;
  u_long nonBlocking = 1;
  ioctlsocket(m_listenSocket, FIONBIO, &nonBlocking);
  m_port = bound;
  ZephPluginThread::Start();
  return bound;
}

void ZephPluginSocketServer::RequestShutdown() { m_shutdownRequested = 1; }

void ZephPluginSocketServer::OnClientConnected(ZephPluginSocketClient* client, const char* address,
                                               int port) {
  if (m_handler) m_handler(m_context, client, address, port);
}

ZephPluginSocketClient* ZephPluginSocketServer::CreateSocketClient(SOCKET socket) {
  return new (std::nothrow) ZephPluginSocketClient(socket);
}

void ZephPluginSocketServer::Run() {
  while (!m_shutdownRequested) {
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET accepted = accept(m_listenSocket, reinterpret_cast<sockaddr*>(&peer), &length);
    if (accepted == INVALID_SOCKET) {
      Sleep(kAcceptPauseMs);
      continue;
    }
    // An accepted socket inherits the listening socket's non-blocking mode.
    u_long blocking = 0;
    ioctlsocket(accepted, FIONBIO, &blocking);
    ZephPluginSocketClient* client = CreateSocketClient(accepted);
    if (!client) {
      closesocket(accepted);  // nobody else owns it
      continue;
    }
    char address[INET_ADDRSTRLEN] = {};
    const char* dotted = inet_ntoa(peer.sin_addr);
    if (dotted) lstrcpynA(address, dotted, sizeof address);
    OnClientConnected(client, address, ntohs(peer.sin_port));
    client->Release();
  }
}
