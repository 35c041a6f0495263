// Export macro of the authoring library: the library builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define ORRIN_AUTHORING_API __attribute__((visibility("default")))
