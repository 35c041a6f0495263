// The registration tool's work in the test's own process, on the stand-in
// libraries of windows/testhosts (RegLib*), with its system calls counted or
// failed through its table of calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "RegisterLibraryQ2Run.h"
#include "RegisterLibraryQ2TestSupport.h"

namespace {

using reglibtest::BinFolder;
using reglibtest::Quoted;
using reglibtest::ReadLog;
using reglibtest::ScopedEnvironment;
using reglibtest::TempFolder;
using reglibtest::UniqueName;
using reglibtest::WriteText;

// Fills element 0 of the split list, which the tool's walk skips by starting at index 1; the
// arguments under test therefore begin at element 1.
const wchar_t kProgram[] = L"RegisterLibraryQ2.exe";

std::wstring Recorder() { return BinFolder() + L"RegLibRecorder.dll"; }
std::wstring RegisterOnly() { return BinFolder() + L"RegLibRegisterOnly.dll"; }

// Runs the tool's work on the program name followed by `arguments`.
int RunTool(const std::wstring& arguments,
            const RegisterLibraryQ2Calls& calls = RegisterLibraryQ2SystemCalls()) {
  // The joined string is a temporary that lives until the whole call has returned, so the pointer
  // from c_str() stays valid throughout the run.
  return RegisterLibraryQ2Run((std::wstring(kProgram) + L" " + arguments).c_str(), calls);
}

// What the counting table saw.
struct Seen {
  int splits = 0;
  int moduleLookups = 0;
  int loads = 0;
  int entryLookups = 0;
  int frees = 0;
  // The address the split returned, kept to be compared with the one that is freed later.
  LPWSTR* split = nullptr;
  HLOCAL freed = nullptr;
};
// Global because the table holds plain function pointers, which can carry no state of their own.
// Tests that read it reset it right before the run, so the counts belong to that run alone.
Seen g_seen;

LPWSTR* WINAPI CountingSplit(LPCWSTR commandLine, int* count) {
  ++g_seen.splits;
  g_seen.split = RegisterLibraryQ2SystemCalls().splitCommandLine(commandLine, count);
  return g_seen.split;
}
HMODULE WINAPI CountingGetModuleHandle(LPCWSTR name) {
  ++g_seen.moduleLookups;
  return GetModuleHandleW(name);
}
HMODULE WINAPI CountingLoad(LPCWSTR path, HANDLE reserved, DWORD flags) {
  ++g_seen.loads;
  return LoadLibraryExW(path, reserved, flags);
}
FARPROC WINAPI CountingGetProcAddress(HMODULE module, LPCSTR name) {
  ++g_seen.entryLookups;
  return GetProcAddress(module, name);
}
HLOCAL WINAPI CountingFree(HLOCAL memory) {
  ++g_seen.frees;
  // Noted before the memory goes away; afterwards only the address is compared, and it is never
  // read through.
  g_seen.freed = memory;
  return LocalFree(memory);
}

// Acts like a split that ran out of memory: a null list and a count of 0, which the tool must
// answer before it makes any further call.
LPWSTR* WINAPI FailingSplit(LPCWSTR, int* count) {
  ++g_seen.splits;
  *count = 0;
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

// Filled by position, so the order must follow the members of RegisterLibraryQ2Calls.
const RegisterLibraryQ2Calls kCounting = {&CountingSplit, &CountingGetModuleHandle, &CountingLoad,
                                          &CountingGetProcAddress, &CountingFree};

// The library name must be given in lower case, because ReadLog lowers the whole log before the
// comparison.
std::vector<std::wstring> Logged(const std::wstring& entry, const wchar_t* library) {
  return {entry + L" " + library};
}

// --- command line

TEST(RegisterLibraryQ2Run, CommandLineChoosesEntryAndLibrary) {
  TempFolder temp;
  const std::wstring text = temp / L"RegLibText.dll";
  // This file exists but holds no loadable image, so its row reaches the load failure by another
  // way than the missing file does.
  ASSERT_TRUE(WriteText(text, "not a library\r\n"));
  const std::wstring rec = Quoted(Recorder());
  const std::vector<std::wstring> registered = Logged(L"register", L"reglibrecorder.dll");
  const std::vector<std::wstring> unregistered = Logged(L"unregister", L"reglibrecorder.dll");
  struct Row {
    const char* what;
    std::wstring arguments;
    int code;
    std::vector<std::wstring> log;
  };
  // Anything other than /u and /s, in either case, counts as a path, and a later path replaces an
  // earlier one. With "/x" before the recorder, the path is first "/x" and then the recorder,
  // which registers; with "/x" after it, "/x" is what gets loaded, and the code is 12.
  const std::vector<Row> rows = {
      {"nothing after the program", L"", kRegisterLibraryQ2NoLibrary, {}},
      {"only switches", L"/u /s", kRegisterLibraryQ2NoLibrary, {}},
      {"only switches in upper case", L"/S /U", kRegisterLibraryQ2NoLibrary, {}},
      {"a path registers", rec, 0, registered},
      {"/s is ignored", L"/s " + rec, 0, registered},
      {"/S after the path is ignored", rec + L" /S", 0, registered},
      {"/u unregisters", L"/u " + rec, 0, unregistered},
      {"/U works like /u", L"/U " + rec, 0, unregistered},
      {"/u after the path", rec + L" /u /s", 0, unregistered},
      {"the last path wins", Quoted(RegisterOnly()) + L" " + rec, 0, registered},
      {"the last path wins, other order", rec + L" " + Quoted(RegisterOnly()), 0,
       Logged(L"register", L"reglibregisteronly.dll")},
      {"the last path wins over an unknown switch", L"/x " + rec, 0, registered},
      {"an unknown switch after the path is the path", rec + L" /x", kRegisterLibraryQ2NotLoadable, {}},
      {"-u is no switch", L"-u " + rec, 0, registered},
      {"/un is no switch", L"/un " + rec, 0, registered},
      {"a library without unregistration entry registers", Quoted(RegisterOnly()), 0,
       Logged(L"register", L"reglibregisteronly.dll")},
      {"a library without unregistration entry",
       L"/u " + Quoted(RegisterOnly()),
       kRegisterLibraryQ2NoEntry,
       {}},
      {"a missing file", Quoted(temp / L"RegLibMissing.dll"), kRegisterLibraryQ2NotLoadable, {}},
      {"a file that is no library", Quoted(text), kRegisterLibraryQ2NotLoadable, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh name for each row keeps the lines of earlier rows out. Where no entry runs, no file
    // appears, and ReadLog gives an empty list for it.
    const std::wstring log = temp / UniqueName(L"log");
    ScopedEnvironment logTo(L"REGLIB_LOG", log);
    EXPECT_EQ(RunTool(row.arguments), row.code);
    EXPECT_EQ(ReadLog(log), row.log);
  }
}

// --- result of the entry

TEST(RegisterLibraryQ2Run, NegativeEntryResultIsTheExitCode) {
  TempFolder temp;
  struct Row {
    const wchar_t* result;
    bool unregister;
    int code;
  };
  // Only results with the top bit set are failures. 0x7fffffff is the largest success and ends as
  // 0, while 0x80004005 comes back unchanged, as the int -2147467259.
  const std::vector<Row> rows = {
      {L"0", false, 0},
      {L"1", false, 0},  // S_FALSE
      {L"0x7fffffff", true, 0},
      {L"0x80004005", false, static_cast<int>(E_FAIL)},
      {L"0x80004005", true, static_cast<int>(E_FAIL)},
      {L"0x80070005", false, static_cast<int>(E_ACCESSDENIED)},
      {L"0x8000ffff", true, static_cast<int>(E_UNEXPECTED)},
  };
  for (const auto& row : rows) {
    // The result texts are plain ASCII, so narrowing them character by character loses nothing.
    SCOPED_TRACE(testing::Message() << "result " << std::string(row.result, row.result + wcslen(row.result))
                                    << (row.unregister ? " unregister" : " register"));
    const std::wstring log = temp / UniqueName(L"log");
    ScopedEnvironment logTo(L"REGLIB_LOG", log);
    ScopedEnvironment result(L"REGLIB_RESULT", row.result);
    EXPECT_EQ(RunTool((row.unregister ? L"/u " : L"") + Quoted(Recorder())), row.code);
    // Checked for failing results too: the code must come from an entry that really ran, and from
    // the one that was asked for.
    EXPECT_EQ(ReadLog(log), Logged(row.unregister ? L"unregister" : L"register", L"reglibrecorder.dll"));
  }
}

// --- argument list

TEST(RegisterLibraryQ2Run, ArgumentListIsFreedOnEveryPath) {
  TempFolder temp;
  struct Row {
    const char* what;
    std::wstring arguments;
    const wchar_t* result;
    int code;
  };
  // Each row leaves the run at a different point: too few arguments, no path among them, failed
  // load, missing entry, and the final return with a success and with a failure.
  const std::vector<Row> rows = {
      {"nothing after the program", L"", L"0", kRegisterLibraryQ2NoLibrary},
      {"only switches", L"/u", L"0", kRegisterLibraryQ2NoLibrary},
      {"not loadable", Quoted(temp / L"RegLibMissing.dll"), L"0", kRegisterLibraryQ2NotLoadable},
      {"no entry", L"/u " + Quoted(RegisterOnly()), L"0", kRegisterLibraryQ2NoEntry},
      {"entry succeeds", Quoted(Recorder()), L"0", 0},
      {"entry fails", Quoted(Recorder()), L"0x80004005", static_cast<int>(E_FAIL)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedEnvironment result(L"REGLIB_RESULT", row.result);
    g_seen = {};
    EXPECT_EQ(RunTool(row.arguments, kCounting), row.code);
    EXPECT_EQ(g_seen.splits, 1);
    EXPECT_EQ(g_seen.frees, 1);
    EXPECT_NE(g_seen.split, nullptr);
    // The list must go back by the very pointer the split gave, since that is the start of the
    // allocation.
    EXPECT_EQ(g_seen.freed, static_cast<HLOCAL>(g_seen.split));
  }
}

TEST(RegisterLibraryQ2Run, FailedSplitEndsWithTenAndTouchesNothing) {
  // A copy with one call replaced; the others still count, so any use of them after the failed
  // split would show.
  RegisterLibraryQ2Calls calls = kCounting;
  calls.splitCommandLine = &FailingSplit;
  g_seen = {};
  EXPECT_EQ(RunTool(Quoted(Recorder()), calls), kRegisterLibraryQ2SplitFailed);
  EXPECT_EQ(g_seen.splits, 1);
  // The counters only go up, so a sum of 0 proves that each of them is 0. Nothing is freed because
  // there is no list.
  EXPECT_EQ(g_seen.moduleLookups + g_seen.loads + g_seen.entryLookups + g_seen.frees, 0);
  // Holds only if nothing earlier in this process left the recorder loaded, as a successful run
  // does.
  EXPECT_EQ(GetModuleHandleW(Recorder().c_str()), nullptr);
}

// A split that gives a missing element before the end of its count.
std::vector<std::wstring> g_elements;
// Needs at least four strings in g_elements. The array comes from LocalAlloc because the tool
// hands it to CountingFree, which ends in LocalFree.
LPWSTR* WINAPI SplitWithGap(LPCWSTR, int* count) {
  ++g_seen.splits;
  auto* items = static_cast<LPWSTR*>(LocalAlloc(LMEM_ZEROINIT, 4 * sizeof(LPWSTR)));
  if (!items) return nullptr;
  // The items point into the strings of g_elements without copying them, so that vector must stay
  // unchanged until the run is over.
  for (size_t i = 0; i < 4; ++i) items[i] = g_elements[i].empty() ? nullptr : g_elements[i].data();
  *count = 4;
  g_seen.split = items;
  return items;
}

TEST(RegisterLibraryQ2Run, WalkStopsAtAMissingElement) {
  TempFolder temp;
  RegisterLibraryQ2Calls calls = kCounting;
  calls.splitCommandLine = &SplitWithGap;
  struct Row {
    const char* what;
    std::vector<std::wstring> elements;  // an empty one stands for a missing element
    int code;
    std::vector<std::wstring> log;
  };
  // In the first row the walk takes "/u", meets the null at index 2 and never sees the path, hence
  // 11. In the second it has the path by then and stops before "/u", so the library is registered,
  // not unregistered.
  const std::vector<Row> rows = {
      {"path after the gap", {kProgram, L"/u", L"", Recorder()}, kRegisterLibraryQ2NoLibrary, {}},
      {"switch after the gap",
       {kProgram, Recorder(), L"", L"/u"},
       0,
       Logged(L"register", L"reglibrecorder.dll")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring log = temp / UniqueName(L"log");
    ScopedEnvironment logTo(L"REGLIB_LOG", log);
    g_elements = row.elements;
    g_seen = {};
    // SplitWithGap does not read the command line, so its text has no effect.
    EXPECT_EQ(RegisterLibraryQ2Run(L"ignored", calls), row.code);
    EXPECT_EQ(ReadLog(log), row.log);
    EXPECT_EQ(g_seen.frees, 1);
  }
}

// --- loading

TEST(RegisterLibraryQ2Run, LibraryAlreadyLoadedIsUsedWithoutLoadingAgain) {
  TempFolder temp;
  const std::wstring log = temp / L"log";
  ScopedEnvironment logTo(L"REGLIB_LOG", log);
  // Takes the one reference that the test gives back at the end; the tool should then find the
  // module by its lookup.
  const HMODULE mine = LoadLibraryW(Recorder().c_str());
  ASSERT_NE(mine, nullptr);
  g_seen = {};
  EXPECT_EQ(RunTool(Quoted(Recorder()), kCounting), 0);
  EXPECT_EQ(g_seen.loads, 0);
  EXPECT_EQ(ReadLog(log), Logged(L"register", L"reglibrecorder.dll"));
  // The tool took no reference of its own: one release unloads the library.
  ASSERT_TRUE(FreeLibrary(mine));
  // Would fail if the tool, or an earlier test in this process, had left another reference behind.
  EXPECT_EQ(GetModuleHandleW(Recorder().c_str()), nullptr);
}

TEST(RegisterLibraryQ2Run, LibraryItLoadsStaysLoaded) {
  // The starting condition: with the recorder already present, the lookup would succeed and the
  // load count below would stay 0.
  ASSERT_EQ(GetModuleHandleW(Recorder().c_str()), nullptr);
  g_seen = {};
  EXPECT_EQ(RunTool(Quoted(Recorder()), kCounting), 0);
  EXPECT_EQ(g_seen.loads, 1);
  // The tool has returned by now, so the module is still here only because the run never releases
  // what it loaded.
  EXPECT_NE(GetModuleHandleW(Recorder().c_str()), nullptr);
}

}  // namespace
