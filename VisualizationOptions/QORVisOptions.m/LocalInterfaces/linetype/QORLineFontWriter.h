// Writer of the line font "LINE.font": formats a glyph's entry and puts it
// into the font file in place of the glyph's old entry (or at the end), then
// reloads the font so viewers draw the new figure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "QORTypes.h"

class QORVizDisplayContext;

class QORLineFontWriter {
 public:
  // Most pairs a glyph may hold.
  static constexpr int MaxPairs = 2047;

  // "$ 000X" or "$ 00XX" in upper-case hexadecimal; empty above 255.
  static std::string FormatHeader(uint16_t glyph);
  // The header, every value as "%3d " (18 values a line, the next line
  // opening with 7 blanks), then ";\n". pairs holds 2 values per pair.
  static std::string FormatEntry(uint16_t glyph, const std::vector<int32_t>& pairs);
  // Copies in to out line by line, the first entry whose header line holds
  // the glyph's header replaced by entry (entry appended when none does).
  // E_FAIL when reading or writing fails.
  static HRESULT CopyReplacing(std::FILE* in, std::FILE* out, uint16_t glyph, const std::string& entry);

  // Writes the glyph into the font file (the display context's when given,
  // else the user's copy, made from the shipped one when needed) and reloads
  // the font. passOn tells whether the confirmation goes on to the panel's
  // parent: false only when no font file was found at all.
  // S_OK written; S_FALSE nothing to write (no glyph); E_INVALIDARG bad
  // glyph index or too many pairs; E_FAIL a file could not be opened or
  // written (the font file is left as it was).
  static HRESULT Update(uint16_t glyph, const std::vector<int32_t>* pairs, QORVizDisplayContext* context,
                        bool& passOn);

 private:
  QORLineFontWriter() = delete;
};
