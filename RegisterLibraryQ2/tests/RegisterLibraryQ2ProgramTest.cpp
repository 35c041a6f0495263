// The registration tool as a program: started with a command line, it answers
// with its exit code alone and writes nothing to its standard handles.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "RegisterLibraryQ2TestSupport.h"

namespace {

using reglibtest::BinFolder;
using reglibtest::CopyTo;
using reglibtest::Quoted;
using reglibtest::ReadLog;
using reglibtest::ScopedEnvironment;
using reglibtest::TempFolder;
using reglibtest::UniqueName;

// Generous limit for a program that must end; a failure, not a timing check.
constexpr DWORD kPatienceMs = 120000;

std::wstring Recorder() { return BinFolder() + L"RegLibRecorder.dll"; }

// Runs the tool with `arguments`, its standard output and error going to
// `output`; the exit code, or 0xFFFFFFFF when it does not start or end.
DWORD RunTool(const std::wstring& arguments, const std::wstring& output) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE sink = CreateFileW(output.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (sink == INVALID_HANDLE_VALUE) return 0xFFFFFFFF;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = sink;
  startup.hStdError = sink;
  std::wstring commandLine = Quoted(BinFolder() + L"RegisterLibraryQ2.exe") + L" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(sink);
  if (!started) return 0xFFFFFFFF;
  CloseHandle(process.hThread);
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(process.hProcess, kPatienceMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code;
}

DWORD FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0xFFFFFFFF;
  return data.nFileSizeLow;
}

TEST(RegisterLibraryQ2Program, ExitCodeTellsTheOutcome) {
  TempFolder temp;  // its name has a blank
  const std::wstring first = temp / L"RegLibFirst.dll";
  const std::wstring second = temp / L"RegLibSecond.dll";
  ASSERT_TRUE(CopyTo(Recorder(), first));
  ASSERT_TRUE(CopyTo(Recorder(), second));
  const std::wstring rec = Quoted(Recorder());
  struct Row {
    const char* what;
    std::wstring arguments;
    const wchar_t* result;  // what the library's entry returns
    DWORD code;
    std::vector<std::wstring> log;
  };
  const std::vector<Row> rows = {
      {"no arguments", L"", L"0", 11, {}},
      {"only switches", L"/u /s", L"0", 11, {}},
      {"register", L"/s " + rec, L"0", 0, {L"register reglibrecorder.dll"}},
      {"unregister with /U", rec + L" /U", L"0", 0, {L"unregister reglibrecorder.dll"}},
      {"entry gives S_FALSE", rec, L"1", 0, {L"register reglibrecorder.dll"}},
      {"entry gives E_FAIL", rec, L"0x80004005", 0x80004005, {L"register reglibrecorder.dll"}},
      {"unregistration entry gives E_FAIL",
       L"/u " + rec,
       L"0x80004005",
       0x80004005,
       {L"unregister reglibrecorder.dll"}},
      {"two quoted paths with blanks",
       Quoted(first) + L" " + Quoted(second),
       L"0",
       0,
       {L"register reglibsecond.dll"}},
      {"missing library", Quoted(temp / L"RegLibMissing.dll"), L"0", 12, {}},
      {"library without the entry", L"/u " + Quoted(BinFolder() + L"RegLibRegisterOnly.dll"), L"0", 13, {}},
  };
  const std::wstring output = temp / L"output";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring log = temp / UniqueName(L"log");
    ScopedEnvironment logTo(L"REGLIB_LOG", log);
    ScopedEnvironment result(L"REGLIB_RESULT", row.result);
    EXPECT_EQ(RunTool(row.arguments, output), row.code);
    EXPECT_EQ(ReadLog(log), row.log);
  }
  EXPECT_EQ(FileSize(output), 0u) << "the tool wrote to its standard handles";
}

TEST(RegisterLibraryQ2Program, DependenciesAreFoundInTheLibrarysFolder) {
  const std::wstring dependent = BinFolder() + L"reglib\\RegLibDependent.dll";
  // Without the library's folder searched first its dependency is not found;
  // otherwise this test could not tell.
  const HMODULE plain = LoadLibraryExW(dependent.c_str(), nullptr, 0);
  if (plain) {
    FreeLibrary(plain);
    GTEST_SKIP() << "the loader finds the dependency without the library's folder";
  }
  TempFolder temp;
  const std::wstring log = temp / L"log";
  ScopedEnvironment logTo(L"REGLIB_LOG", log);
  EXPECT_EQ(RunTool(Quoted(dependent), temp / L"output"), 0u);
  EXPECT_EQ(ReadLog(log), std::vector<std::wstring>{L"register reglibdependent.dll"});
}

}  // namespace
