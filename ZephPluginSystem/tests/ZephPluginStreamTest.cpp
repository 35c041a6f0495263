// ZephPluginIStreamOverBuffer through the DLL's exports: the read-only stream
// over a caller's buffer, its seek arithmetic at the edges, its interfaces and
// reference count, and the operations it refuses.
#include <gtest/gtest.h>
#include <objidl.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "ZephPluginIStreamOverBuffer.h"

namespace {

// Owns one reference on a stream; the test checks the final count itself.
struct StreamRef {
  // Null once ReleaseLast has given the reference up.
  ZephPluginIStreamOverBuffer* s;
  // Takes over the reference that comes with creation, so there is no AddRef.
  explicit StreamRef(ZephPluginIStreamOverBuffer* stream) : s(stream) {}
  ~StreamRef() {
    if (s) s->Release();
  }
  ZephPluginIStreamOverBuffer* operator->() const { return s; }
  // Clears the pointer before releasing, so the destructor does not release a second time, and
  // returns the remaining count.
  ULONG ReleaseLast() { return std::exchange(s, nullptr)->Release(); }
};

// Each digit equals its offset, so the text left to read shows the position directly: "789" means
// the stream stood at 7.
unsigned char g_ten[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

LARGE_INTEGER Offset(LONGLONG value) {
  LARGE_INTEGER offset;
  offset.QuadPart = value;
  return offset;
}

// Everything left from the current position.
std::string Rest(IStream* stream) {
  // Larger than any buffer used in these tests, so a single Read reaches the end. The stream is
  // left there, which makes this a final check on a position.
  char buffer[64] = {};
  ULONG n = 0;
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &n), S_OK);
  return std::string(buffer, n);
}

TEST(ZephPluginIStreamOverBuffer, ReadsInPiecesAndAnswersOkWithNothingAtTheEnd) {
  StreamRef stream(new ZephPluginIStreamOverBuffer(g_ten, sizeof g_ten));
  char buffer[4];
  // Starts at a value no read here can return, so a count that was not written is noticed.
  ULONG n = 99;
  std::string all;
  // Ten bytes in pieces of four give 4, 4 and 2. Further reads at the end still answer S_OK, so
  // callers must look at the count to detect the end.
  for (ULONG expected : {4u, 4u, 2u, 0u, 0u}) {
    ASSERT_EQ(stream->Read(buffer, sizeof buffer, &n), S_OK);
    EXPECT_EQ(n, expected);
    all.append(buffer, n);
  }
  EXPECT_EQ(all, "0123456789");
  // The count is optional for the caller; the target is not.
  EXPECT_EQ(stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(stream->Read(buffer, 1, nullptr), S_OK);
  EXPECT_EQ(buffer[0], '0');
  EXPECT_EQ(stream->Read(nullptr, 1, &n), E_POINTER);
  // The refused read has not moved the position: only the byte '0' was consumed since the rewind.
  EXPECT_EQ(Rest(stream.s), "123456789");
}

TEST(ZephPluginIStreamOverBuffer, SeekStaysInsideTheBuffer) {
  struct Case {
    const char* what;
    // Position set before the seek under test.
    ULONG start;
    LONGLONG offset;
    DWORD origin;
    HRESULT result;
    ULONG position;  // where the stream stands afterwards
  };
  // Seeks from the start or the current position may land on 0 to 9 only; position 10 is refused
  // there but reached from the end with offset 0. From the end, the offset counts backwards as a
  // positive number: 3 leads to 10 - 3 = 7, while -1 is refused.
  const Case cases[] = {
      {"set to the first byte", 5, 0, STREAM_SEEK_SET, S_OK, 0},
      {"set to the last byte", 5, 9, STREAM_SEEK_SET, S_OK, 9},
      {"set to the size", 5, 10, STREAM_SEEK_SET, E_FAIL, 5},
      {"set uses the low 32 bits only", 5, 0x100000003LL, STREAM_SEEK_SET, S_OK, 3},
      {"current back by one", 5, -1, STREAM_SEEK_CUR, S_OK, 4},
      {"current back to the start", 5, -5, STREAM_SEEK_CUR, S_OK, 0},
      {"current back past the start", 5, -6, STREAM_SEEK_CUR, E_FAIL, 5},
      {"current forward to the last byte", 5, 4, STREAM_SEEK_CUR, S_OK, 9},
      {"current forward to the size", 5, 5, STREAM_SEEK_CUR, E_FAIL, 5},
      {"end by nothing", 5, 0, STREAM_SEEK_END, S_OK, 10},
      {"end back by the size", 5, 10, STREAM_SEEK_END, S_OK, 0},
      {"end back by three", 0, 3, STREAM_SEEK_END, S_OK, 7},
      {"end back past the start", 5, 11, STREAM_SEEK_END, E_FAIL, 5},
      {"end with a negative offset", 5, -1, STREAM_SEEK_END, E_FAIL, 5},
      {"unknown origin", 5, 0, 3, E_FAIL, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamRef stream(new ZephPluginIStreamOverBuffer(g_ten, sizeof g_ten));
    // A new stream for each row, placed by a seek that is itself within the accepted range.
    ASSERT_EQ(stream->Seek(Offset(c.start), STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER reported;
    reported.QuadPart = 12345;
    EXPECT_EQ(stream->Seek(Offset(c.offset), c.origin, &reported), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(reported.QuadPart, c.position);
    }
    // Checked for failures too: their expected position equals the start, so a refused seek must
    // not move the stream. At position 10 the expected rest is empty.
    EXPECT_EQ(Rest(stream.s), std::string(reinterpret_cast<char*>(g_ten) + c.position, 10 - c.position));
  }
}

TEST(ZephPluginIStreamOverBuffer, WithoutABufferSeekAndStatFailAndReadGivesNothing) {
  // The size of 10 is given although there is no buffer, so the null pointer alone must decide the
  // outcome.
  StreamRef stream(new ZephPluginIStreamOverBuffer(nullptr, 10));
  EXPECT_EQ(stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr), E_FAIL);
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), E_FAIL);
  char buffer[4];
  ULONG n = 99;
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &n), S_OK);
  EXPECT_EQ(n, 0u);
}

