// Export macro of the line-type stand-in of the visualization kernel.
#pragma once

#define QOR_LINETYPE_API __attribute__((visibility("default")))
