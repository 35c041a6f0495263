// The two read-only streams: the one over a byte buffer and the one that
// decodes Base64 text while it is read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZephGDITestSupport.h"
#include "ZephPluginGDIStream.h"
#include "ZephPluginGDIStream64.h"

// After windows.h, which the headers above bring in.
// clang-format off
#include <wincrypt.h>
// clang-format on

using zephgditest::Bytes;

namespace {

// Releases a stream that the test created with its first reference.
struct StreamReleaser {
  // A COM object deletes itself when its count reaches 0, so the smart pointer has to give back
  // its reference and must not call delete.
  void operator()(IStream* stream) const { stream->Release(); }
};
using StreamPtr = std::unique_ptr<IStream, StreamReleaser>;

LARGE_INTEGER Offset(LONGLONG value) {
  LARGE_INTEGER offset;
  offset.QuadPart = value;
  return offset;
}

// A BSTR owned by the test.
struct Bstr {
  // SysAllocStringLen copies by length and so keeps a NUL inside the text. The case of a text that
  // ends at its first NUL depends on that.
  explicit Bstr(const std::wstring& text)
      : value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { SysFreeString(value); }
  BSTR value;
};

// Reads until a call reports 0 bytes, which both streams return with S_OK at the end. The chunk of
// 7 is no multiple of 3, so with Base64 the second read starts at byte 7, in the middle of the
// decoded group of bytes 6 to 8.
Bytes ReadAll(IStream* stream) {
  Bytes out;
  unsigned char chunk[7];
  for (;;) {
    ULONG read = 0;
    EXPECT_EQ(stream->Read(chunk, sizeof(chunk), &read), S_OK);
    if (read == 0) return out;
    out.insert(out.end(), chunk, chunk + read);
  }
}

// Base64 by the system's own encoder, as the independent reference.
std::wstring SystemBase64(const Bytes& bytes) {
  DWORD length = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  // The first call reports the length with the terminating NUL, the second the length without it.
  // The resize below therefore drops the NUL from the text.
  if (!CryptBinaryToStringW(bytes.data(), static_cast<DWORD>(bytes.size()), flags, nullptr, &length))
    return {};
  std::wstring text(length, L'\0');
  if (!CryptBinaryToStringW(bytes.data(), static_cast<DWORD>(bytes.size()), flags, text.data(), &length))
    return {};
  text.resize(length);
  return text;
}

StreamPtr NewBufferStream(const unsigned char* data, unsigned long size) {
  return StreamPtr(new ZephPluginGDIStream(data, size));
}

StreamPtr NewBase64Stream(const std::wstring& text) {
  // The BSTR is freed when this function returns, before the first read. The tests therefore rely
  // on the stream keeping its own copy of the text.
  Bstr bstr(text);
  return StreamPtr(new ZephPluginGDIStream64(bstr.value));
}

// Each byte equals its index, so the value of a byte read is also the position it was read from.
const unsigned char kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Base64 of the ten bytes 0 to 9.
const wchar_t kTenBase64[] = L"AAECAwQFBgcICQ==";

}  // namespace

// Both streams follow one set of position rules; the Base64 stream over the
// decoded length.
class ZephPluginGDIStreamSeekTest : public ::testing::TestWithParam<bool> {
 protected:
  StreamPtr NewTenByteStream() const {
    return GetParam() ? NewBase64Stream(kTenBase64) : NewBufferStream(kTen, sizeof(kTen));
  }
};

