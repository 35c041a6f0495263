// ZephPluginMSIServices: Windows Installer services of the plug-in family:
// properties, log messages and table rows of a running installation session
// (for custom actions), the newest installed product of an upgrade family,
// streams of a package's Binary table, and removal of a product through the
// installer program. `session` is the handle of a running installation
// session. Every installer handle is closed on every path.
#pragma once

#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginSystemExport.h"

// A product version: the first number stays 0, then major, minor and build.
struct HVVersion {
  int reserved = 0;
  int major = 0;
  int minor = 0;
  int build = 0;
};

class ZEPHPLUGINSYSTEM_API ZephPluginMSIServices {
 public:
  ZephPluginMSIServices() = delete;

  // False, and `value` untouched, for a null session, an empty name, or an
  // empty or missing property.
  static bool GetProperty(unsigned long session, const ZephPluginString& name, ZephPluginString& value);
  // Nothing for a null session or an empty name.
  static void SetProperty(unsigned long session, const ZephPluginString& name, const ZephPluginString& value);
  // Formats the text (C runtime wide formatting) and sends it unchanged to the
  // session's log as an information message; nothing for a null session or
  // format.
  static void Trace(unsigned long session, const wchar_t* format, ...);

  // The newest installed product of `upgradeCode` (highest major.minor.build,
  // the later one on a tie) in `productCode` and `version`, which are left
  // untouched when no product's version can be read. True once any related
  // product exists; false for an empty code or no related product.
  static bool IsProductInstalled(const ZephPluginString& upgradeCode, ZephPluginString& productCode,
                                 HVVersion& version);

  // Copies the data stream of the row `name` of the package's Binary table
  // into `outputFile` (created or truncated). False when the package, the
  // table, the row or the output file cannot be had, or the stream cannot be
  // read (no partial file is left then); `outputFile` is not touched unless
  // the row exists.
  static bool ExtractFromBinaryTable(const ZephPluginString& packagePath, const ZephPluginString& name,
                                     const ZephPluginString& outputFile);

  // Replaces the row of `table` matching every column = value pair of `where`
  // by the same row with the columns of `newValues` changed, inserted as a
  // temporary row, and commits. False when the row cannot be read whole, the
  // removal, the insertion or the commit fails; when the insertion fails after
  // the removal, the old row is put back as a temporary row.
  static bool ModifyRecord(unsigned long session, const ZephPluginString& table,
                           const ZephPluginStringMap& where, const ZephPluginStringMap& newValues);
  // Deletes the rows of `table` matching `where` and commits; false unless a
  // matching row could be read whole and the deletion and commit succeed.
  static bool RemoveRecord(unsigned long session, const ZephPluginString& table,
                           const ZephPluginStringMap& where);

  // Runs "msiexec.exe /X <productCode>" (with "/quiet" and the verb "runas"
  // when `quiet`, else the verb "open") and waits; true when the product is
  // gone afterwards. False for an empty code.
  static bool UninstallProduct(const ZephPluginString& productCode, bool quiet);

 private:
  // The column names of `table` in the session's database; true when there is
  // at least one. `names` is cleared first.
  static bool GetColumnNames(unsigned long session, const ZephPluginString& table,
                             ZephPluginStringList& names);
  // Fields 1, 2, ... of the first row of `table` matching `where`, up to the
  // first empty or missing field; true when at least one was read. `values` is
  // cleared first; an empty `where` matches nothing.
  static bool GetColumnValues(unsigned long session, const ZephPluginString& table,
                              const ZephPluginStringMap& where, ZephPluginStringList& values);
};
