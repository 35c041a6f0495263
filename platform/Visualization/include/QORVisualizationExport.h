// Export macro of the visualization kernel stand-in.
#pragma once

#define QOR_VIS_API __attribute__((visibility("default")))
