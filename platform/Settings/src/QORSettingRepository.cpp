#include "QORSettingRepository.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "JSONDismantle.h"
#include "QORCallback.h"
#include "QOREnvironment.h"
#include "QORFileUpdate.h"
#include "QORUTF8.h"

using nlohmann::json;

namespace {

constexpr const char* kExtension = ".QORSetting";
constexpr int kMaxDepth = 32;
// The largest file a load reads; a save never writes a larger one.
constexpr size_t kMaxFileSize = 64u << 20;
size_t maxFileSize = kMaxFileSize;
bool saveFailureForTest = false;
const QORFileOperations* fileOperations = nullptr;  // the system's

// What a file brought is taken apart when it goes, and when it is replaced
// (JSONDismantle.h): the library's own destruction of a large value
// allocates, which ends the process when memory is short.
struct Stored {
  json values = json::object();
  json locks = json::object();

  Stored() = default;
  Stored(const Stored& other) { *this = other; }
  Stored& operator=(const Stored& other) {
    if (this == &other) return *this;
    // Copied by a walk: the library's copy destroys what it made when
    // memory runs out part-way.
    JSON::Dismantled<json> newValues;
    JSON::Dismantled<json> newLocks;
    JSON::CopyInto(other.values, newValues.value);
    JSON::CopyInto(other.locks, newLocks.value);
    JSON::Replace(values, std::move(newValues.value));
    JSON::Replace(locks, std::move(newLocks.value));
    return *this;
  }
  Stored& operator=(Stored&& other) noexcept {
    JSON::Replace(values, std::move(other.values));
    JSON::Replace(locks, std::move(other.locks));
    other.values = json::object();
    other.locks = json::object();
    return *this;
  }
  ~Stored() {
    JSON::Dismantle(values);
    JSON::Dismantle(locks);
  }
};

// Values are a few levels deep; a deeper document is refused before it is
// built, as copying, comparing and saving it recurse that deep.
bool TooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The stored values and locks of a file's text; false when it does not read.
bool ParseStored(const std::string& text, Stored& out) {
  if (TooDeep(text)) return false;
  JSON::Dismantled<json> doc;
  if (!JSON::ParseInto(text, doc.value) || !doc.value.is_object()) return false;
  if (auto it = doc.value.find("values"); it != doc.value.end() && it->is_object())
    JSON::Replace(out.values, std::move(*it));
  if (auto it = doc.value.find("locks"); it != doc.value.end() && it->is_object())
    JSON::Replace(out.locks, std::move(*it));
  return true;
}

// A missing file is an empty repository; an unreadable one is an error, and
// so is one that is no plain file (a pipe would never end the load). Read
// as the whole-file writers leave it, never in the middle of a write.
bool LoadFile(const std::filesystem::path& file, Stored& out) {
  std::string text;
  const HRESULT read = QORReadFile(file.string(), maxFileSize, text, nullptr, fileOperations);
  if (read == S_FALSE) return true;
  return read == S_OK && ParseStored(text, out);
}

// Keys and texts are stored as JSON strings, which hold UTF-8 only: other
// bytes would make every later save of the repository fail.
bool IsValidKey(const char* key) { return key && *key && QORIsUTF8(key); }

// Kept for the whole process, like the platform's: callers hold plain
// pointers to them.
std::map<std::string, QORSettingRepository*>& Repositories() {
  static auto* repositories = new std::map<std::string, QORSettingRepository*>;
  return *repositories;
}

}  // namespace

struct QORSettingRepository::Data {
  QORString name;
  std::filesystem::path file;
  Stored user;
  Stored committed;
  // The user's values as the file last had them from this process (load,
  // reload or save): a save changes in the file only what differs from them.
  Stored saved;
  Stored admin;
  // False after a reload that did not read: unavailable, as at a first load.
  bool readable = true;
};

QORSettingRepository::QORSettingRepository(const char* name) : data_(std::make_unique<Data>()) {
  data_->name = name;
}

QORSettingRepository::~QORSettingRepository() = default;

const char* QORSettingRepository::Repository_Modified() { return "Repository_Modified"; }

const QORString& QORSettingRepository::GetName() const { return data_->name; }

void QORSettingRepository::SetSaveFailureForTest(bool fail) { saveFailureForTest = fail; }

QORSettingRepository* QORSettingRepository::GetRepository(const char* name, int, int,
                                                          QORSysSettingController*) {
  auto* repositories = &Repositories();
  if (!name || !*name) return nullptr;
  // A name is a file name inside the settings folder, never a path.
  const std::string n = name;
  if (n.find('/') != std::string::npos || n == "." || n == "..") return nullptr;
  const char* folder = QORGetEnv("QOR_SETTINGS_PATH");
  if (!folder || !*folder) return nullptr;
  if (auto it = repositories->find(n); it != repositories->end())
    return it->second->data_->readable ? it->second : nullptr;

  auto* repository = new QORSettingRepository(name);
  Data& d = *repository->data_;
  d.file = std::filesystem::path(folder) / (n + kExtension);
  bool ok = LoadFile(d.file, d.user);
  if (const char* admin = QORGetEnv("QOR_ADMIN_SETTINGS_PATH"); ok && admin && *admin)
    ok = LoadFile(std::filesystem::path(admin) / (n + kExtension), d.admin);
  if (!ok) {
    repository->Release();
    return nullptr;
  }
  d.committed = d.saved = d.user;
  (*repositories)[n] = repository;
  return repository;
}

