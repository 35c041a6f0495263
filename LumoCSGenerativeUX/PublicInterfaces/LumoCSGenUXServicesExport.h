// Export macro of the generative-UX services library: it builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define LUMO_GENUX_SERVICES_API __attribute__((visibility("default")))
