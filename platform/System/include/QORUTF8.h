// Checks of text that arrives as bytes: settings files, script values and
// dialog entries are UTF-8, and what is stored must read back as it was.
#pragma once

#include <string_view>

#include "QORTypes.h"

// Whether text is well-formed UTF-8 (no overlong forms, surrogates, code
// points above U+10FFFF or cut sequences). QORUnicodeString keeps any bytes
// it is given; this is how a writer tells.
QOR_SYSTEM_API bool QORIsUTF8(std::string_view text);
