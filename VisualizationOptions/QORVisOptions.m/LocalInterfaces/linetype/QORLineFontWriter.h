// Writer of the line font "LINE.font": formats a glyph's entry and puts it
// into the font file in place of the glyph's old entry (or at the end), then
// reloads the font so viewers draw the new figure.
//
// The font file is read with the font cache's own grammar (QORFontText.h):
// only the bytes of the entry the cache uses for the glyph change, and a file
// the cache cannot read is refused and left as it is. The file is updated by
// the rule the settings files follow (QORFileUpdate.h): the new text goes to
// a file beside the font, synced, then renamed over it (or written in place
// for a hard-linked font), so the font file is never seen empty or
// half-written; a link is written through, a read-only font refused, owner
// and mode kept; writers of one font take turns, each reading the font as
// the previous one left it, so no glyph written by another is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QORTypes.h"

class QORVizDisplayContext;

class QORLineFontWriter {
 public:
  // Most pairs a glyph may hold.
  static constexpr int MaxPairs = 2047;
  // The font file does not read (ERROR_INVALID_DATA); nothing was written.
  static constexpr HRESULT E_UnreadableFont = static_cast<HRESULT>(0x8007000D);
  // The font file is read-only (E_ACCESSDENIED); it was left as it is.
  static constexpr HRESULT E_ReadOnlyFont = static_cast<HRESULT>(0x80070005);
  // Catalog of the errors the writer pushes on the error stack.
  static constexpr const char* ErrorCatalog = "QORLineFontWriter";

  // "$ 000X" or "$ 00XX" in upper-case hexadecimal; empty above 255.
  static std::string FormatHeader(uint16_t glyph);
  // The header, every value as "%3d " (18 values a line, the next line
  // opening with 7 blanks), then ";\n". pairs holds 2 values per pair. A
  // first value printed without a leading blank (above 99, below -9) is
  // parted from the header by one blank, so it never joins the index.
  static std::string FormatEntry(uint16_t glyph, const std::vector<int32_t>& pairs);
  // font with the glyph's entry in use replaced by entry (the line break
  // right after the old entry goes with it), or entry appended when the
  // glyph has none; every other byte is kept. E_UnreadableFont (result
  // untouched, reason in error) when font does not read; E_INVALIDARG for a
  // glyph above 255.
  static HRESULT ReplaceEntry(std::string_view font, uint16_t glyph, const std::string& entry,
                              std::string& result, std::string* error = nullptr);

  // Writes the glyph into the font file (the display context's when given,
  // else the user's copy, made from the shipped one when needed) and reloads
  // the font. A display context's font is loaded under the line font's name
  // from its own file, which is never moved or renamed: no other process
  // looking for a "LINE.font" beside it ever finds the context's font.
  // passOn tells whether the confirmation goes on to the panel's parent:
  // false only when no font file was found at all.
  // S_OK written; S_FALSE nothing to write (no glyph); E_INVALIDARG bad
  // glyph index or too many pairs; E_UnreadableFont the font file does not
  // read; E_ReadOnlyFont the font file is read-only; E_FAIL a file could not
  // be read or written, or the font would grow past what the font cache
  // reads (QORFontTextMaxSize). On every failure the font file is left as it
  // was and an error is pushed on the error stack with the code returned.
  static HRESULT Update(uint16_t glyph, const std::vector<int32_t>* pairs, QORVizDisplayContext* context,
                        bool& passOn);

 private:
  QORLineFontWriter() = delete;
};
