#include "QORFont.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "QORFontText.h"
#include "QORLineTypeFileServices.h"

namespace {

struct Cache {
  std::map<std::string, std::unique_ptr<QORFont>> fonts;
  std::map<std::string, std::string> paths;
  std::map<std::string, int> loads;
  QORFont::LoadHook loadHook;
};

Cache& TheCache() {
  static auto* cache = new Cache;
  return *cache;
}

}  // namespace

// Parsing lives here so the class keeps its fields private.
class QORFontLoader {
 public:
  static QORFont* Load(const std::string& path) {
    std::string text;
    std::vector<QORFontEntry> entries;
    if (!QORReadFontFile(path, text) || !QORParseFontText(text, entries)) return nullptr;
    std::unique_ptr<QORFont> font(new QORFont);
    font->path_ = path;
    // The first entry of a glyph is the one in use, as the writer replaces it.
    for (QORFontEntry& entry : entries) font->glyphs_.try_emplace(entry.glyph, std::move(entry.values));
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
  if (cache.loadHook) cache.loadHook(name, path);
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

void QORFont::SetLoadHookForTest(LoadHook hook) { TheCache().loadHook = std::move(hook); }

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
  // Wide enough that no file of 32-bit values can overflow it.
  int64_t x = 0, widest = 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == 128 && pairs[i + 1] == 0) continue;  // pen-up marker, no move
    x += pairs[i];
    widest = std::max(widest, x);
  }
  return static_cast<int>(std::min<int64_t>(widest, std::numeric_limits<int>::max()));
}
