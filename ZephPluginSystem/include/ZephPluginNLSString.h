// ZephPluginNLSString: message catalogs in ".QORNls" files under a list of
// root folders, looked up by catalog and key in the user's language with a
// built-in default text. One process-wide manager, built when the library
// loads; it has no lock: use it from one thread.
#pragma once

#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginStringMapV.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginNLSString {
 public:
  // Appends a root folder unless the same string is already listed. Catalogs
  // already loaded are not read again.
  static void AddNLSRootFolder(const ZephPluginString& folder);
  // The text of `key` in `catalog`, or `defaultText` when either is missing.
  // A catalog name must be a plain file name (no folder parts).
  static ZephPluginString QueryNLS(const ZephPluginString& catalog, const ZephPluginString& key,
                                   const ZephPluginString& defaultText);

  ZephPluginNLSString(const ZephPluginNLSString&) = delete;
  ZephPluginNLSString& operator=(const ZephPluginNLSString&) = delete;

 private:
  // Language from the thread locale or "VEXT_ZephPluginNLSString_LANGID".
  ZephPluginNLSString();
  ~ZephPluginNLSString();

  void AddNLSRootFolderEx(const ZephPluginString& folder);
  ZephPluginString QueryNLSEx(const ZephPluginString& catalog, const ZephPluginString& key,
                              const ZephPluginString& defaultText);
  // root + "\" + relativeName + ".QORNls" for every root; the last root that
  // has the file wins.
  bool FindNLSFile(const ZephPluginString& relativeName, ZephPluginString& path) const;
  // Reads the file as 8-bit text in `codePage` and records its entries under
  // the catalog name; a missing or empty file records nothing.
  void ParseNLSFile(const ZephPluginString& catalog, const ZephPluginString& path, unsigned codePage);

  bool m_noLanguageFolder;
  ZephPluginString m_language;
  unsigned m_codePage;
  ZephPluginStringList m_roots;
  ZephPluginStringMapV m_catalogs;  // catalog name -> ZephPluginStringMap*

  static ZephPluginNLSString gblNLSManager;
};
