// Folders, file removal and process end of the platform runtime.
#pragma once

#include "QORFile.h"
#include "QORTypes.h"

// Creates the folder and any missing parent; success when it exists already.
QOR_SYSTEM_API QORLibStatus QORCreateDirectory(const char* path);
// Removes a file (not a folder); error when there is none.
QOR_SYSTEM_API QORLibStatus QORDeleteFile(const char* path);
// Ends the process with code, flushing the standard streams.
[[noreturn]] QOR_SYSTEM_API void QORExit(int code);
