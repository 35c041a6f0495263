/*
 * Wraps the Win32 file, folder and shortcut calls for paths held as ZephPluginString, and adds
 * recursive deletion, a write test, a search through a folder list and the choice of temporary
 * names. Existence tests go through one attribute query, and folder walks share the same joining
 * and dot-entry helpers. Failure shows as false, 0 or an output string left as it was; the
 * system's error code is not passed on. Nothing is kept between calls, but the current folder that
 * is read and set here belongs to the whole process.
 */
#include "ZephPluginIOServices.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "ZephPluginEnvironment.h"
#include "ZephPluginGUID.h"
#include "ZephPluginUnique.h"

namespace {
constexpr DWORD kPathLimit = 260;

// An empty path gives the same value as a failed query, so callers need one comparison for both.
DWORD Attributes(const ZephPluginString& path) {
  if (path.IsEmpty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(path.GetWideCharPtr());
}

bool IsDotOrDotDot(const wchar_t* name) {
  return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// "C:\..." or "\\server\...": a path that does not depend on the current
// folder or drive.
bool IsAbsolutePath(const ZephPluginString& path) {
  const wchar_t* p = path.GetWideCharPtr();
  // The length test comes first so that p[0] to p[2] can be read. "C:file" fails because it
  // depends on the drive's current folder, and "\dir" because it depends on the current drive.
  if (path.GetLength() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) &&
      p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) {
    return true;
  }
  return path.GetLength() >= 3 && (p[0] == L'\\' || p[0] == L'/') && (p[1] == L'\\' || p[1] == L'/');
}

// Adds a separator only if the folder does not end in one: "C:\" and "a" give "C:\a". An empty
// folder would give a path at the root of the current drive, so callers rule it out first.
ZephPluginString Joined(const ZephPluginString& folder, const ZephPluginString& name) {
  ZephPluginString path(folder);
  if (!path.EndsWith(L"\\") && !path.EndsWith(L"/")) path.Append(L"\\", 1);
  path.Append(name);
  return path;
}

// Removes the content of `folder` and then the folder. A link (reparse
// point) is removed as an entry; what it points to is never entered.
bool RemoveTree(const ZephPluginString& folder) {
  // Calls itself for each real subfolder, so depth of nesting costs stack: every level holds its
  // own find data and search handle.
  WIN32_FIND_DATAW entry;
  ZephPluginUniqueFind find(FindFirstFileW(Joined(folder, L"*").GetWideCharPtr(), &entry));
  if (find.valid()) {
    do {
      if (IsDotOrDotDot(entry.cFileName)) continue;
      const ZephPluginString path = Joined(folder, entry.cFileName);
      const DWORD attributes = entry.dwFileAttributes;
      // Windows refuses to delete a read-only entry, so the attribute is cleared first and the
      // other attributes are kept.
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(path.GetWideCharPtr(), attributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          RemoveDirectoryW(path.GetWideCharPtr());
        } else {
          RemoveTree(path);
        }
      } else {
        ::DeleteFileW(path.GetWideCharPtr());
      }
    } while (FindNextFileW(find.get(), &entry));
  }
  // The search handle keeps the folder open, so it has to be closed before the folder can be
  // removed.
  find.reset();
  // Failed deletions inside the loop are not reported one by one. An entry left behind makes this
  // call fail, because only an empty folder can be removed, and that carries the failure up to the
  // caller.
  return RemoveDirectoryW(folder.GetWideCharPtr()) != FALSE;
}

ZephPluginString NewGuidName() {
  ZephPluginString name;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), name);
  return name;
}
}  // namespace

