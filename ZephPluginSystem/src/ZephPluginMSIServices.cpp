#include "ZephPluginMSIServices.h"

#include <msi.h>
#include <msiquery.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "ZephPluginProcess.h"
#include "ZephPluginUnique.h"

namespace {

constexpr DWORD kStreamChunk = 1024;

struct ZephPluginMsiTraits {
  using Type = MSIHANDLE;
  static Type Invalid() { return 0; }
  static bool IsValid(Type h) { return h != 0; }
  static void Free(Type h) { MsiCloseHandle(h); }
};
using UniqueMsi = ZephPluginUnique<ZephPluginMsiTraits>;

// Reads a text through one of the installer's "size, then text" calls.
template <typename Read>
bool ReadText(Read read, std::wstring& out) {
  DWORD size = 0;
  wchar_t probe[1] = {L'\0'};
  const UINT first = read(probe, &size);
  if (first == ERROR_SUCCESS) {
    out.clear();
    return true;
  }
  if (first != ERROR_MORE_DATA) return false;
  std::wstring text(size + 1, L'\0');
  DWORD length = size + 1;
  if (read(text.data(), &length) != ERROR_SUCCESS) return false;
  text.resize(length);
  out = std::move(text);
  return true;
}

bool RecordText(MSIHANDLE record, unsigned field, std::wstring& out) {
  return ReadText(
      [&](wchar_t* buffer, DWORD* size) { return MsiRecordGetStringW(record, field, buffer, size); }, out);
}

bool ProductVersion(const wchar_t* product, std::wstring& out) {
  return ReadText(
      [&](wchar_t* buffer, DWORD* size) {
        return MsiGetProductInfoW(product, INSTALLPROPERTY_VERSIONSTRING, buffer, size);
      },
      out);
}

// A table or column name as a quoted identifier; false for a name that cannot
// be quoted (empty, or holding the quote itself).
bool AppendIdentifier(std::wstring& query, const ZephPluginString& name) {
  if (name.IsEmpty() || std::wcschr(name.GetWideCharPtr(), L'`')) return false;
  query += L'`';
  query.append(name.GetWideCharPtr(), static_cast<size_t>(name.GetLength()));
  query += L'`';
  return true;
}

// " WHERE `t`.`c1` = ? AND ..." for the keys of `where`, and the record of
// their values in the same order. False for an empty `where` or a name that
// cannot be quoted.
bool BuildCondition(const ZephPluginString& table, const ZephPluginStringMap& where, std::wstring& query,
                    UniqueMsi& parameters) {
  const int count = where.GetSize();
  if (count <= 0) return false;
  UniqueMsi record(MsiCreateRecord(static_cast<UINT>(count)));
  if (!record.valid()) return false;
  query += L" WHERE ";
  ZephPluginString key, value;
  int bucket = 0, position = 0, field = 0;
  while (where.GetNext(key, value, bucket, position)) {
    if (field > 0) query += L" AND ";
    if (!AppendIdentifier(query, table)) return false;
    query += L'.';
    if (!AppendIdentifier(query, key)) return false;
    query += L" = ?";
    ++field;
    if (MsiRecordSetStringW(record.get(), static_cast<UINT>(field), value.GetWideCharPtr()) !=
        ERROR_SUCCESS) {
      return false;
    }
  }
  parameters = std::move(record);
  return true;
}

// Opens and executes a view; 0 on failure.
MSIHANDLE ExecuteView(MSIHANDLE database, const std::wstring& query, MSIHANDLE parameters) {
  UniqueMsi view;
  if (MsiDatabaseOpenViewW(database, query.c_str(), view.put()) != ERROR_SUCCESS) return 0;
  if (MsiViewExecute(view.get(), parameters) != ERROR_SUCCESS) return 0;
  return view.release();
}

// Inserts `values` (one per column) as a temporary row of `table`.
bool InsertTemporary(MSIHANDLE database, const ZephPluginString& table, const ZephPluginStringList& values) {
  std::wstring query = L"SELECT * FROM ";
  if (!AppendIdentifier(query, table)) return false;
  UniqueMsi record(MsiCreateRecord(static_cast<UINT>(values.GetSize())));
  if (!record.valid()) return false;
  for (int i = 0; i < values.GetSize(); ++i) {
    if (MsiRecordSetStringW(record.get(), static_cast<UINT>(i + 1), values.GetAt(i).GetWideCharPtr()) !=
        ERROR_SUCCESS) {
      return false;
    }
  }
  UniqueMsi view(ExecuteView(database, query, 0));
  if (!view.valid()) return false;
  const bool inserted = MsiViewModify(view.get(), MSIMODIFY_INSERT_TEMPORARY, record.get()) == ERROR_SUCCESS;
  MsiViewClose(view.get());
  return inserted;
}

}  // namespace

