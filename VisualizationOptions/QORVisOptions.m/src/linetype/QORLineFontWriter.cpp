#include "linetype/QORLineFontWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "QOREnvironment.h"
#include "QORError.h"
#include "QORFileSystem.h"
#include "QORFileUpdate.h"
#include "QORFont.h"
#include "QORFontText.h"
#include "QORLineTypeFileServices.h"
#include "QORLinetypeTable.h"
#include "QORVisualizationRepositories.h"
#include "QORVizDisplayContext.h"

namespace {

constexpr const char* kFontName = "LINE.font";
constexpr size_t kValuesPerLine = 18;

HRESULT Report(HRESULT code, const char* msgId, const std::string& text) {
  QORError_var error;
  error.attach(new (std::nothrow) QORError(3, QORString(QORLineFontWriter::ErrorCatalog), QORString(msgId),
                                           QORUnicodeString(text)));
  if (error) QORError::PushError(code, error.get());
  return code;
}

// Updates the font file at path (QORFileUpdate.h: written through a link,
// read-only refused, owner and mode kept, one writer at a time) with the
// glyph's entry, read from the file as it is under the lock; a missing file
// is made from the shipped font when one is given, else refused.
HRESULT WriteGlyph(const std::string& path, const std::string* shipped, uint16_t glyph,
                   const std::string& entry) {
  const char* failed = nullptr;
  std::string parseWhy, why;
  const std::string* source = &path;
  auto update = [&](const std::string* current, std::string& text) -> HRESULT {
    std::string copy;
    if (!current) {
      if (shipped) source = shipped;
      if (!shipped || !QORReadFontFile(*shipped, copy)) {
        failed = "ReadFailed";
        return E_FAIL;
      }
      current = &copy;
    }
    const HRESULT hr = QORLineFontWriter::ReplaceEntry(*current, glyph, entry, text, &parseWhy);
    if (FAILED(hr)) {
      failed = "UnreadableFont";
    } else if (text.size() > QORFontTextMaxSize) {
      // A font the cache does not read would draw no glyph at all, and
      // every later write of it would fail.
      failed = "FontTooLarge";
      return QOR_E_FILE_TOO_LARGE;
    }
    return hr;
  };
  const HRESULT hr = QORUpdateFile(path, update, QORFontTextMaxSize, &why);
  if (SUCCEEDED(hr)) return S_OK;
  if (hr == QOR_E_READONLY_FILE)
    return Report(QORLineFontWriter::E_ReadOnlyFont, "ReadOnlyFont",
                  "The line font file " + path + " is read-only; it was left unchanged.");
  if (failed && std::strcmp(failed, "UnreadableFont") == 0)
    return Report(
        hr, "UnreadableFont",
        "The line font file " + *source + " does not read (" + parseWhy + "); it was left unchanged.");
  if (failed && std::strcmp(failed, "FontTooLarge") == 0)
    return Report(
        E_FAIL, "FontTooLarge",
        "The line font file " + path + " would grow past what the font cache reads; it was left unchanged.");
  if (failed || hr == QOR_E_FILE_TOO_LARGE)
    return Report(E_FAIL, "ReadFailed", "Cannot read the line font file " + *source + ".");
  return Report(E_FAIL, "WriteFailed", "Cannot write the line font file " + path + ": " + why);
}

// Whether entry reads back as exactly the glyph and its values.
bool ReadsBack(const std::string& entry, uint16_t glyph, const std::vector<int32_t>& pairs) {
  std::vector<QORFontEntry> entries;
  return QORParseFontText(entry, entries) && entries.size() == 1 && entries[0].glyph == glyph &&
         entries[0].closed && entries[0].values == pairs;
}

}  // namespace

std::string QORLineFontWriter::FormatHeader(uint16_t glyph) {
  if (glyph > 255) return {};
  char header[8];
  std::snprintf(header, sizeof header, glyph < 16 ? "$ 000%X" : "$ 00%X", static_cast<unsigned>(glyph));
  return header;
}

