// Trace channels and the diagnostic console through the DLL's exports. The
// trace state is read on the first trace of a process and its files stay open
// to the process's end: each fixture case runs in a fresh copy of this
// program, which sets the variable before its first trace, and the cases that
// need several start-ups run ZephRuntimeHost as a second process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "ZephPluginLogTrace.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::BinFolder;
using zephtest::ReadBytes;
using zephtest::ReadUtf16;
using zephtest::SplitLines;
using zephtest::TempFolder;
using zephtest::WriteBytes;

// Names of the trace files in a folder, sorted.
std::vector<std::wstring> TraceFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\ZephPluginLogTrace_*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(entry.cFileName);
  while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// "ZephPluginLogTrace_<channel>_<yyyy.mm.dd-hh.mm.ss>_<pid>.txt"
std::wregex TraceFileName(const std::wstring& channel, DWORD pid = GetCurrentProcessId()) {
  return std::wregex(L"ZephPluginLogTrace_" + channel +
                     L"_\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d_" + std::to_wstring(pid) +
                     L"\\.txt");
}

std::wstring FileOf(const std::wstring& folder, const std::wstring& channel) {
  for (const auto& name : TraceFiles(folder)) {
    if (std::regex_match(name, TraceFileName(channel))) return folder + L"\\" + name;
  }
  return L"";
}

// A scratch folder holding the channel list, named by the variable.
class TraceFixture : public testing::Test {
 protected:
  // The process's trace state cannot be read a second time, so a case runs in
  // a copy of this program started for it alone. True in the program that
  // started the copy, once the copy has ended: the case is then done here.
  static bool RanInAFreshProcess() {
    if (GetEnvironmentVariableW(kCopyMarker, nullptr, 0) != 0) return false;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    wchar_t self[MAX_PATH];
    const std::wstring program(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    SetEnvironmentVariableW(kCopyMarker, L"1");
    const DWORD code = zephtest::RunProgram(L"\"" + program + L"\" --gtest_filter=" +
                                            std::wstring(filter.begin(), filter.end()));
    SetEnvironmentVariableW(kCopyMarker, nullptr);
    EXPECT_EQ(code, 0u) << "the copy running " << filter << " failed";
    return true;
  }
  void Configure(const std::string& list) {
    ASSERT_TRUE(WriteBytes(m_temp / L"channels.txt", list));
    SetEnvironmentVariableW(L"ZephPluginLogTrace", (m_temp / L"channels.txt").c_str());
  }
  static constexpr const wchar_t* kCopyMarker = L"ZephTraceCaseCopy";
  TempFolder m_temp;
};

TEST_F(TraceFixture, ListedChannelsAndTheUnnamedOneGetFilesAtTheFirstTrace) {
  if (RanInAFreshProcess()) return;
  Configure("HttpAsyncRequest\r\nALL\r\n");
  ZephPluginLogTrace::Trace("first %d", 1);
  auto files = TraceFiles(m_temp.path());
  ASSERT_EQ(files.size(), 2u);
  // Sorted: "H" comes before "_".
  EXPECT_TRUE(std::regex_match(files[0], TraceFileName(L"HttpAsyncRequest")));
  EXPECT_TRUE(std::regex_match(files[1], TraceFileName(L"")));  // two underscores in a row
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"")), "first 1");  // nothing added
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"HttpAsyncRequest")), "");

  // With ALL, any other channel gets its file on first use.
  ZephPluginLogTrace::TraceEx(L"Other", "x");
  files = TraceFiles(m_temp.path());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"Other")), "x");
  EXPECT_TRUE(ZephPluginLogTrace::IsActivated(L"YetAnother"));
  EXPECT_EQ(TraceFiles(m_temp.path()).size(), 4u);
}

