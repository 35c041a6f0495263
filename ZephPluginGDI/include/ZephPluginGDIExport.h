// Export macro of ZephPluginGDI: the DLL exports exactly the classes below it.
#pragma once

#if defined(ZEPHPLUGINGDI_BUILD)
#define ZEPHPLUGINGDI_API __declspec(dllexport)
#else
#define ZEPHPLUGINGDI_API __declspec(dllimport)
#endif