TEST_P(ZephPluginGDIStreamSeekTest, MovesWithinTheDataAndRefusesBeyondIt) {
  struct Case {
    const char* name;
    unsigned long start;
    LONGLONG offset;
    DWORD origin;
    HRESULT result;
    unsigned long position;  // after the call
  };
  // A new position counted from the start or the current position must lie below the size. From
  // the end the offset counts backwards, so 4 gives 10 - 4 = 6, and offset 0 is the one way to
  // reach position 10 itself. A refused call leaves the position as it was. In the last row
  // 0x100000004 is cut to its low 32 bits, which gives 4.
  const Case cases[] = {
      {"set to the size fails", 3, 10, STREAM_SEEK_SET, E_FAIL, 3},
      {"set to the last byte", 3, 9, STREAM_SEEK_SET, S_OK, 9},
      {"set to the start", 3, 0, STREAM_SEEK_SET, S_OK, 0},
      {"back one from the current position", 5, -1, STREAM_SEEK_CUR, S_OK, 4},
      {"forward to the size fails", 5, 5, STREAM_SEEK_CUR, E_FAIL, 5},
      {"back before the start fails", 5, -6, STREAM_SEEK_CUR, E_FAIL, 5},
      {"end with offset 0 is the size", 2, 0, STREAM_SEEK_END, S_OK, 10},
      {"end moves back by the offset", 2, 4, STREAM_SEEK_END, S_OK, 6},
      {"end back to the start", 2, 10, STREAM_SEEK_END, S_OK, 0},
      {"end beyond the start fails", 2, 11, STREAM_SEEK_END, E_FAIL, 2},
      {"unknown origin fails", 2, 0, 3, E_FAIL, 2},
      {"only the low 32 bits count", 1, 0x100000004LL, STREAM_SEEK_SET, S_OK, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPtr stream = NewTenByteStream();
    ASSERT_EQ(stream->Seek(Offset(c.start), STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER reported;
    // A value no case expects, so a successful call that did not report its position would be
    // noticed.
    reported.QuadPart = 12345;
    EXPECT_EQ(stream->Seek(Offset(c.offset), c.origin, &reported), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(reported.QuadPart, c.position);
    }
    // The position tells by what the next read returns.
    unsigned char byte = 0xEE;
    ULONG read = 99;
    EXPECT_EQ(stream->Read(&byte, 1, &read), S_OK);
    // At position 10 the read still succeeds but returns 0 bytes, and the buffer is then not
    // compared.
    EXPECT_EQ(read, c.position < 10 ? 1u : 0u);
    if (c.position < 10) {
      EXPECT_EQ(byte, kTen[c.position]);
    }
  }
}

TEST_P(ZephPluginGDIStreamSeekTest, ReadsInPiecesToTheEndAndThenNothing) {
  StreamPtr stream = NewTenByteStream();
  unsigned char first[4];
  ULONG read = 0;
  ASSERT_EQ(stream->Read(first, sizeof(first), &read), S_OK);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(Bytes(first, first + 4), Bytes(kTen, kTen + 4));
  // Larger than the six bytes left, so this read comes back short and still returns S_OK.
  unsigned char rest[20];
  ASSERT_EQ(stream->Read(rest, sizeof(rest), nullptr), S_OK);  // the count read is optional
  EXPECT_EQ(Bytes(rest, rest + 6), Bytes(kTen + 4, kTen + 10));
  read = 99;
  EXPECT_EQ(stream->Read(rest, sizeof(rest), &read), S_OK);
  EXPECT_EQ(read, 0u);
  // A null buffer is refused even at the end, where there would be nothing to copy into it.
  EXPECT_EQ(stream->Read(nullptr, 1, &read), E_POINTER);
}

TEST_P(ZephPluginGDIStreamSeekTest, StatGivesTheSizeAsLockBytesWithoutName) {
  StreamPtr stream = NewTenByteStream();
  STATSTG stat;
  // Filled with a pattern first, so a field that Stat left untouched would fail the checks for
  // zero and null.
  std::memset(&stat, 0xAB, sizeof(stat));
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  // 3 is STGTY_LOCKBYTES. The size below is the decoded one for both streams, 10, and not the 16
  // characters of the Base64 text.
  EXPECT_EQ(stat.type, 3u);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.grfMode, 0u);
  EXPECT_EQ(stat.mtime.dwLowDateTime, 0u);
  EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), E_FAIL);
}

