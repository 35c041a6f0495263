// ZephPluginMSZipFile: reads entries of a zip archive through the shell's
// compressed-folder storage. The calling thread must have initialised COM; the
// object is used on that thread.
#pragma once

#include <objidl.h>
#include <windows.h>

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginMSZipFile {
 public:
  ZephPluginMSZipFile();
  virtual ~ZephPluginMSZipFile();
  ZephPluginMSZipFile(const ZephPluginMSZipFile&) = delete;
  ZephPluginMSZipFile& operator=(const ZephPluginMSZipFile&) = delete;

  // Opens the archive at `path` through the shell's handler. E_FAIL when
  // already open, when the path is not an existing non-empty file, when the
  // handler is missing or refuses the file, or when the archive has no entry.
  HRESULT Open(const ZephPluginString& path);
  // 1 when the archive's top level holds a stream of that name, else 0 (also
  // when not open).
  int CheckEntry(const ZephPluginString& name);
  // The whole entry in `data` (size + 1 bytes, the last one 0 so text ends;
  // the caller frees them with delete[]) and its size. The declared size
  // bounds the reading; the buffer grows with the bytes actually read. E_FAIL when not open, when
  // the entry cannot be opened, measured, held or read whole, or declares a
  // size that the archive's file cannot hold compressed; `data` and
  // `size` are then untouched.
  HRESULT GetEntry(const ZephPluginString& name, unsigned char*& data, unsigned long& size);

 private:
  IStorage* m_storage;
  // Bytes of the archive's file, which bound what an entry can declare.
  unsigned long long m_archiveSize;
};