bool ZephPluginIOServices::IsFile(const ZephPluginString& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ZephPluginIOServices::IsFolder(const ZephPluginString& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ZephPluginIOServices::CopyFileW(const ZephPluginString& from, const ZephPluginString& to,
                                     bool failIfExists) {
  if (from.IsEmpty() || to.IsEmpty()) return false;
  // The leading :: is needed: inside this class the bare name finds the method itself, not the
  // system call.
  return ::CopyFileW(from.GetWideCharPtr(), to.GetWideCharPtr(), failIfExists) != FALSE;
}

bool ZephPluginIOServices::DeleteFileW(const ZephPluginString& path) {
  if (path.IsEmpty()) return false;
  return ::DeleteFileW(path.GetWideCharPtr()) != FALSE;
}

// Gives 1 for a new folder, 2 for one that was already there and 0 for failure. Only the last
// level is created, so a missing parent gives 0. The second argument is ignored.
int ZephPluginIOServices::CreateFolder(const ZephPluginString& path, int) {
  if (path.IsEmpty()) return 0;
  if (CreateDirectoryW(path.GetWideCharPtr(), nullptr)) return 1;
  // A file of that name is no folder.
  return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(path) ? 2 : 0;
}

bool ZephPluginIOServices::DeleteFolder(const ZephPluginString& path, bool recursive) {
  if (path.IsEmpty()) return false;
  // RemoveDirectoryW takes only an empty folder, so this branch needs none of the path checks
  // below.
  if (!recursive) return RemoveDirectoryW(path.GetWideCharPtr()) != FALSE;
  // Only an absolute folder below a drive or share root: a relative path
  // would depend on the current folder, and a root must never go.
  if (!IsAbsolutePath(path)) return false;
  wchar_t full[kPathLimit];
  // Resolves "." and ".." before the root test: "C:\a\.." becomes "C:\" and is refused below. A
  // result that does not fit returns the size needed, hence the n >= kPathLimit test.
  const DWORD n = GetFullPathNameW(path.GetWideCharPtr(), kPathLimit, full, nullptr);
  if (n == 0 || n >= kPathLimit) return false;
  ZephPluginString folder(full, static_cast<int>(n));
  // Stops at three characters so that "C:\" keeps its backslash; "C:" would mean the current
  // folder of that drive.
  while (folder.GetLength() > 3 && (folder.EndsWith(L"\\") || folder.EndsWith(L"/"))) {
    folder = folder.SubString(0, folder.GetLength() - 1);
  }
  wchar_t root[kPathLimit];
  if (!GetVolumePathNameW(folder.GetWideCharPtr(), root, kPathLimit)) return false;
  ZephPluginString rootText(root);
  // The volume path ends in a backslash while the folder has lost its own, so both forms are
  // compared: "\\server\share" matches only once the backslash is added. This also refuses a
  // folder on which another volume is mounted.
  if (folder.EqualsIgnoreCase(rootText) || Joined(folder, L"").EqualsIgnoreCase(rootText)) return false;
  const DWORD attributes = Attributes(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A link to a folder goes as a link.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(folder.GetWideCharPtr()) != FALSE;
  return RemoveTree(folder);
}

bool ZephPluginIOServices::IsFolderEmpty(const ZephPluginString& path) {
  if (path.IsEmpty()) return false;
  WIN32_FIND_DATAW entry;
  ZephPluginUniqueFind find(FindFirstFileW(Joined(path, L"*").GetWideCharPtr(), &entry));
  // A search that cannot start counts as empty, so a path that does not exist gives true.
  if (!find.valid()) return true;
  do {
    if (!IsDotOrDotDot(entry.cFileName)) return false;
  } while (FindNextFileW(find.get(), &entry));
  return true;
}

bool ZephPluginIOServices::IsFolderWritable(const ZephPluginString& path) {
  ZephPluginString folder(path);
  if (folder.EndsWith(L"\\")) folder = folder.SubString(0, folder.GetLength() - 1);
  // A path that does not exist yet: its nearest existing parent decides.
  while (!folder.IsEmpty() && Attributes(folder) == INVALID_FILE_ATTRIBUTES) {
    // If only "C:\a" exists, "C:\a\b\c" is cut to "C:\a\b" and then to "C:\a", which is tested.
    // With no backslash left to cut at, the answer is false.
    const int slash = folder.LastIndexOf(L'\\');
    if (slash < 0) return false;
    folder = folder.SubString(0, slash);
  }
  if (folder.IsEmpty()) return false;
  // Attributes do not show access rights, so the test is to create a file. "wb" would empty an
  // existing file, hence the fresh GUID name.
  const ZephPluginString probe = Joined(folder, NewGuidName());
  ZephPluginUniqueFile file(_wfopen(probe.GetWideCharPtr(), L"wb"));
  if (!file.valid()) return false;
  // The file must be closed first, since Windows does not delete it while this handle is open.
  file.reset();
  ::DeleteFileW(probe.GetWideCharPtr());
  return true;
}

// Appends bare names, files and folders alike, to what the list already holds. An empty or
// unreadable folder adds nothing.
void ZephPluginIOServices::GetFolderContent(const ZephPluginString& folder, ZephPluginStringList& out) {
  if (folder.IsEmpty()) return;
  // Wide names: an 8-bit listing would turn names outside the ANSI code page
  // into question marks that name no file.
  WIN32_FIND_DATAW entry;
  ZephPluginUniqueFind find(FindFirstFileW(Joined(folder, L"*").GetWideCharPtr(), &entry));
  if (!find.valid()) return;
  do {
    if (!IsDotOrDotDot(entry.cFileName)) out.AddTail(entry.cFileName);
  } while (FindNextFileW(find.get(), &entry));
}

bool ZephPluginIOServices::FindFile(const ZephPluginString& name, const ZephPluginString& folders,
                                    ZephPluginString& path) {
  if (name.IsEmpty() || folders.IsEmpty()) return false;
  int start = 0;
  // For "a;b" the pieces are 0 to 1 and 2 to 3, then start is 4 and the loop ends. Empty pieces
  // are skipped, and the first folder that holds the file wins.
  while (start <= folders.GetLength()) {
    int end = folders.IndexOf(L";", start);
    if (end < 0) end = folders.GetLength();
    const ZephPluginString folder = folders.SubString(start, end);
    if (!folder.IsEmpty()) {
      ZephPluginString candidate(folder);
      candidate.Append(L"\\", 1);
      candidate.Append(name);
      if (IsFile(candidate)) {
        path = candidate;
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

bool ZephPluginIOServices::GetLongPath(const ZephPluginString& in, ZephPluginString& out) {
  if (in.IsEmpty()) return false;
  wchar_t buffer[kPathLimit];
  const DWORD n = GetLongPathNameW(in.GetWideCharPtr(), buffer, kPathLimit);
  // On success n excludes the terminator; when the buffer is too small it is the size needed.
  // Results of up to 259 characters are therefore accepted.
  if (n == 0 || n >= kPathLimit) return false;
  out.Assign(buffer, static_cast<int>(n));
  return true;
}

bool ZephPluginIOServices::GetCurrentFolder(ZephPluginString& path) {
  wchar_t buffer[kPathLimit];
  const DWORD n = GetCurrentDirectoryW(kPathLimit, buffer);
  if (n == 0 || n >= kPathLimit) return false;
  path.Assign(buffer, static_cast<int>(n));
  return true;
}

bool ZephPluginIOServices::SetCurrentFolder(const ZephPluginString& path) {
  if (path.IsEmpty() || path.GetLength() >= static_cast<int>(kPathLimit)) return false;
  return SetCurrentDirectoryW(path.GetWideCharPtr()) != FALSE;
}

bool ZephPluginIOServices::GetSpecialFolder(int csidl, ZephPluginString& path) {
  wchar_t buffer[MAX_PATH];
  // Compared with S_OK because S_FALSE is also a success code, yet means that the folder does not
  // exist.
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return false;
  path.Assign(buffer, -1);
  return true;
}

void ZephPluginIOServices::GetTemporaryFolder(ZephPluginString& path) {
  ZephPluginString value;
  // Outside input: only an absolute folder is taken, never one relative to
  // whatever the current folder is.
  if (ZephPluginEnvironment::Get(L"NORB_VEXT_TMP", value) && IsAbsolutePath(value)) {
    path = value;
    return;
  }
  wchar_t buffer[kPathLimit + 1];
  const DWORD n = GetTempPathW(kPathLimit + 1, buffer);
  // With one more character in the buffer than in the other methods, a path of 260 characters
  // still fits with its terminator. On failure the caller's string stays unchanged.
  if (n == 0 || n > kPathLimit) return;
  path.Assign(buffer, static_cast<int>(n));
}

// Only picks a name that is not in use and creates no file. The output is left unchanged if there
// is no temporary folder or all 64 names are taken.
void ZephPluginIOServices::GetTemporaryFile(ZephPluginString& path) {
  ZephPluginString folder;
  GetTemporaryFolder(folder);
  if (folder.IsEmpty()) return;
  if (!folder.EndsWith(L"\\")) folder.Append(L"\\", 1);
  // Bounded: a system that cannot make GUIDs gives the same name every time.
  for (int attempt = 0; attempt < 64; ++attempt) {
    ZephPluginString candidate(folder);
    candidate.Append(NewGuidName());
    if (Attributes(candidate) == INVALID_FILE_ATTRIBUTES) {
      path = candidate;
      return;
    }
  }
}

// The calling thread must have COM initialized, or creating the link object fails and the result
// is false. An existing file at the link path is overwritten.
bool ZephPluginIOServices::CreateShortcut(const ZephPluginString& linkPath, const ZephPluginString& target,
                                          const ZephPluginString& arguments) {
  if (linkPath.IsEmpty() || target.IsEmpty()) return false;
  ZephPluginComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void()))) {
    return false;
  }
  if (FAILED(link->SetPath(target.GetWideCharPtr()))) return false;
  if (!arguments.IsEmpty() && FAILED(link->SetArguments(arguments.GetWideCharPtr()))) return false;
  ZephPluginComPtr<IPersistFile> file;
  // The shell link object holds the settings, but writing them to disk goes through its
  // IPersistFile interface.
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return false;
  return SUCCEEDED(file->Save(linkPath.GetWideCharPtr(), TRUE));
}
