// Message catalogs: texts by catalog name and key. A library enters its
// catalogs' texts (as loaded from its resources) and callers build messages
// from them, falling back on a default text.
#pragma once

#include "QORString.h"
#include "QORTypes.h"

class QOR_SYSTEM_API QORMsgCatalog {
 public:
  // Enters text under catalog and key; S_FALSE when it replaced a text.
  // E_INVALIDARG for an empty catalog or key.
  static HRESULT SetMessage(const char* catalog, const char* key, const QORUnicodeString& text);
  // The text of key in catalog, or defaultText when there is none.
  static QORUnicodeString BuildMessage(const char* catalog, const char* key,
                                       const QORUnicodeString& defaultText);

 private:
  QORMsgCatalog() = delete;
};

// Reports an internal failure of a framework routine (a code, the routine's
// name and an argument) on the standard error stream.
QOR_SYSTEM_API void QORSysBftier(int code, const char* where, int argument);
