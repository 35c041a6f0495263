// Registry calls through the DLL's exports, on a key of their own under
// HKEY_CURRENT_USER. Values are written with the plain API and deletions
// checked with the system's reg tool as an independent reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ZephPluginRegistry.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::UniqueName;

// Gives each test a uniquely named key under HKEY_CURRENT_USER\Software, open with full access, so
// runs neither meet each other nor touch existing settings.
class ZephPluginRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    m_path = L"Software\\" + UniqueName(L"ZephTest");
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &m_key, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // The handle is null when SetUp failed to create the key. It is closed before the key and
    // everything below it are removed by path.
    if (m_key) RegCloseKey(m_key);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
  }

  // Stores exactly the given bytes under the given type, which lets a test write strings with no
  // terminator or with an odd length.
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
  }
  void SetText(const wchar_t* name, DWORD type, const std::wstring& text) {
    // The size is in bytes and includes the terminating null: "seen" is stored as (4 + 1) * 2 = 10
    // bytes.
    SetRaw(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  // Looks the path up from HKEY_CURRENT_USER with the plain API, so the answer does not depend on
  // the calls under test.
  bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::wstring m_path;
  HKEY m_key = nullptr;
};

TEST_F(ZephPluginRegistryTest, OpenSubKeyAndClose) {
  HKEY key = nullptr;
  ASSERT_EQ(ZephPluginRegistry::OpenSubKey(HKEY_CURRENT_USER, m_path.c_str(), KEY_READ, key), S_OK);
  ASSERT_NE(key, nullptr);
  // Written through the fixture's handle and read through the one OpenSubKey returned, which
  // proves that both refer to the same key.
  SetText(L"probe", REG_SZ, L"seen");
  wchar_t buffer[16];
  DWORD bytes = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, L"probe", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes),
            ERROR_SUCCESS);
  ZephPluginRegistry::CloseKey(key);
  // Closing a null key must be harmless.
  ZephPluginRegistry::CloseKey(nullptr);

  // A marker value, to show that a failed open leaves the caller's handle variable unchanged.
  HKEY untouched = reinterpret_cast<HKEY>(0x1234);
  EXPECT_EQ(
      ZephPluginRegistry::OpenSubKey(HKEY_CURRENT_USER, (m_path + L"\\missing").c_str(), KEY_READ, untouched),
      E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<HKEY>(0x1234));
}

TEST_F(ZephPluginRegistryTest, GetValueReadsNonEmptyStrings) {
  // Expansion uses this process's environment, so "%ZEPHREGTEST%\sub" should become
  // "C:\expanded\sub".
  SetEnvironmentVariableW(L"ZEPHREGTEST", L"C:\\expanded");
  // Expands to 300 characters, over the limit of 260, while the stored text "%ZEPHREGLONG%" has
  // only 13. The same value therefore fails with expansion and succeeds without it.
  const std::wstring longVariable(300, L'x');
  SetEnvironmentVariableW(L"ZEPHREGLONG", longVariable.c_str());
  SetText(L"text", REG_SZ, L"plain text");
  SetText(L"expand", REG_EXPAND_SZ, L"%ZEPHREGTEST%\\sub");
  SetText(L"notExpand", REG_SZ, L"%ZEPHREGTEST%\\sub");
  SetText(L"tooLong", REG_EXPAND_SZ, L"%ZEPHREGLONG%");
  SetText(L"empty", REG_SZ, L"");
  // An empty value name addresses the key's default value.
  SetText(L"", REG_SZ, L"default value");
  // Ten bytes with no terminating null: the reader has to end the string itself.
  const wchar_t unterminated[] = {L'n', L'o', L'e', L'n', L'd'};
  SetRaw(L"unterminated", REG_SZ, unterminated, sizeof unterminated);
  // Five bytes are two and a half UTF-16 characters. The expected "abc" means that the lone last
  // byte is kept, with its missing high byte taken as zero.
  const char odd[] = {'a', 0, 'b', 0, 'c'};
  SetRaw(L"oddBytes", REG_SZ, odd, sizeof odd);
  const DWORD number = 7;
  SetRaw(L"number", REG_DWORD, &number, sizeof number);
  // The compiler adds one more null after the written one, which gives the double null that ends a
  // multi-string list.
  const wchar_t multi[] = L"one\0two\0";
  SetRaw(L"multi", REG_MULTI_SZ, multi, sizeof multi);

  // A null value marks a row that must fail and leave the output string as it was.
  const struct {
    const wchar_t* name;
    bool expand;
    HRESULT hr;
    const wchar_t* value;
  } rows[] = {
      {L"text", false, S_OK, L"plain text"},
      {L"text", true, S_OK, L"plain text"},
      {L"expand", true, S_OK, L"C:\\expanded\\sub"},
      {L"expand", false, S_OK, L"%ZEPHREGTEST%\\sub"},
      {L"notExpand", true, S_OK, L"%ZEPHREGTEST%\\sub"},  // only REG_EXPAND_SZ expands
      {L"tooLong", true, E_FAIL, nullptr},                // more than 260 characters
      {L"tooLong", false, S_OK, L"%ZEPHREGLONG%"},
      {L"", false, S_OK, L"default value"},
      {L"unterminated", false, S_OK, L"noend"},
      {L"oddBytes", false, S_OK, L"abc"},
      {L"empty", false, E_FAIL, nullptr},
      {L"number", false, E_FAIL, nullptr},
      {L"multi", false, E_FAIL, nullptr},
      {L"missing", false, E_FAIL, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "value [" << row.name << "] expand " << row.expand);
    ZephPluginString out(L"untouched");
    EXPECT_EQ(ZephPluginRegistry::GetValue(m_key, row.name, out, row.expand), row.hr);
    EXPECT_STREQ(out.GetWideCharPtr(), row.value ? row.value : L"untouched");
  }
  // A null key must fail like a missing value, again without touching the output.
  ZephPluginString out(L"untouched");
  EXPECT_EQ(ZephPluginRegistry::GetValue(nullptr, L"text", out, false), E_FAIL);
  EXPECT_STREQ(out.GetWideCharPtr(), L"untouched");
}

