// Processes, command lines, libraries, modules and resources through the DLL's
// exports. Child processes are ZephProcessHost (windows/testhosts), which
// reports what it received on the plain Win32 API.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZephPluginCmdLine.h"
#include "ZephPluginLibrary.h"
#include "ZephPluginPEModule.h"
#include "ZephPluginPEResource.h"
#include "ZephPluginProcess.h"
#include "ZephPluginStringList.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginWindow.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::BinFolder;
using zephtest::kPatienceMs;
using zephtest::ReadBytes;
using zephtest::ReadUtf16;
using zephtest::SplitLines;
using zephtest::TempFolder;
using zephtest::UniqueHandle;
using zephtest::UniqueName;

// Starts real child processes, libraries and modules through the DLL's exports and compares the
// results with what plain Win32 calls report. A typical process test builds an argument list with
// Fill, starts the host program with Run or Start, and then reads the UTF-16 report the child
// wrote, where the first line for "args" is the raw command line and the rest are the parsed
// arguments. Run waits by itself and gives 0 or 1, while Start gives a handle that must be waited
// for and closed, which WaitAndClose does. Some tests change state of the whole process, such as
// environment variables, standard handles or loaded modules, and put it back before they end, so
// they must not run in parallel threads.
std::wstring HostPath() { return BinFolder() + L"ZephProcessHost.exe"; }

// The list type cannot be copied; it is filled in place.
void Fill(ZephPluginStringList& list, std::initializer_list<std::wstring> items) {
  for (const auto& item : items) list.AddTail(item.c_str());
}

// Copies the list in index order, so a comparison with a vector also checks the order of the
// items.
std::vector<std::wstring> Items(const ZephPluginStringList& list) {
  std::vector<std::wstring> items;
  for (int i = 0; i < list.GetSize(); ++i) items.push_back(list.GetAt(i).GetWideCharPtr());
  return items;
}

// For handles returned by Start, which belong to the caller. A failed start needs no special case:
// WaitForProcess answers -1 for a null handle, and that value never equals the exit codes the
// tests expect.
int WaitAndClose(HANDLE process) {
  const int code = ZephPluginProcess::WaitForProcess(process, 0);
  if (process) CloseHandle(process);
  return code;
}

// --- arguments and command lines

TEST(ZephPluginProcess, ArgumentsReachTheChildUnchanged) {
  TempFolder temp;
  const std::vector<std::vector<std::wstring>> rows = {
      {L"a", L"", L"b c"},
      {L"plain"},
      {L"say \"hi\""},                     // a double quote inside
      {L"C:\\dir with blank\\", L"next"},  // a trailing backslash before the closing quote
      {L"tab\there", L"back\\\\slash\\"},  // a tab; backslashes without quotes
      {L"\u65e5\u672c \u00e9"},
  };
  for (const auto& args : rows) {
    // Each row gets its own report name, so a child that writes nothing cannot pass on the report
    // of the row before.
    const std::wstring report = temp / UniqueName(L"args");
    ZephPluginStringList list;
    Fill(list, {L"args", report});
    for (const auto& arg : args) list.AddTail(arg.c_str());
    ZephPluginProcess process;
    ASSERT_EQ(process.Run(HostPath().c_str(), list), 0);
    auto lines = SplitLines(ReadUtf16(report));
    // Erasing the first element of an empty vector is undefined, so a missing report has to stop
    // the test here.
    ASSERT_FALSE(lines.empty());
    lines.erase(lines.begin());  // the raw command line
    EXPECT_EQ(lines, args);
  }
}

// Checks the raw command line rather than the parsed arguments. The host path and the report path
// are expected without quotes, so this holds for bin and temp folders whose paths contain no
// blank.
TEST(ZephPluginProcess, ArgumentsAreJoinedWithBlanksAndQuotedWhenNeeded) {
  TempFolder temp;
  const std::wstring report = temp / L"report";
  ZephPluginStringList list;
  Fill(list, {L"args", report, L"a", L"", L"b c"});
  ZephPluginProcess process;
  ASSERT_EQ(process.Run(HostPath().c_str(), list), 0);
  const auto lines = SplitLines(ReadUtf16(report));
  ASSERT_GE(lines.size(), 1u);
  // "a" stays bare, the empty argument becomes a pair of quotes so that it is not lost, and "b c"
  // is quoted to stay one argument.
  EXPECT_EQ(lines[0], HostPath() + L" args " + report + L" a \"\" \"b c\"");
}