TEST_F(TraceFixture, WithoutAllOnlyListedChannelsWrite) {
  if (RanInAFreshProcess()) return;
  Configure("Listed\n\n\r\nlisted\nSecond");  // blank lines; a repeat in other case
  EXPECT_FALSE(ZephPluginLogTrace::IsActivated(L"Unlisted"));
  ZephPluginLogTrace::TraceEx(L"Unlisted", "nothing");
  EXPECT_TRUE(ZephPluginLogTrace::IsActivated(L"Listed"));
  EXPECT_TRUE(ZephPluginLogTrace::IsActivated(L"Second"));
  EXPECT_TRUE(ZephPluginLogTrace::IsActivated(L""));
  ZephPluginLogTrace::TraceEx(L"Listed", "yes");
  const auto files = TraceFiles(m_temp.path());
  ASSERT_EQ(files.size(), 3u);  // unnamed, Listed, Second
  EXPECT_EQ(FileOf(m_temp.path(), L"Unlisted"), L"");
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"Listed")), "yes");
}

TEST_F(TraceFixture, ChannelNamesMatchIgnoringCase) {
  if (RanInAFreshProcess()) return;
  Configure("HttpAsyncRequest\n");
  ZephPluginLogTrace::TraceEx(L"httpasyncrequest", "lower ");
  ZephPluginLogTrace::TraceEx(L"HTTPASYNCREQUEST", "upper");
  EXPECT_EQ(TraceFiles(m_temp.path()).size(), 2u);
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"HttpAsyncRequest")), "lower upper");
}

TEST_F(TraceFixture, NarrowAndWideFormatting) {
  if (RanInAFreshProcess()) return;
  Configure("Mixed\n");
  ZephPluginLogTrace::TraceEx(L"Mixed", "%d-%s|", 42, "text");
  ZephPluginLogTrace::TraceEx(L"Mixed", L"%d%ls", 7, L"w");
  ZephPluginLogTrace::Trace(L"%ls", L"unnamed");
  // The wide form writes the C runtime's wide output: UTF-16 units.
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"Mixed")), std::string("42-text|7\0w\0", 12));
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"")), std::string("u\0n\0n\0a\0m\0e\0d\0", 14));
}

TEST_F(TraceFixture, DumpWritesOffsetsBytesAndCharacters) {
  if (RanInAFreshProcess()) return;
  Configure("Bytes\n");
  unsigned char data[10] = {'A', 'B', 0x01, 'C', 'D', 'E', 'F', 'G', 'H', 0xFF};
  ZephPluginLogTrace::DumpEx(L"Bytes", data, sizeof data, 4);  // lines of at least 8
  ZephPluginLogTrace::Dump(data, 3, 16);
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"Bytes")),
            "00000000h: 41 42 01 43 44 45 46 47 AB.CDEFG\r\n"
            "00000008h: 48 ff                   H\xff\r\n");
  EXPECT_EQ(ReadBytes(FileOf(m_temp.path(), L"")),
            "00000000h: 41 42 01                                        AB.\r\n");
}

TEST_F(TraceFixture, ChannelFilesAreNamedInTheAnsiCodePage) {
  if (RanInAFreshProcess()) return;
  Configure("ALL\n");
  // A name the ANSI code page holds, and one it holds only approximately: the
  // file is named by the channel's form in that code page.
  for (const std::wstring channel : {L"Caf\u00e9", L"\u03a9mega"}) {
    SCOPED_TRACE(testing::Message() << channel.size());
    char narrow[32] = {};
    WideCharToMultiByte(CP_ACP, 0, channel.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    wchar_t ansiForm[32] = {};
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, ansiForm, 32);
    // A "?" for a character the code page lacks names no file at all.
    const bool nameable = !std::strchr(narrow, '?');
    EXPECT_EQ(ZephPluginLogTrace::IsActivated(channel.c_str()), nameable);
    ZephPluginLogTrace::TraceEx(channel.c_str(), "x");
    std::wstring names;
    bool found = false;
    for (const auto& name : TraceFiles(m_temp.path())) {
      found = found || name.rfind(L"ZephPluginLogTrace_" + std::wstring(ansiForm) + L"_", 0) == 0;
      names += name + L" ";
    }
    EXPECT_EQ(found, nameable) << names.size();
    if (std::wstring(ansiForm) != channel) {
      for (const auto& name : TraceFiles(m_temp.path())) EXPECT_EQ(name.find(channel), std::wstring::npos);
    }
  }
}

