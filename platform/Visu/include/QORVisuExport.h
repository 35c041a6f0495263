// Export macro of the visualization stand-in library.
#pragma once

#define QOR_VISU_API __attribute__((visibility("default")))
