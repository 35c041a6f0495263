// Export macro of the command framework stand-in.
#pragma once

#define QOR_COMMAND_API __attribute__((visibility("default")))
