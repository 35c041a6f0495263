// A small disk of a test's own: a folder that, in a child process, is a
// file system of its own of a given size, for writes that run out of room.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace vistest {

// Runs body in a child process in which the folder disk is a file system of
// its own holding bytes (a tmpfs mounted in a user and mount namespace of the
// child's). The child's exit status, 77 when no such file system can be
// made here, or -1 when it did not end within two minutes.
inline int OnASmallDisk(const std::filesystem::path& disk, size_t bytes, const std::function<int()>& body) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      out.close();
      return bool(out);
    };
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0)
      _exit(77);
    _exit(body());
  }
  int status = 0;
  for (int waited = 0; waited < 120000; waited += 10) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

}  // namespace vistest
