// ZephPluginIOServices: files, folders, temporary names and shortcuts, the
// file-system calls of the plug-in family.
#pragma once

#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginIOServices {
 public:
  ZephPluginIOServices() = delete;

  // The path exists and is not a folder.
  static bool IsFile(const ZephPluginString& path);
  // The path exists and is a folder.
  static bool IsFolder(const ZephPluginString& path);
  static bool CopyFileW(const ZephPluginString& from, const ZephPluginString& to, bool failIfExists);
  static bool DeleteFileW(const ZephPluginString& path);
  // One level only: 1 created, 2 the folder already existed, 0 for an empty
  // path or a failure (also when a file of that name exists). The second
  // argument is not used.
  static int CreateFolder(const ZephPluginString& path, int unused);
  // Not recursive: removes the folder when it is empty. Recursive: removes the
  // folder with everything in it; links inside are removed, never followed. A
  // drive root or a relative path is refused. True when the folder is gone.
  static bool DeleteFolder(const ZephPluginString& path, bool recursive);
  // False for an empty path; true when the folder lists nothing but "." and
  // ".." (also when it cannot be listed).
  static bool IsFolderEmpty(const ZephPluginString& path);
  // Whether a new file can be created in the folder (for a path that does not
  // exist, in its nearest existing parent); the probe file is removed again.
  static bool IsFolderWritable(const ZephPluginString& path);
  // Appends the name of every entry of the folder (without "." and ".."), in
  // the order the system lists them.
  static void GetFolderContent(const ZephPluginString& folder, ZephPluginStringList& out);
  // `folders` is a ";"-separated list; the first folder + "\" + name that is a
  // file goes to `path`. False and `path` unchanged otherwise.
  static bool FindFile(const ZephPluginString& name, const ZephPluginString& folders, ZephPluginString& path);
  // The long form of an existing path, at most 260 characters; false and
  // `out` unchanged otherwise.
  static bool GetLongPath(const ZephPluginString& in, ZephPluginString& out);
  // The process's current folder (fewer than 260 characters); false and
  // `path` unchanged otherwise.
  static bool GetCurrentFolder(ZephPluginString& path);
  static bool SetCurrentFolder(const ZephPluginString& path);
  // The path of the shell special folder `csidl`; false and `path` unchanged
  // when the system has none.
  static bool GetSpecialFolder(int csidl, ZephPluginString& path);
  // "NORB_VEXT_TMP" when it holds an absolute path, otherwise the system's
  // temporary folder (with a trailing backslash) when it fits in 260
  // characters; otherwise `path` is unchanged.
  static void GetTemporaryFolder(ZephPluginString& path);
  // A name for a new file in the temporary folder: a braced GUID that no file
  // or folder has yet. The file is not created. `path` is unchanged when there
  // is no temporary folder.
  static void GetTemporaryFile(ZephPluginString& path);
  // Saves a shell link to `target` (with `arguments` when not empty) at
  // `linkPath`. COM must be initialised on the calling thread.
  static bool CreateShortcut(const ZephPluginString& linkPath, const ZephPluginString& target,
                             const ZephPluginString& arguments);
};
