// Export macro of the viewer library stand-in.
#pragma once

#define QOR_VIEWER_API __attribute__((visibility("default")))
