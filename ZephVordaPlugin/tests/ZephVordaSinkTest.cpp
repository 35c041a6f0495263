// The file sink: the expected length from the headers, the percentage on the
// loading display, the file it writes and its failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ZephPluginInfraDisplay.h"
#include "ZephPluginInfraGDIInitializer.h"
#include "ZephPluginInstanceHttpResponseFile.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::TempFolder;

// The pointer borrows the string's storage. With a temporary, as in Bytes("abc"), it stays valid
// only until the end of the full expression, so it may be passed to a call but not kept.
const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

std::wstring Text(const ZephPluginInfraDisplay& display) { return display.GetText().GetWideCharPtr(); }

TEST(ZephVordaSinkTest, ExpectedLengthComesFromTheFirstCompleteLengthLine) {
  struct Case {
    const wchar_t* name;
    const wchar_t* headers;
    int expected;
  };
  // An expected value of -1 means that no length is known. In the fifth case the first line's name
  // is Content-Length-X and the second line's is X, because the name ends at the first colon, so
  // neither 5 nor 6 is taken.
  const Case cases[] = {
      {L"any letter case, first one wins",
       L"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 2000\r\nContent-Length: 5\r\n", 2000},
      {L"bare line feeds and empty lines", L"X: 1\n\n\ncontent-length:   42\n", 42},
      {L"a value that is no number is passed over", L"Content-Length: many\r\nContent-Length: 9\r\n", 9},
      {L"the unterminated last line is not read", L"Server: x\r\nContent-Length: 7", -1},
      {L"only the name before the first colon counts", L"Content-Length-X: 5\r\nX: Content-Length: 6\r\n",
       -1},
      {L"no headers", L"", -1},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is reference counted and starts with one reference, which the Release below gives
    // up; hence the expected count of 0. The display may be null.
    auto* sink =
        new ZephPluginInstanceHttpResponseFile(ZephPluginString((temp / L"out.bin").c_str()), nullptr);
    EXPECT_EQ(sink->SetResponseHeaders(c.headers), S_OK);
    EXPECT_EQ(sink->GetExpectedLength(), c.expected);
    // Once known, a later header text does not change it.
    EXPECT_EQ(sink->SetResponseHeaders(L"Content-Length: 1\r\n"), S_OK);
    // After 2000 the later 1 is ignored, while after -1 it is taken. The unterminated
    // "Content-Length: 7" is not joined to the next text either, so that case also ends at 1.
    EXPECT_EQ(sink->GetExpectedLength(), c.expected == -1 ? 1 : c.expected);
    EXPECT_EQ(sink->Release(), 0u);
  }
}

class ZephVordaFileSinkTest : public testing::Test {
 protected:
  // GDI+ must be running for as long as a display exists. The displays are locals of the test
  // bodies, so they are gone before the fixture's members are destroyed.
  ZephPluginInfraGDIInitializer m_gdiplus;
  TempFolder m_temp;
};

