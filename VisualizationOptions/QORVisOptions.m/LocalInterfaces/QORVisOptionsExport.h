// Export macro of QORVisOptions: only what the options dialog, the styled
// user interface and the script engine reach by name leaves the library.
#pragma once

#define QOR_VISOPTIONS_API __attribute__((visibility("default")))