// Without quotes the system would have to guess where the program name ends in "with blank\Zeph
// Host.exe". The host is copied to such a path, and the raw command line must show quotes around
// the path only, not around the arguments that have no blank.
TEST(ZephPluginProcess, ExecutablePathWithABlankIsQuoted) {
  TempFolder temp;
  const std::wstring folder = temp / L"with blank";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring exe = folder + L"\\Zeph Host.exe";
  ASSERT_TRUE(CopyFileW(HostPath().c_str(), exe.c_str(), FALSE));
  const std::wstring report = temp / L"report";
  ZephPluginStringList list;
  Fill(list, {L"args", report, L"x"});
  ZephPluginProcess process;
  EXPECT_EQ(WaitAndClose(process.Start(exe.c_str(), list)), 0);
  const auto lines = SplitLines(ReadUtf16(report));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], L"\"" + exe + L"\" args " + report + L" x");
  EXPECT_EQ(lines[1], L"x");
}

TEST(ZephPluginProcess, NarrowArgumentForms) {
  TempFolder temp;
  const std::wstring report = temp / L"report";
  // Two bytes for each wide character leave room for double-byte code pages. A length of -1
  // converts the terminating zero as well, so both buffers are complete C strings once the checks
  // for a result above 0 have passed.
  char host[MAX_PATH * 2], reportA[MAX_PATH * 2];
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, HostPath().c_str(), -1, host, sizeof host, nullptr, nullptr), 0);
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, report.c_str(), -1, reportA, sizeof reportA, nullptr, nullptr), 0);
  ZephPluginProcess process;
  // The narrow forms take a variable number of strings, and the closing nullptr marks the end of
  // them; without it the callee would read past the last argument.
  EXPECT_EQ(WaitAndClose(process.Start(host, "args", reportA, "one", "two three", nullptr)), 0);
  auto lines = SplitLines(ReadUtf16(report));
  // Three lines: the raw command line, "one", and "two three" as a single argument.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], L"one");
  EXPECT_EQ(lines[2], L"two three");
  EXPECT_EQ(process.Run(host, "exit", "0", nullptr), 0);
  EXPECT_EQ(process.Run(host, "exit", "9", nullptr), 1);
}

// Run folds every outcome into two values: exit code 0 gives 0, while 3, -1, a missing program and
// an empty path all give 1. A caller who needs the exit code itself, or must tell a failed start
// from a failing child, uses Start and WaitForProcess.
TEST(ZephPluginProcess, RunReportsOnlySuccessOrFailure) {
  TempFolder temp;
  const struct {
    std::wstring exe;
    const wchar_t* code;
    int expected;
  } rows[] = {
      {HostPath(), L"0", 0}, {HostPath(), L"3", 1}, {HostPath(), L"-1", 1}, {temp / L"missing.exe", L"0", 1},
      {L"", L"0", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.exe << " exit " << row.code);
    ZephPluginStringList list;
    Fill(list, {L"exit", row.code});
    ZephPluginProcess process;
    EXPECT_EQ(process.Run(row.exe.c_str(), list), row.expected);
  }
}

// The handle stays open after WaitForProcess, so the exit code 7 can still be read from it, and
// the caller has to close it. A null handle waits for nothing and gives -1; an empty program path
// gives a null handle.
TEST(ZephPluginProcess, StartHandsOutTheProcessHandle) {
  ZephPluginStringList list;
  Fill(list, {L"exit", L"7"});
  ZephPluginProcess process;
  HANDLE child = process.Start(HostPath().c_str(), list);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ZephPluginProcess::WaitForProcess(child, 0), 7);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(child, &code));  // still the caller's handle
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(CloseHandle(child));
  EXPECT_EQ(ZephPluginProcess::WaitForProcess(nullptr, 0), -1);
  EXPECT_EQ(process.Start(L"", list), nullptr);
}

