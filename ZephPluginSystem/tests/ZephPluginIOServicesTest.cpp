// Files, folders, temporary names and shortcuts through the DLL's exports, in
// a scratch folder of each test; results are read back with the plain API.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZephPluginIOServices.h"
#include "ZephPluginStringList.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::ReadBytes;
using zephtest::TempFolder;
using zephtest::UniqueName;
using zephtest::WriteBytes;

// True for files and folders alike. The attributes are those of the name itself, so a link counts
// even when its target is gone; a path that continues through the link is what tests the target.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Takes a snapshot of a folder's names without the two dot entries. The order of a listing depends
// on the file system, so the names are sorted and two snapshots compare equal whenever the content
// is the same. A folder that cannot be listed gives an empty vector.
std::vector<std::wstring> Entries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Makes a copy, so that EXPECT_EQ compares characters rather than pointers.
std::wstring Text(const ZephPluginString& s) { return s.GetWideCharPtr(); }

// Restores a variable after the test.
class ScopedVariable {
 public:
  explicit ScopedVariable(const wchar_t* name) : m_name(name) {}
  ~ScopedVariable() { SetEnvironmentVariableW(m_name, nullptr); }
  // A null value removes the variable, which is how the first row of the TemporaryFolder test gets
  // its unset state.
  void Set(const wchar_t* value) { SetEnvironmentVariableW(m_name, value); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const wchar_t* m_name;
};

TEST(ZephPluginIOServices, IsFileAndIsFolder) {
  TempFolder temp;
  ASSERT_TRUE(WriteBytes(temp / L"file.txt", "x"));
  // Both calls are checked on every row: a file must not pass as a folder nor the reverse, and a
  // missing or empty path must be neither.
  const struct {
    std::wstring path;
    bool file;
    bool folder;
  } rows[] = {
      {temp / L"file.txt", true, false},
      {temp.path(), false, true},
      {temp / L"missing", false, false},
      {L"", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << row.path << "]");
    EXPECT_EQ(ZephPluginIOServices::IsFile(row.path.c_str()), row.file);
    EXPECT_EQ(ZephPluginIOServices::IsFolder(row.path.c_str()), row.folder);
  }
}

TEST(ZephPluginIOServices, CopyAndDeleteFiles) {
  TempFolder temp;
  // The explicit length keeps the zero byte in the middle: 7 bytes are written, where a plain
  // literal would stop after "abc". A copy that treated the content as text would show up in the
  // comparisons below.
  ASSERT_TRUE(WriteBytes(temp / L"a.bin", std::string("abc\0def", 7)));
  ASSERT_TRUE(WriteBytes(temp / L"b.bin", "old"));
  EXPECT_TRUE(ZephPluginIOServices::CopyFileW((temp / L"a.bin").c_str(), (temp / L"c.bin").c_str(), true));
  EXPECT_EQ(ReadBytes(temp / L"c.bin"), std::string("abc\0def", 7));
  // With true as the last argument an existing target makes the copy fail and keeps its old bytes;
  // with false, two lines down, the same target is replaced.
  EXPECT_FALSE(ZephPluginIOServices::CopyFileW((temp / L"a.bin").c_str(), (temp / L"b.bin").c_str(), true));
  EXPECT_EQ(ReadBytes(temp / L"b.bin"), "old");
  EXPECT_TRUE(ZephPluginIOServices::CopyFileW((temp / L"a.bin").c_str(), (temp / L"b.bin").c_str(), false));
  EXPECT_EQ(ReadBytes(temp / L"b.bin"), std::string("abc\0def", 7));
  EXPECT_FALSE(
      ZephPluginIOServices::CopyFileW((temp / L"missing").c_str(), (temp / L"d.bin").c_str(), false));

  EXPECT_TRUE(ZephPluginIOServices::DeleteFileW((temp / L"a.bin").c_str()));
  EXPECT_FALSE(Exists(temp / L"a.bin"));
  EXPECT_FALSE(ZephPluginIOServices::DeleteFileW((temp / L"a.bin").c_str()));
  EXPECT_FALSE(ZephPluginIOServices::DeleteFileW(L""));
}

TEST(ZephPluginIOServices, CreateFolderOneLevel) {
  TempFolder temp;
  ASSERT_TRUE(WriteBytes(temp / L"file", "x"));
  // The result has three values: 1 for a folder made now, 2 for one that was already there, 0 for
  // failure. A plain truth test would therefore not tell 1 from 2.
  EXPECT_EQ(ZephPluginIOServices::CreateFolder((temp / L"new").c_str(), 0), 1);
  EXPECT_TRUE(ZephPluginIOServices::IsFolder((temp / L"new").c_str()));
  EXPECT_EQ(ZephPluginIOServices::CreateFolder((temp / L"new").c_str(), 0), 2);
  // Only the last level may be created. With the parent "no" missing the call fails, and the next
  // check makes sure it did not leave that parent behind.
  EXPECT_EQ(ZephPluginIOServices::CreateFolder((temp / L"no\\parent").c_str(), 0), 0);
  EXPECT_FALSE(Exists(temp / L"no"));
  EXPECT_EQ(ZephPluginIOServices::CreateFolder(L"", 0), 0);
  // A file of that name is not a folder that already existed.
  EXPECT_EQ(ZephPluginIOServices::CreateFolder((temp / L"file").c_str(), 0), 0);
}

TEST(ZephPluginIOServices, DeleteFolderNotRecursiveOnlyWhenEmpty) {
  TempFolder temp;
  CreateDirectoryW((temp / L"empty").c_str(), nullptr);
  CreateDirectoryW((temp / L"full").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(temp / L"full\\f", "x"));
  EXPECT_TRUE(ZephPluginIOServices::DeleteFolder((temp / L"empty").c_str(), false));
  EXPECT_FALSE(Exists(temp / L"empty"));
  // Without the recursive flag, a folder with content is refused as a whole: the file inside must
  // survive the failed call.
  EXPECT_FALSE(ZephPluginIOServices::DeleteFolder((temp / L"full").c_str(), false));
  EXPECT_TRUE(Exists(temp / L"full\\f"));
  EXPECT_FALSE(ZephPluginIOServices::DeleteFolder(L"", false));
}

TEST(ZephPluginIOServices, DeleteFolderRecursiveRemovesEverything) {
  TempFolder temp;
  // The tree holds the cases a recursive delete must handle: files at several depths, a nested
  // folder and an empty one.
  const std::wstring root = temp / L"tree";
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW((root + L"\\a").c_str(), nullptr);
  CreateDirectoryW((root + L"\\a\\b").c_str(), nullptr);
  CreateDirectoryW((root + L"\\empty").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(root + L"\\top.txt", "1"));
  ASSERT_TRUE(WriteBytes(root + L"\\a\\b\\deep.txt", "2"));
  ASSERT_TRUE(WriteBytes(root + L"\\a\\readonly.txt", "3"));
  // Windows refuses to delete a file while it is read-only, so the call succeeds only if it deals
  // with the attribute itself.
  SetFileAttributesW((root + L"\\a\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // A neighbour of the tree, to show that the delete stays inside the folder it was given.
  ASSERT_TRUE(WriteBytes(temp / L"beside.txt", "keep"));

  // The trailing backslash is deliberate: the path must be accepted in this form too.
  EXPECT_TRUE(ZephPluginIOServices::DeleteFolder((root + L"\\").c_str(), true));
  EXPECT_FALSE(Exists(root));
  EXPECT_EQ(ReadBytes(temp / L"beside.txt"), "keep");
  EXPECT_FALSE(ZephPluginIOServices::DeleteFolder(root.c_str(), true));  // gone already
  // A path to a file is refused even with the recursive flag, and the file stays.
  EXPECT_FALSE(ZephPluginIOServices::DeleteFolder((temp / L"beside.txt").c_str(), true));
  EXPECT_TRUE(Exists(temp / L"beside.txt"));
}

TEST(ZephPluginIOServices, DeleteFolderRecursiveRefusesRelativePaths) {
  TempFolder temp;
  CreateDirectoryW((temp / L"sub").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(temp / L"sub\\f", "x"));
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  // With the scratch folder as working directory, each path below names a real folder: "sub" and
  // ".\\sub" lead to the one with the file, "." to the scratch folder. A false result is thus a
  // refusal and not merely a failed lookup.
  ASSERT_TRUE(SetCurrentDirectoryW(temp.path().c_str()));
  // For a scratch folder on C: this gives "C:sub", which has a drive letter but still depends on
  // the current folder of that drive. A check that looked only for the colon would let it through.
  const wchar_t drive[] = {temp.path()[0], L':', L's', L'u', L'b', L'\\', L'\0'};  // drive-relative
  for (const wchar_t* path : {L"sub", L".", L".\\sub", drive}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ZephPluginIOServices::DeleteFolder(path, true));
  }
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(Exists(temp / L"sub\\f"));
}

TEST(ZephPluginIOServices, DeleteFolderRecursiveRefusesADriveRoot) {
  // A drive whose root is a scratch folder: its root must not go.
  TempFolder temp;
  CreateDirectoryW((temp / L"sub").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(temp / L"sub\\f", "x"));
  wchar_t drive[] = L"Q:";
  // Takes the first letter without a root directory, so that the mapping does not hide a drive in
  // use. If Q: is taken and R: is free, the loop stops with "R:".
  for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
    drive[0] = letter;
    if (GetDriveTypeW((std::wstring(drive) + L"\\").c_str()) == DRIVE_NO_ROOT_DIR) break;
  }
  if (!DefineDosDeviceW(0, drive, temp.path().c_str())) {
    GTEST_SKIP() << "this system cannot map a drive letter to a folder (DefineDosDevice)";
  }
  const std::wstring root = std::wstring(drive) + L"\\";
  // Checked through the new drive first: if the mapping did not show the scratch folder, a false
  // from DeleteFolder would prove nothing about drive roots.
  const bool mapped = Exists(root + L"sub\\f");
  if (mapped) {
    EXPECT_FALSE(ZephPluginIOServices::DeleteFolder(root.c_str(), true));
    // The bare "Q:" form, without the backslash, must be refused as well.
    EXPECT_FALSE(ZephPluginIOServices::DeleteFolder(drive, true));
    EXPECT_TRUE(Exists(temp / L"sub\\f"));
  }
  // The mapping is not tied to the life of the test, so it is removed before the skip below, which
  // returns at once. The exact match flag limits the removal to the mapping to this folder.
  DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive, temp.path().c_str());
  if (!mapped) GTEST_SKIP() << "the mapped drive does not show the folder's content";
}

