// Running-object-table handles through the DLL's exports: publishing and
// reaching in this process, and reaching an object that a second process
// (ZephROTHost) publishes.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <string>

#include "ZephIPCTestDispatch.h"
#include "ZephPluginGUID.h"
#include "ZephPluginROTObject.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::BinFolder;
using zephtest::IsSignalled;
using zephtest::kPatienceMs;
using zephtest::UniqueHandle;
using zephtest::UniqueName;

// Non-null marker for out-parameters: a failing Create must leave the caller's pointer as it was,
// and a null start value could not tell "left alone" from "set to null". It is only compared,
// never dereferenced.
ZephPluginROTObject* const kUntouched = reinterpret_cast<ZephPluginROTObject*>(0x1234);

class ZephPluginROTTest : public testing::Test {
 protected:
  // Running-object-table calls need COM on the calling thread, so each test enters a
  // single-threaded apartment first. SUCCEEDED also accepts S_FALSE, the answer when the thread
  // was already initialised.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { zephtest::EndThreadCOM(); }

  // Calls Add(a, b) through the handle; `sum` is -1 when no integer came back.
  static HRESULT Add(ZephPluginROTObject* handle, int a, int b, int& sum) {
    // IDispatch takes positional arguments in reverse order, so the last one goes into slot 0. For
    // Add(2, 3), args[0] holds 3 and args[1] holds 2.
    VARIANT args[2];
    V_VT(&args[0]) = VT_I4;
    V_I4(&args[0]) = b;
    V_VT(&args[1]) = VT_I4;
    V_I4(&args[1]) = a;
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = handle->Invoke(L"Add", DISPATCH_METHOD, &params, &result);
    // A call that fails before filling the result leaves it VT_EMPTY from VariantInit, which gives
    // -1 here.
    sum = V_VT(&result) == VT_I4 ? V_I4(&result) : -1;
    VariantClear(&result);
    return hr;
  }
};

TEST_F(ZephPluginROTTest, PublishedObjectIsReachedByItsIdUntilItsHandleDies) {
  // The test keeps the reference that comes with creation, so the object outlives both handles and
  // its count can be checked at the end.
  auto* object = new ZephIPCTestDispatch;
  ZephPluginROTObject* published = nullptr;
  ASSERT_EQ(ZephPluginROTObject::Create(object, published), S_OK);
  ASSERT_NE(published, nullptr);
  ZephPluginString id;
  EXPECT_EQ(published->GetID(id), S_OK);
  GUID guid{};
  EXPECT_EQ(ZephPluginGUID::FromString(id, guid), S_OK) << id.GetUTF8CharPtr();

  // Passing an id instead of an object makes Create look up what is already published.
  ZephPluginROTObject* reached = nullptr;
  ASSERT_EQ(ZephPluginROTObject::Create(id, reached), S_OK);
  ZephPluginString reachedId;
  EXPECT_EQ(reached->GetID(reachedId), S_OK);
  EXPECT_TRUE(reachedId.Equals(id));
  int sum = 0;
  EXPECT_EQ(Add(reached, 2, 3, sum), S_OK);
  EXPECT_EQ(sum, 5);
  // Only a reached object is called; the publisher holds no IDispatch.
  EXPECT_EQ(Add(published, 2, 3, sum), E_FAIL);
  // A member name the object does not know also comes back as plain E_FAIL.
  EXPECT_EQ(reached->Invoke(L"Missing", DISPATCH_METHOD, nullptr, nullptr), E_FAIL);

  delete reached;
  delete published;
  // With both handles gone, the id must no longer resolve, although the object itself is still
  // alive through the test's reference.
  ZephPluginROTObject* again = kUntouched;
  EXPECT_EQ(ZephPluginROTObject::Create(id, again), E_FAIL);
  EXPECT_EQ(again, kUntouched);
  // Table and handles have given back every reference they took.
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ZephPluginROTTest, CreateFailsWithoutAnObjectOrARegisteredId) {
  ZephPluginROTObject* out = kUntouched;
  // The typed null selects the publishing overload, not the lookup by id.
  EXPECT_EQ(ZephPluginROTObject::Create(static_cast<IUnknown*>(nullptr), out), E_FAIL);
  EXPECT_EQ(out, kUntouched);

  ZephPluginString unregistered;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), unregistered);
  // The same id from its second character on, so it no longer has the form ToString gave it.
  const ZephPluginString unbraced = unregistered.SubString(1, unregistered.GetLength() - 1);
  const ZephPluginString cases[] = {L"", L"not a guid", unregistered, unbraced};
  for (const ZephPluginString& id : cases) {
    SCOPED_TRACE(id.GetUTF8CharPtr());
    // Reset for each case, so a pointer written by one failure cannot affect the next check.
    out = kUntouched;
    EXPECT_EQ(ZephPluginROTObject::Create(id, out), E_FAIL);
    EXPECT_EQ(out, kUntouched);
  }
}

