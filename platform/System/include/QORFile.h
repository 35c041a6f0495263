// File access of the platform runtime: files are named by 32-bit handles and
// positioned with 32-bit offsets, so a file must stay below 4 GiB.
//
// Every function answers QORLibSuccess or QORLibError and leaves its
// out-parameters untouched on failure. A handle is valid from a successful
// QORFOpen to its QORFClose; calls on any other handle fail.
#pragma once

#include <cstdint>

#include "QORTypes.h"

enum QORLibStatus : int32_t { QORLibSuccess = 0, QORLibError = -1 };

// Where QORFSeek counts its offset from.
enum QORFOrigin : int32_t { QORFOriginBegin = 0, QORFOriginEnd = 2 };

// Opens path with an fopen mode text ("rb", "wb", ...) into handle.
QOR_SYSTEM_API QORLibStatus QORFOpen(const char* path, const char* mode, uint32_t* handle);
// Reads up to size bytes into buffer; count is the number read, below size
// only at the end of the file.
QOR_SYSTEM_API QORLibStatus QORFRead(uint32_t handle, void* buffer, uint32_t size, uint32_t* count);
// Writes size bytes; count is the number written.
QOR_SYSTEM_API QORLibStatus QORFWrite(uint32_t handle, const void* buffer, uint32_t size, uint32_t* count);
// Moves to origin plus offset.
QOR_SYSTEM_API QORLibStatus QORFSeek(uint32_t handle, uint32_t offset, QORFOrigin origin);
// The current position; fails when it does not fit 32 bits.
QOR_SYSTEM_API QORLibStatus QORFTell(uint32_t handle, uint32_t* position);
// Flushes and closes; fails when buffered data could not be written, and the
// handle is gone either way.
QOR_SYSTEM_API QORLibStatus QORFClose(uint32_t handle);