TEST_F(ZephVordaFileSinkTest, WritesTheBodyReplacingAnOlderFileAndShowsThePercentage) {
  const std::wstring path = m_temp / L"setup.msi";
  // The old file is longer than the 2000 bytes to come, so any tail left by overwriting in place
  // would show in the final comparison.
  ASSERT_TRUE(zephtest::WriteBytes(path, std::string(5000, 'o')));
  ZephPluginInfraDisplay display;
  auto* sink = new ZephPluginInstanceHttpResponseFile(ZephPluginString(path.c_str()), &display);
  EXPECT_EQ(sink->SetResponseHeaders(L"Content-Length: 2000\r\n"), S_OK);
  // The running totals are 1000, 1999 and 2000 of 2000, which is 50, 99.95 and 100 percent.
  const std::string first(1000, 'a'), second(999, 'b'), third(1, 'c');
  EXPECT_EQ(sink->SetBodyBlock(Bytes(first), 1000), S_OK);
  EXPECT_EQ(Text(display), L"Downloading ... 50%");
  EXPECT_EQ(sink->SetBodyBlock(Bytes(second), 999), S_OK);
  EXPECT_EQ(Text(display), L"Downloading ... 99%");  // truncated, not rounded
  // Nothing to write changes nothing.
  EXPECT_EQ(sink->SetBodyBlock(Bytes(third), 0), S_OK);
  // A null block is accepted whatever its length and adds nothing to the count, which stays at
  // 1999.
  EXPECT_EQ(sink->SetBodyBlock(nullptr, 1), S_OK);
  EXPECT_EQ(sink->GetReceivedLength(), 1999u);
  EXPECT_EQ(sink->SetBodyBlock(Bytes(third), 1), S_OK);
  EXPECT_EQ(Text(display), L"Downloading ... 100%");
  // Unshared while open.
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  // The reader offers to share both reading and writing, so the refusal comes from the sink's own
  // handle.
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  EXPECT_EQ(sink->EndResponse(), S_OK);
  // Read before the Release, which shows that EndResponse alone completes and closes the file.
  EXPECT_EQ(zephtest::ReadBytes(path), first + second + third);
  EXPECT_EQ(sink->Release(), 0u);
}

TEST_F(ZephVordaFileSinkTest, WithoutALengthTheFileIsWrittenAndNoPercentageShown) {
  const std::wstring path = m_temp / L"plain.bin";
  ZephPluginInfraDisplay display;
  // A marker text: it stays only if the sink leaves the display alone.
  display.StopAnimation(ZephPluginString(L"before"));
  auto* sink = new ZephPluginInstanceHttpResponseFile(ZephPluginString(path.c_str()), &display);
  EXPECT_EQ(sink->SetResponseHeaders(L"Content-Type: x\r\n"), S_OK);
  EXPECT_EQ(sink->SetBodyBlock(Bytes("abc"), 3), S_OK);
  // Received bytes are counted only against a known length, so this stays 0 although three bytes
  // were written.
  EXPECT_EQ(sink->GetReceivedLength(), 0u);
  EXPECT_EQ(Text(display), L"before");
  // Released without an end: the file is closed and complete all the same.
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(zephtest::ReadBytes(path), "abc");
}

TEST_F(ZephVordaFileSinkTest, AFileThatCannotBeCreatedFailsEveryBlockAfterThePercentage) {
  ZephPluginInfraDisplay display;
  // The parent folders do not exist, and the sink does not create them.
  const std::wstring path = m_temp / L"missing\\folder\\setup.msi";
  auto* sink = new ZephPluginInstanceHttpResponseFile(ZephPluginString(path.c_str()), &display);
  EXPECT_EQ(sink->SetResponseHeaders(L"Content-Length: 4\r\n"), S_OK);
  EXPECT_EQ(sink->SetBodyBlock(Bytes("ab"), 2), E_FAIL);
  // 2 of 4 bytes are shown as 50% although the block failed, since the display is updated before
  // the file is written.
  EXPECT_EQ(Text(display), L"Downloading ... 50%");
  EXPECT_EQ(sink->EndResponse(), S_OK);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(sink->Release(), 0u);
}

TEST_F(ZephVordaFileSinkTest, BlocksAfterTheEndFail) {
  const std::wstring path = m_temp / L"ended.bin";
  auto* sink = new ZephPluginInstanceHttpResponseFile(ZephPluginString(path.c_str()), nullptr);
  EXPECT_EQ(sink->SetBodyBlock(Bytes("ab"), 2), S_OK);
  EXPECT_EQ(sink->EndResponse(), S_OK);
  // The end is final: a later block does not reopen the file, which would replace "ab". Ending a
  // second time still succeeds.
  EXPECT_EQ(sink->SetBodyBlock(Bytes("cd"), 2), E_FAIL);
  EXPECT_EQ(sink->EndResponse(), S_OK);
  EXPECT_EQ(zephtest::ReadBytes(path), "ab");
  EXPECT_EQ(sink->Release(), 0u);
}

}  // namespace
