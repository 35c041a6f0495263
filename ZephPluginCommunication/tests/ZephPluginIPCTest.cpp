// Inter-process automation objects through the DLL's exports: name lookup and
// dispatch of a server object, the pool's registration rules, client calls in
// this process and into a second process (ZephIPCHost), and the pool's warning
// when the library unloads with objects still registered.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ZephIPCTestDispatch.h"
#include "ZephPluginGUID.h"
#include "ZephPluginIPCObject.h"
#include "ZephPluginIPCPool.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::BinFolder;
using zephtest::IsSignalled;
using zephtest::kPatienceMs;
using zephtest::UniqueHandle;
using zephtest::UniqueName;

// A recognisable non-null value that is only compared, never dereferenced: finding it again after
// a failed query shows that `out` was not written.
ZephPluginIPCObject* const kUntouched = reinterpret_cast<ZephPluginIPCObject*>(0x1234);

// A server whose methods record what they receive; the hook counts its calls.
class ZephIPCProbeServer : public ZephPluginIPCObject {
 public:
  int hookCalls = 0;
  std::vector<std::wstring> received;

 protected:
  HRESULT GetMethodByName(const ZephPluginString& name, Method& out) override {
    ++hookCalls;
    struct Entry {
      const wchar_t* name;
      Method method;
    };
    // The casts turn pointers to this class's methods into the base class's Method type, which is
    // what the base's Invoke calls through. They may only be called on a ZephIPCProbeServer, which
    // holds because each object asks its own hook.
    static const Entry kMethods[] = {
        {L"Add", static_cast<Method>(&ZephIPCProbeServer::Add)},
        {L"Record", static_cast<Method>(&ZephIPCProbeServer::Record)},
        {L"Refuse", static_cast<Method>(&ZephIPCProbeServer::Refuse)},
        {L"Pointer", static_cast<Method>(&ZephIPCProbeServer::Pointer)},
    };
    for (const Entry& entry : kMethods) {
      if (name.Equals(entry.name)) {
        out = entry.method;
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }

 private:
  // With no arguments the sum is 0 and the call still succeeds, which the failure table below uses
  // for its call without a result.
  HRESULT Add(ZephPluginVariantList& args, ZephPluginVariant& result) {
    int sum = 0;
    for (int i = 0; i < args.GetSize(); ++i) sum += args.GetAt(i).GetInteger();
    result.SetInteger(sum);
    return S_OK;
  }
  HRESULT Record(ZephPluginVariantList& args, ZephPluginVariant& result) {
    for (int i = 0; i < args.GetSize(); ++i) {
      const ZephPluginVariant& arg = args.GetAt(i);
      // A leading & marks an argument that arrived by reference, so a referenced 5 is recorded as
      // &5 and a plain 7 as 7.
      std::wstring text = arg.IsRef() ? L"&" : L"";
      if (arg.IsInteger()) text += std::to_wstring(arg.GetInteger());
      if (arg.IsString()) text += arg.GetString().GetWideCharPtr();
      if (arg.IsBoolean()) text += arg.GetBoolean() ? L"true" : L"false";
      if (arg.IsUndefined()) text += L"undefined";
      received.push_back(text);
    }
    result.SetString(L"recorded");
    return S_OK;
  }
  HRESULT Refuse(ZephPluginVariantList&, ZephPluginVariant& result) {
    // A result is set although the method fails, so a test can tell that Invoke does not hand out
    // the answer of a failed call.
    result.SetInteger(1);
    return E_ACCESSDENIED;
  }
  // Succeeds with a raw pointer as its answer, which has no VARIANT form: the failure then comes
  // from converting the result, not from the method.
  HRESULT Pointer(ZephPluginVariantList&, ZephPluginVariant& result) {
    result.SetVoid(this);
    return S_OK;
  }
};

// A server that names no method.
class ZephIPCBareServer : public ZephPluginIPCObject {};

// A server whose end waits for a thread that registers and unregisters
// another server, as an owner that stops its worker threads when it goes.
class ZephIPCJoiningServer : public ZephPluginIPCObject {
 public:
  explicit ZephIPCJoiningServer(HRESULT* registered) : m_registered(registered) {}
  // The join makes the lock rule of the pool visible. If UnregisterIPCObject released the object
  // while holding the pool's mutex, the worker would wait for that mutex in RegisterIPCObject, the
  // destructor would wait for the worker, and neither would go on.
  ~ZephIPCJoiningServer() override {
    std::thread worker([registered = m_registered] {
      // COM is initialised per thread, so the worker needs its own call, and only a successful one
      // is balanced by CoUninitialize.
      const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      auto* other = new ZephIPCBareServer;
      *registered = ZephPluginIPCPool::RegisterIPCObject(other);
      if (SUCCEEDED(*registered)) ZephPluginIPCPool::UnregisterIPCObject(other);
      // Gives back the reference from construction; the pool has already dropped its own if the
      // registration worked.
      other->Release();
      if (SUCCEEDED(init)) CoUninitialize();
    });
    worker.join();
  }

 private:
  // Points into the test, because the outcome is read after this object has been destroyed.
  HRESULT* m_registered;
};

// Runs each test on a thread that is in a single-threaded apartment, as the pool and the proxies
// need COM initialised on the calling thread.
class ZephPluginIPCTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { zephtest::EndThreadCOM(); }

  static DISPID IdOf(IDispatch* object, const wchar_t* name) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    // -7 stands for a failed lookup. Server ids are list indexes from 0 upwards, so it cannot be
    // mistaken for one.
    DISPID id = -7;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return -7;
    return id;
  }
};

