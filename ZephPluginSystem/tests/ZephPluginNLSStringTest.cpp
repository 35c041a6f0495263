// Message catalogs through the DLL's exports. The language is fixed when the
// library loads: the tests of this process use catalogs directly in their
// roots, which every language falls back to; the language cases run
// ZephRuntimeHost with "VEXT_ZephPluginNLSString_LANGID" set.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ZephPluginNLSString.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::BinFolder;
using zephtest::ReadUtf16;
using zephtest::TempFolder;
using zephtest::UniqueName;
using zephtest::WriteBytes;

std::wstring Query(const std::wstring& catalog, const wchar_t* key, const wchar_t* fallback = L"default") {
  return ZephPluginNLSString::QueryNLS(catalog.c_str(), key, fallback).GetWideCharPtr();
}

TEST(ZephPluginNLSString, CatalogFormat) {
  TempFolder root;
  ZephPluginNLSString::AddNLSRootFolder(root.path().c_str());
  const struct {
    std::string content;
    const wchar_t* key;
    std::wstring expected;
  } rows[] = {
      {"Key \"value\";", L"Key", L"value"},
      {"Key = \"value\" ;", L"Key", L"value"},
      {"\r\n\t  Key\t=\t\"tabs\";", L"Key", L"tabs"},
      {"Key \"say \\\"hi\\\"\";", L"Key", L"say \\\"hi\\\""},  // both backslashes stay
      {"Key \"a\\\\\";", L"Key", L"a\\\\"},                    // an escaped backslash, then the end
      {"A \"one\" B \"two\";", L"A", L"one"},
      {"A \"one\" B \"two\";", L"B", L"default"},  // no ";" after A: the scan ends
      {"// X \"no\";\nX \"yes\";", L"X", L"yes"},
      {"X \"yes\"; // trailing\n// Y \"no\";", L"Y", L"default"},
      {"K \"first\";\nK \"second\";", L"K", L"second"},
      {"K \"open text", L"K", L"open text"},  // no closing quote: up to the end
      {"Key \"v\";", L"key", L"default"},     // keys are case-sensitive
      {"K \"line one\r\nline two\";", L"K", L"line one\r\nline two"},
      {"K \"caf\xe9\";", L"K", L"caf\u00e9"},  // code page 1252
      {"K \"\";", L"K", L""},
      {"K=\"glued\";", L"K", L"default"},  // a key runs up to white space
      {"Missing \"x\";", L"Other", L"default"},
  };
  int n = 0;
  for (const auto& row : rows) {
    const std::wstring catalog = L"Catalog" + std::to_wstring(++n);
    SCOPED_TRACE(testing::Message() << catalog << ": " << row.content);
    ASSERT_TRUE(WriteBytes(root / (catalog + L".QORNls"), row.content));
    EXPECT_EQ(Query(catalog, row.key), row.expected);
  }
}

TEST(ZephPluginNLSString, MissingCatalogIsSearchedAgainLoadedOneIsNotReread) {
  TempFolder root;
  ZephPluginNLSString::AddNLSRootFolder(root.path().c_str());
  EXPECT_EQ(Query(L"Late", L"K"), L"default");
  ASSERT_TRUE(WriteBytes(root / L"Late.QORNls", ""));
  EXPECT_EQ(Query(L"Late", L"K"), L"default");  // empty: not recorded either
  ASSERT_TRUE(WriteBytes(root / L"Late.QORNls", "K \"now\";"));
  EXPECT_EQ(Query(L"Late", L"K"), L"now");
  ASSERT_TRUE(WriteBytes(root / L"Late.QORNls", "K \"changed\";"));
  EXPECT_EQ(Query(L"Late", L"K"), L"now");
}

TEST(ZephPluginNLSString, LastRootWithTheCatalogWins) {
  TempFolder first, second, third;
  ASSERT_TRUE(WriteBytes(first / L"Both.QORNls", "K \"first\"; OnlyFirst \"1\";"));
  ASSERT_TRUE(WriteBytes(second / L"Both.QORNls", "K \"second\";"));
  ASSERT_TRUE(WriteBytes(first / L"Solo.QORNls", "K \"solo\";"));
  ZephPluginNLSString::AddNLSRootFolder(first.path().c_str());
  ZephPluginNLSString::AddNLSRootFolder(second.path().c_str());
  ZephPluginNLSString::AddNLSRootFolder(third.path().c_str());
  ZephPluginNLSString::AddNLSRootFolder(first.path().c_str());  // already listed: stays first
  EXPECT_EQ(Query(L"Both", L"K"), L"second");
  EXPECT_EQ(Query(L"Both", L"OnlyFirst"), L"default");  // one file per catalog
  EXPECT_EQ(Query(L"Solo", L"K"), L"solo");
}