TEST(ZephPluginIOServices, DeleteFolderRecursiveDoesNotFollowLinks) {
  TempFolder temp;
  CreateDirectoryW((temp / L"outside").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(temp / L"outside\\precious.txt", "keep"));
  CreateDirectoryW((temp / L"tree").c_str(), nullptr);
  if (!CreateSymbolicLinkW((temp / L"tree\\link").c_str(), (temp / L"outside").c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "this system cannot create a folder link (CreateSymbolicLink: " << GetLastError() << ")";
  }
  // Reads through the link. If it did not lead to its target, the file outside would survive any
  // delete and the test would pass without testing anything.
  if (!Exists(temp / L"tree\\link\\precious.txt")) {
    GTEST_SKIP() << "this system creates folder links that do not lead to their target";
  }
  // The link itself has to go, since the tree could not be removed otherwise, but what it points
  // to must stay.
  EXPECT_TRUE(ZephPluginIOServices::DeleteFolder((temp / L"tree").c_str(), true));
  EXPECT_FALSE(Exists(temp / L"tree"));
  EXPECT_EQ(ReadBytes(temp / L"outside\\precious.txt"), "keep");
}

TEST(ZephPluginIOServices, IsFolderEmpty) {
  TempFolder temp;
  CreateDirectoryW((temp / L"empty").c_str(), nullptr);
  CreateDirectoryW((temp / L"full").c_str(), nullptr);
  // A subfolder alone, with no file anywhere, already makes its parent not empty.
  CreateDirectoryW((temp / L"full\\inner").c_str(), nullptr);
  EXPECT_TRUE(ZephPluginIOServices::IsFolderEmpty((temp / L"empty").c_str()));
  EXPECT_FALSE(ZephPluginIOServices::IsFolderEmpty((temp / L"full").c_str()));
  EXPECT_FALSE(ZephPluginIOServices::IsFolderEmpty(L""));
  // True therefore does not prove that the folder exists, while the empty path above gives false.
  // A caller that needs to know must ask IsFolder.
  EXPECT_TRUE(ZephPluginIOServices::IsFolderEmpty((temp / L"missing").c_str()));  // cannot be listed
}

TEST(ZephPluginIOServices, IsFolderWritable) {
  TempFolder temp;
  ASSERT_TRUE(WriteBytes(temp / L"file", "x"));
  // Taken before the calls, so that the comparison further down reveals anything they leave in the
  // folder.
  const auto before = Entries(temp.path());
  EXPECT_TRUE(ZephPluginIOServices::IsFolderWritable(temp.path().c_str()));
  EXPECT_TRUE(ZephPluginIOServices::IsFolderWritable((temp.path() + L"\\").c_str()));
  // Not there yet: its nearest existing parent answers.
  EXPECT_TRUE(ZephPluginIOServices::IsFolderWritable((temp / L"not\\yet\\there").c_str()));
  EXPECT_EQ(Entries(temp.path()), before);  // the probe file is gone again
  EXPECT_FALSE(ZephPluginIOServices::IsFolderWritable((temp / L"file").c_str()));
  EXPECT_FALSE(ZephPluginIOServices::IsFolderWritable(L""));
  // A relative name is refused outright, unlike the missing absolute path above, which is judged
  // by its parent.
  EXPECT_FALSE(ZephPluginIOServices::IsFolderWritable(UniqueName(L"relative").c_str()));
}

TEST(ZephPluginIOServices, GetFolderContentKeepsEveryName) {
  TempFolder temp;
  // The Japanese name and the accented one would not both survive a detour through a typical ANSI
  // code page. The first three become files and the last a folder, since the listing must contain
  // both kinds.
  const std::wstring names[] = {L"plain.txt", L"\u65e5\u672c\u8a9e.txt", L"caf\u00e9", L"sub"};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteBytes(temp / names[i], "x"));
  CreateDirectoryW((temp / names[3]).c_str(), nullptr);
  ZephPluginStringList list;
  list.AddTail(L"already there");
  ZephPluginIOServices::GetFolderContent(temp.path().c_str(), list);
  // One entry from before plus four names makes 5, so the call appends to the list, and "." and
  // ".." are left out.
  ASSERT_EQ(list.GetSize(), 5);
  EXPECT_STREQ(list.GetAt(0).GetWideCharPtr(), L"already there");
  std::vector<std::wstring> got;
  for (int i = 1; i < list.GetSize(); ++i) got.push_back(Text(list.GetAt(i)));
  std::sort(got.begin(), got.end());
  std::vector<std::wstring> expected(std::begin(names), std::end(names));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  // Each name names its entry.
  for (const auto& name : got) EXPECT_TRUE(Exists(temp / name));

  ZephPluginStringList none;
  ZephPluginIOServices::GetFolderContent((temp / L"missing").c_str(), none);
  // Both failing calls share one list, which must still be empty after them.
  ZephPluginIOServices::GetFolderContent(L"", none);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(ZephPluginIOServices, FindFileTakesTheFirstFolder) {
  TempFolder temp;
  const std::wstring a = temp / L"a", b = temp / L"b";
  CreateDirectoryW(a.c_str(), nullptr);
  CreateDirectoryW(b.c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(a + L"\\both.txt", "a"));
  ASSERT_TRUE(WriteBytes(b + L"\\both.txt", "b"));
  ASSERT_TRUE(WriteBytes(b + L"\\onlyB.txt", "b"));
  // In the first folder this name belongs to a folder, in the second to a file, so the search has
  // to pass over the first match and go on.
  CreateDirectoryW((a + L"\\folder.txt").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(b + L"\\folder.txt", "b"));
  const std::wstring folders = a + L";" + b;
  // Folders are separated by semicolons and searched in order: "both.txt" exists in a and b, and
  // the path in a is returned. Empty parts, as in ";;b;", are skipped.
  const struct {
    const wchar_t* name;
    std::wstring folders;
    bool found;
    std::wstring path;
  } rows[] = {
      {L"both.txt", folders, true, a + L"\\both.txt"},
      {L"onlyB.txt", folders, true, b + L"\\onlyB.txt"},
      {L"folder.txt", folders, true, b + L"\\folder.txt"},  // a folder is no hit
      {L"onlyB.txt", L";;" + b + L";", true, b + L"\\onlyB.txt"},
      {L"none.txt", folders, false, L"untouched"},
      {L"", folders, false, L"untouched"},
      {L"both.txt", L"", false, L"untouched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Filled beforehand, so that the rows without a hit can show that the output is written only
    // on success.
    ZephPluginString path(L"untouched");
    EXPECT_EQ(ZephPluginIOServices::FindFile(row.name, row.folders.c_str(), path), row.found);
    EXPECT_EQ(Text(path), row.path);
  }
}

TEST(ZephPluginIOServices, GetLongPath) {
  TempFolder temp;
  const std::wstring longName = temp / L"A rather long folder name";
  CreateDirectoryW(longName.c_str(), nullptr);
  wchar_t shortPath[MAX_PATH];
  ASSERT_GT(GetShortPathNameW(longName.c_str(), shortPath, MAX_PATH), 0u);
  wchar_t expected[MAX_PATH];
  // The expected text comes from Windows and not from longName, because the path of the scratch
  // folder may itself contain short names, which the call expands too. The last component is
  // known, and is checked separately below.
  ASSERT_GT(GetLongPathNameW(shortPath, expected, MAX_PATH), 0u);
  ZephPluginString out;
  EXPECT_TRUE(ZephPluginIOServices::GetLongPath(shortPath, out));
  EXPECT_EQ(Text(out), std::wstring(expected));
  EXPECT_TRUE(Text(out).ends_with(L"A rather long folder name"));
  out = L"untouched";
  EXPECT_FALSE(ZephPluginIOServices::GetLongPath((temp / L"missing").c_str(), out));
  EXPECT_FALSE(ZephPluginIOServices::GetLongPath(L"", out));
  EXPECT_STREQ(out.GetWideCharPtr(), L"untouched");
}

TEST(ZephPluginIOServices, CurrentFolder) {
  TempFolder temp;
  const std::wstring folder = temp / L"\u00e9t\u00e9 \u65e5";  // beyond the ANSI code page
  CreateDirectoryW(folder.c_str(), nullptr);
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  EXPECT_TRUE(ZephPluginIOServices::SetCurrentFolder(folder.c_str()));
  wchar_t now[MAX_PATH];
  // Read with the plain API, so that the setter and the getter are each checked against Windows
  // and not just against each other.
  GetCurrentDirectoryW(MAX_PATH, now);
  ZephPluginString got;
  EXPECT_TRUE(ZephPluginIOServices::GetCurrentFolder(got));
  EXPECT_EQ(Text(got), std::wstring(now));
  // Compared without regard to case, as Windows paths may differ in case and still name the same
  // folder.
  EXPECT_EQ(_wcsicmp(now, folder.c_str()), 0);
  EXPECT_FALSE(ZephPluginIOServices::SetCurrentFolder((temp / L"missing").c_str()));
  EXPECT_FALSE(ZephPluginIOServices::SetCurrentFolder(L""));
  // Windows does not let a process's working directory be removed, so the old one is put back
  // before temp is destroyed.
  SetCurrentDirectoryW(previous);
}

TEST(ZephPluginIOServices, GetSpecialFolder) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  ZephPluginString path;
  EXPECT_TRUE(ZephPluginIOServices::GetSpecialFolder(CSIDL_WINDOWS, path));
  // The plain API gives the same folder by another route, so no path has to be written into the
  // test.
  EXPECT_EQ(_wcsicmp(path.GetWideCharPtr(), windows), 0);
  path = L"untouched";
  EXPECT_FALSE(ZephPluginIOServices::GetSpecialFolder(0x7F, path));
  EXPECT_STREQ(path.GetWideCharPtr(), L"untouched");
}

TEST(ZephPluginIOServices, TemporaryFolder) {
  ScopedVariable variable(L"NORB_VEXT_TMP");
  wchar_t system[MAX_PATH + 1];
  // The length n excludes the terminating zero, so the expected string is built from exactly n
  // characters, including the backslash that GetTempPathW puts at the end.
  const DWORD n = GetTempPathW(MAX_PATH + 1, system);
  ASSERT_GT(n, 0u);
  // An absolute value, with a drive or as a network share, comes back exactly as set, with no
  // backslash added. Other values fall back to the system's folder: "C:relative" has a drive but
  // no root, so it counts as relative.
  const struct {
    const wchar_t* value;
    std::wstring expected;
  } rows[] = {
      {nullptr, std::wstring(system, n)},
      {L"C:\\plugin\\tmp", L"C:\\plugin\\tmp"},
      {L"\\\\server\\share\\tmp", L"\\\\server\\share\\tmp"},
      {L"relative\\tmp", std::wstring(system, n)},  // outside input: only an absolute folder
      {L"C:relative", std::wstring(system, n)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "NORB_VEXT_TMP=" << (row.value ? row.value : L"(unset)"));
    variable.Set(row.value);
    ZephPluginString path(L"untouched");
    ZephPluginIOServices::GetTemporaryFolder(path);
    EXPECT_EQ(Text(path), row.expected);
  }
}

TEST(ZephPluginIOServices, TemporaryFileIsAFreshGuidName) {
  TempFolder temp;
  ScopedVariable variable(L"NORB_VEXT_TMP");
  // The file name must therefore get its separator from GetTemporaryFile; the prefix below
  // includes it.
  variable.Set(temp.path().c_str());  // no trailing backslash
  ZephPluginString first, second;
  ZephPluginIOServices::GetTemporaryFile(first);
  ZephPluginIOServices::GetTemporaryFile(second);
  const std::wstring prefix = temp.path() + L"\\";
  for (const std::wstring& name : {Text(first), Text(second)}) {
    SCOPED_TRACE(name);
    // A GUID in text form has 36 characters with its hyphens, and the two braces make 38. This is
    // an ASSERT because the substr calls below rely on the length.
    ASSERT_EQ(name.size(), prefix.size() + 38);
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    GUID guid;
    EXPECT_EQ(CLSIDFromString(name.substr(prefix.size()).c_str(), &guid), S_OK);
    // The call only hands out a name; creating the file is left to the caller.
    EXPECT_FALSE(Exists(name));  // not created
  }
  EXPECT_NE(Text(first), Text(second));
}

TEST(ZephPluginIOServices, CreateShortcutReadBackByTheShell) {
  // COM must be ready on this thread before CoCreateInstance below. SUCCEEDED also accepts
  // S_FALSE, returned when the thread was initialised already, and that case needs its
  // CoUninitialize too.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  TempFolder temp;
  const std::wstring target = temp / L"target.exe";
  ASSERT_TRUE(WriteBytes(target, "MZ"));
  const struct {
    const wchar_t* link;
    const wchar_t* arguments;
  } rows[] = {{L"with.lnk", L"-object -ipc {x}"}, {L"without.lnk", L""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link);
    const std::wstring link = temp / row.link;
    ASSERT_TRUE(ZephPluginIOServices::CreateShortcut(link.c_str(), target.c_str(), row.arguments));
    // A shell link object of the test's own loads the saved file, so what is checked is the
    // content on disk.
    IShellLinkW* reader = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&reader)),
              S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(reader->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(file->Load(link.c_str(), STGM_READ), S_OK);
    wchar_t path[MAX_PATH] = {};
    EXPECT_EQ(reader->GetPath(path, MAX_PATH, nullptr, 0), S_OK);
    EXPECT_EQ(_wcsicmp(path, target.c_str()), 0) << path;
    wchar_t arguments[MAX_PATH] = {};
    reader->GetArguments(arguments, MAX_PATH);
    EXPECT_STREQ(arguments, row.arguments);
    file->Release();
    // Both pointers belong to one object: creation counts 1, QueryInterface 2, the release of file
    // brings it back to 1 and this one to 0. Any other result means a reference is still held.
    EXPECT_EQ(reader->Release(), 0u);
  }
  EXPECT_FALSE(ZephPluginIOServices::CreateShortcut(L"", target.c_str(), L""));
  // Comes last, after every interface pointer of the loop has been released.
  CoUninitialize();
}

}  // namespace