TEST_F(TraceFixture, ChannelsThatAreNoFileNamesGetNoFile) {
  if (RanInAFreshProcess()) return;
  Configure("..\\escaped\nsub/dir\nALL\n");
  EXPECT_FALSE(ZephPluginLogTrace::IsActivated(L"..\\escaped"));
  EXPECT_FALSE(ZephPluginLogTrace::IsActivated(L"sub/dir"));
  EXPECT_FALSE(ZephPluginLogTrace::IsActivated(L"a:b"));
  EXPECT_FALSE(ZephPluginLogTrace::IsActivated(L"x\\..\\..\\y"));
  ZephPluginLogTrace::TraceEx(L"..\\escaped", "must not be written");
  EXPECT_TRUE(ZephPluginLogTrace::IsActivated(L"fine"));
  EXPECT_EQ(TraceFiles(m_temp.path()).size(), 2u);  // unnamed and "fine"
  // Nothing left the trace folder.
  wchar_t parent[MAX_PATH];
  wcscpy(parent, m_temp.path().c_str());
  *wcsrchr(parent, L'\\') = L'\0';
  for (const auto& name : TraceFiles(parent)) EXPECT_EQ(name.find(L"escaped"), std::wstring::npos) << name;
}

// Runs ZephRuntimeHost with the variable set as given (null: unset) and
// returns its answers for the channels.
std::vector<std::wstring> HostActivation(const TempFolder& temp, const wchar_t* variable,
                                         const std::vector<std::wstring>& channels) {
  SetEnvironmentVariableW(L"ZephPluginLogTrace", variable);
  const std::wstring report = temp / zephtest::UniqueName(L"report");
  std::wstring command = L"\"" + BinFolder() + L"ZephRuntimeHost.exe\" trace \"" + report + L"\"";
  for (const auto& channel : channels) command += L" \"" + channel + L"\"";
  const DWORD code = zephtest::RunProgram(command, CREATE_NO_WINDOW);
  SetEnvironmentVariableW(L"ZephPluginLogTrace", nullptr);
  EXPECT_EQ(code, 0u);
  return SplitLines(ReadUtf16(report));
}

TEST(ZephPluginLogTrace, OffWithoutAUsableVariable) {
  TempFolder temp;
  TempFolder reports;
  ASSERT_TRUE(WriteBytes(temp / L"channels.txt", "Listed\nALL\n"));
  ASSERT_TRUE(WriteBytes(temp / L"empty.txt", ""));
  const std::wstring listed = temp / L"channels.txt";
  const std::wstring missing = temp / L"missing.txt";
  const std::wstring empty = temp / L"empty.txt";
  const struct {
    const wchar_t* variable;
    std::vector<std::wstring> answers;  // for "", "Listed"
    size_t files;
  } rows[] = {
      {nullptr, {L"0", L"0"}, 0},         {L"", {L"0", L"0"}, 0},
      {L"channels.txt", {L"0", L"0"}, 0},  // no backslash
      {missing.c_str(), {L"0", L"0"}, 0},  // list file missing
      {empty.c_str(), {L"1", L"0"}, 1},    // empty list: the unnamed channel only
      {listed.c_str(), {L"1", L"1"}, 2},
  };
  size_t before = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "ZephPluginLogTrace=" << (row.variable ? row.variable : L"(unset)"));
    EXPECT_EQ(HostActivation(reports, row.variable, {L"", L"Listed"}), row.answers);
    const size_t now = TraceFiles(temp.path()).size();
    EXPECT_EQ(now - before, row.files);
    before = now;
  }
}

TEST(ZephPluginLogConsole, CreateConsoleGivesTheProcessAConsole) {
  // In a second process started without console, whose standard streams the
  // call takes over.
  TempFolder temp;
  const std::wstring report = temp / L"console";
  const std::wstring command =
      L"\"" + BinFolder() + L"ZephRuntimeHost.exe\" console \"" + report + L"\" \"Zeph Console\"";
  ASSERT_EQ(zephtest::RunProgram(command, DETACHED_PROCESS), 0u);
  const auto lines = SplitLines(ReadUtf16(report));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], L"00000000");   // S_OK
  EXPECT_EQ(lines[1], L"140 5000");   // buffer size
  EXPECT_EQ(lines[2], L"140 57");     // window
  EXPECT_EQ(lines[3], L"hello!err");  // stdout then stderr, unbuffered, in the buffer
  EXPECT_EQ(lines[4], L"Zeph Console");
}

}  // namespace
