/*
 * Starts other programs, with or without waiting for them to end. The Start and Run overloads turn
 * their arguments into one quoted line through ComputeArgs and hand it to StartEx, which picks
 * ShellExecuteEx or CreateProcess by the privilege flag. The environment and the redirection flag
 * must be set before the start and count only on the CreateProcess route. A handle returned by
 * Start is the caller's to close, while a waiting run closes its own.
 */
#include "ZephPluginProcess.h"

#include <sddl.h>
#include <shellapi.h>

#include <new>

#include "ZephPluginUnique.h"

namespace {

constexpr wchar_t kLowIntegritySid[] = L"S-1-16-4096";

// Quotes one argument so that the system's argument parser gives it back
// unchanged: backslashes are doubled only where a double quote follows them.
void AppendQuoted(ZephPluginString& line, const ZephPluginString& argument) {
  const wchar_t* text = argument.GetWideCharPtr();
  const int length = argument.GetLength();
  // An empty argument is written as a pair of quotes, or it would vanish from the line and shift
  // the ones after it.
  bool needsQuotes = length == 0;
  for (int i = 0; i < length && !needsQuotes; ++i) {
    needsQuotes = text[i] == L' ' || text[i] == L'\t' || text[i] == L'"';
  }
  if (!needsQuotes) {
    line.Append(argument);
    return;
  }
  line.Append(L"\"", 1);
  int backslashes = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, n backslashes become 2n + 1: the pairs read back as n, and the odd one
    // escapes the quote. Two backslashes and a quote thus give five and a quote.
    const int repeat = text[i] == L'"' ? backslashes * 2 + 1 : backslashes;
    for (int k = 0; k < repeat; ++k) line.Append(L"\\", 1);
    backslashes = 0;
    line.Append(text + i, 1);
  }
  // Before the closing quote, every backslash is doubled.
  for (int k = 0; k < backslashes * 2; ++k) line.Append(L"\\", 1);
  line.Append(L"\"", 1);
}

// name=value NUL ... NUL in UTF-16; an empty environment is two NULs, as the
// system reads up to a double NUL.
wchar_t* NewEnvironmentBlock(const ZephPluginStringMap& variables) {
  // The two extra units are the closing NULs, which the zeroed allocation supplies. For A=1 alone
  // the count is 2 + 4 = 6, of which four are written and two stay zero.
  size_t units = 2;
  ZephPluginString key, value;
  int bucket = 0, position = 0;
  while (variables.GetNext(key, value, bucket, position)) {
    units += static_cast<size_t>(key.GetLength()) + 1 + static_cast<size_t>(value.GetLength()) + 1;
  }
  wchar_t* block = new (std::nothrow) wchar_t[units]();
  if (!block) return nullptr;
  wchar_t* at = block;
  // Both cursors return to 0 for a second walk. The map must not change between the two, as the
  // block was sized by the first.
  bucket = position = 0;
  while (variables.GetNext(key, value, bucket, position)) {
    for (int i = 0; i < key.GetLength(); ++i) *at++ = key.GetWideCharPtr()[i];
    *at++ = L'=';
    for (int i = 0; i < value.GetLength(); ++i) *at++ = value.GetWideCharPtr()[i];
    *at++ = L'\0';
  }
  return block;
}

// The caller's token as a primary token at low integrity; null when any step
// fails.
HANDLE NewLowIntegrityToken() {
  ZephPluginUniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_ADJUST_DEFAULT | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY,
                        token.put())) {
    return nullptr;
  }
  ZephPluginUniqueHandle primary;
  // The level is lowered on a duplicate, so this process keeps its own token as it is.
  // CreateProcessAsUserW needs a primary token, hence TokenPrimary.
  if (!DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                        primary.put())) {
    return nullptr;
  }
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(kLowIntegritySid, &sid)) return nullptr;
  ZephPluginUniqueLocal sidOwner(sid);
  TOKEN_MANDATORY_LABEL label{};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = sid;
  // The size covers the label and the SID it points to.
  if (!SetTokenInformation(primary.get(), TokenIntegrityLevel, &label, sizeof label + GetLengthSid(sid))) {
    return nullptr;
  }
  return primary.release();
}

}  // namespace

