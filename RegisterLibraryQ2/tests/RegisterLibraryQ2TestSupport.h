// Helpers of the registration tool's tests: where the built peers lie, scratch
// folders, the log that the stand-in libraries (windows/testhosts/RegLib*)
// write, and the environment they read.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace reglibtest {

// The folder of the running test program, where the peers are built, with a
// trailing backslash.
inline std::wstring BinFolder() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, n);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder;
}

inline std::wstring UniqueName(const wchar_t* what) {
  static std::atomic<int> counter{0};
  return std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
}

// A new folder under the system's temporary folder, removed with its content.
// Its name has a blank, so that paths built in it need quoting.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    m_path = std::wstring(temp, n) + UniqueName(L"RegLib test");
    CreateDirectoryW(m_path.c_str(), nullptr);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

 private:
  std::wstring m_path;
};

inline std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Sets an environment variable for this process and its children, and puts the
// old state back at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value) : m_name(name) {
    wchar_t old[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, old, MAX_PATH);
    m_had = n > 0 && n < MAX_PATH;
    if (m_had) m_old.assign(old, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() { SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::wstring m_name;
  std::wstring m_old;
  bool m_had = false;
};

// The lines of the stand-in libraries' log ("register RegLibRecorder.dll"), in
// lower case: the loader may report a file name in another case than given.
inline std::vector<std::wstring> ReadLog(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  std::vector<std::wstring> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline bool CopyTo(const std::wstring& from, const std::wstring& to) {
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

inline bool WriteText(const std::wstring& path, const std::string& text) {
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace reglibtest
