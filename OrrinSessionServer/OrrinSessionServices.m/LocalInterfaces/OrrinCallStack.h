// Call-stack text of the diagnostic and of contract failures.
#pragma once

#include "QORString.h"

// The frames of the calling thread from the caller of the reporting function
// outwards, one a line, each line ending with a line feed. The three innermost
// frames (the capture, this function and the reporting function that calls it)
// are left out; empty when nothing else remains. Never inlined, so that the
// frame count holds.
__attribute__((noinline)) QORUnicodeString OrrinCallStackText();
