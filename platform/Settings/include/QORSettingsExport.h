// Export macro of the setting infrastructure stand-in.
#pragma once

#define QOR_SETTINGS_API __attribute__((visibility("default")))