bool ZephPluginMSIServices::GetProperty(unsigned long session, const ZephPluginString& name,
                                        ZephPluginString& value) {
  if (!session || name.IsEmpty()) return false;
  std::wstring text;
  if (!ReadText([&](wchar_t* buffer,
                    DWORD* size) { return MsiGetPropertyW(session, name.GetWideCharPtr(), buffer, size); },
                text) ||
      text.empty()) {
    return false;
  }
  value.Assign(text.c_str(), static_cast<int>(text.size()));
  return true;
}

void ZephPluginMSIServices::SetProperty(unsigned long session, const ZephPluginString& name,
                                        const ZephPluginString& value) {
  if (!session || name.IsEmpty()) return;
  MsiSetPropertyW(session, name.GetWideCharPtr(), value.GetWideCharPtr());
}

void ZephPluginMSIServices::Trace(unsigned long session, const wchar_t* format, ...) {
  if (!session || !format) return;
  va_list args;
  va_start(args, format);
  va_list counting;
  va_copy(counting, args);
  const int length = _vscwprintf(format, counting);
  va_end(counting);
  if (length < 0) {
    va_end(args);
    return;
  }
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int written = _vsnwprintf(text.data(), text.size(), format, args);
  va_end(args);
  if (written < 0) return;
  text.resize(static_cast<size_t>(written));
  // The text goes in field 1 under the template "[1]": as the template itself
  // its brackets would be read as property references.
  UniqueMsi record(MsiCreateRecord(1));
  if (!record.valid()) return;
  if (MsiRecordSetStringW(record.get(), 0, L"[1]") != ERROR_SUCCESS ||
      MsiRecordSetStringW(record.get(), 1, text.c_str()) != ERROR_SUCCESS) {
    return;
  }
  MsiProcessMessage(session, INSTALLMESSAGE_INFO, record.get());
}

bool ZephPluginMSIServices::IsProductInstalled(const ZephPluginString& upgradeCode,
                                               ZephPluginString& productCode, HVVersion& version) {
  if (upgradeCode.IsEmpty()) return false;
  unsigned bestMajor = 0, bestMinor = 0, bestBuild = 0;
  DWORD index = 0;
  for (;; ++index) {
    wchar_t product[39] = {};
    if (MsiEnumRelatedProductsW(upgradeCode.GetWideCharPtr(), 0, index, product) != ERROR_SUCCESS) break;
    std::wstring text;
    if (!ProductVersion(product, text)) continue;
    int major = 0, minor = 0, build = 0;
    if (std::swscanf(text.c_str(), L"%d.%d.%d", &major, &minor, &build) != 3) continue;
    const unsigned m = static_cast<unsigned>(major), n = static_cast<unsigned>(minor),
                   b = static_cast<unsigned>(build);
    const bool atLeast = m != bestMajor ? m > bestMajor : n != bestMinor ? n > bestMinor : b >= bestBuild;
    if (!atLeast) continue;
    bestMajor = m;
    bestMinor = n;
    bestBuild = b;
    version.reserved = 0;
    version.major = major;
    version.minor = minor;
    version.build = build;
    productCode = product;
  }
  return index > 0;
}

bool ZephPluginMSIServices::ExtractFromBinaryTable(const ZephPluginString& packagePath,
                                                   const ZephPluginString& name,
                                                   const ZephPluginString& outputFile) {
  if (packagePath.IsEmpty() || outputFile.IsEmpty()) return false;
  UniqueMsi database;
  if (MsiOpenDatabaseW(packagePath.GetWideCharPtr(), MSIDBOPEN_READONLY, database.put()) != ERROR_SUCCESS) {
    return false;
  }
  UniqueMsi parameters(MsiCreateRecord(1));
  if (!parameters.valid() ||
      MsiRecordSetStringW(parameters.get(), 1, name.GetWideCharPtr()) != ERROR_SUCCESS) {
    return false;
  }
  UniqueMsi view(ExecuteView(database.get(), L"SELECT * FROM `Binary` WHERE `Name` = ?", parameters.get()));
  if (!view.valid()) return false;
  UniqueMsi row;
  const bool fetched = MsiViewFetch(view.get(), row.put()) == ERROR_SUCCESS;
  MsiViewClose(view.get());
  if (!fetched) return false;

  ZephPluginUniqueFile file(_wfopen(outputFile.GetWideCharPtr(), L"wb"));
  if (!file.valid()) return false;
  bool ok = true;
  char chunk[kStreamChunk];
  for (;;) {
    DWORD size = kStreamChunk;
    if (MsiRecordReadStream(row.get(), 2, chunk, &size) != ERROR_SUCCESS) {
      ok = false;
      break;
    }
    if (size == 0) break;
    if (std::fwrite(chunk, 1, size, file.get()) != size) {
      ok = false;
      break;
    }
  }
  if (std::fclose(file.release()) != 0) ok = false;
  if (!ok) _wremove(outputFile.GetWideCharPtr());
  return ok;
}

