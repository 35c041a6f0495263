// ZephPluginSocket: process-wide start and end of Windows Sockets for the
// socket client and server. A process calls Startup before its first socket
// operation and Cleanup after its last, once each.
#pragma once

#include "ZephPluginSocketExport.h"

class ZEPHPLUGINSOCKET_API ZephPluginSocket {
 public:
  ZephPluginSocket() = delete;

  // Starts Windows Sockets 2.2; the outcome is not reported.
  static void Startup();
  static void Cleanup();
};