// Shared by the test body and the window handler. The release handle is only borrowed here; the
// UniqueHandle in the test owns and closes it.
struct WaitProbe {
  HANDLE release = nullptr;
  std::atomic<int> handled{0};
};

// Runs on the thread that created the window, from within its message dispatch. Only WM_USER + 7
// is taken over and kept from default handling; other messages leave callDefault as it came in, so
// creation and destruction of the window go on normally.
long long ReleaseOnMessage(void* data, HWND, unsigned message, unsigned long long, long long,
                           bool& callDefault) {
  auto* probe = static_cast<WaitProbe*>(data);
  if (message == WM_USER + 7) {
    callDefault = false;
    ++probe->handled;
    SetEvent(probe->release);
  }
  return 0;
}

TEST(ZephPluginProcess, WaitForProcessDispatchesMessages) {
  // The child waits for an event that only this thread's window handler sets:
  // the wait ends only because it dispatches the thread's messages.
  const std::wstring name = UniqueName(L"ZephRelease");
  // Manual reset and not signalled at first. The event has a name because the child gets that name
  // as an argument, not a handle.
  UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  WaitProbe probe;
  probe.release = release.get();
  ZephPluginWindow window;
  window.Delegate(&ReleaseOnMessage, &probe);
  HWND handle = window.Create(L"wait", 0, 0, 0, 10, 10);
  ASSERT_NE(handle, nullptr);
  ZephPluginStringList list;
  Fill(list, {L"wait", name});
  ZephPluginProcess process;
  HANDLE child = process.Start(HostPath().c_str(), list);
  ASSERT_NE(child, nullptr);
  // The delay lets the wait begin before the message arrives, but the result does not hang on it:
  // a message posted earlier stays in the queue until the wait dispatches it.
  std::thread poster([handle] {
    Sleep(200);
    PostMessageW(handle, WM_USER + 7, 0, 0);
  });
  EXPECT_EQ(WaitAndClose(child), 0);
  // The thread must be joined before its object is destroyed, or the program terminates. For that
  // reason no ASSERT, which would return early, stands between its start and this line.
  poster.join();
  EXPECT_EQ(probe.handled, 1);
}

TEST(ZephPluginProcess, EnvironmentReplacesTheInheritedOne) {
  TempFolder temp;
  SetEnvironmentVariableW(L"ZEPH_INHERITED_MARKER", L"must not reach the child");
  ZephPluginStringMap variables;
  variables.Put(L"ZEPH_A", L"1");
  variables.Put(L"ZEPH_B", L"two words");
  const std::wstring report = temp / L"env";
  ZephPluginStringList list;
  Fill(list, {L"env", report});
  ZephPluginProcess process;
  process.SetEnvironment(variables);
  // SetEnvironment has taken its own copy, so ZEPH_C must not show up in the child.
  variables.Put(L"ZEPH_C", L"added after the copy");
  ASSERT_EQ(process.Run(HostPath().c_str(), list), 0);
  const auto lines = SplitLines(ReadUtf16(report));
  std::vector<std::wstring> ours;
  for (const auto& line : lines) {
    // Wine adds its own loader variables and the system folders to every
    // process it starts; everything else must be exactly what was given.
    if (line.starts_with(L"WINE") || line.starts_with(L"SystemDrive=") || line.starts_with(L"SystemRoot="))
      continue;
    ours.push_back(line);
  }
  // Sorted because the order in which the child lists its variables is not part of the check.
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, (std::vector<std::wstring>{L"ZEPH_A=1", L"ZEPH_B=two words"}));
  SetEnvironmentVariableW(L"ZEPH_INHERITED_MARKER", nullptr);
}

