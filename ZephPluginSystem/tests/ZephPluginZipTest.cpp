// ZephPluginMSZipFile through the DLL's exports. Wine has no shell
// compressed-folder handler, so the refusal without it is tested as it is;
// the reading logic is tested against a stand-in handler registered for the
// handler's class id in this process only, which serves a structured-storage
// file in place of a zip archive (the zip format itself is the shell's
// business and is not exercised here).
#include <gtest/gtest.h>
#include <objbase.h>
#include <objidl.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "ZephPluginMSZipFile.h"
#include "ZephTestStream.h"
#include "ZephTestSupport.h"

namespace {

const CLSID kCLSID_CompressedFolder = {
    0xe88dcce0, 0xb7b3, 0x11d1, {0xa9, 0xf0, 0x00, 0xaa, 0x00, 0x60, 0xfa, 0x31}};

// What the stand-in saw, so tests can tell whether the library reached it.
struct HandlerLog {
  int created = 0;
  int alive = 0;
  std::wstring loaded;
  // When not 0, every stream says it holds this many bytes.
  unsigned long long declaredSize = 0;
  int reads = 0;
  // The most private bytes seen while the library reads: what it allocated
  // for the entry comes before its reads.
  SIZE_T mostPrivateWhileReading = 0;
};
HandlerLog g_log;

// A stream that declares a size of its own choosing and counts the reads it
// is asked for; reading goes to the real stream.
class DeclaringStream final : public zephtest::TestStream {
 public:
  explicit DeclaringStream(IStream* real) : m_real(real) {}
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* read) override {
    const SIZE_T now = zephtest::ProcessMemory().privateBytes;
    ++g_log.reads;
    if (now > g_log.mostPrivateWhileReading) g_log.mostPrivateWhileReading = now;
    return m_real->Read(into, count, read);
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* out, DWORD flags) override {
    const HRESULT hr = m_real->Stat(out, flags);
    if (SUCCEEDED(hr)) out->cbSize.QuadPart = g_log.declaredSize;
    return hr;
  }

 private:
  ~DeclaringStream() override { m_real->Release(); }
  IStream* m_real;
};

// A storage whose streams are DeclaringStreams; the rest goes to the real one.
class DeclaringStorage final : public IStorage {
 public:
  explicit DeclaringStorage(IStorage* real) : m_real(real) { m_real->AddRef(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IStorage) return E_NOINTERFACE;
    *out = static_cast<IStorage*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR*, DWORD, DWORD, DWORD, IStream**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* name, void* reserved, DWORD mode, DWORD reserved2,
                                       IStream** out) override {
    if (!out) return E_POINTER;
    IStream* real = nullptr;
    const HRESULT hr = m_real->OpenStream(name, reserved, mode, reserved2, &real);
    *out = SUCCEEDED(hr) ? new DeclaringStream(real) : nullptr;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD, IStorage**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** out) override {
    return m_real->EnumElements(a, b, c, out);
  }
  HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR*, const OLECHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                                            const FILETIME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetClass(REFCLSID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* out, DWORD flags) override { return m_real->Stat(out, flags); }

 private:
  ~DeclaringStorage() { m_real->Release(); }
  ULONG m_refs = 1;
  IStorage* m_real;
};

// Stands in for the shell's handler: loads a structured-storage file and, as
// the shell's object does, hands out its storage on request.
class StandInHandler final : public IPersistFile {
 public:
  StandInHandler() {
    ++g_log.created;
    ++g_log.alive;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IPersistFile) {
      *out = static_cast<IPersistFile*>(this);
    } else if (iid == IID_IStorage && m_storage && g_log.declaredSize) {
      *out = new DeclaringStorage(m_storage);
      return S_OK;
    } else if (iid == IID_IStorage && m_storage) {
      *out = m_storage;
    } else {
      return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = kCLSID_CompressedFolder;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR path, DWORD) override {
    g_log.loaded = path;
    if (m_storage) return E_UNEXPECTED;
    return StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &m_storage);
  }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

 private:
  ~StandInHandler() {
    if (m_storage) m_storage->Release();
    --g_log.alive;
  }
  ULONG m_refs = 1;
  IStorage* m_storage = nullptr;
};

class StandInFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives in the fixture
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* handler = new StandInHandler;
    const HRESULT hr = handler->QueryInterface(iid, out);
    handler->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

struct Entry {
  const wchar_t* path;  // "folder\\name" puts the stream into a sub-storage
  std::string bytes;
};