TEST(ZephPluginIStreamOverBuffer, StatReportsLockBytesOfTheBufferSize) {
  StreamRef stream(new ZephPluginIStreamOverBuffer(g_ten, sizeof g_ten));
  STATSTG stat;
  // Filled with a non-zero pattern, so a field that Stat leaves unset cannot pass for zero or
  // null.
  memset(&stat, 0xAB, sizeof stat);
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  // 3 is STGTY_LOCKBYTES, not the value for a stream.
  EXPECT_EQ(stat.type, 3u);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  // STATFLAG_DEFAULT asks for the name as well, but none is given, so the caller has nothing to
  // free.
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.grfMode, 0u);
  EXPECT_EQ(stat.mtime.dwLowDateTime, 0u);
  EXPECT_EQ(stream->Stat(nullptr, STATFLAG_NONAME), E_FAIL);
}

TEST(ZephPluginIStreamOverBuffer, AnswersItsThreeInterfacesWithOneReferenceEach) {
  auto* raw = new ZephPluginIStreamOverBuffer(g_ten, sizeof g_ten);
  StreamRef stream(raw);
  for (const IID* iid : {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream}) {
    void* out = nullptr;
    ASSERT_EQ(stream->QueryInterface(*iid, &out), S_OK);
    // IStream derives from the other two in a single line, so all three queries must return the
    // same address.
    EXPECT_EQ(out, static_cast<IStream*>(raw));
    // The count goes from 1 to 2 in the query and back to 1 here, so exactly one reference was
    // added.
    EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u);
  }
  // Starts non-null to prove that a refused query clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(stream->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(stream->QueryInterface(IID_IStream, nullptr), E_POINTER);
  EXPECT_EQ(stream->AddRef(), 2u);
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(stream.ReleaseLast(), 0u);
}

TEST(ZephPluginIStreamOverBuffer, RefusesEveryWritingAndCopyingOperation) {
  // A local buffer, so its contents can be compared at the end without involving the array the
  // other tests share.
  unsigned char data[] = {'a', 'b', 'c'};
  StreamRef stream(new ZephPluginIStreamOverBuffer(data, sizeof data));
  ULARGE_INTEGER any{};
  ULONG n = 0;
  IStream* clone = nullptr;
  EXPECT_EQ(stream->Write("xyz", 3, &n), E_NOTIMPL);
  EXPECT_EQ(stream->SetSize(any), E_NOTIMPL);
  EXPECT_EQ(stream->CopyTo(stream.s, any, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), E_NOTIMPL);
  EXPECT_EQ(stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(stream->LockRegion(any, any, LOCK_WRITE), E_NOTIMPL);
  EXPECT_EQ(stream->UnlockRegion(any, any, LOCK_WRITE), E_NOTIMPL);
  EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
  // The refused Write must not have changed the caller's bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "abc");
}

}  // namespace
