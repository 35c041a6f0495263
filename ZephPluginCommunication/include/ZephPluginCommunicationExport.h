// Export macro of ZephPluginCommunication: the DLL exports exactly the classes
// declared with it.
#pragma once

#if defined(ZEPHPLUGINCOMMUNICATION_BUILD)
#define ZEPHPLUGINCOMMUNICATION_API __declspec(dllexport)
#else
#define ZEPHPLUGINCOMMUNICATION_API __declspec(dllimport)
#endif
