// Export macro of the graphics optimizer program: it builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define VISUK7_OPTIMIZER_API __attribute__((visibility("default")))
