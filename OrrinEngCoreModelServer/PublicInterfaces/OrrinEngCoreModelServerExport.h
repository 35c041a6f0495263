// Export macro of the engineering core model library: the library builds with
// hidden visibility, so only what carries this macro is its interface.
#pragma once

#define ORRIN_ENG_API __attribute__((visibility("default")))
