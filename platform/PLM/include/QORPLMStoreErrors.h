// Result codes of the PLM store. A failure of SQLite itself keeps SQLite's
// extended result code inside the HRESULT, so the raw value travels with it.
#pragma once

#include <cstdint>
#include <string>

#include "QORPLMExport.h"
#include "QORTypes.h"

// Facility of the store's own refusals and of the SQLite codes it passes on.
constexpr uint32_t QOR_PLM_FACILITY_STORE = 0x0A2;
constexpr uint32_t QOR_PLM_FACILITY_SQLITE = 0x0A3;

constexpr HRESULT QORPLMMakeStoreError(uint32_t code) {
  return static_cast<HRESULT>(0x80000000u | (QOR_PLM_FACILITY_STORE << 16) | (code & 0xFFFFu));
}

// The object (or the account, ticket or local-save slot) does not exist.
constexpr HRESULT QOR_PLM_E_NOT_FOUND = QORPLMMakeStoreError(1);
// A save refused one or more objects; nothing of the batch was written.
constexpr HRESULT QOR_PLM_E_SAVE_REFUSED = QORPLMMakeStoreError(2);
// Wrong password, unknown user or unknown login ticket (not told apart).
constexpr HRESULT QOR_PLM_E_LOGIN_REFUSED = QORPLMMakeStoreError(3);
// A store folder that cannot be used (empty, NUL inside, not a directory...).
constexpr HRESULT QOR_PLM_E_BAD_FOLDER = QORPLMMakeStoreError(4);
// The server provider's store root is not configured.
constexpr HRESULT QOR_PLM_E_NOT_CONFIGURED = QORPLMMakeStoreError(5);
// The file is an SQLite database that is not a PLM store, or one written by
// a newer schema than this library knows.
constexpr HRESULT QOR_PLM_E_NOT_A_STORE = QORPLMMakeStoreError(6);
// A lock was refused (not editable, or locked by another user); nothing was locked.
constexpr HRESULT QOR_PLM_E_LOCK_REFUSED = QORPLMMakeStoreError(7);
// Stored data that cannot be loaded as it is (a structure that contains itself).
constexpr HRESULT QOR_PLM_E_BAD_DATA = QORPLMMakeStoreError(8);

// SQLite's extended result code as an HRESULT (SQLITE_OK must not be passed).
constexpr HRESULT QORPLMSqliteError(int sqliteExtendedCode) {
  return static_cast<HRESULT>(0x80000000u | (QOR_PLM_FACILITY_SQLITE << 16) |
                              (static_cast<uint32_t>(sqliteExtendedCode) & 0xFFFFu));
}
constexpr bool QORPLMIsSqliteError(HRESULT hr) {
  return (static_cast<uint32_t>(hr) & 0xFFFF0000u) == (0x80000000u | (QOR_PLM_FACILITY_SQLITE << 16));
}
// SQLite's extended result code carried by hr, or 0 when hr is not one.
constexpr int QORPLMSqliteCodeOf(HRESULT hr) {
  return QORPLMIsSqliteError(hr) ? static_cast<int>(static_cast<uint32_t>(hr) & 0xFFFFu) : 0;
}

// The last failure of a store: its code, SQLite's own code (0 when the failure
// did not come from SQLite), the store operation where it happened and the
// message (SQLite's text, or the store's own).
struct QORPLMStoreError {
  HRESULT code = S_OK;
  int sqliteCode = 0;
  std::string operation;
  std::string message;
};
