#include "QORMsgCatalog.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct Catalogs {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, QORUnicodeString> texts;
};

Catalogs& TheCatalogs() {
  static Catalogs catalogs;
  return catalogs;
}

}  // namespace

HRESULT QORMsgCatalog::SetMessage(const char* catalog, const char* key, const QORUnicodeString& text) {
  if (!catalog || !*catalog || !key || !*key) return E_INVALIDARG;
  Catalogs& c = TheCatalogs();
  std::lock_guard<std::mutex> lock(c.mutex);
  const bool replaced = !c.texts.insert_or_assign({catalog, key}, text).second;
  return replaced ? S_FALSE : S_OK;
}

QORUnicodeString QORMsgCatalog::BuildMessage(const char* catalog, const char* key,
                                             const QORUnicodeString& defaultText) {
  if (!catalog || !key) return defaultText;
  Catalogs& c = TheCatalogs();
  std::lock_guard<std::mutex> lock(c.mutex);
  const auto found = c.texts.find({catalog, key});
  return found == c.texts.end() ? defaultText : found->second;
}

void QORSysBftier(int code, const char* where, int argument) {
  std::fprintf(stderr, "QORSysBftier %d %s %d\n", code, where ? where : "", argument);
}