// An empty map is not the same as no call to SetEnvironment: the child must start with neither the
// marker nor PATH, instead of falling back to the inherited variables.
TEST(ZephPluginProcess, EmptyEnvironmentStillStarts) {
  TempFolder temp;
  SetEnvironmentVariableW(L"ZEPH_INHERITED_MARKER", L"x");
  ZephPluginStringMap none;
  const std::wstring report = temp / L"env";
  ZephPluginStringList list;
  Fill(list, {L"env", report});
  ZephPluginProcess process;
  process.SetEnvironment(none);
  ASSERT_EQ(process.Run(HostPath().c_str(), list), 0);
  const std::wstring text = ReadUtf16(report);
  EXPECT_EQ(text.find(L"ZEPH_INHERITED_MARKER"), std::wstring::npos);
  EXPECT_EQ(text.find(L"PATH="), std::wstring::npos);
  SetEnvironmentVariableW(L"ZEPH_INHERITED_MARKER", nullptr);
}

TEST(ZephPluginProcess, RedirectIOGivesTheChildOurStandardHandles) {
  TempFolder temp;
  const std::wstring output = temp / L"out.txt";
  // The TRUE makes the file handle inheritable; a child cannot use a handle that was created
  // without it.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle file(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE oldErr = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file.get());
  SetStdHandle(STD_ERROR_HANDLE, file.get());
  ZephPluginStringList list;
  Fill(list, {L"std", L"hello"});
  ZephPluginProcess process;
  process.RedirectIO(true);
  const int result = process.Run(HostPath().c_str(), list);
  // Restored before the first check that follows the run, so that a failure message goes to the
  // real output and not into the file.
  SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
  SetStdHandle(STD_ERROR_HANDLE, oldErr);
  // Closed before reading, since an open write handle makes any open fail that does not share
  // write access.
  file.reset();
  EXPECT_EQ(result, 0);
  // Both streams are one handle with one file position, so the error text lands behind the output
  // text instead of overwriting it.
  EXPECT_EQ(ReadBytes(output), "helloerr:hello");
}

// The call neither creates the file nor disturbs the run: Run still gives 0 and no file exists at
// the path afterwards.
TEST(ZephPluginProcess, RedirectOutputOnlyRecordsThePath) {
  TempFolder temp;
  const std::wstring output = temp / L"never.txt";
  ZephPluginStringList list;
  Fill(list, {L"exit", L"0"});
  ZephPluginProcess process;
  process.RedirectOutput(output.c_str());
  EXPECT_EQ(process.Run(HostPath().c_str(), list), 0);
  EXPECT_EQ(GetFileAttributesW(output.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ZephPluginProcess, ShellVerbsStartTheProgram) {
  // Wine's shell runs "runas" like "open" (no elevation prompt exists there).
  for (auto flag : {ZephPluginProcess::PrivilegeOpen, ZephPluginProcess::PrivilegeRunAs}) {
    SCOPED_TRACE(static_cast<int>(flag));
    ZephPluginStringList list;
    Fill(list, {L"exit", L"5"});
    ZephPluginProcess process;
    process.SetPrivilegeFlag(flag);
    // The shell route has to hand out a real process handle too, or the exit code 5 could not be
    // read. Run again turns the same code into 1, and a missing program gives a null handle.
    EXPECT_EQ(WaitAndClose(process.Start(HostPath().c_str(), list)), 5);
    EXPECT_EQ(process.Run(HostPath().c_str(), list), 1);
    TempFolder temp;
    EXPECT_EQ(process.Start((temp / L"missing.exe").c_str(), list), nullptr);
  }
}

// Makes this process look like a protected-mode browser: the stand-in frame
// library (windows/testhosts) is loaded under the name IEFRAME.dll. Wine has
// a frame library of its own that it prefers to any other of that name, so
// under Wine the stand-in is allowed for the time of the load.
class ProtectedModeBrowser {
 public:
  ProtectedModeBrowser() {
    HKEY overrides = nullptr;
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    // The key stays null outside Wine or when it cannot be opened, and the cleanup below is then
    // skipped.
    if (wine && RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, KEY_SET_VALUE,
                              &overrides) == ERROR_SUCCESS) {
      // The size is in bytes and includes the terminator: six letters and a zero, two bytes each,
      // make 14.
      RegSetValueExW(overrides, L"ieframe", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"native"), 14);
    }
    // Must stand between setting and deleting the override, because the loader looks at it during
    // this call. Once loaded, the module stays even though the override is gone.
    m_frame = LoadLibraryW((BinFolder() + L"fakeie\\IEFRAME.dll").c_str());
    if (overrides) {
      RegDeleteValueW(overrides, L"ieframe");
      RegCloseKey(overrides);
    }
  }
  // Unloading ends the disguise, so the object's scope decides which starts are treated as coming
  // from the browser.
  ~ProtectedModeBrowser() {
    if (m_frame) FreeLibrary(m_frame);
  }
  // The stand-in, not another library of that name.
  bool Loaded() const {
    return m_frame && GetModuleHandleW(L"IEFRAME.dll") == m_frame &&
           GetProcAddress(m_frame, "IEIsProtectedModeProcess") != nullptr;
  }

 private:
  HMODULE m_frame = nullptr;
};

