// ZephVordaPluginIds: the identifiers of the Vorda viewer plug-ins. Both
// browser hosts use the control's class id (its "EnableFullPage" list names
// the full-page extensions) and the viewer's class id (the viewer's COM local
// server registration holds its command line).
#pragma once

#include <guiddef.h>

namespace zephvorda {

// ZephVordaPluginInstance, the ActiveX control.
inline constexpr CLSID kCLSID_ZephVordaPluginInstance = {
    0x2de9095c, 0x77c6, 0x469f, {0xb0, 0xbf, 0x34, 0x93, 0xbe, 0x1d, 0xcd, 0xf5}};
// The application id of the control's library.
inline constexpr GUID kAPPID_ZephVordaPlugin = {
    0xafb76864, 0xd749, 0x4a83, {0x8b, 0x28, 0xe1, 0x28, 0xd0, 0x6b, 0xba, 0xae}};
// ZephVordaPluginLib.
inline constexpr GUID kLIBID_ZephVordaPluginLib = {
    0x7fb65248, 0x5763, 0x41c6, {0xa5, 0x42, 0x85, 0x6d, 0xd9, 0xaa, 0xc4, 0x61}};
// ZephVordaPluginInterface, the control's dual interface.
inline constexpr IID kIID_ZephVordaPluginInterface = {
    0x1edec51e, 0x4019, 0x4f3f, {0x85, 0x39, 0x71, 0x48, 0x34, 0x2a, 0x81, 0x5f}};
// ZephPluginInstanceMSEvents, the control's event interface.
inline constexpr IID kIID_ZephPluginInstanceMSEvents = {
    0xa7610999, 0x5225, 0x405d, {0x9f, 0xbb, 0xa7, 0x54, 0x5d, 0x1d, 0x05, 0xe7}};
// The outside 3D viewer program, a COM local server.
inline constexpr CLSID kCLSID_VordaViewer = {
    0x5d617d07, 0x3d6d, 0x48e2, {0x87, 0xe6, 0x80, 0xfe, 0xbf, 0x96, 0x26, 0x4e}};

}  // namespace zephvorda
