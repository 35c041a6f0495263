#include "ZephPluginSocket.h"

#include <winsock2.h>

void ZephPluginSocket::Startup() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

void ZephPluginSocket::Cleanup() { WSACleanup(); }