HRESULT QORSettingRepository::ReloadForTest() {
  Data& d = *data_;
  if (const char* folder = QORGetEnv("QOR_SETTINGS_PATH"); folder && *folder)
    d.file = std::filesystem::path(folder) / (d.name.str() + kExtension);
  Stored user, admin;
  bool ok = LoadFile(d.file, user);
  if (const char* folder = QORGetEnv("QOR_ADMIN_SETTINGS_PATH"); ok && folder && *folder)
    ok = LoadFile(std::filesystem::path(folder) / (d.name.str() + kExtension), admin);
  if (!ok) user = admin = Stored{};
  d.user = std::move(user);
  d.admin = std::move(admin);
  d.committed = d.saved = d.user;
  d.readable = ok;
  return ok ? S_OK : E_FAIL;
}

HRESULT QORSettingRepository::ReloadAllForTest() {
  HRESULT result = S_OK;
  for (const auto& [name, repository] : Repositories())
    if (FAILED(repository->ReloadForTest())) result = E_FAIL;
  return result;
}

namespace {

const json* Find(const Stored& user, const Stored& admin, const char* key) {
  if (!IsValidKey(key)) return nullptr;
  if (auto it = user.values.find(key); it != user.values.end()) return &*it;
  if (auto it = admin.values.find(key); it != admin.values.end()) return &*it;
  return nullptr;
}

// Whether v holds a number that T represents: a whole number in T's range
// for integers, a finite number in float's range for floats (a wider value
// would be cut or undefined).
template <class T>
bool Fits(const json& v) {
  if (!v.is_number() || v.is_boolean()) return false;
  if constexpr (std::is_integral_v<T>) {
    if (v.is_number_unsigned())
      return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!v.is_number_integer()) return false;
    const int64_t i = v.get<int64_t>();
    return i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max();
  } else {
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<T>::max();
  }
}

template <class T>
int ReadArray(const json* v, T* values, int count) {
  if (!v || !values || count < 1) return 0;
  if (count == 1 && !v->is_array()) {
    if (!Fits<T>(*v)) return 0;
    values[0] = v->get<T>();
    return 1;
  }
  if (!v->is_array() || v->size() != static_cast<size_t>(count)) return 0;
  for (const json& e : *v)
    if (!Fits<T>(e)) return 0;
  for (int i = 0; i < count; ++i) values[i] = (*v)[i].get<T>();
  return count;
}

template <class T>
json ToJson(const T* values, int count) {
  if (count == 1) return json(values[0]);
  json a = json::array();
  for (int i = 0; i < count; ++i) a.push_back(values[i]);
  return a;
}

}  // namespace

int QORSettingRepository::ReadSetting(const char* key, int32_t* values, int count) {
  return ReadArray(Find(data_->user, data_->admin, key), values, count);
}

int QORSettingRepository::ReadSetting(const char* key, float* values, int count) {
  return ReadArray(Find(data_->user, data_->admin, key), values, count);
}

int QORSettingRepository::ReadSetting(const char* key, bool* value) {
  const json* v = Find(data_->user, data_->admin, key);
  if (!v || !value || !v->is_boolean()) return 0;
  *value = v->get<bool>();
  return 1;
}

int QORSettingRepository::ReadSetting(const char* key, QORUnicodeString& value) {
  const json* v = Find(data_->user, data_->admin, key);
  if (!v || !v->is_string()) return 0;
  value = QORUnicodeString(v->get<std::string>());
  return 1;
}

namespace {

HRESULT Write(QORSettingRepository* self, Stored& user, const Stored& admin, const char* key, json value) {
  if (!IsValidKey(key)) return E_INVALIDARG;
  if (auto it = admin.locks.find(key); it != admin.locks.end() && it->is_boolean() && it->get<bool>())
    return E_FAIL;
  JSON::Replace(user.values[key], std::move(value));
  DispatchCallbacks(self, QORSettingRepository::Repository_Modified(), nullptr);
  return S_OK;
}

}  // namespace

HRESULT QORSettingRepository::WriteSetting(const char* key, const int32_t* values, int count, int) {
  if (!values || count < 1) return E_INVALIDARG;
  return Write(this, data_->user, data_->admin, key, ToJson(values, count));
}

HRESULT QORSettingRepository::WriteSetting(const char* key, const float* values, int count, int) {
  if (!values || count < 1) return E_INVALIDARG;
  // The file holds numbers only: NaN or an infinity would be saved as null
  // and read back as the default.
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return E_INVALIDARG;
  return Write(this, data_->user, data_->admin, key, ToJson(values, count));
}