// Record is new and gets 0, Add is new and gets 1, and the second Record comes from the cache as
// 0. Three names and one later lookup therefore cost two hook calls.
TEST_F(ZephPluginIPCTest, NamesGetIdsInOrderOfFirstRequestAndKeepThem) {
  auto* server = new ZephIPCProbeServer;
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"Record"), const_cast<LPOLESTR>(L"Add"),
                      const_cast<LPOLESTR>(L"Record")};
  DISPID ids[3] = {-1, -1, -1};
  EXPECT_EQ(server->GetIDsOfNames(IID_NULL, names, 3, LOCALE_SYSTEM_DEFAULT, ids), S_OK);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(IdOf(server, L"Add"), 1);
  // Checked before the lookup of "add", since a name that is not cached asks the hook again and
  // would raise the count to 3.
  EXPECT_EQ(server->hookCalls, 2) << "a known name is answered from the cache";
  EXPECT_EQ(IdOf(server, L"add"), -7) << "names are case-sensitive";
  // Construction gave the only reference, so a count of 0 here shows that no call in the test kept
  // one.
  EXPECT_EQ(server->Release(), 0u);
}

// Add is stored under 0 before Missing fails, and Record is not reached. The failed name takes no
// index, so a later request for Record gets 1, not 2.
TEST_F(ZephPluginIPCTest, AnUnknownNameStopsTheLookupWithTheHooksFailure) {
  auto* server = new ZephIPCProbeServer;
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"Missing"),
                      const_cast<LPOLESTR>(L"Record")};
  DISPID ids[3] = {-1, -1, -1};
  EXPECT_EQ(server->GetIDsOfNames(IID_NULL, names, 3, LOCALE_SYSTEM_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[2], -1) << "names after the failing one get no id";
  EXPECT_EQ(IdOf(server, L"Record"), 1);
  EXPECT_EQ(server->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_SYSTEM_DEFAULT, ids), E_POINTER);
  EXPECT_EQ(server->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, nullptr), E_POINTER);
  EXPECT_EQ(server->Release(), 0u);

  // Without an override the base class's hook answers, and its E_NOTIMPL reaches the caller
  // unchanged.
  auto* bare = new ZephIPCBareServer;
  DISPID id = -1;
  EXPECT_EQ(bare->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id), E_NOTIMPL);
  EXPECT_EQ(bare->Release(), 0u);
}

