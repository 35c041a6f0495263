// Export macro of the interactive-application framework stand-in.
#pragma once

#define QOR_APPFRAME_API __attribute__((visibility("default")))
