// The static library as a browser host compiles it in: the library "loads"
// with the program, so the main-thread queue and its timer belong to the
// program's main thread, and the window class to the program's module.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "ZephPluginPEModule.h"
#include "ZephPluginString.h"
#include "ZephPluginThread.h"
#include "ZephPluginWindow.h"
#include "ZephTestSupport.h"

namespace {

void Increment(void* data) {
  auto* calls = static_cast<std::atomic<DWORD>*>(data);
  *calls = GetCurrentThreadId();
}

TEST(ZephPluginSystemStatic, WorkerCallRunsOnTheLoadingThread) {
  std::atomic<DWORD> ranOn{0};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    ZephPluginThread::CallOnMainThread(&Increment, &ranOn, true);
    returned = true;
  });
  ASSERT_TRUE(zephtest::PumpUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST(ZephPluginSystemStatic, WindowClassBelongsToTheProgram) {
  ZephPluginWindow window;
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"ZephPluginWindow", &info));
  EXPECT_NE(window.Create(L"static", 1, 0, 0, 10, 10), nullptr);
}

TEST(ZephPluginSystemStatic, CurrentModuleIsTheProgram) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ZephPluginString path;
  ASSERT_TRUE(ZephPluginPEModule::GetCurrentModulePath(path));
  EXPECT_EQ(std::wstring(path.GetWideCharPtr()), std::wstring(self, n));
  EXPECT_EQ(ZephPluginPEModule::GetLibraryModule(L""), GetModuleHandleW(nullptr));
}

TEST(ZephPluginSystemStatic, StringHash) { EXPECT_EQ(ZephPluginString(L"abc").Hash(), 9113); }

}  // namespace