TEST_F(ZephPluginIPCTest, InterfacesAndTypeInformation) {
  auto* server = new ZephIPCProbeServer;
  const struct {
    const IID* iid;
    HRESULT expected;
  } cases[] = {{&IID_IUnknown, S_OK}, {&IID_IDispatch, S_OK}, {&IID_IClassFactory, E_NOINTERFACE}};
  for (const auto& row : cases) {
    // Starts as a non-null value so that the refused interface shows whether `out` is really set
    // to null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(server->QueryInterface(*row.iid, &out), row.expected);
    if (row.expected == S_OK) {
      // Both interfaces must give the same pointer, because COM clients compare IUnknown pointers
      // to tell whether two references mean one object.
      EXPECT_EQ(out, static_cast<IDispatch*>(server));
      static_cast<IUnknown*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(server->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
  UINT count = 9;
  EXPECT_EQ(server->GetTypeInfoCount(&count), E_NOTIMPL);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(server->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, &info), E_NOTIMPL);
  EXPECT_EQ(server->Release(), 0u);
}

// Entry i of rgvarg becomes argument i, with no reversal. The four values are chosen to show one
// conversion each: a plain integer, a string, an integer behind a reference, and a type with no
// counterpart, which arrives as undefined.
TEST_F(ZephPluginIPCTest, DispatchConvertsArgumentsInArrayOrderAndTheResult) {
  auto* server = new ZephIPCProbeServer;
  const DISPID record = IdOf(server, L"Record");
  ASSERT_EQ(record, 0);
  LONG cell = 5;
  VARIANT args[4];
  V_VT(&args[0]) = VT_I4;
  V_I4(&args[0]) = 7;
  V_VT(&args[1]) = VT_BSTR;
  V_BSTR(&args[1]) = SysAllocString(L"two");
  V_VT(&args[2]) = VT_I4 | VT_BYREF;
  V_I4REF(&args[2]) = &cell;
  V_VT(&args[3]) = VT_DISPATCH;
  V_DISPATCH(&args[3]) = nullptr;
  // One argument is declared as named. The server reads only rgvarg and cArgs, so the name must
  // change neither the order nor the number of what it receives.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{args, &named, 4, 1};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(server->Invoke(record, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, &result,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(server->received, (std::vector<std::wstring>{L"7", L"two", L"&5", L"undefined"}));
  ASSERT_EQ(V_VT(&result), VT_BSTR);
  EXPECT_STREQ(V_BSTR(&result), L"recorded");
  // The returned string belongs to the caller, and so does the one passed in args[1]; neither is
  // freed by the server.
  VariantClear(&result);
  SysFreeString(V_BSTR(&args[1]));
  EXPECT_EQ(server->Release(), 0u);
}

TEST_F(ZephPluginIPCTest, DispatchFailures) {
  auto* server = new ZephIPCProbeServer;
  // The three lookups give ids 0, 1 and 2, so id 3 in the table below is the first one past the
  // end of the method list.
  const DISPID add = IdOf(server, L"Add");
  const DISPID refuse = IdOf(server, L"Refuse");
  const DISPID pointer = IdOf(server, L"Pointer");
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const struct {
    const char* what;
    DISPID id;
    DISPPARAMS* params;
    HRESULT expected;
  } cases[] = {
      {"an id no method has", 3, &none, E_POINTER},
      {"a negative id", -1, &none, E_POINTER},
      {"no parameters", add, nullptr, E_POINTER},
      {"the method's failure", refuse, &none, E_ACCESSDENIED},
      {"a result that cannot become a VARIANT", pointer, &none, E_UNEXPECTED},
      {"a call without a result", add, &none, S_OK},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    VARIANT result;
    VariantInit(&result);
    // The row that succeeds passes no result pointer: the method runs and its answer is dropped.
    // The other rows pass one, to see that it stays empty.
    EXPECT_EQ(server->Invoke(row.id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, row.params,
                             row.expected == S_OK ? nullptr : &result, nullptr, nullptr),
              row.expected);
    EXPECT_EQ(V_VT(&result), VT_EMPTY) << "a failed call leaves the result alone";
  }
  EXPECT_EQ(server->Release(), 0u);
}

// Follows one server through its whole published life: refused before registration, reachable
// while registered, and unknown again afterwards. The reference counts are checked at the end of
// each owner's part.
TEST_F(ZephPluginIPCTest, PoolPublishesUntilUnregistered) {
  auto* server = new ZephIPCProbeServer;
  ZephPluginString id;
  EXPECT_EQ(server->GetUID(id), E_FAIL);
  EXPECT_EQ(ZephPluginIPCPool::UnregisterIPCObject(server), E_FAIL) << "never registered";
  EXPECT_EQ(ZephPluginIPCPool::RegisterIPCObject(nullptr), E_FAIL);
  EXPECT_EQ(ZephPluginIPCPool::UnregisterIPCObject(nullptr), E_FAIL);

  ASSERT_EQ(ZephPluginIPCPool::RegisterIPCObject(server), S_OK);
  ASSERT_EQ(server->GetUID(id), S_OK);
  GUID guid{};
  EXPECT_EQ(ZephPluginGUID::FromString(id, guid), S_OK) << id.GetUTF8CharPtr();
  // The pool generates a second GUID here, but SetUID refuses it because the object already has a
  // cookie. The id read next must therefore still be the first one.
  EXPECT_EQ(ZephPluginIPCPool::RegisterIPCObject(server), E_FAIL) << "already published";
  ZephPluginString still;
  EXPECT_EQ(server->GetUID(still), S_OK);
  EXPECT_TRUE(still.Equals(id));

  // A client in the same process reaches the object itself.
  ZephPluginIPCObject* client = nullptr;
  ASSERT_EQ(ZephPluginIPCPool::QueryIPCObject(id, client), S_OK);
  ZephPluginVariantList args;
  ZephPluginVariant value;
  // The same variant is filled twice, so the list has to keep copies: 20 and 22 add up to 42,
  // whereas a shared value would give 44.
  value.SetInteger(20);
  args.AddTail(value);
  value.SetInteger(22);
  args.AddTail(value);
  ZephPluginVariant result;
  EXPECT_EQ(client->Invoke(L"Add", args, result, false), S_OK);
  EXPECT_EQ(result.GetInteger(), 42);
  // The server's hook answers DISP_E_UNKNOWNNAME, which the proxy reports as E_FAIL; only the
  // failure of a vanished peer would pass through as it is.
  EXPECT_EQ(client->Invoke(L"Missing", args, result, false), E_FAIL);
  EXPECT_EQ(server->Invoke(L"Add", args, result, false), E_FAIL) << "a server object has no remote";
  ZephPluginString clientId;
  // A proxy has no id of its own: SetUID refuses it, and that refusal also makes the registration
  // below fail.
  EXPECT_EQ(client->GetUID(clientId), E_FAIL);
  EXPECT_EQ(ZephPluginIPCPool::RegisterIPCObject(client), E_FAIL) << "a proxy cannot be published";
  EXPECT_EQ(client->Release(), 0u);

  EXPECT_EQ(ZephPluginIPCPool::UnregisterIPCObject(server), S_OK);
  // The first call emptied the object's id, so the second one already stops at GetUID and does not
  // release the server again.
  EXPECT_EQ(ZephPluginIPCPool::UnregisterIPCObject(server), E_FAIL);
  EXPECT_EQ(server->GetUID(still), E_FAIL);
  ZephPluginIPCObject* gone = kUntouched;
  EXPECT_EQ(ZephPluginIPCPool::QueryIPCObject(id, gone), E_FAIL);
  EXPECT_EQ(gone, kUntouched);
  EXPECT_EQ(server->Release(), 0u) << "pool and table gave back their references";
}

TEST_F(ZephPluginIPCTest, AServerWhoseEndWaitsForARegistrationOnAnotherThreadIsUnregistered) {
  // E_PENDING marks that the worker has not written yet, which the wait below relies on.
  HRESULT registered = E_PENDING;
  auto* server = new ZephIPCJoiningServer(&registered);
  ASSERT_EQ(ZephPluginIPCPool::RegisterIPCObject(server), S_OK);
  // The owner lets go first: the pool's reference is the last but the table's.
  server->Release();
  {
    zephtest::HangGuard guard("UnregisterIPCObject of a server whose end registers another");
    // Removes the map entry, withdraws the object from the table and drops the pool's reference,
    // which leads to the destructor and its worker. The guard's scope covers this call because
    // this is where a held lock would block.
    EXPECT_EQ(ZephPluginIPCPool::UnregisterIPCObject(server), S_OK);
    // Waits for the worker's result instead of assuming it, so `registered` is not read, or left
    // behind, before the destructor has written to it.
    ASSERT_TRUE(zephtest::PumpUntil([&] { return registered != E_PENDING; }));
  }
  EXPECT_EQ(registered, S_OK);
}

TEST_F(ZephPluginIPCTest, QueryNeedsABracedRegisteredId) {
  ZephPluginString fresh;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), fresh);
  // An empty id, braces around something that is no GUID, a real GUID cut short, and a complete
  // GUID that nobody registered. Only the last is well formed, so it is the one that has to fail
  // in the running object table.
  const ZephPluginString cases[] = {L"", L"{nonsense}", fresh.SubString(1, fresh.GetLength() - 1), fresh};
  for (const ZephPluginString& id : cases) {
    SCOPED_TRACE(id.GetUTF8CharPtr());
    ZephPluginIPCObject* out = kUntouched;
    EXPECT_EQ(ZephPluginIPCPool::QueryIPCObject(id, out), E_FAIL);
    EXPECT_EQ(out, kUntouched);
  }
}

