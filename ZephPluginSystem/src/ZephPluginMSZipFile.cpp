#include "ZephPluginMSZipFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ZephPluginUnique.h"

namespace {
// The shell's compressed-folder handler.
constexpr CLSID kCLSID_CompressedFolder = {
    0xe88dcce0, 0xb7b3, 0x11d1, {0xa9, 0xf0, 0x00, 0xaa, 0x00, 0x60, 0xfa, 0x31}};

// Deflate, the strongest method an archive entry can use here, expands its
// data at most 1032 times: no entry can be larger than that many times the
// whole archive.
constexpr unsigned long long kMaxExpansion = 1032;

// Bytes asked of the entry's stream per read.
constexpr unsigned long kReadChunk = 64 * 1024;

struct CoTaskTraits {
  using Type = wchar_t*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type p) { return p != nullptr; }
  static void Free(Type p) { CoTaskMemFree(p); }
};
}  // namespace

ZephPluginMSZipFile::ZephPluginMSZipFile() : m_storage(nullptr), m_archiveSize(0) {}

ZephPluginMSZipFile::~ZephPluginMSZipFile() {
  if (m_storage) m_storage->Release();
  m_storage = nullptr;
}

HRESULT ZephPluginMSZipFile::Open(const ZephPluginString& path) {
  if (m_storage || path.IsEmpty()) return E_FAIL;
  WIN32_FILE_ATTRIBUTE_DATA file{};
  if (!GetFileAttributesExW(path.GetWideCharPtr(), GetFileExInfoStandard, &file)) return E_FAIL;
  if ((file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (file.nFileSizeHigh == 0 && file.nFileSizeLow == 0)) {
    return E_FAIL;
  }

  ZephPluginComPtr<IPersistFile> handler;
  if (FAILED(CoCreateInstance(kCLSID_CompressedFolder, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                              handler.put_void()))) {
    return E_FAIL;
  }
  if (FAILED(handler->Load(path.GetWideCharPtr(), STGM_READ))) return E_FAIL;
  ZephPluginComPtr<IStorage> storage;
  if (FAILED(handler->QueryInterface(IID_IStorage, storage.put_void())) || !storage.get()) return E_FAIL;

  // An archive without a single entry counts as unreadable.
  ZephPluginComPtr<IEnumSTATSTG> entries;
  if (FAILED(storage->EnumElements(0, nullptr, 0, entries.put())) || !entries.get()) return E_FAIL;
  STATSTG first{};
  ULONG fetched = 0;
  const HRESULT hr = entries->Next(1, &first, &fetched);
  ZephPluginUnique<CoTaskTraits> firstName(first.pwcsName);
  if (hr != S_OK || fetched != 1) return E_FAIL;

  m_storage = storage.get();
  m_storage->AddRef();
  m_archiveSize = (static_cast<unsigned long long>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
  return S_OK;
}

int ZephPluginMSZipFile::CheckEntry(const ZephPluginString& name) {
  if (!m_storage) return 0;
  ZephPluginComPtr<IStream> stream;
  const HRESULT hr = m_storage->OpenStream(name.GetWideCharPtr(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                           0, stream.put());
  return SUCCEEDED(hr) && stream.get() ? 1 : 0;
}

HRESULT ZephPluginMSZipFile::GetEntry(const ZephPluginString& name, unsigned char*& data,
                                      unsigned long& size) {
  if (!m_storage) return E_FAIL;
  ZephPluginComPtr<IStream> stream;
  if (FAILED(m_storage->OpenStream(name.GetWideCharPtr(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                   stream.put())) ||
      !stream.get()) {
    return E_FAIL;
  }
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return E_FAIL;
  // The size and its terminator must fit the 32-bit count handed back.
  if (stat.cbSize.QuadPart >= 0xFFFFFFFFull) return E_FAIL;
  // The size is the archive's word: one it cannot hold is refused before
  // anything is allocated for it.
  if (stat.cbSize.QuadPart > m_archiveSize * kMaxExpansion) return E_FAIL;
  const unsigned long length = static_cast<unsigned long>(stat.cbSize.QuadPart);

  // The declared size bounds the reading, never an allocation made up front:
  // the output grows as the inflated bytes arrive, so an entry that claims
  // more than it holds costs what it holds.
  std::vector<unsigned char> bytes;
  HRESULT hr = S_OK;
  try {
    unsigned char chunk[kReadChunk];
    while (bytes.size() < length) {
      const unsigned long want = std::min<unsigned long>(kReadChunk, length - bytes.size());
      ULONG got = 0;
      hr = stream->Read(chunk, want, &got);
      // A stream may hand out less than asked per call; 0 bytes is its end.
      if (FAILED(hr) || got == 0) break;
      bytes.insert(bytes.end(), chunk, chunk + std::min<unsigned long>(got, want));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // A short entry is a failure, never a truncated success.
  if (FAILED(hr)) return hr;
  if (bytes.size() != length) return E_FAIL;
  unsigned char* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1];
  if (!buffer) return E_OUTOFMEMORY;
  if (length > 0) std::memcpy(buffer, bytes.data(), length);
  buffer[length] = 0;
  data = buffer;
  size = length;
  return S_OK;
}