HRESULT QORSettingRepository::WriteSetting(const char* key, bool value, int) {
  return Write(this, data_->user, data_->admin, key, json(value));
}

HRESULT QORSettingRepository::WriteSetting(const char* key, const QORUnicodeString& value, int) {
  if (!QORIsUTF8(value.str())) return E_INVALIDARG;
  return Write(this, data_->user, data_->admin, key, json(value.str()));
}

HRESULT QORSettingRepository::Commit(int) {
  data_->committed = data_->user;
  return S_OK;
}

HRESULT QORSettingRepository::Rollback() {
  const bool changed = data_->user.values != data_->committed.values;
  data_->user = data_->committed;
  if (changed) DispatchCallbacks(this, Repository_Modified(), nullptr);
  return S_OK;
}

namespace {

// Takes the member key out of object, its value taken apart first.
void Erase(json& object, const std::string& key) {
  if (auto it = object.find(key); it != object.end()) {
    JSON::Dismantle(*it);
    object.erase(it);
  }
}

// Other processes save the same repository: what this one changed since its
// last save (values written, keys dropped) is applied over what the file
// holds now, and the rest of the file is kept.
void Merge(const json& saved, const json& mine, json& file) {
  for (const auto& [key, value] : saved.items())
    if (!mine.contains(key)) Erase(file, key);
  for (const auto& [key, value] : mine.items())
    if (auto it = saved.find(key); it == saved.end() || *it != value) {
      JSON::Dismantled<json> copy;
      JSON::CopyInto(value, copy.value);
      JSON::Replace(file[key], std::move(copy.value));
    }
}

}  // namespace

HRESULT QORSettingRepository::SaveRepository(const char* fileName) {
  if (fileName) return E_INVALIDARG;
  if (saveFailureForTest) return E_FAIL;
  Data& d = *data_;
  auto update = [&d](const std::string* current, std::string& text) -> HRESULT {
    Stored file;
    // A file that is gone or no longer reads is written anew with this
    // process's values.
    if (!current || !ParseStored(*current, file)) file = d.saved;
    Merge(d.saved.values, d.user.values, file.values);
    Merge(d.saved.locks, d.user.locks, file.locks);
    try {
      JSON::Dismantled<json> doc(json::object());
      doc.value["values"] = std::move(file.values);
      doc.value["locks"] = std::move(file.locks);
      text = doc.value.dump(2) + '\n';
    } catch (const json::exception&) {
      // Nothing that does not dump is stored; should it be, the file stays as it was.
      return E_FAIL;
    }
    // A file no load reads would make the repository unavailable, and every
    // later save of it fail, in every process.
    if (text.size() > maxFileSize) return QOR_E_FILE_TOO_LARGE;
    return S_OK;
  };
  try {
    // Written whole beside the file, synced and renamed over it, one process
    // at a time (QORFileUpdate.h).
    RETURN_IF_FAILED(QORUpdateFile(d.file.string(), update, maxFileSize, nullptr, fileOperations));
    // What is on disk is what a later rollback returns to: a cancel after a
    // save must not take back what the user confirmed.
    d.saved = d.user;
    d.committed = d.user;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void QORSettingRepository::SetMaxFileSizeForTest(size_t size) { maxFileSize = size ? size : kMaxFileSize; }

void QORSettingRepository::SetFileOperationsForTest(const FileOperations* operations) {
  fileOperations = operations;
}

HRESULT QORSettingRepository::ResetToAdminValues(const char* const* names, int count) {
  json& values = data_->user.values;
  bool changed = false;
  if (!names) {
    changed = !values.empty();
    JSON::Replace(values, json::object());
  } else {
    for (int i = 0; i < count; ++i)
      if (IsValidKey(names[i]) && values.contains(names[i])) {
        Erase(values, names[i]);
        changed = true;
      }
  }
  if (changed) DispatchCallbacks(this, Repository_Modified(), nullptr);
  return S_OK;
}

HRESULT QORSettingRepository::SetLock(const char* key, bool locked) {
  if (!IsValidKey(key)) return E_INVALIDARG;
  if (locked)
    data_->user.locks[key] = true;
  else
    data_->user.locks.erase(key);
  return S_OK;
}

HRESULT QORSettingRepository::GetInfo(const char* key, QORSettingInfo& info) {
  if (!IsValidKey(key)) return E_INVALIDARG;
  QORSettingInfo result;
  const bool user = data_->user.values.contains(key);
  if (user)
    result.level = QORSettingLevel::User;
  else if (data_->admin.values.contains(key))
    result.level = QORSettingLevel::Admin;
  auto locked = [key](const json& locks) {
    auto it = locks.find(key);
    return it != locks.end() && it->is_boolean() && it->get<bool>();
  };
  result.locked = locked(data_->user.locks) || locked(data_->admin.locks);
  result.modified = user;
  info = result;
  return S_OK;
}