TEST_P(ZephPluginGDIStreamSeekTest, AnswersOnlyItsStreamInterfacesAndCountsReferences) {
  StreamPtr stream = NewTenByteStream();
  // A successful QueryInterface adds a reference, which is given back at once. The counts of 2 and
  // 1 checked further down hold only if these are balanced.
  for (const IID* iid : {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream}) {
    void* object = nullptr;
    ASSERT_EQ(stream->QueryInterface(*iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(stream.get()));
    static_cast<IUnknown*>(object)->Release();
  }
  // Starts as a non-null value, so the check shows that a refused request clears the pointer.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(stream->QueryInterface(IID_IPersist, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(stream->QueryInterface(IID_IStream, nullptr), E_POINTER);
  EXPECT_EQ(stream->AddRef(), 2u);
  EXPECT_EQ(stream->Release(), 1u);
  // The last release deletes the stream and reports 0.
  EXPECT_EQ(stream.release()->Release(), 0u);
}

TEST_P(ZephPluginGDIStreamSeekTest, WritingAndTheOtherStorageOperationsAreNotImplemented) {
  StreamPtr stream = NewTenByteStream();
  ULARGE_INTEGER size{};
  IStream* clone = nullptr;
  EXPECT_EQ(stream->Write(kTen, 1, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->SetSize(size), E_NOTIMPL);
  EXPECT_EQ(stream->CopyTo(nullptr, size, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
  EXPECT_EQ(stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(stream->LockRegion(size, size, 0), E_NOTIMPL);
  EXPECT_EQ(stream->UnlockRegion(size, size, 0), E_NOTIMPL);
  EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
}

// Runs each test of the suite twice, with false for the buffer stream and true for the Base64 one.
// The function gives the runs readable names in place of numbers.
INSTANTIATE_TEST_SUITE_P(BothStreams, ZephPluginGDIStreamSeekTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Base64" : "Buffer");
                         });

TEST(ZephPluginGDIStreamTest, WithoutBufferReadsNothingAndRefusesSeekAndStat) {
  // A size given with no buffer must not be read through.
  StreamPtr stream = NewBufferStream(nullptr, 10);
  unsigned char into[4] = {};
  ULONG read = 99;
  EXPECT_EQ(stream->Read(into, sizeof(into), &read), S_OK);
  EXPECT_EQ(read, 0u);
  // The stream counts as empty, so even position 0 is not below its size and is refused.
  EXPECT_EQ(stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr), E_FAIL);
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), E_FAIL);
}

TEST(ZephPluginGDIStream64Test, DecodesByTheRulesOfItsLength) {
  struct Case {
    const char* name;
    std::wstring text;
    Bytes decoded;
  };
  // Each four characters give three bytes, less one for each padding character: QUJDREU= has 8
  // characters and one padding, so 6 - 1 = 5 bytes. A length that is not a multiple of four reads
  // as empty. The characters + and / stand for 62 and 63, so +/+/ is the bits 111110 111111 111110
  // 111111, which regroup to FB FF BF.
  const Case cases[] = {
      {"two padding characters", L"QQ==", {0x41}},
      {"a whole group", L"QUJD", {0x41, 0x42, 0x43}},
      {"one padding character", L"QUJDREU=", {0x41, 0x42, 0x43, 0x44, 0x45}},
      {"five characters read as empty", L"QUJDR", {}},
      {"empty text", L"", {}},
      {"the text ends at its first NUL", std::wstring(L"QUJD\0QUJD", 9), {0x41, 0x42, 0x43}},
      {"foreign characters count as 0", L"!!!!", {0, 0, 0}},
      {"the last two characters of the alphabet", L"+/+/", {0xFB, 0xFF, 0xBF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPtr stream = NewBase64Stream(c.text);
    EXPECT_EQ(ReadAll(stream.get()), c.decoded);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, c.decoded.size());
  }
}

TEST(ZephPluginGDIStream64Test, NullTextReadsAsEmpty) {
  StreamPtr stream(new ZephPluginGDIStream64(nullptr));
  EXPECT_TRUE(ReadAll(stream.get()).empty());
  // An empty text has no valid position, so seeking to the start fails here too.
  EXPECT_EQ(stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr), E_FAIL);
}

TEST(ZephPluginGDIStream64Test, AgreesWithTheSystemEncoderOverEveryByteAndLength) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  // The short lengths cover endings with two, one and no padding characters. 256 bytes bring in
  // each byte value once and make 344 characters, read in many chunks.
  for (size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{256}}) {
    SCOPED_TRACE(length);
    const Bytes bytes(all.begin(), all.begin() + static_cast<ptrdiff_t>(length));
    const std::wstring text = SystemBase64(bytes);
    ASSERT_FALSE(text.empty());
    StreamPtr stream = NewBase64Stream(text);
    EXPECT_EQ(ReadAll(stream.get()), bytes);
  }
}

class ZephPluginGDIStream64ImageTest : public zephgditest::GdiplusTest {};

TEST_F(ZephPluginGDIStream64ImageTest, GdiplusDecodesAnImageSentAsBase64) {
  // The colour encodes the position, red from x and blue from y, so a shifted or swapped pixel
  // would show. The pixel checked at (2, 1) is 0xFFA00070.
  const Bytes png =
      zephgditest::MakePng(3, 2, [](int x, int y) { return 0xFF000000u | (x * 0x50) << 16 | y * 0x70; });
  ASSERT_FALSE(png.empty());
  StreamPtr stream = NewBase64Stream(SystemBase64(png));
  // GDI+ may go on reading from the stream for as long as the bitmap exists. The stream is
  // declared first and so is released after the bitmap.
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream.get()));
  ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(bitmap->GetWidth(), 3u);
  EXPECT_EQ(bitmap->GetHeight(), 2u);
  EXPECT_EQ(zephgditest::PixelOf(*bitmap, 2, 1), 0xFF000000u | (2 * 0x50) << 16 | 0x70);
}