std::string QORLineFontWriter::FormatEntry(uint16_t glyph, const std::vector<int32_t>& pairs) {
  std::string entry = FormatHeader(glyph);
  char value[16];
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::snprintf(value, sizeof value, "%3d ", static_cast<int>(pairs[i]));
    if (i == 0 && value[0] != ' ') entry += ' ';
    entry += value;
    // A full line ends on its 18th value unless that value closes the entry.
    if ((i + 1) % kValuesPerLine == 0 && i + 1 < pairs.size()) {
      entry.back() = '\n';
      entry += "       ";
    }
  }
  entry += ";\n";
  return entry;
}

HRESULT QORLineFontWriter::ReplaceEntry(std::string_view font, uint16_t glyph, const std::string& entry,
                                        std::string& result, std::string* error) {
  if (glyph > 255) return E_INVALIDARG;
  std::vector<QORFontEntry> entries;
  if (!QORParseFontText(font, entries, error)) return E_UnreadableFont;
  for (const QORFontEntry& old : entries) {
    if (old.glyph != glyph) continue;
    size_t end = old.end;
    if (font.compare(end, 2, "\r\n") == 0)
      end += 2;
    else if (end < font.size() && font[end] == '\n')
      ++end;
    std::string out;
    out.reserve(font.size() - (end - old.begin) + entry.size());
    out.append(font.substr(0, old.begin)).append(entry).append(font.substr(end));
    result = std::move(out);
    return S_OK;
  }
  std::string out(font);
  // A last line without its line break must not swallow the new header.
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += entry;
  result = std::move(out);
  return S_OK;
}

HRESULT QORLineFontWriter::Update(uint16_t glyph, const std::vector<int32_t>* pairs,
                                  QORVizDisplayContext* context, bool& passOn) {
  passOn = true;
  if (!pairs) return S_FALSE;
  if (glyph > 255 || pairs->size() % 2 != 0 || pairs->size() / 2 > MaxPairs)
    return Report(E_INVALIDARG, "BadGlyph", "The glyph " + std::to_string(glyph) + " cannot be written.");
  const std::string entry = FormatEntry(glyph, *pairs);
  if (!ReadsBack(entry, glyph, *pairs))
    return Report(E_INVALIDARG, "BadGlyph", "The glyph " + std::to_string(glyph) + " cannot be written.");

  // Input, output and whether the output is a new copy of the shipped font.
  std::string input, output, fileName, folder;
  bool copy = false;
  if (context) {
    context->GetLineTypeFontName(fileName, folder);
    output = input = QORMakePath(folder, fileName);
  } else if (QORGetFilePathFromOfficialVariable("Stroke\\LINE.font", "QORUserSettingPath", output) == 0) {
    input = output;
  } else if (QORGetFilePathFromOfficialVariable("Stroke\\LINE.font", "QORFontPath", input) == 0) {
    const char* userFolder = QORGetEnv("QORUserSettingPath");
    if (!userFolder || !*userFolder)
      return Report(E_FAIL, "NoUserFolder", "QORUserSettingPath names no folder for the line font.");
    const std::string stroke = QORMakePath(userFolder, "Stroke");
    if (QORCreateDirectory(stroke.c_str()) != QORLibSuccess)
      return Report(E_FAIL, "WriteFailed", "Cannot create the folder " + stroke + ".");
    output = QORMakePath(stroke, kFontName);
    copy = true;
  } else {
    passOn = false;
    return Report(E_FAIL, "NoFont", "No line font file was found.");
  }

  RETURN_IF_FAILED(WriteGlyph(output, copy ? &input : nullptr, glyph, entry));

  QORFont::sUnloadFont(kFontName);
  if (!context) {
    QORFont::sChangeFontPath(kFontName, output.c_str());
    QORSetModifyLineFont();
    QORCommitLinetypeRepository();
    return S_OK;
  }
  // The kernel draws with the font of the line font's name: that name is
  // pointed at the context's file, which keeps its own name throughout.
  // Under "LINE.font", even for a moment, another process looking for the
  // user's line font in the same folder would take the context's font for it.
  QORFont::sChangeFontPath(kFontName, output.c_str());
  QORFont::sGetFont(kFontName, -1, 1);
  QORVizDisplayContext::currentLineTypeFont = fileName;
  return S_OK;
}