TEST_F(ZephPluginRegistryTest, DeleteSubKeyRemovesTheWholeTree) {
  // One call creates all three levels, so deleting "tree" has to remove a key that still has
  // subkeys and, at the leaf, a value.
  HKEY leaf = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(m_key, L"tree\\branch\\leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &leaf, nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(leaf, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
  // Closed before the deletion, because a deleted key lingers until its last handle is closed.
  RegCloseKey(leaf);
  // A neighbour that must survive, to catch a deletion that reaches too far.
  HKEY sibling = nullptr;
  ASSERT_EQ(RegCreateKeyExW(m_key, L"sibling", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sibling, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sibling);

  EXPECT_EQ(ZephPluginRegistry::DeleteSubKey(m_key, L"tree"), S_OK);
  EXPECT_FALSE(KeyExists(m_path + L"\\tree"));
  EXPECT_TRUE(KeyExists(m_path + L"\\sibling"));
  // The system's reg tool no longer finds it either (exit code 1: not found).
  const std::wstring query = L"reg.exe query \"HKCU\\" + m_path + L"\\tree\"";
  EXPECT_EQ(zephtest::RunProgram(query, CREATE_NO_WINDOW), 1u);
  // The 0 for the surviving key shows that reg.exe runs and finds keys in this place, so the 1
  // above really means the tree is gone.
  EXPECT_EQ(zephtest::RunProgram(L"reg.exe query \"HKCU\\" + m_path + L"\\sibling\"", CREATE_NO_WINDOW), 0u);

  EXPECT_EQ(ZephPluginRegistry::DeleteSubKey(m_key, L"tree"), E_FAIL);  // gone already
}

TEST_F(ZephPluginRegistryTest, DeleteSubKeyRefusesAnEmptyPath) {
  // An empty path would empty the root key itself.
  SetText(L"keep", REG_SZ, L"kept");
  // Together with the value "keep", this child shows whether a refused call has removed anything.
  HKEY child = nullptr;
  ASSERT_EQ(RegCreateKeyExW(m_key, L"child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(child);
  EXPECT_EQ(ZephPluginRegistry::DeleteSubKey(m_key, L""), E_FAIL);
  // The name is valid here, so only the null root can cause the refusal.
  EXPECT_EQ(ZephPluginRegistry::DeleteSubKey(nullptr, L"child"), E_FAIL);
  EXPECT_TRUE(KeyExists(m_path + L"\\child"));
  ZephPluginString out;
  EXPECT_EQ(ZephPluginRegistry::GetValue(m_key, L"keep", out, false), S_OK);
}

}  // namespace
