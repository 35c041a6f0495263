// Export macro of the styled user interface stand-in.
#pragma once

#define QOR_STYLED_API __attribute__((visibility("default")))
