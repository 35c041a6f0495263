// A named setting repository: typed values by key, the user's values over
// the administrator's, a commit point to roll back to, locks, and storage in
// one file per repository.
//
// Storage: the user's values live in "<name>.QORSetting" in the folder named
// by the environment variable QOR_SETTINGS_PATH; the administrator's values
// and locks, when the variable QOR_ADMIN_SETTINGS_PATH names a folder, in the
// file of the same name there (never written). Both files are JSON:
// {"values": {key: value}, "locks": {key: true}}. Without QOR_SETTINGS_PATH no
// repository is available.
//
// Every change of a value (write, rollback, reset) sends the event
// Repository_Modified with the repository as publisher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QORBaseUnknown.h"
#include "QORFileUpdate.h"
#include "QORSettingInfo.h"
#include "QORSettingsExport.h"
#include "QORString.h"

class QORSysSettingController;

class QOR_SETTINGS_API QORSettingRepository : public QORBaseUnknown {
 public:
  // The process-wide repository of that name, loaded from its file at the
  // first request; the caller does not release it. Null when the name is
  // empty, no settings folder is defined or the stored file is unreadable
  // (not a JSON object, nested deeper than 32 levels, or larger than
  // 64 MiB).
  static QORSettingRepository* GetRepository(const char* name, int reserved, int accessKind,
                                             QORSysSettingController* controller);
  static const char* Repository_Modified();

  const QORString& GetName() const;

  // Read count values stored under key (the user's, else the
  // administrator's); give how many were read: 0 when none are stored or
  // they have another type or count, or a value does not fit the type (a
  // whole number beyond 32 bits, a number beyond float's range).
  int ReadSetting(const char* key, int32_t* values, int count = 1);
  int ReadSetting(const char* key, float* values, int count = 1);
  int ReadSetting(const char* key, bool* value);
  int ReadSetting(const char* key, QORUnicodeString& value);

  // Write the user's value. E_INVALIDARG for an empty key, a key or text
  // that is not UTF-8, null values, a count below 1 or a float that is not
  // finite; E_FAIL when the administrator locked the key (nothing changes).
  HRESULT WriteSetting(const char* key, const int32_t* values, int count = 1, int reserved = 0);
  HRESULT WriteSetting(const char* key, const float* values, int count = 1, int reserved = 0);
  HRESULT WriteSetting(const char* key, bool value, int reserved = 0);
  HRESULT WriteSetting(const char* key, const QORUnicodeString& value, int reserved = 0);

  // The current values become the point Rollback returns to.
  HRESULT Commit(int reserved = 0);
  // Back to the values of the last commit or successful save (or of the load).
  HRESULT Rollback();
  // Writes the current values to the storage file (never half-written, and
  // on disk when it returns S_OK); fileName must be null (the repository's
  // own file). Other processes may save the same repository: the values and
  // locks this one changed since its last save (or load) are applied over
  // what the file holds then, the others are kept. The file is updated by the
  // rule of QORFileUpdate.h (links written through, read-only files refused
  // with QOR_E_READONLY_FILE, owner and mode kept, one writer at a time).
  // A successful save is also the point Rollback returns to. E_FAIL when the
  // file cannot be written (the settings folder must exist);
  // QOR_E_FILE_TOO_LARGE when the file would be larger than a load reads
  // (64 MiB), or already is: the file stays as it was, the values stay in
  // memory, the rollback point where it was. No save throws.
  HRESULT SaveRepository(const char* fileName = nullptr);
  // Drops the user's values of the keys named (count of them), or of every
  // key when names is null.
  HRESULT ResetToAdminValues(const char* const* names, int count);

  // The user's lock of a key (stored with the values); E_INVALIDARG for an
  // empty key or one that is not UTF-8.
  HRESULT SetLock(const char* key, bool locked);
  // Level, lock and modified flag of a key; E_INVALIDARG for an empty key.
  HRESULT GetInfo(const char* key, QORSettingInfo& info);

  // Test hook: SaveRepository fails with E_FAIL while set (off by default).
  static void SetSaveFailureForTest(bool fail);
  // Test hook: reads the repository's files again, in place (callers keep
  // their pointers), from the settings folders the environment names now.
  // E_FAIL when a file does not read: the repository is left empty and
  // GetRepository gives null for it, as at a first load, until a reload
  // reads it.
  HRESULT ReloadForTest();
  // Test hook: ReloadForTest on every repository loaded so far; E_FAIL when
  // one of them does not read (the others are reloaded all the same).
  static HRESULT ReloadAllForTest();

  // Test hook: the largest file a load reads and a save writes, in bytes
  // (64 MiB by default); 0 restores the default.
  static void SetMaxFileSizeForTest(size_t size);

  // The file calls a save makes (POSIX semantics: -1 and errno on failure).
  using FileOperations = QORFileOperations;
  // Test hook: saves go through these operations; null restores the
  // system's.
  static void SetFileOperationsForTest(const FileOperations* operations);

 protected:
  ~QORSettingRepository() override;

 private:
  struct Data;
  explicit QORSettingRepository(const char* name);
  std::unique_ptr<Data> data_;
};
