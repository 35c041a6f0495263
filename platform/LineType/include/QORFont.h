// The kernel's font cache, reduced to stroke fonts such as the line font
// "LINE.font": a font is read from its file at its first request and kept
// until unloaded. A font's file is the one set by sChangeFontPath, else
// "Stroke/<name>" under the official path variable "QORUserSettingPath",
// else under "QORFontPath".
//
// File format (QORFontText.h): entries of a header "$" and the glyph index in
// hexadecimal, then signed integer pairs (dx, dy) of pen moves, then ";". The
// pair (128, 0) marks that the next move is made with the pen up. A file that
// does not read as a whole gives no font.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QORLineTypeExport.h"

class QOR_LINETYPE_API QORFont {
 public:
  // The loaded font of that name (owned by the cache), loading it when
  // needed; null when its file cannot be found or read. size and load are
  // the kernel's (-1, 1: default size, load now) and are not used here.
  static QORFont* sGetFont(const char* name, int size = -1, int load = 1);
  // Drops the font from the cache (its next request reads the file again).
  static void sUnloadFont(const char* name);
  // The file the font is read from from now on (not reloaded).
  static void sChangeFontPath(const char* name, const char* path);
  // Times a font of that name was read from its file (test hook).
  static int GetLoadCountForTest(const char* name);
  // Test hook: called with the font's name and file just before a font is
  // read from its file; null (the default) calls nothing.
  using LoadHook = std::function<void(const char* name, const std::string& path)>;
  static void SetLoadHookForTest(LoadHook hook);

  const std::string& GetPath() const { return path_; }
  bool HasGlyph(int glyph) const { return glyphs_.count(glyph) != 0; }
  // The glyph's pairs, two values each; empty for a glyph not defined.
  const std::vector<int32_t>& GetGlyph(int glyph) const;
  // The farthest x the pen reaches in the glyph (0 for none; capped at the
  // largest int).
  int GetGlyphWidth(int glyph) const;

 private:
  friend class QORFontLoader;
  QORFont() = default;
  std::string path_;
  std::map<int, std::vector<int32_t>> glyphs_;
};
