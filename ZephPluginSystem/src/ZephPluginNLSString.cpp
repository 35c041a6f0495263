#include "ZephPluginNLSString.h"

#include <windows.h>

#include <cwchar>
#include <new>

#include "ZephPluginEnvironment.h"
#include "ZephPluginIOServices.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginUnique.h"

namespace {

constexpr unsigned kDefaultCodePage = 1252;
constexpr int kCatalogBuckets = 16;

struct Language {
  unsigned short id;
  const wchar_t* name;
  unsigned codePage;
};

// Searched in this order; the first row with the id wins.
constexpr Language kLanguages[] = {
    {0x0405, L"Czech", 1250},
    {0x0406, L"Danish", 1252},
    {0x0813, L"Dutch", 1252},
    {0x0413, L"Dutch", 1252},
    {0x1009, L"English", 1252},
    {0x0809, L"English", 1252},
    {0x0409, L"English", 1252},
    {0x040B, L"Finnish", 1252},
    {0x080C, L"French", 1252},
    {0x0C0C, L"French", 1252},
    {0x040C, L"French", 1252},
    {0x100C, L"French", 1252},
    {0x0C07, L"German", 1252},
    {0x0407, L"German", 1252},
    {0x0807, L"German", 1252},
    {0x040F, L"Icelandic", 1252},
    {0x0410, L"Italian", 1252},
    {0x0810, L"Italian", 1252},
    {0x0411, L"Japanese", 932},
    {0x0412, L"Korean", 949},
    {0x0414, L"Norwegian", 1252},
    {0x0415, L"Polish", 1250},
    {0x0816, L"Portuguese", 1252},
    {0x0419, L"Russian", 1251},
    {0x0804, L"Simplified_Chinese", 936},
    {0x040A, L"Spanish", 1252},
    {0x041D, L"Swedish", 1252},
    {0x0404, L"Traditional_Chinese", 950},
};
static_assert(sizeof kLanguages / sizeof kLanguages[0] == 28);

ZephPluginString FromCodePage(const char* bytes, int count, unsigned codePage) {
  if (count <= 0) return ZephPluginString();
  const int units = MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  if (units <= 0) return ZephPluginString();
  wchar_t* text = new (std::nothrow) wchar_t[units];
  if (!text) return ZephPluginString();
  MultiByteToWideChar(codePage, 0, bytes, count, text, units);
  ZephPluginString result(text, units);
  delete[] text;
  return result;
}

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// A catalog name is joined into a file path: it must stay a file name.
bool IsPlainFileName(const ZephPluginString& name) {
  if (name.IsEmpty() || name.Equals(L".") || name.Equals(L"..")) return false;
  const wchar_t* text = name.GetWideCharPtr();
  for (int i = 0; i < name.GetLength(); ++i) {
    if (text[i] < 0x20 || std::wcschr(L"\\/:*?\"<>|", text[i])) return false;
  }
  return true;
}

}  // namespace

ZephPluginNLSString ZephPluginNLSString::gblNLSManager;

ZephPluginNLSString::ZephPluginNLSString()
    : m_noLanguageFolder(true), m_codePage(kDefaultCodePage), m_catalogs(kCatalogBuckets) {
  unsigned id = LANGIDFROMLCID(GetThreadLocale());
  ZephPluginString value;
  unsigned fromEnvironment = 0;
  if (ZephPluginEnvironment::Get(L"VEXT_ZephPluginNLSString_LANGID", value) &&
      std::swscanf(value.GetWideCharPtr(), L"0x%04x", &fromEnvironment) == 1) {
    id = fromEnvironment;
  }
  for (const Language& language : kLanguages) {
    if (language.id == id) {
      m_language = language.name;
      m_codePage = language.codePage;
      m_noLanguageFolder = false;
      break;
    }
  }
  if (m_language.Equals(L"English")) m_noLanguageFolder = true;
}

ZephPluginNLSString::~ZephPluginNLSString() {
  ZephPluginString name;
  void* catalog = nullptr;
  int bucket = 0, position = 0;
  while (m_catalogs.GetNext(name, catalog, bucket, position))
    delete static_cast<ZephPluginStringMap*>(catalog);
}

void ZephPluginNLSString::AddNLSRootFolder(const ZephPluginString& folder) {
  gblNLSManager.AddNLSRootFolderEx(folder);
}

