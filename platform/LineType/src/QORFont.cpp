#include "QORFont.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "QORLineTypeFileServices.h"

namespace {

struct Cache {
  std::map<std::string, std::unique_ptr<QORFont>> fonts;
  std::map<std::string, std::string> paths;
  std::map<std::string, int> loads;
};

Cache& TheCache() {
  static auto* cache = new Cache;
  return *cache;
}

bool ParseInt(const std::string& token, int base, long& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtol(token.c_str(), &end, base);
  return end && *end == '\0';
}

}  // namespace

// Parsing lives here so the class keeps its fields private.
class QORFontLoader {
 public:
  static QORFont* Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::unique_ptr<QORFont> font(new QORFont);
    font->path_ = path;
    std::string token;
    std::vector<int32_t>* glyph = nullptr;
    while (in >> token) {
      if (token == "$") {
        std::string index;
        long value = 0;
        if (!(in >> index)) return nullptr;
        const bool empty = index.back() == ';';  // a glyph without moves
        if (empty) index.pop_back();
        if (!ParseInt(index, 16, value)) return nullptr;
        glyph = &font->glyphs_[static_cast<int>(value)];
        glyph->clear();
        if (empty) glyph = nullptr;
        continue;
      }
      const bool ends = token.back() == ';';
      if (ends) token.pop_back();
      long value = 0;
      if (!token.empty()) {
        if (!glyph || !ParseInt(token, 10, value)) return nullptr;
        glyph->push_back(static_cast<int32_t>(value));
      }
      if (ends) glyph = nullptr;
    }
    return font.release();
  }
};

QORFont* QORFont::sGetFont(const char* name, int, int) {
  if (!name) return nullptr;
  Cache& cache = TheCache();
  const auto it = cache.fonts.find(name);
  if (it != cache.fonts.end()) return it->second.get();
  std::string path;
  const auto set = cache.paths.find(name);
  if (set != cache.paths.end()) {
    path = set->second;
  } else {
    const std::string relative = std::string("Stroke\\") + name;
    if (QORGetFilePathFromOfficialVariable(relative.c_str(), "QORUserSettingPath", path) != 0 &&
        QORGetFilePathFromOfficialVariable(relative.c_str(), "QORFontPath", path) != 0)
      return nullptr;
  }
  QORFont* font = QORFontLoader::Load(path);
  if (!font) return nullptr;
  ++cache.loads[name];
  cache.fonts[name].reset(font);
  return font;
}

void QORFont::sUnloadFont(const char* name) {
  if (name) TheCache().fonts.erase(name);
}

void QORFont::sChangeFontPath(const char* name, const char* path) {
  if (name && path) TheCache().paths[name] = path;
}

int QORFont::GetLoadCountForTest(const char* name) {
  const auto& loads = TheCache().loads;
  const auto it = loads.find(name ? name : "");
  return it == loads.end() ? 0 : it->second;
}

const std::vector<int32_t>& QORFont::GetGlyph(int glyph) const {
  static const std::vector<int32_t> none;
  const auto it = glyphs_.find(glyph);
  return it == glyphs_.end() ? none : it->second;
}

int QORFont::GetGlyphWidth(int glyph) const {
  const std::vector<int32_t>& pairs = GetGlyph(glyph);
  int x = 0, widest = 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == 128 && pairs[i + 1] == 0) continue;  // pen-up marker, no move
    x += pairs[i];
    widest = std::max(widest, x);
  }
  return widest;
}
