// Export macro of ZephPluginSocket: the DLL exports exactly the classes below it.
#pragma once

#if defined(ZEPHPLUGINSOCKET_BUILD)
#define ZEPHPLUGINSOCKET_API __declspec(dllexport)
#else
#define ZEPHPLUGINSOCKET_API __declspec(dllimport)
#endif