// Passes the numeric value of the handle as hexadecimal text. An inherited handle has the same
// value in the child, so the child can use the number only if inheritance took place. The buffer
// is ample: 64 bits need at most 16 digits and the terminator.
int StartInheritProbe(HANDLE event) {
  wchar_t value[32];
  swprintf(value, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(event)));
  ZephPluginStringList list;
  Fill(list, {L"inherit", value});
  ZephPluginProcess process;
  return WaitAndClose(process.Start(HostPath().c_str(), list));
}

TEST(ZephPluginProcess, ProtectedModeBrowserStartsWithoutHandleInheritance) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  EXPECT_EQ(StartInheritProbe(event.get()), 0);  // a normal start inherits
  EXPECT_TRUE(zephtest::IsSignalled(event.get()));
  // The event is manual reset and would stay signalled from the first probe, which would spoil the
  // check inside the block.
  ResetEvent(event.get());
  {
    ProtectedModeBrowser browser;
    ASSERT_TRUE(browser.Loaded());
    EXPECT_EQ(StartInheritProbe(event.get()), 6);  // the child has no such handle
    EXPECT_FALSE(zephtest::IsSignalled(event.get()));
  }
  // The block has ended and the frame library is unloaded, so inheritance must work again; the
  // decision is therefore made at each start and not remembered.
  EXPECT_EQ(StartInheritProbe(event.get()), 0);
}

// Whether this system honours a low integrity label set on a token.
bool SystemKeepsIntegrityLabels() {
  HANDLE token = nullptr, primary = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ADJUST_DEFAULT | TOKEN_QUERY, &token);
  // The label is set on a duplicate, so the token of the test process itself keeps its level.
  DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary);
  PSID sid = nullptr;
  SID_IDENTIFIER_AUTHORITY labels = SECURITY_MANDATORY_LABEL_AUTHORITY;
  AllocateAndInitializeSid(&labels, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0, &sid);
  TOKEN_MANDATORY_LABEL label{};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid;
  SetTokenInformation(primary, TokenIntegrityLevel, &label, sizeof label + GetLengthSid(sid));
  unsigned char buffer[256];
  DWORD size = 0;
  bool low = false;
  // Reads the label back instead of relying on the result of the set call, because a system may
  // accept the call and ignore it. The level is the last subauthority of the SID; this SID has
  // one, so the index is 1 - 1 = 0.
  if (GetTokenInformation(primary, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
    PSID got = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    low = *GetSidSubAuthority(got, *GetSidSubAuthorityCount(got) - 1) == SECURITY_MANDATORY_LOW_RID;
  }
  if (sid) FreeSid(sid);
  if (primary) CloseHandle(primary);
  if (token) CloseHandle(token);
  return low;
}

TEST(ZephPluginProcess, ProtectedModeBrowserStartsAtLowIntegrity) {
  ProtectedModeBrowser browser;
  ASSERT_TRUE(browser.Loaded());
  TempFolder temp;
  const std::wstring report = temp / L"integrity";
  ZephPluginStringList list;
  Fill(list, {L"integrity", report});
  ZephPluginProcess process;
  // Checked ahead of the skip, so that even a system without integrity labels proves that this way
  // of starting works.
  ASSERT_EQ(process.Run(HostPath().c_str(), list), 0);  // started through the low-integrity path
  if (!SystemKeepsIntegrityLabels()) {
    GTEST_SKIP() << "this system ignores integrity labels on tokens (Wine); the child reported "
                 << SplitLines(ReadUtf16(report)).at(0);
  }
  // The low level is 0x1000, which the child reports as hexadecimal digits.
  EXPECT_EQ(SplitLines(ReadUtf16(report)).at(0), L"1000");
}

