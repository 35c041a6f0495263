// Export macro of ZephPluginSystem. The same sources build the DLL (which
// exports exactly the classes below it) and the static library that the browser
// hosts compile in (ZEPHPLUGINSYSTEM_STATIC, no import or export).
#pragma once

#if defined(ZEPHPLUGINSYSTEM_STATIC)
#define ZEPHPLUGINSYSTEM_API
#elif defined(ZEPHPLUGINSYSTEM_BUILD)
#define ZEPHPLUGINSYSTEM_API __declspec(dllexport)
#else
#define ZEPHPLUGINSYSTEM_API __declspec(dllimport)
#endif