ZephPluginProcess::ZephPluginProcess()
    : m_privilege(PrivilegeCreate), m_environment(nullptr), m_redirectIO(false) {}

ZephPluginProcess::~ZephPluginProcess() { delete m_environment; }

void ZephPluginProcess::SetPrivilegeFlag(PrivilegeFlag flag) { m_privilege = flag; }

void ZephPluginProcess::SetEnvironment(const ZephPluginStringMap& variables) {
  // The caller's map is copied, so it may change or go away afterwards. The old copy is deleted
  // only after the new one is filled; if the map object cannot be allocated, the former setting
  // stays.
  auto* copy = new (std::nothrow) ZephPluginStringMap;
  if (!copy) return;
  ZephPluginString key, value;
  int bucket = 0, position = 0;
  while (variables.GetNext(key, value, bucket, position)) copy->Put(key, value);
  delete m_environment;
  m_environment = copy;
}

void ZephPluginProcess::RedirectIO(bool redirect) { m_redirectIO = redirect; }

void ZephPluginProcess::RedirectOutput(const ZephPluginString& path) { m_outputPath = path; }

void ZephPluginProcess::ComputeArgs(const ZephPluginStringList& args, ZephPluginString& out) {
  ZephPluginString line;
  for (int i = 0; i < args.GetSize(); ++i) {
    if (i > 0) line.Append(L" ", 1);
    AppendQuoted(line, args.GetAt(i));
  }
  out = line;
}

void ZephPluginProcess::ComputeArgs(va_list args, ZephPluginString& out) {
  ZephPluginStringList list;
  // The arguments carry no count: the list must end with a null const char*, or va_arg would read
  // past it. Each one is converted from the ANSI code page.
  for (const char* arg = va_arg(args, const char*); arg; arg = va_arg(args, const char*)) {
    list.AddTail(ZephPluginString(arg, -1, false));
  }
  ComputeArgs(list, out);
}

HANDLE ZephPluginProcess::Start(const ZephPluginString& exe, const ZephPluginStringList& args) {
  ZephPluginString line;
  ComputeArgs(args, line);
  HANDLE process = nullptr;
  StartEx(exe, line, false, process);
  return process;
}

HANDLE ZephPluginProcess::Start(const char* exe, ...) {
  va_list args;
  va_start(args, exe);
  ZephPluginString line;
  ComputeArgs(args, line);
  va_end(args);
  HANDLE process = nullptr;
  StartEx(ZephPluginString(exe, -1, false), line, false, process);
  return process;
}

int ZephPluginProcess::Run(const ZephPluginString& exe, const ZephPluginStringList& args) {
  ZephPluginString line;
  ComputeArgs(args, line);
  HANDLE process = nullptr;
  // A failed start, a failed wait and any exit code other than 0 all give 1.
  return StartEx(exe, line, true, process) == 0 ? 0 : 1;
}

int ZephPluginProcess::Run(const char* exe, ...) {
  va_list args;
  va_start(args, exe);
  ZephPluginString line;
  ComputeArgs(args, line);
  va_end(args);
  HANDLE process = nullptr;
  return StartEx(ZephPluginString(exe, -1, false), line, true, process) == 0 ? 0 : 1;
}