// Starts ZephIPCHost with its arguments; null on failure.
UniqueHandle StartHost(const std::wstring& arguments) {
  // The program path is quoted because the folder may contain spaces, which would otherwise split
  // it into several arguments.
  std::wstring commandLine = L"\"" + BinFolder() + L"ZephIPCHost.exe\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line it is given, so it gets the string's own
  // mutable buffer.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return UniqueHandle();
  }
  // Only the process is waited for. The thread handle is closed at once, and the returned
  // UniqueHandle owns the process handle.
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

DWORD ExitCode(HANDLE process) {
  // Stays at this value when the host does not end in time, so a hanging host cannot pass for one
  // that exited with 0.
  DWORD code = 0xFFFFFFFF;
  if (IsSignalled(process, kPatienceMs)) GetExitCodeProcess(process, &code);
  return code;
}

TEST_F(ZephPluginIPCTest, ClientCallsReachAnotherProcess) {
  zephtest::TempFolder folder;
  const std::wstring report = folder / L"ids.txt";
  const std::wstring readyName = UniqueName(L"ZephIPCReady");
  const std::wstring stopName = UniqueName(L"ZephIPCStop");
  // Both events are manual-reset and start unsignalled, so a signal is not lost if it is set
  // before the other side begins to wait.
  UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
  UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
  UniqueHandle host = StartHost(L"serve \"" + report + L"\" " + readyName + L" " + stopName);
  ASSERT_NE(host.get(), nullptr);
  // The host's process handle is waited for as well: if the host ends before it is ready, the wait
  // returns WAIT_OBJECT_0 + 1 at once instead of using up the whole timeout.
  HANDLE waits[2] = {ready.get(), host.get()};
  ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, kPatienceMs), WAIT_OBJECT_0) << "host did not publish";
  const std::vector<std::wstring> lines = zephtest::SplitLines(zephtest::ReadUtf16(report));
  // The host reports one id per line. The first belongs to the server with Add, Concat and Negate,
  // the second to the one with Twice.
  ASSERT_EQ(lines.size(), 2u);

  ZephPluginIPCObject* server = nullptr;
  ASSERT_EQ(ZephPluginIPCPool::QueryIPCObject(lines[0].c_str(), server), S_OK);
  {
    ZephPluginVariantList args;
    ZephPluginVariant value;
    // 1 + 2 + 39 is 42, so the sum is right only if all three arguments arrive.
    for (int n : {1, 2, 39}) {
      value.SetInteger(n);
      args.AddTail(value);
    }
    ZephPluginVariant result;
    EXPECT_EQ(server->Invoke(L"Add", args, result, false), S_OK);
    EXPECT_EQ(result.GetInteger(), 42);

    ZephPluginVariantList texts;
    // Accented and Chinese text with a lone space between them shows that strings cross the
    // process boundary as UTF-16, and the joined result shows that their order is kept.
    for (const wchar_t* text : {L"d\u00e9j\u00e0", L" ", L"\u4e2d\u6587"}) {
      value.SetString(text);
      texts.AddTail(value);
    }
    EXPECT_EQ(server->Invoke(L"Concat", texts, result, false), S_OK);
    EXPECT_STREQ(result.GetString().GetWideCharPtr(), L"d\u00e9j\u00e0 \u4e2d\u6587");

    ZephPluginVariantList flag;
    value.SetBoolean(false);
    flag.AddTail(value);
    EXPECT_EQ(server->Invoke(L"Negate", flag, result, false), S_OK);
    EXPECT_TRUE(result.IsBoolean());
    EXPECT_TRUE(result.GetBoolean());
    // A method's own failure comes back with its code, unlike the missing name in the next call,
    // which is reported as E_FAIL.
    EXPECT_EQ(server->Invoke(L"Negate", texts, result, false), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(server->Invoke(L"Missing", args, result, false), E_FAIL);
  }
  // This count is the local proxy's; its destructor then releases the reference to the object in
  // the host.
  EXPECT_EQ(server->Release(), 0u);

  // By-reference arguments come back with what the other side wrote.
  ZephPluginIPCObject* plain = nullptr;
  ASSERT_EQ(ZephPluginIPCPool::QueryIPCObject(lines[1].c_str(), plain), S_OK);
  {
    ZephPluginVariantList args;
    ZephPluginVariant value;
    // The first two arguments are marked as references and the third is not. After the call 21 has
    // become 42 and "hi" has become "hi!", both still marked, while the 5 is left alone.
    value.SetInteger(21);
    value.SetRef();
    args.AddTail(value);
    value.SetString(L"hi");
    value.SetRef();
    args.AddTail(value);
    // Setting a new value also has to clear the mark left by SetRef, as the check that argument 2
    // is no reference shows.
    value.SetInteger(5);
    args.AddTail(value);
    ZephPluginVariant result;
    EXPECT_EQ(plain->Invoke(L"Twice", args, result, false), S_OK);
    EXPECT_EQ(result.GetInteger(), 3);
    EXPECT_EQ(args.GetAt(0).GetInteger(), 42);
    EXPECT_TRUE(args.GetAt(0).IsRef());
    EXPECT_STREQ(args.GetAt(1).GetString().GetWideCharPtr(), L"hi!");
    EXPECT_EQ(args.GetAt(2).GetInteger(), 5);
    EXPECT_FALSE(args.GetAt(2).IsRef());
  }
  EXPECT_EQ(plain->Release(), 0u);

  SetEvent(stop.get());
  // The host must have ended before the query below, which expects its published id to be gone
  // from the table.
  EXPECT_EQ(ExitCode(host.get()), 0u) << "the host's server kept references after unregistering";
  ZephPluginIPCObject* gone = kUntouched;
  EXPECT_EQ(ZephPluginIPCPool::QueryIPCObject(lines[0].c_str(), gone), E_FAIL);
  EXPECT_EQ(gone, kUntouched);
}

