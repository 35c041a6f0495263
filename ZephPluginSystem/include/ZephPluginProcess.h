// ZephPluginProcess: starts a child process (plain creation, or the shell's
// "open" or "runas"), optionally with an environment of its own and the
// caller's standard handles, at low integrity when the host is a
// protected-mode browser; and waits for it while the caller's messages flow.
#pragma once

#include <windows.h>

#include <cstdarg>

#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginProcess {
 public:
  enum PrivilegeFlag : int {
    PrivilegeCreate = 0,  // create the process directly
    PrivilegeOpen = 1,    // shell execute with the verb "open"
    PrivilegeRunAs = 2,   // shell execute with the verb "runas"
  };

  ZephPluginProcess();
  virtual ~ZephPluginProcess();
  ZephPluginProcess(const ZephPluginProcess&) = delete;
  ZephPluginProcess& operator=(const ZephPluginProcess&) = delete;

  void SetPrivilegeFlag(PrivilegeFlag flag);
  // The child gets exactly these variables instead of the inherited ones
  // (direct creation only).
  void SetEnvironment(const ZephPluginStringMap& variables);
  // With true, a directly created child gets the caller's standard input,
  // output and error handles.
  void RedirectIO(bool redirect);
  // Records the path; no start uses it.
  void RedirectOutput(const ZephPluginString& path);

  // Starts without waiting. The process handle, which the caller closes, or
  // null when nothing started.
  HANDLE Start(const ZephPluginString& exe, const ZephPluginStringList& args);
  // The same; the arguments are 8-bit strings (ANSI code page) ending with a
  // null pointer.
  HANDLE Start(const char* exe, ...);
  // Starts and waits: 0 when the process ended with exit code 0; 1 when it did
  // not start, its exit code is unreadable or any other code.
  int Run(const ZephPluginString& exe, const ZephPluginStringList& args);
  int Run(const char* exe, ...);

  // Waits without limit, dispatching the calling thread's messages. The exit
  // code, or -1 for a null handle or an unreadable code. The handle stays the
  // caller's. The second argument is not used.
  static int WaitForProcess(HANDLE process, int unused);

 private:
  // Arguments joined by one blank; an argument that is empty or holds a blank,
  // tab or double quote is quoted so that the child's argument parser gives
  // it back unchanged.
  static void ComputeArgs(const ZephPluginStringList& args, ZephPluginString& out);
  static void ComputeArgs(va_list args, ZephPluginString& out);
  // Without `wait`: `process` receives the handle (null on failure); 0 or -1.
  // With `wait`: the exit code, or -1 when nothing started or the code is
  // unreadable; the handle is closed.
  int StartEx(const ZephPluginString& exe, const ZephPluginString& args, bool wait, HANDLE& process);
  static bool IsRunningProtectedMode();

  PrivilegeFlag m_privilege;
  ZephPluginStringMap* m_environment;
  bool m_redirectIO;
  ZephPluginString m_outputPath;
};
