// Environment, GUIDs and system checks through the DLL's exports. Values are
// checked against the system read directly.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "ZephPluginEnvironment.h"
#include "ZephPluginGUID.h"
#include "ZephPluginOSServices.h"
#include "ZephPluginStringMap.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::UniqueName;

std::wstring SystemValue(const std::wstring& name, bool* exists = nullptr) {
  wchar_t buffer[32768];
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetEnvironmentVariableW(name.c_str(), buffer, 32768);
  if (exists) *exists = n > 0 || GetLastError() == ERROR_SUCCESS;
  return std::wstring(buffer, n);
}

// --- ZephPluginEnvironment

TEST(ZephPluginEnvironment, SetGetAndRemove) {
  const std::wstring name = UniqueName(L"ZephVar");
  ZephPluginEnvironment::Set(name.c_str(), L"first value");
  EXPECT_EQ(SystemValue(name), L"first value");  // the process environment itself
  ZephPluginString value(L"untouched");
  EXPECT_TRUE(ZephPluginEnvironment::Get(name.c_str(), value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"first value");
  EXPECT_TRUE(ZephPluginEnvironment::IsSet(name.c_str()));

  ZephPluginEnvironment::Set(name.c_str(), L"");  // an empty value removes it
  bool exists = true;
  SystemValue(name, &exists);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(ZephPluginEnvironment::IsSet(name.c_str()));
  value = L"untouched";
  EXPECT_FALSE(ZephPluginEnvironment::Get(name.c_str(), value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"untouched");

  ZephPluginEnvironment::Set(name.c_str(), L"again");
  ZephPluginEnvironment::Unset(name.c_str());
  EXPECT_FALSE(ZephPluginEnvironment::IsSet(name.c_str()));
}

TEST(ZephPluginEnvironment, EmptyNameDoesNothing) {
  ZephPluginString value(L"untouched");
  EXPECT_FALSE(ZephPluginEnvironment::Get(L"", value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"untouched");
  EXPECT_FALSE(ZephPluginEnvironment::IsSet(L""));
  ZephPluginEnvironment::Set(L"", L"x");
  ZephPluginEnvironment::Unset(L"");
  ZephPluginStringMap all;
  ZephPluginEnvironment::GetFullEnvironment(all);
  ZephPluginString found;
  EXPECT_FALSE(all.Get(L"", found) && found.Equals(L"x"));
}

TEST(ZephPluginEnvironment, LongAndEmptyValues) {
  const std::wstring name = UniqueName(L"ZephLong");
  const std::wstring longValue(5000, L'v');
  SetEnvironmentVariableW(name.c_str(), longValue.c_str());
  ZephPluginString value;
  ASSERT_TRUE(ZephPluginEnvironment::Get(name.c_str(), value));
  EXPECT_EQ(value.GetLength(), 5000);
  EXPECT_EQ(std::wstring(value.GetWideCharPtr()), longValue);

  // A variable that exists with an empty value is set.
  const std::wstring emptyName = UniqueName(L"ZephEmpty");
  ASSERT_TRUE(SetEnvironmentVariableW(emptyName.c_str(), L""));
  bool exists = false;
  SystemValue(emptyName, &exists);
  if (!exists) GTEST_SKIP() << "this system removes a variable set to an empty value";
  value = L"untouched";
  EXPECT_TRUE(ZephPluginEnvironment::Get(emptyName.c_str(), value));
  EXPECT_TRUE(value.IsEmpty());
}

TEST(ZephPluginEnvironment, FullEnvironmentSplitsAtTheFirstEquals) {
  const std::wstring name = UniqueName(L"ZephFull");
  SetEnvironmentVariableW(name.c_str(), L"a=b=c");
  ZephPluginStringMap all;
  ZephPluginEnvironment::GetFullEnvironment(all);
  ZephPluginString value;
  ASSERT_TRUE(all.Get(name.c_str(), value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"a=b=c");
  // Every entry of the system's block is there.
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    const size_t equals = text.find(L'=');
    if (equals == 0) continue;  // per-drive folders share the empty name
    SCOPED_TRACE(text);
    ZephPluginString found;
    EXPECT_TRUE(all.Get(text.substr(0, equals).c_str(), found));
  }
  FreeEnvironmentStringsW(block);
}

TEST(ZephPluginEnvironment, FullEnvironmentIntoIgnoreCaseMapLowersNames) {
  SetEnvironmentVariableW(L"ZephMixedCaseName", L"v");
  ZephPluginStringMap all;
  all.SetIgnoreKeyCase(true);
  ZephPluginEnvironment::GetFullEnvironment(all);
  ZephPluginString key, value;
  int bucket = 0, position = 0;
  bool sawLower = false;
  while (all.GetNext(key, value, bucket, position)) {
    ZephPluginString lower(key);
    lower.ToLower();
    EXPECT_TRUE(lower.Equals(key)) << key.GetCharPtr();
    if (key.Equals(L"zephmixedcasename")) sawLower = true;
  }
  EXPECT_TRUE(sawLower);
}

// --- ZephPluginGUID

TEST(ZephPluginGUID, ToStringIsBracedLowerCase) {
  const GUID guid = {0x12ABCDEF, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  ZephPluginString text;
  ZephPluginGUID::ToString(guid, text);
  EXPECT_STREQ(text.GetWideCharPtr(), L"{12abcdef-9abc-def0-0123-456789abcdef}");
}

TEST(ZephPluginGUID, GeneratedGuidsRoundTrip) {
  const GUID first = ZephPluginGUID::Generate();
  const GUID second = ZephPluginGUID::Generate();
  EXPECT_FALSE(IsEqualGUID(first, GUID{}));
  EXPECT_FALSE(IsEqualGUID(first, second));
  ZephPluginString text;
  ZephPluginGUID::ToString(first, text);
  GUID back{};
  ASSERT_EQ(ZephPluginGUID::FromString(text, back), S_OK);
  EXPECT_TRUE(IsEqualGUID(first, back));
  // The system reads the same text as the same GUID.
  GUID system{};
  ASSERT_EQ(CLSIDFromString(text.GetWideCharPtr(), &system), S_OK);
  EXPECT_TRUE(IsEqualGUID(first, system));
}

TEST(ZephPluginGUID, FromStringAcceptsOnlyTheBracedForm) {
  const GUID expected = {0x12ABCDEF, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  const struct {
    const wchar_t* text;
    bool accepted;
  } rows[] = {
      {L"{12abcdef-9abc-def0-0123-456789abcdef}", true},
      {L"{12ABCDEF-9ABC-DEF0-0123-456789ABCDEF}", true},    // upper case
      {L"12abcdef-9abc-def0-0123-456789abcdef", false},     // no braces
      {L"{12abcdef-9abc-def0-0123-456789abcdef", false},    // 37 characters
      {L"{12abcdef-9abc-def0-0123-456789abcdef}}", false},  // 39 characters
      {L"{12abcdef-9abc-def0-0123-456789abcdef)", false},   // wrong closing brace
      {L"{12abcdeg-9abc-def0-0123-456789abcdef}", false},   // not hexadecimal
      {L"{+2abcdef-9abc-def0-0123-456789abcdef}", false},   // a sign
      {L"{ 2abcdef-9abc-def0-0123-456789abcdef}", false},   // a blank
      {L"{12abcdef_9abc-def0-0123-456789abcdef}", false},   // wrong separator
      {L"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::wstring(row.text).size() << " characters");
    const GUID sentinel = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    GUID out = sentinel;
    const HRESULT hr = ZephPluginGUID::FromString(row.text, out);
    if (row.accepted) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_TRUE(IsEqualGUID(out, expected));
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_TRUE(IsEqualGUID(out, sentinel));  // unchanged
    }
  }
}

// --- ZephPluginOSServices

// The running system's version as the kernel reports it.
OSVERSIONINFOEXW TrueVersion() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  using Fn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  if (fn) fn(&info);
  return info;
}

// Restores an override variable after the test.
class ScopedVariable {
 public:
  explicit ScopedVariable(const wchar_t* name) : m_name(name) {}
  ~ScopedVariable() { SetEnvironmentVariableW(m_name, nullptr); }
  void Set(const wchar_t* value) { SetEnvironmentVariableW(m_name, value); }

 private:
  const wchar_t* m_name;
};

TEST(ZephPluginOSServices, ComputedAnswersMatchTheSystem) {
  BOOL wow64 = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_EQ(ZephPluginOSServices::IsRunning32on64(), wow64 ? 1 : 0);
  const OSVERSIONINFOEXW version = TrueVersion();
  ASSERT_GT(version.dwMajorVersion, 0u);
  EXPECT_EQ(ZephPluginOSServices::IsRunningOnVistaOrAbove(), version.dwMajorVersion > 5 ? 1 : 0);
  // The shell's own administrator check reads the same token groups.
  EXPECT_EQ(ZephPluginOSServices::IsUserAdmin(), IsUserAnAdmin() ? 1 : 0);
}

TEST(ZephPluginOSServices, IsOSSupportedMatchesTheRunningSystem) {
  const OSVERSIONINFOEXW v = TrueVersion();
  ASSERT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  const char mine = v.wProductType == VER_NT_WORKSTATION ? 'W' : 'S';
  const char other = mine == 'W' ? 'S' : 'W';
  auto entry = [](char letter, int bits, unsigned major, unsigned minor, int sp) {
    char text[64];
    std::snprintf(text, sizeof text, "%c%d.%u.%u.%d", letter, bits, major, minor, sp);
    return std::string(text);
  };
  const std::string exact = entry(mine, 64, v.dwMajorVersion, v.dwMinorVersion, v.wServicePackMajor);
  const struct {
    std::string list;
    int expected;
  } rows[] = {
      {exact, 1},
      {entry(mine, 64, v.dwMajorVersion, v.dwMinorVersion, 0), 1},
      {entry(mine, 64, v.dwMajorVersion, v.dwMinorVersion, v.wServicePackMajor + 1),
       0},                                                           // service pack too old
      {entry(mine, 32, v.dwMajorVersion, v.dwMinorVersion, 0), 0},   // only a 32-bit entry
      {entry(other, 64, v.dwMajorVersion, v.dwMinorVersion, 0), 0},  // other product type
      {entry(mine, 64, v.dwMajorVersion, v.dwMinorVersion + 1, 0), 0},
      {entry(other, 64, 5, 1, 0) + ";" + exact, 1},  // second entry matches
      {entry(mine, 32, 5, 1, 0) + " " + exact, 1},
      {"X64.6.1.0;" + exact, 0},                    // another letter ends the search
      {entry(mine, 16, 6, 1, 0) + ";" + exact, 0},  // another bitness ends it
      {entry(mine, 64, v.dwMajorVersion, v.dwMinorVersion, -1) + ";" + exact, 0},  // a negative number
      {std::string(1, mine) + "64.garbage;" + exact, 0},                           // does not scan
      {"", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.list);
    EXPECT_EQ(ZephPluginOSServices::IsOSSupported(row.list.c_str()), row.expected);
  }
  EXPECT_EQ(ZephPluginOSServices::IsOSSupported(nullptr), 0);
}

TEST(ZephPluginOSServices, VariablesOverrideTheAnswers) {
  const OSVERSIONINFOEXW v = TrueVersion();
  char supported[64];
  std::snprintf(supported, sizeof supported, "%c64.%lu.%lu.0",
                v.wProductType == VER_NT_WORKSTATION ? 'W' : 'S', v.dwMajorVersion, v.dwMinorVersion);
  const struct {
    const wchar_t* variable;
    int (*check)();
  } checks[] = {
      {L"VEXT_IsOSSupported", [] { return ZephPluginOSServices::IsOSSupported("W32.1.0.0"); }},
      {L"VEXT_IsRunning32on64", [] { return ZephPluginOSServices::IsRunning32on64(); }},
      {L"VEXT_IsRunningOnVistaOrAbove", [] { return ZephPluginOSServices::IsRunningOnVistaOrAbove(); }},
      {L"VEXT_IsUserAdmin", [] { return ZephPluginOSServices::IsUserAdmin(); }},
  };
  for (const auto& check : checks) {
    ScopedVariable variable(check.variable);
    variable.Set(nullptr);
    const int computed = check.check();
    const struct {
      const wchar_t* value;
      int expected;
    } rows[] = {{L"YES", 1}, {L"yes", 1}, {L"No", 0}, {L"no", 0}, {L"maybe", computed}, {L"YES ", computed}};
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << "variable " << check.variable << " = [" << row.value << "]");
      variable.Set(row.value);
      EXPECT_EQ(check.check(), row.expected);
    }
  }
  // An administrator told "no" is not one, whatever the token says.
  ScopedVariable admin(L"VEXT_IsUserAdmin");
  admin.Set(L"no");
  EXPECT_EQ(ZephPluginOSServices::IsUserAdmin(), 0);
  ScopedVariable os(L"VEXT_IsOSSupported");
  os.Set(L"NO");
  EXPECT_EQ(ZephPluginOSServices::IsOSSupported(supported), 0);
}

}  // namespace
