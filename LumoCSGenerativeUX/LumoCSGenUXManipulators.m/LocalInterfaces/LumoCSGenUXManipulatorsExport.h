// Export macro of the manipulators library: it builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define LUMO_GENUX_MANIPULATORS_API __attribute__((visibility("default")))
