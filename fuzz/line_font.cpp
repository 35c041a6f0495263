// The line font file as a user could leave it: read by the font cache, a
// glyph written by the line font writer, read again. A font that reads must
// keep every glyph the write did not touch and read the written one back; a
// font that does not read must be refused by the writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "QORFont.h"
#include "QORFontText.h"
#include "linetype/QORLineFontWriter.h"

namespace {

std::string folder;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "line_font: %s\n", what);
    std::abort();
  }
}

void WriteFile(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "cannot create the font file");
  if (!text.empty()) Check(std::fwrite(text.data(), 1, text.size(), f) == text.size(), "short write");
  std::fclose(f);
}

// Loads path under name afresh.
QORFont* Load(const char* name, const std::string& path) {
  QORFont::sUnloadFont(name);
  QORFont::sChangeFontPath(name, path.c_str());
  return QORFont::sGetFont(name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qor-fuzz-line-font-XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "no temporary folder");
  folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}

// Input: one byte of glyph index, one byte of pair count n, 2n signed bytes
// of values (wider by the marker 128 when the byte is -128), then the font.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (folder.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
  if (size < 2) return 0;
  const uint16_t glyph = data[0];
  const size_t pairs = data[1];
  if (size < 2 + 2 * pairs) return 0;
  std::vector<int32_t> values;
  for (size_t i = 0; i < 2 * pairs; ++i) {
    const auto v = static_cast<int8_t>(data[2 + i]);
    values.push_back(v == -128 ? 128 : v);
  }
  const std::string_view font(reinterpret_cast<const char*>(data) + 2 + 2 * pairs, size - 2 - 2 * pairs);

  const std::string before = folder + "/before.font", after = folder + "/after.font";
  WriteFile(before, font);
  QORFont* read = Load("Before.font", before);
  std::vector<QORFontEntry> entries;
  Check((read != nullptr) == QORParseFontText(font, entries), "the cache and the grammar disagree");
  if (read)
    for (const QORFontEntry& e : entries) (void)read->GetGlyphWidth(e.glyph);

  const std::string entry = QORLineFontWriter::FormatEntry(glyph, values);
  std::string written;
  const HRESULT hr = QORLineFontWriter::ReplaceEntry(font, glyph, entry, written);
  if (!read) {
    Check(hr == QORLineFontWriter::E_UnreadableFont, "a font that does not read was not refused");
    return 0;
  }
  Check(hr == S_OK, "a font that reads was refused");
  WriteFile(after, written);
  QORFont* reread = Load("After.font", after);
  Check(reread != nullptr, "the written font does not read");
  Check(reread->GetGlyph(glyph) == values, "the written glyph reads otherwise");
  std::vector<QORFontEntry> now;
  Check(QORParseFontText(written, now), "the written text does not parse");
  for (const QORFontEntry& e : entries)
    if (e.glyph != glyph) Check(read->GetGlyph(e.glyph) == reread->GetGlyph(e.glyph), "another glyph changed");
  for (const QORFontEntry& e : now)
    if (e.glyph != glyph) Check(read->HasGlyph(e.glyph), "a glyph appeared");
  // Only the replaced entry's bytes differ: what precedes it is kept.
  size_t kept = 0;
  for (const QORFontEntry& e : entries)
    if (e.glyph == glyph) {
      kept = e.begin;
      break;
    }
  if (kept) Check(written.compare(0, kept, font.substr(0, kept)) == 0, "bytes before the entry changed");
  return 0;
}