TEST(ZephPluginCmdLine, SplitsBySystemRules) {
  const struct {
    const wchar_t* line;
    std::vector<std::wstring> args;
  } rows[] = {
      {L"prog a \"b c\" d", {L"prog", L"a", L"b c", L"d"}},
      {L"\"x y\"", {L"x y"}},
      {L"prog \"say \\\"hi\\\"\" a\\\\b", {L"prog", L"say \"hi\"", L"a\\\\b"}},
      {L"prog \"\"", {L"prog", L""}},
      {L"prog   spaced\targs", {L"prog", L"spaced", L"args"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    ZephPluginStringList out;
    // Split appends to the list, so an item already in it must still be there, in front of the new
    // ones. In the third row a backslash before a quote escapes it, while the two backslashes in
    // "a\\b" both stay because no quote follows them.
    out.AddTail(L"kept");
    EXPECT_EQ(ZephPluginCmdLine::Split(row.line, out), S_OK);
    std::vector<std::wstring> expected{L"kept"};
    expected.insert(expected.end(), row.args.begin(), row.args.end());
    EXPECT_EQ(Items(out), expected);
  }
}

TEST(ZephPluginCmdLine, EmptyLineFails) {
  // The system would answer with the path of the running program.
  ZephPluginStringList out;
  EXPECT_EQ(ZephPluginCmdLine::Split(L"", out), E_FAIL);
  EXPECT_EQ(out.GetSize(), 0);
}

// --- libraries, modules and resources

TEST(ZephPluginLibrary, LoadFindAndUnload) {
  const std::wstring path = BinFolder() + L"ZephProbeLibrary.dll";
  // If the library were already loaded, Unload would only lower its reference count and the check
  // after it would fail.
  ASSERT_EQ(GetModuleHandleW(L"ZephProbeLibrary.dll"), nullptr);
  HINSTANCE library = ZephPluginLibrary::Load(path.c_str());
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(GetModuleHandleW(L"ZephProbeLibrary.dll"), library);
  auto answer = reinterpret_cast<int (*)()>(
      reinterpret_cast<void*>(ZephPluginLibrary::GetEntryPoint(library, L"ZephProbeAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(ZephPluginLibrary::GetEntryPoint(library, L"NoSuchEntry"), nullptr);
  EXPECT_EQ(ZephPluginLibrary::GetEntryPoint(library, L""), nullptr);
  // A null module is no module: not the program itself.
  EXPECT_EQ(ZephPluginLibrary::GetEntryPoint(nullptr, L"main"), nullptr);
  ZephPluginLibrary::Unload(library);
  EXPECT_EQ(GetModuleHandleW(L"ZephProbeLibrary.dll"), nullptr);
  // Unloading a null module must be harmless, so callers need not test the result of Load first.
  ZephPluginLibrary::Unload(nullptr);

  TempFolder temp;
  EXPECT_EQ(ZephPluginLibrary::Load((temp / L"missing.dll").c_str()), nullptr);
  EXPECT_EQ(ZephPluginLibrary::Load(L""), nullptr);
}

// The expected value, taken straight from Win32. A null module means the running program here,
// unlike in GetModulePath, which refuses it.
std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH];
  return std::wstring(path, GetModuleFileNameW(module, path, MAX_PATH));
}

TEST(ZephPluginPEModule, ModulesAndPaths) {
  const HMODULE dll = GetModuleHandleW(L"ZephPluginSystem.dll");
  ASSERT_NE(dll, nullptr);
  ZephPluginString path;
  EXPECT_TRUE(ZephPluginPEModule::GetCurrentModulePath(path));
  EXPECT_EQ(std::wstring(path.GetWideCharPtr()), ModulePath(dll));
  // An empty name means the plugin DLL itself, not the program; the program has its own call,
  // GetProcessModule.
  EXPECT_EQ(ZephPluginPEModule::GetLibraryModule(L""), dll);
  EXPECT_EQ(ZephPluginPEModule::GetLibraryModule(L"kernel32.dll"), GetModuleHandleW(L"kernel32.dll"));
  EXPECT_EQ(ZephPluginPEModule::GetLibraryModule(L"NotLoaded.dll"), nullptr);
  EXPECT_EQ(ZephPluginPEModule::GetProcessModule(), GetModuleHandleW(nullptr));
  EXPECT_TRUE(ZephPluginPEModule::GetProcessModulePath(path));
  EXPECT_EQ(std::wstring(path.GetWideCharPtr()), ModulePath(nullptr));
  EXPECT_TRUE(ZephPluginPEModule::GetModulePath(dll, path));
  EXPECT_EQ(std::wstring(path.GetWideCharPtr()), ModulePath(dll));
  path = L"untouched";
  // On failure the output string keeps its old text, so callers must look at the result and not at
  // the string.
  EXPECT_FALSE(ZephPluginPEModule::GetModulePath(nullptr, path));
  EXPECT_STREQ(path.GetWideCharPtr(), L"untouched");
}

TEST(ZephPluginPEModule, PathOf260CharactersOrMoreFails) {
  TempFolder temp;
  std::wstring folder = L"\\\\?\\" + temp.path();
  // The prefix lifts the usual path limit for these calls. Each round adds 41 characters and
  // creates that level before the next one: a start of 60 characters reaches 306 after six rounds,
  // well above 260.
  while (folder.size() < 300) {
    folder += L"\\" + std::wstring(40, L'd');
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  const std::wstring copy = folder + L"\\ZephProbeLibrary.dll";
  ASSERT_TRUE(CopyFileW((BinFolder() + L"ZephProbeLibrary.dll").c_str(), copy.c_str(), FALSE));
  HMODULE library = LoadLibraryW(copy.c_str());
  if (!library)
    GTEST_SKIP() << "this system cannot load a library from a path that long (" << GetLastError() << ")";
  ZephPluginString path(L"untouched");
  EXPECT_FALSE(ZephPluginPEModule::GetModulePath(library, path));
  EXPECT_STREQ(path.GetWideCharPtr(), L"untouched");
  FreeLibrary(library);
}

TEST(ZephPluginPEResource, ExtractReadsTheModulesData) {
  const HINSTANCE self = GetModuleHandleW(nullptr);
  unsigned long size = 0;
  const void* data = ZephPluginPEResource::Extract(self, RT_RCDATA, L"ZEPHTESTDATA", size);
  ASSERT_NE(data, nullptr);
  // The string is built from pointer and size, so the size must count exactly the resource's
  // bytes, with no terminator.
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "hello resource");
  data = ZephPluginPEResource::Extract(self, L"ZEPHTYPE", L"ZEPHBLOB", size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "typed");

  // Each row must fail: an empty resource counts as missing, a name is found only under its own
  // type, and a null module is refused although Win32 would take it for the program.
  const struct {
    HINSTANCE module;
    const wchar_t* type;
    const wchar_t* name;
  } rows[] = {
      {self, RT_RCDATA, L"ZEPHEMPTY"},  // size 0
      {self, RT_RCDATA, L"MISSING"},
      {self, L"ZEPHTYPE", L"ZEPHTESTDATA"},
      {nullptr, RT_RCDATA, L"ZEPHTESTDATA"},
      {self, nullptr, L"ZEPHTESTDATA"},
      {self, RT_RCDATA, nullptr},
  };
  for (const auto& row : rows) {
    // Only the name is traced, since RT_RCDATA is a number in a pointer and cannot be printed as
    // text.
    SCOPED_TRACE(row.name ? row.name : L"(null name)");
    // A recognisable start value shows that a failed call leaves the size alone instead of setting
    // it to 0.
    unsigned long untouched = 1234;
    EXPECT_EQ(ZephPluginPEResource::Extract(row.module, row.type, row.name, untouched), nullptr);
    EXPECT_EQ(untouched, 1234u);
  }
}

}  // namespace
