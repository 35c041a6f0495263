// Export macro of the tessellated-representation stand-in.
#pragma once

#define QOR_TESS_API __attribute__((visibility("default")))