ZephPluginString ZephPluginNLSString::QueryNLS(const ZephPluginString& catalog, const ZephPluginString& key,
                                               const ZephPluginString& defaultText) {
  return gblNLSManager.QueryNLSEx(catalog, key, defaultText);
}

void ZephPluginNLSString::AddNLSRootFolderEx(const ZephPluginString& folder) {
  if (m_roots.Find(folder, false) < 0) m_roots.AddTail(folder);
}

ZephPluginString ZephPluginNLSString::QueryNLSEx(const ZephPluginString& catalog, const ZephPluginString& key,
                                                 const ZephPluginString& defaultText) {
  ZephPluginString result(defaultText);
  if (!IsPlainFileName(catalog)) return result;
  void* loaded = nullptr;
  if (!m_catalogs.Get(catalog, loaded)) {
    ZephPluginString path;
    bool found = false;
    if (!m_noLanguageFolder) {
      ZephPluginString relative(m_language);
      relative.Append(L"\\", 1);
      relative.Append(catalog);
      if (FindNLSFile(relative, path)) {
        ParseNLSFile(catalog, path, m_codePage);
        found = true;
      }
    }
    if (!found && FindNLSFile(catalog, path)) ParseNLSFile(catalog, path, kDefaultCodePage);
    m_catalogs.Get(catalog, loaded);
  }
  ZephPluginString text;
  if (loaded && static_cast<ZephPluginStringMap*>(loaded)->Get(key, text)) result = text;
  return result;
}

bool ZephPluginNLSString::FindNLSFile(const ZephPluginString& relativeName, ZephPluginString& path) const {
  bool found = false;
  for (int i = 0; i < m_roots.GetSize(); ++i) {
    ZephPluginString candidate(m_roots.GetAt(i));
    candidate.Append(L"\\", 1);
    candidate.Append(relativeName);
    candidate.Append(L".QORNls", -1);
    if (ZephPluginIOServices::IsFile(candidate)) {
      path = candidate;
      found = true;
    }
  }
  return found;
}

void ZephPluginNLSString::ParseNLSFile(const ZephPluginString& catalog, const ZephPluginString& path,
                                       unsigned codePage) {
  ZephPluginMemoryBuffer content;
  {
    ZephPluginUniqueFile file(_wfopen(path.GetWideCharPtr(), L"rb"));
    if (!file.valid()) return;
    unsigned char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
      content.Append(chunk, static_cast<unsigned>(n));
    }
  }
  const unsigned size = content.GetSize();
  if (size == 0) return;
  const char* text = reinterpret_cast<const char*>(content.GetData(false));

  auto* entries = new (std::nothrow) ZephPluginStringMap(kCatalogBuckets);
  if (!entries) return;
  unsigned at = 0;
  for (;;) {
    // White space and "//" comments before a key.
    while (at < size) {
      if (IsBlank(text[at])) {
        ++at;
      } else if (text[at] == '/' && at + 1 < size && text[at + 1] == '/') {
        while (at < size && text[at] != '\r' && text[at] != '\n') ++at;
      } else {
        break;
      }
    }
    if (at >= size) break;
    const unsigned keyStart = at;
    while (at < size && !IsBlank(text[at])) ++at;
    const unsigned keyEnd = at;
    // The text starts after the next double quote; anything before it, such
    // as "=", is ignored.
    while (at < size && text[at] != '"') ++at;
    if (at >= size) break;
    const unsigned textStart = ++at;
    // A backslash keeps the next character in the text (both stay as they
    // are), so \" does not end it.
    while (at < size && text[at] != '"') at += (text[at] == '\\' && at + 1 < size) ? 2 : 1;
    const unsigned textEnd = at < size ? at : size;
    entries->Put(FromCodePage(text + keyStart, static_cast<int>(keyEnd - keyStart), kDefaultCodePage),
                 FromCodePage(text + textStart, static_cast<int>(textEnd - textStart), codePage));
    if (at >= size) break;
    // On to the character after the next ";".
    while (at < size && text[at] != ';') ++at;
    if (at >= size) break;
    ++at;
  }
  void* previous = m_catalogs.Put(catalog, entries);
  delete static_cast<ZephPluginStringMap*>(previous);
}