// A structured-storage file holding the given streams.
bool MakeStorageFile(const std::wstring& path, std::initializer_list<Entry> entries) {
  IStorage* root = nullptr;
  if (FAILED(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root))) {
    return false;
  }
  bool ok = true;
  for (const Entry& e : entries) {
    std::wstring name = e.path;
    IStorage* parent = root;
    parent->AddRef();
    const size_t slash = name.find(L'\\');
    if (slash != std::wstring::npos) {
      IStorage* folder = nullptr;
      const std::wstring folderName = name.substr(0, slash);
      ok = ok && SUCCEEDED(root->CreateStorage(
                     folderName.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &folder));
      parent->Release();
      parent = folder;
      name = name.substr(slash + 1);
    }
    if (!parent) return false;
    IStream* stream = nullptr;
    ok = ok && SUCCEEDED(parent->CreateStream(
                   name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
    ULONG written = 0;
    if (stream && !e.bytes.empty())
      ok = ok && SUCCEEDED(stream->Write(e.bytes.data(), e.bytes.size(), &written));
    if (stream) stream->Release();
    parent->Commit(STGC_DEFAULT);
    parent->Release();
  }
  ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
  root->Release();
  return ok;
}

class ZephPluginMSZipFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    g_log = HandlerLog();
  }
  void TearDown() override {
    if (m_cookie) CoRevokeClassObject(m_cookie);
    CoUninitialize();
  }
  // From here on this process creates the stand-in for the handler's class.
  void RegisterStandIn() {
    ASSERT_EQ(CoRegisterClassObject(kCLSID_CompressedFolder, &m_factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &m_cookie),
              S_OK);
  }

  zephtest::TempFolder m_folder;

 private:
  StandInFactory m_factory;
  DWORD m_cookie = 0;
};

TEST_F(ZephPluginMSZipFileTest, WithoutTheShellHandlerOpenFails) {
  IUnknown* shell = nullptr;
  if (SUCCEEDED(CoCreateInstance(kCLSID_CompressedFolder, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                 reinterpret_cast<void**>(&shell)))) {
    shell->Release();
    GTEST_SKIP() << "this system has the shell's compressed-folder handler";
  }
  const std::wstring path = m_folder / L"archive.zip";
  // An empty zip archive's end record: a real file, which no handler reads.
  ASSERT_TRUE(zephtest::WriteBytes(path, std::string("PK\x05\x06", 4) + std::string(18, '\0')));
  ZephPluginMSZipFile zip;
  EXPECT_EQ(zip.Open(ZephPluginString(path.c_str())), E_FAIL);
  EXPECT_EQ(zip.CheckEntry(ZephPluginString(L"a.txt")), 0);
  unsigned char* data = nullptr;
  unsigned long size = 7;
  EXPECT_EQ(zip.GetEntry(ZephPluginString(L"a.txt"), data, size), E_FAIL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 7u);
}

TEST_F(ZephPluginMSZipFileTest, RefusesPathsThatAreNoNonEmptyFileBeforeReachingTheHandler) {
  RegisterStandIn();
  const std::wstring empty = m_folder / L"empty.zip";
  ASSERT_TRUE(zephtest::WriteBytes(empty, ""));
  const std::wstring cases[] = {empty, m_folder / L"missing.zip", m_folder.path(), L""};
  for (const std::wstring& path : cases) {
    SCOPED_TRACE(testing::Message() << path.c_str());
    ZephPluginMSZipFile zip;
    EXPECT_EQ(zip.Open(ZephPluginString(path.c_str())), E_FAIL);
  }
  EXPECT_EQ(g_log.created, 0);
}

TEST_F(ZephPluginMSZipFileTest, RefusesWhatTheHandlerCannotLoadAndArchivesWithoutEntries) {
  RegisterStandIn();
  const std::wstring text = m_folder / L"text.zip";
  ASSERT_TRUE(zephtest::WriteBytes(text, "not an archive"));
  const std::wstring bare = m_folder / L"bare.zip";
  ASSERT_TRUE(MakeStorageFile(bare, {}));
  for (const std::wstring& path : {text, bare}) {
    SCOPED_TRACE(testing::Message() << path.c_str());
    ZephPluginMSZipFile zip;
    EXPECT_EQ(zip.Open(ZephPluginString(path.c_str())), E_FAIL);
    EXPECT_EQ(g_log.loaded, path);
    EXPECT_EQ(zip.CheckEntry(ZephPluginString(L"anything")), 0);
  }
  EXPECT_EQ(g_log.created, 2);
  EXPECT_EQ(g_log.alive, 0);
}

