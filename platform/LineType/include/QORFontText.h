// The text of a stroke font file read token by token, as the font cache
// loads it: the one grammar that both the loader and the line font writer
// follow, so the writer changes exactly the entry the loader would use.
//
// Tokens are separated by blanks, tabs, line breaks, vertical tabs and form
// feeds. An entry is the token "$", then the glyph index in hexadecimal
// digits, then decimal values (32-bit signed), and ends at a token closing
// with ";" (the index itself may close: "$ 0009;" is an empty glyph), at the
// next "$" or at the end of the text. A lone ";" between entries is allowed.
// Anything else does not read: a value outside an entry, a token with other
// characters (a NUL byte included), a number out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QORLineTypeExport.h"

struct QORFontEntry {
  int glyph = 0;
  // Bytes of the entry: from its "$" up to the end of its last token (the
  // closing ";" included when it has one).
  size_t begin = 0, end = 0;
  bool closed = false;
  std::vector<int32_t> values;
};

// Largest font file read (a full font of 256 glyphs of 2047 pairs is about
// 4 MiB of text).
constexpr size_t QORFontTextMaxSize = size_t{64} << 20;

// Entries of text in file order (a glyph may appear more than once: its first
// entry is the one in use). false, with the reason and where in error, when
// the text does not read; entries is then unspecified.
QOR_LINETYPE_API bool QORParseFontText(std::string_view text, std::vector<QORFontEntry>& entries,
                                       std::string* error = nullptr);
// Reads a whole font file into text. false when it is missing, is no plain
// file (a pipe, a device: never opened for reading), cannot be read or is
// larger than QORFontTextMaxSize (text then unspecified).
QOR_LINETYPE_API bool QORReadFontFile(const std::string& path, std::string& text);