TEST(ZephPluginNLSString, CatalogNameIsAFileNameOnly) {
  TempFolder root;
  CreateDirectoryW((root / L"inner").c_str(), nullptr);
  CreateDirectoryW((root / L"sub").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(root / L"Outside.QORNls", "K \"outside\";"));
  ASSERT_TRUE(WriteBytes(root / L"sub\\Nested.QORNls", "K \"nested\";"));
  ZephPluginNLSString::AddNLSRootFolder((root / L"inner").c_str());
  EXPECT_EQ(Query(L"..\\Outside", L"K"), L"default");
  EXPECT_EQ(Query(L"../Outside", L"K"), L"default");
  ZephPluginNLSString::AddNLSRootFolder(root.path().c_str());
  EXPECT_EQ(Query(L"sub\\Nested", L"K"), L"default");
  EXPECT_EQ(Query(L"", L"K"), L"default");
  EXPECT_EQ(Query(L"Outside", L"K"), L"outside");
}

// The answer of a process whose library loaded with the language variable set.
std::wstring HostQuery(const TempFolder& reports, const wchar_t* langid, const std::wstring& root) {
  SetEnvironmentVariableW(L"VEXT_ZephPluginNLSString_LANGID", langid);
  const std::wstring report = reports / UniqueName(L"nls");
  const std::wstring command = L"\"" + BinFolder() + L"ZephRuntimeHost.exe\" nls \"" + report +
                               L"\" Cat Key default \"" + root + L"\"";
  const DWORD code = zephtest::RunProgram(command, CREATE_NO_WINDOW);
  SetEnvironmentVariableW(L"VEXT_ZephPluginNLSString_LANGID", nullptr);
  EXPECT_EQ(code, 0u);
  return ReadUtf16(report);
}

TEST(ZephPluginNLSString, LanguageFolderFromTheVariable) {
  TempFolder root, reports, bare;
  for (const wchar_t* language : {L"German", L"English", L"French", L"Russian", L"Japanese"}) {
    CreateDirectoryW((root / language).c_str(), nullptr);
  }
  ASSERT_TRUE(WriteBytes(root / L"Cat.QORNls", "Key \"root \xc0\";"));  // read in 1252
  ASSERT_TRUE(WriteBytes(root / L"German\\Cat.QORNls", "Key \"Deutsch \xe4\";"));
  ASSERT_TRUE(WriteBytes(root / L"English\\Cat.QORNls", "Key \"English folder\";"));
  ASSERT_TRUE(WriteBytes(root / L"Russian\\Cat.QORNls", "Key \"\xc0\xc1\";"));   // code page 1251
  ASSERT_TRUE(WriteBytes(root / L"Japanese\\Cat.QORNls", "Key \"\x82\xa0\";"));  // code page 932
  ASSERT_TRUE(WriteBytes(bare / L"Cat.QORNls", "Key \"bare\";"));
  // French has a folder but no catalog in it: the root's file is taken.
  const struct {
    const wchar_t* langid;
    std::wstring root;
    std::wstring expected;
  } rows[] = {
      {L"0x0407", root.path(), L"Deutsch \u00e4"},
      {L"0x0c07", root.path(), L"Deutsch \u00e4"},
      {L"0x0409", root.path(), L"root \u00c0"},  // English: no language folder
      {L"0x0809", root.path(), L"root \u00c0"},
      {L"0x0418", root.path(), L"root \u00c0"},  // not in the table
      {L"0x040c", root.path(), L"root \u00c0"},
      {L"0x0419", root.path(), L"\u0410\u0411"},
      {L"0x0411", root.path(), L"\u3042"},
      {L"0x0407", bare.path(), L"bare"},  // no German folder at all
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "LANGID " << row.langid << " root " << row.root);
    EXPECT_EQ(HostQuery(reports, row.langid, row.root), row.expected);
  }
}

TEST(ZephPluginNLSString, UnreadableVariableKeepsTheThreadLocale) {
  TempFolder root, reports;
  CreateDirectoryW((root / L"German").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(root / L"Cat.QORNls", "Key \"root\";"));
  ASSERT_TRUE(WriteBytes(root / L"German\\Cat.QORNls", "Key \"Deutsch\";"));
  const LANGID locale = LANGIDFROMLCID(GetThreadLocale());
  const bool localeIsGerman = locale == 0x0407 || locale == 0x0807 || locale == 0x0C07;
  const std::wstring expected = localeIsGerman ? L"Deutsch" : L"root";
  for (const wchar_t* value : {L"1031", L"0X0407", L"german", L""}) {
    SCOPED_TRACE(testing::Message() << "[" << value << "]");
    EXPECT_EQ(HostQuery(reports, value, root.path()), expected);
  }
}

}  // namespace