TEST_F(ZephPluginROTTest, ReachesAnObjectOfAnotherProcess) {
  zephtest::TempFolder folder;
  const std::wstring report = folder / L"id.txt";
  const std::wstring readyName = UniqueName(L"ZephROTReady");
  const std::wstring stopName = UniqueName(L"ZephROTStop");
  // Both events exist before the host starts, so it can find them by name at any moment. They are
  // manual-reset and begin unsignalled, so a signal stays visible however late the other side
  // waits.
  UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
  UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
  // Not const, because CreateProcessW may write into the command line buffer. The report path is
  // quoted since a folder name may contain spaces.
  std::wstring commandLine =
      L"\"" + BinFolder() + L"ZephROTHost.exe\" \"" + report + L"\" " + readyName + L" " + stopName;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  UniqueHandle host(info.hProcess);
  CloseHandle(info.hThread);
  // Waiting on the process as well ends the wait at once if the host exits early: the result is
  // then WAIT_OBJECT_0 + 1 and the assertion fails without using up the timeout.
  HANDLE waits[2] = {ready.get(), host.get()};
  ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, kPatienceMs), WAIT_OBJECT_0) << "host did not publish";
  const ZephPluginString id(zephtest::ReadUtf16(report).c_str());

  ZephPluginROTObject* reached = nullptr;
  ASSERT_EQ(ZephPluginROTObject::Create(id, reached), S_OK);
  int sum = 0;
  EXPECT_EQ(Add(reached, 40, 2, sum), S_OK);
  EXPECT_EQ(sum, 42);
  // Text outside ASCII shows that strings cross the process boundary intact in both directions.
  // The variant owns the allocated BSTR until VariantClear frees it.
  VARIANT text;
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = SysAllocString(L"\u00e9t\u00e9 \u4e2d");
  DISPPARAMS params{&text, nullptr, 1, 0};
  VARIANT echoed;
  VariantInit(&echoed);
  EXPECT_EQ(reached->Invoke(L"Echo", DISPATCH_METHOD, &params, &echoed), S_OK);
  ASSERT_EQ(V_VT(&echoed), VT_BSTR);
  EXPECT_STREQ(V_BSTR(&echoed), L"\u00e9t\u00e9 \u4e2d");
  VariantClear(&echoed);
  VariantClear(&text);
  // This has to come before the stop signal: the host's exit code tells whether references
  // remained, and a live handle here could still hold one.
  delete reached;

  SetEvent(stop.get());
  ASSERT_TRUE(IsSignalled(host.get(), kPatienceMs));
  // Starts as a failure, so the check below cannot pass if the exit code is not retrieved.
  DWORD code = 1;
  GetExitCodeProcess(host.get(), &code);
  EXPECT_EQ(code, 0u) << "the host's object kept references after its handle died";
  ZephPluginROTObject* gone = kUntouched;
  EXPECT_EQ(ZephPluginROTObject::Create(id, gone), E_FAIL);
  EXPECT_EQ(gone, kUntouched);
}

}  // namespace
