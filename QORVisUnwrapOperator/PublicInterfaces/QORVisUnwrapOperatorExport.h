// Export macro of the unwrapper library: the library builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define QOR_VIS_UNWRAP_API __attribute__((visibility("default")))