// A client of another process still holds the server when its owner
// unregisters it: the client is cut off, and the server is back to its
// owner's reference alone (no stub keeps it, or calls queued for it, until the
// owner's COM ends).
TEST_F(ZephPluginIPCTest, AServerUnregisteredWhileAClientStillHoldsItIsBackToItsOwnersReference) {
  zephtest::TempFolder folder;
  const std::wstring report = folder / L"ids.txt";
  const std::wstring readyName = UniqueName(L"ZephIPCReady");
  const std::wstring stopName = UniqueName(L"ZephIPCStop");
  UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
  UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
  UniqueHandle host = StartHost(L"serve \"" + report + L"\" " + readyName + L" " + stopName);
  ASSERT_NE(host.get(), nullptr);
  HANDLE waits[2] = {ready.get(), host.get()};
  ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, kPatienceMs), WAIT_OBJECT_0) << "host did not publish";
  const std::vector<std::wstring> lines = zephtest::SplitLines(zephtest::ReadUtf16(report));
  ASSERT_EQ(lines.size(), 2u);

  ZephPluginIPCObject* server = nullptr;
  ASSERT_EQ(ZephPluginIPCPool::QueryIPCObject(lines[0].c_str(), server), S_OK);
  ZephPluginVariantList args;
  ZephPluginVariant value;
  value.SetInteger(42);
  args.AddTail(value);
  ZephPluginVariant result;
  // A first successful call shows that the proxy was connected, so the later failure comes from
  // the cut and not from a link that never worked.
  ASSERT_EQ(server->Invoke(L"Add", args, result, false), S_OK);
  // The host unregisters its server while this process holds the proxy.
  SetEvent(stop.get());
  EXPECT_EQ(ExitCode(host.get()), 0u) << "a client's reference kept the server after unregistering";
  {
    zephtest::HangGuard guard("a call and the release of a proxy whose server was cut off");
    // Any failure will do, since the code depends on how COM notices the loss. The arguments are
    // the ones that worked before.
    EXPECT_TRUE(FAILED(server->Invoke(L"Add", args, result, false)));
    // The proxy is released after its server's process has ended; the guard is there because this,
    // like the call, must return without an answer from the other side.
    server->Release();
  }
}