bool ZephPluginMSIServices::GetColumnNames(unsigned long session, const ZephPluginString& table,
                                           ZephPluginStringList& names) {
  names.Clear();
  UniqueMsi database(MsiGetActiveDatabase(session));
  if (!database.valid()) return false;
  std::wstring query = L"SELECT * FROM ";
  if (!AppendIdentifier(query, table)) return false;
  UniqueMsi view(ExecuteView(database.get(), query, 0));
  if (!view.valid()) return false;
  UniqueMsi info;
  const bool described = MsiViewGetColumnInfo(view.get(), MSICOLINFO_NAMES, info.put()) == ERROR_SUCCESS;
  MsiViewClose(view.get());
  if (!described) return false;
  const UINT count = MsiRecordGetFieldCount(info.get());
  if (count == static_cast<UINT>(-1)) return false;
  for (UINT field = 1; field <= count; ++field) {
    std::wstring name;
    if (RecordText(info.get(), field, name) && !name.empty()) {
      names.AddTail(ZephPluginString(name.c_str(), static_cast<int>(name.size())));
    }
  }
  return names.GetSize() > 0;
}

bool ZephPluginMSIServices::GetColumnValues(unsigned long session, const ZephPluginString& table,
                                            const ZephPluginStringMap& where, ZephPluginStringList& values) {
  values.Clear();
  UniqueMsi database(MsiGetActiveDatabase(session));
  if (!database.valid()) return false;
  std::wstring query = L"SELECT * FROM ";
  UniqueMsi parameters;
  if (!AppendIdentifier(query, table) || !BuildCondition(table, where, query, parameters)) return false;
  UniqueMsi view(ExecuteView(database.get(), query, parameters.get()));
  if (!view.valid()) return false;
  UniqueMsi row;
  const bool fetched = MsiViewFetch(view.get(), row.put()) == ERROR_SUCCESS;
  MsiViewClose(view.get());
  if (!fetched) return false;
  const UINT count = MsiRecordGetFieldCount(row.get());
  for (UINT field = 1; field <= count && count != static_cast<UINT>(-1); ++field) {
    std::wstring text;
    if (!RecordText(row.get(), field, text) || text.empty()) break;
    values.AddTail(ZephPluginString(text.c_str(), static_cast<int>(text.size())));
  }
  return values.GetSize() > 0;
}

bool ZephPluginMSIServices::RemoveRecord(unsigned long session, const ZephPluginString& table,
                                         const ZephPluginStringMap& where) {
  ZephPluginStringList names, values;
  if (!GetColumnNames(session, table, names) || !GetColumnValues(session, table, where, values) ||
      names.GetSize() != values.GetSize()) {
    return false;
  }
  UniqueMsi database(MsiGetActiveDatabase(session));
  if (!database.valid()) return false;
  std::wstring query = L"DELETE FROM ";
  UniqueMsi parameters;
  if (!AppendIdentifier(query, table) || !BuildCondition(table, where, query, parameters)) return false;
  UniqueMsi view(ExecuteView(database.get(), query, parameters.get()));
  if (!view.valid()) return false;
  MsiViewClose(view.get());
  return MsiDatabaseCommit(database.get()) == ERROR_SUCCESS;
}

bool ZephPluginMSIServices::ModifyRecord(unsigned long session, const ZephPluginString& table,
                                         const ZephPluginStringMap& where,
                                         const ZephPluginStringMap& newValues) {
  ZephPluginStringList names, oldValues;
  if (!GetColumnNames(session, table, names) || !GetColumnValues(session, table, where, oldValues) ||
      names.GetSize() != oldValues.GetSize()) {
    return false;
  }
  ZephPluginStringList row;
  for (int i = 0; i < names.GetSize(); ++i) {
    ZephPluginString value;
    if (!newValues.Get(names.GetAt(i), value)) value = oldValues.GetAt(i);
    row.AddTail(value);
  }
  UniqueMsi database(MsiGetActiveDatabase(session));
  if (!database.valid()) return false;
  if (!RemoveRecord(session, table, where)) return false;
  if (!InsertTemporary(database.get(), table, row)) {
    // The removal is done; the row must not be lost with the failed change.
    InsertTemporary(database.get(), table, oldValues);
    return false;
  }
  return MsiDatabaseCommit(database.get()) == ERROR_SUCCESS;
}

bool ZephPluginMSIServices::UninstallProduct(const ZephPluginString& productCode, bool quiet) {
  if (productCode.IsEmpty()) return false;
  wchar_t path[MAX_PATH];
  const DWORD length = SearchPathW(nullptr, L"msiexec.exe", nullptr, MAX_PATH, path, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  ZephPluginProcess process;
  ZephPluginStringList args;
  args.AddTail(L"/X");
  args.AddTail(productCode);
  if (quiet) {
    process.SetPrivilegeFlag(ZephPluginProcess::PrivilegeRunAs);
    args.AddTail(L"/quiet");
  } else {
    process.SetPrivilegeFlag(ZephPluginProcess::PrivilegeOpen);
  }
  process.Run(ZephPluginString(path, static_cast<int>(length)), args);
  std::wstring version;
  return !ProductVersion(productCode.GetWideCharPtr(), version);
}
