// Export macro of the session command library: the library builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define ORRIN_SESSION_API __attribute__((visibility("default")))