TEST_F(ZephPluginMSZipFileTest, ReadsTopLevelEntriesWholeWithATerminatingZero) {
  RegisterStandIn();
  const std::wstring path = m_folder / L"archive.zip";
  ASSERT_TRUE(MakeStorageFile(path, {{L"hello.txt", "Hello"},
                                     {L"empty.txt", ""},
                                     {L"binary.bin", std::string("\0\x01\xFF", 3)},
                                     {L"dir\\inner.txt", "inner"}}));
  {
    ZephPluginMSZipFile zip;
    ASSERT_EQ(zip.Open(ZephPluginString(path.c_str())), S_OK);
    EXPECT_EQ(zip.Open(ZephPluginString(path.c_str())), E_FAIL);  // already open

    const struct {
      const wchar_t* name;
      int present;
    } checks[] = {{L"hello.txt", 1},      {L"empty.txt", 1},     {L"binary.bin", 1}, {L"dir", 0},
                  {L"dir\\inner.txt", 0}, {L"dir/inner.txt", 0}, {L"inner.txt", 0},  {L"missing", 0}};
    for (const auto& c : checks) {
      SCOPED_TRACE(testing::Message() << c.name);
      EXPECT_EQ(zip.CheckEntry(ZephPluginString(c.name)), c.present);
    }

    const struct {
      const wchar_t* name;
      std::string bytes;
    } reads[] = {{L"hello.txt", "Hello"}, {L"empty.txt", ""}, {L"binary.bin", std::string("\0\x01\xFF", 3)}};
    for (const auto& r : reads) {
      SCOPED_TRACE(testing::Message() << r.name);
      unsigned char* data = nullptr;
      unsigned long size = 99;
      ASSERT_EQ(zip.GetEntry(ZephPluginString(r.name), data, size), S_OK);
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), r.bytes);
      EXPECT_EQ(data[size], 0);
      delete[] data;
    }

    for (const wchar_t* name : {L"dir", L"dir\\inner.txt", L"missing"}) {
      unsigned char* data = reinterpret_cast<unsigned char*>(&zip);
      unsigned long size = 99;
      EXPECT_EQ(zip.GetEntry(ZephPluginString(name), data, size), E_FAIL);
      EXPECT_EQ(data, reinterpret_cast<unsigned char*>(&zip));
      EXPECT_EQ(size, 99u);
    }
  }
  // The handler object was let go once its storage was taken; nothing leaks.
  EXPECT_EQ(g_log.created, 1);
  EXPECT_EQ(g_log.alive, 0);
}

TEST_F(ZephPluginMSZipFileTest, EntryLargerThanTheArchiveCanHoldIsRefusedBeforeReading) {
  RegisterStandIn();
  const std::wstring path = m_folder / L"archive.zip";
  ASSERT_TRUE(MakeStorageFile(path, {{L"hello.txt", "Hello"}}));
  WIN32_FILE_ATTRIBUTE_DATA file{};
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file));
  const unsigned long long archive = file.nFileSizeLow;
  const struct {
    const char* what;
    unsigned long long declared;
    HRESULT expected;
    bool read;
  } cases[] = {
      {"what the entry holds", 5, S_OK, true},
      {"as much as the archive could inflate to", archive * 1032, E_FAIL, true},
      {"one byte more than that", archive * 1032 + 1, E_FAIL, false},
      {"64 MB", 64ull << 20, E_FAIL, false},
      {"just under 4 GB", 0xFFFFFFF0ull, E_FAIL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.declaredSize = c.declared;
    g_log.reads = 0;
    ZephPluginMSZipFile zip;
    ASSERT_EQ(zip.Open(ZephPluginString(path.c_str())), S_OK);
    unsigned char* data = nullptr;
    unsigned long size = 99;
    EXPECT_EQ(zip.GetEntry(ZephPluginString(L"hello.txt"), data, size), c.expected);
    EXPECT_EQ(g_log.reads > 0, c.read);
    if (c.expected == S_OK) {
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "Hello");
      delete[] data;
    } else {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 99u);
    }
  }
  g_log.declaredSize = 0;
}

TEST_F(ZephPluginMSZipFileTest, AnEntryClaimingMoreThanItHoldsCostsWhatItHolds) {
  RegisterStandIn();
  // A 256 KiB archive may declare up to 1032 times that; the entry holds 5.
  const std::wstring path = m_folder / L"archive.zip";
  ASSERT_TRUE(MakeStorageFile(path, {{L"hello.txt", "Hello"}, {L"padding.bin", std::string(256 * 1024, 'p')}}));
  const struct {
    const char* what;
    unsigned long long declared;
  } cases[] = {{"250 MiB", 250ull << 20}, {"64 MiB", 64ull << 20}, {"6 bytes", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.declaredSize = c.declared;
    g_log.reads = 0;
    g_log.mostPrivateWhileReading = 0;
    ZephPluginMSZipFile zip;
    ASSERT_EQ(zip.Open(ZephPluginString(path.c_str())), S_OK);
    const SIZE_T before = zephtest::ProcessMemory().privateBytes;
    ASSERT_NE(before, 0u) << "the process's private bytes cannot be read";
    unsigned char* data = nullptr;
    unsigned long size = 99;
    EXPECT_EQ(zip.GetEntry(ZephPluginString(L"hello.txt"), data, size), E_FAIL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 99u);
    ASSERT_GT(g_log.reads, 0);
    // Nothing near the declared size was held while the entry was read.
    EXPECT_LT(zephtest::Growth(before, g_log.mostPrivateWhileReading), 16 * zephtest::kMiB);
  }
  g_log.declaredSize = 0;
}

TEST_F(ZephPluginMSZipFileTest, NotOpenFindsNothing) {
  ZephPluginMSZipFile zip;
  EXPECT_EQ(zip.CheckEntry(ZephPluginString(L"hello.txt")), 0);
  unsigned char* data = nullptr;
  unsigned long size = 5;
  EXPECT_EQ(zip.GetEntry(ZephPluginString(L"hello.txt"), data, size), E_FAIL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 5u);
}

}  // namespace