int ZephPluginProcess::WaitForProcess(HANDLE process, int) {
  if (!process) return -1;
  for (;;) {
    // Index 0 is the process, index 1 means that messages are queued. They are dispatched during
    // the wait so that this thread's windows keep responding. MWMO_INPUTAVAILABLE also reports
    // messages that were already seen but left in the queue, which the wait would otherwise sleep
    // on.
    const DWORD result = MsgWaitForMultipleObjectsEx(1, &process, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) break;
    if (result != WAIT_OBJECT_0 + 1) return -1;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return -1;
  return static_cast<int>(code);
}

bool ZephPluginProcess::IsRunningProtectedMode() {
  // The DLL is only looked up, not loaded, so a process that does not already have it answers
  // false.
  HMODULE frame = GetModuleHandleW(L"IEFRAME.dll");
  if (!frame) return false;
  using QueryFn = HRESULT(WINAPI*)(BOOL*);
  auto query =
      reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(frame, "IEIsProtectedModeProcess")));
  if (!query) return false;
  BOOL protectedMode = FALSE;
  return SUCCEEDED(query(&protectedMode)) && protectedMode;
}

int ZephPluginProcess::StartEx(const ZephPluginString& exe, const ZephPluginString& args, bool wait,
                               HANDLE& process) {
  process = nullptr;
  if (exe.IsEmpty()) return -1;
  HANDLE started = nullptr;
  if (m_privilege == PrivilegeOpen || m_privilege == PrivilegeRunAs) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = m_privilege == PrivilegeOpen ? L"open" : L"runas";
    info.lpFile = exe.GetWideCharPtr();
    info.lpParameters = args.IsEmpty() ? nullptr : args.GetWideCharPtr();
    info.nShow = SW_SHOWNORMAL;
    // ShellExecuteEx can succeed without giving a process, as when a running program takes the
    // document over. `started` then stays null and the result is -1.
    if (ShellExecuteExW(&info)) started = info.hProcess;
  } else {
    ZephPluginString line;
    // CreateProcess gets no separate program name and finds it in the line. Unquoted, C:\Program
    // Files\a.exe would first be tried as C:\Program.
    if (exe.IndexOf(L" ", 0) >= 0) {
      line = L"\"";
      line.Append(exe);
      line.Append(L"\"", 1);
    } else {
      line = exe;
    }
    if (!args.IsEmpty()) {
      line.Append(L" ", 1);
      line.Append(args);
    }
    // CreateProcess may write into the command line.
    wchar_t* commandLine = new (std::nothrow) wchar_t[static_cast<size_t>(line.GetLength()) + 1];
    if (!commandLine) return -1;
    // The bound is `<=` so that the closing NUL is copied as well.
    for (int i = 0; i <= line.GetLength(); ++i) commandLine[i] = line.GetWideCharPtr()[i];

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    if (m_redirectIO) {
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
      startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    wchar_t* environment = nullptr;
    DWORD flags = 0;
    bool ready = true;
    if (m_environment) {
      environment = NewEnvironmentBlock(*m_environment);
      flags |= CREATE_UNICODE_ENVIRONMENT;
      // If the block cannot be built, nothing is started: a null block would make the child
      // inherit this process's environment instead of the one asked for.
      ready = environment != nullptr;
    }
    PROCESS_INFORMATION info{};
    if (ready && IsRunningProtectedMode()) {
      // In protected mode the child must run at low integrity. Without such a token nothing is
      // started, and there is no falling back to CreateProcessW.
      ZephPluginUniqueHandle token(NewLowIntegrityToken());
      if (token.valid() &&
          CreateProcessAsUserW(token.get(), nullptr, commandLine, nullptr, nullptr, /*bInheritHandles=*/FALSE,
                               flags, environment, nullptr, &startup, &info)) {
        started = info.hProcess;
      }
    } else if (ready && CreateProcessW(nullptr, commandLine, nullptr, nullptr, /*bInheritHandles=*/TRUE,
                                       flags, environment, nullptr, &startup, &info)) {
      started = info.hProcess;
    }
    // `info` was zeroed, so hThread is null when nothing was started.
    if (info.hThread) CloseHandle(info.hThread);
    delete[] environment;
    delete[] commandLine;
  }

  if (!wait) {
    process = started;
    return started ? 0 : -1;
  }
  // From here on the handle is closed locally, and `process` stays null for the caller.
  if (!started) return -1;
  const int code = WaitForProcess(started, 0);
  CloseHandle(started);
  return code;
}
