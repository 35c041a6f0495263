// Export macro of the Direct3D bridge library: the library builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define VIS_D3D_BRIDGE_ITF_API __attribute__((visibility("default")))
