// Export macro of the inner services library: the library builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define VIS_INNER_SERVICES_API __attribute__((visibility("default")))
