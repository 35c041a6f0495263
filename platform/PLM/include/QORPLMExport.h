// Export macro of the PLM access library: it builds with hidden visibility,
// so only what carries this macro is its interface.
#pragma once

#define QOR_PLM_API __attribute__((visibility("default")))