TEST_F(ZephPluginIPCTest, UnloadingWithRegisteredObjectsWarnsInTheTrace) {
  zephtest::TempFolder folder;
  const std::wstring channels = folder / L"channels.txt";
  ASSERT_TRUE(zephtest::WriteBytes(channels, ""));
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZephPluginLogTrace", channels.c_str()));
  // The host inherits the environment at its start, so the variable is set just before and removed
  // right after, and hosts started by other tests do not see it.
  UniqueHandle host = StartHost(L"leak \"" + (folder / L"id.txt") + L"\"");
  SetEnvironmentVariableW(L"ZephPluginLogTrace", nullptr);
  ASSERT_NE(host.get(), nullptr);
  // The trace is read only after the host has ended, because the pool writes its warning in its
  // destructor.
  ASSERT_EQ(ExitCode(host.get()), 0u);

  std::string trace;
  // The text of every trace file in the folder is joined and compared as a whole, so the warning
  // has to appear exactly once, with nothing else traced.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().filename().wstring().rfind(L"ZephPluginLogTrace__", 0) == 0) {
      trace += zephtest::ReadBytes(entry.path().wstring());
    }
  }
  EXPECT_EQ(
      trace,
      "Warning : ZephPluginIPCPool is being destroyed, but there are still some IPC objects registered.\r\n");
}

}  // namespace
