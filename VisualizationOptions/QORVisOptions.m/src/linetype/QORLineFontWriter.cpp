#include "linetype/QORLineFontWriter.h"

#include <cstring>
#include <memory>

#include "QOREnvironment.h"
#include "QORFileSystem.h"
#include "QORFont.h"
#include "QORLineTypeFileServices.h"
#include "QORLinetypeTable.h"
#include "QORVisualizationRepositories.h"
#include "QORVizDisplayContext.h"

namespace {

constexpr const char* kFontName = "LINE.font";
constexpr int kValuesPerLine = 18;
// fgets buffer: at most 98 characters of a line per read.
constexpr int kLineBuffer = 99;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool Exists(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  return f != nullptr;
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

HRESULT QORLineFontWriter::CopyReplacing(std::FILE* in, std::FILE* out, uint16_t glyph,
                                         const std::string& entry) {
  if (!in || !out) return E_POINTER;
  const std::string header = FormatHeader(glyph);
  if (header.empty()) return E_INVALIDARG;
  char line[kLineBuffer];
  bool replaced = false, skipping = false;
  char last = '\n';
  while (std::fgets(line, sizeof line, in)) {
    if (skipping) {
      if (std::strchr(line, ';')) skipping = false;
      continue;
    }
    if (!replaced && std::strstr(line, header.c_str())) {
      replaced = true;
      skipping = !std::strchr(line, ';');
      if (std::fputs(entry.c_str(), out) < 0) return E_FAIL;
      last = '\n';
      continue;
    }
    if (std::fputs(line, out) < 0) return E_FAIL;
    const size_t length = std::strlen(line);
    if (length > 0) last = line[length - 1];
  }
  if (std::ferror(in)) return E_FAIL;
  if (!replaced) {
    // A last line without its line break must not swallow the new header.
    if (last != '\n' && std::fputc('\n', out) == EOF) return E_FAIL;
    if (std::fputs(entry.c_str(), out) < 0) return E_FAIL;
  }
  return std::fflush(out) == 0 ? S_OK : E_FAIL;
}

HRESULT QORLineFontWriter::Update(uint16_t glyph, const std::vector<int32_t>* pairs,
                                  QORVizDisplayContext* context, bool& passOn) {
  passOn = true;
  if (!pairs) return S_FALSE;
  if (glyph > 255 || pairs->size() % 2 != 0 || pairs->size() / 2 > MaxPairs) return E_INVALIDARG;

  // Input, output and whether the output replaces a font file kept as backup.
  std::string input, output;
  bool backup = false;
  if (context) {
    std::string fileName, folder;
    context->GetLineTypeFontName(fileName, folder);
    output = QORMakePath(folder, fileName);
    backup = true;
  } else if (QORGetFilePathFromOfficialVariable("Stroke\\LINE.font", "QORUserSettingPath", output) == 0) {
    backup = true;
  } else if (QORGetFilePathFromOfficialVariable("Stroke\\LINE.font", "QORFontPath", input) == 0) {
    const char* userFolder = QORGetEnv("QORUserSettingPath");
    if (!userFolder || !*userFolder) return E_FAIL;
    const std::string stroke = QORMakePath(userFolder, "Stroke");
    if (QORCreateDirectory(stroke.c_str()) != QORLibSuccess) return E_FAIL;
    output = QORMakePath(stroke, kFontName);
  } else {
    passOn = false;
    return E_FAIL;
  }

  if (backup) {
    input = output + ".old";
    if (Exists(input)) QORDeleteFile(input.c_str());
    if (QORRenameFile(output.c_str(), input.c_str()) != 0) return E_FAIL;
  }
  // Puts the font file back as it was when anything below fails.
  auto restore = [&]() {
    if (backup) {
      QORDeleteFile(output.c_str());
      QORRenameFile(input.c_str(), output.c_str());
    } else {
      QORDeleteFile(output.c_str());
    }
  };

  HRESULT hr = S_OK;
  {
    File out(std::fopen(output.c_str(), "ab"));
    File in(std::fopen(input.c_str(), "rb"));
    if (!out || !in) {
      hr = E_FAIL;
    } else {
      hr = CopyReplacing(in.get(), out.get(), glyph, FormatEntry(glyph, *pairs));
      if (std::fclose(out.release()) != 0 && SUCCEEDED(hr)) hr = E_FAIL;
    }
  }
  if (FAILED(hr)) {
    restore();
    return hr;
  }
  if (backup) QORDeleteFile(input.c_str());

  QORFont::sUnloadFont(kFontName);
  if (!context) {
    QORFont::sChangeFontPath(kFontName, output.c_str());
    QORSetModifyLineFont();
    QORCommitLinetypeRepository();
    return S_OK;
  }
  std::string fileName, folder;
  context->GetLineTypeFontName(fileName, folder);
  const std::string linePath = QORMakePath(folder, kFontName);
  // The kernel loads the edited font under the line font's name; a real
  // "LINE.font" beside it must not be overwritten by that move.
  const bool move = fileName != kFontName && !Exists(linePath);
  if (move && QORRenameFile(output.c_str(), linePath.c_str()) == 0) {
    QORFont::sUnloadFont(kFontName);
    QORFont::sChangeFontPath(kFontName, linePath.c_str());
    QORFont::sGetFont(kFontName, -1, 1);
    QORRenameFile(linePath.c_str(), output.c_str());
  } else {
    QORFont::sUnloadFont(kFontName);
    QORFont::sChangeFontPath(kFontName, output.c_str());
    QORFont::sGetFont(kFontName, -1, 1);
  }
  QORVizDisplayContext::currentLineTypeFont = fileName;
  return S_OK;
}
