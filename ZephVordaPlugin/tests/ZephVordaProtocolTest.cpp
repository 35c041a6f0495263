// The plug-in's side of the viewer protocol, driven in this process through
// the running object table as the viewer drives it: the automation object's
// method table and argument checks, the channel's connect, property and
// detach calls, and the relay of a response to the viewer's sink.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZephPluginCommunicationLayerCOM.h"
#include "ZephPluginGUID.h"
#include "ZephPluginInfraGDIInitializer.h"
#include "ZephPluginInfraPopup.h"
#include "ZephPluginInfraWindowUtility.h"
#include "ZephPluginInstanceHttpResponseBuffer.h"
#include "ZephPluginInstanceHttpResponseDispatch.h"
#include "ZephPluginInstanceIPCObject.h"
#include "ZephPluginList.h"
#include "ZephPluginROTObject.h"
#include "ZephVordaTestInstance.h"

namespace {

using vordatest::Attach;
using vordatest::DisplayText;
using vordatest::TestInstance;
using vordatest::WaitForProperty;
using vordatest::Windows;
using zephtest::PumpUntil;

// The viewer's object: records every call by name with its string arguments.
class RecordingViewer final : public IDispatch {
 public:
  // The output is cleared before the interface is judged, so a refused query leaves null behind.
  // Both accepted interfaces get the same pointer, since IDispatch derives from IUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // The count is a plain integer, so references have to be taken and dropped on the thread that
  // made the object; SinkElsewhere::Object, which is called from other threads, counts atomically.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = --m_count;
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // An id is the name's position in kNames plus one, found by an exact, case-sensitive search:
  // "IPC_Http_SetBodyBlock" at index 3 gives 4, the id Invoke tests for. The locale is noted even
  // when the name is then not found.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    if (!names || !ids || count != 1) return E_INVALIDARG;
    locales.push_back(locale);
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (kNames[i] == names[0]) {
        ids[0] = static_cast<DISPID>(i + 1);
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  // Turns one call into one string: the method's name, then each string or unsigned argument after
  // a space, in rgvarg order from index 0. Arguments of other types leave no trace in it.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    if (flags != DISPATCH_METHOD) return E_INVALIDARG;
    // The id indexes the table directly, so only ids handed out by GetIDsOfNames may arrive here.
    std::wstring call = kNames[id - 1];
    for (UINT i = 0; i < params->cArgs; ++i) {
      const VARIANT& argument = params->rgvarg[i];
      if (V_VT(&argument) == VT_BSTR) {
        // The length is taken from the BSTR, so a value with a zero inside is recorded whole.
        call += L" " + std::wstring(V_BSTR(&argument), SysStringLen(V_BSTR(&argument)));
      } else if (V_VT(&argument) == VT_UI4) {
        call += L" " + std::to_wstring(V_UI4(&argument));
      }
    }
    if (id == 4) {  // the body block: read the named section during the call
      // Argument 0 is the size in bytes and argument 1 the section's name. For a body of "hello"
      // the record ends in " =hello", each byte widened to one character. A section that cannot be
      // opened fails the call before it is recorded.
      HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, V_BSTR(&params->rgvarg[1]));
      if (!section) return E_FAIL;
      const char* view = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
      if (view) call += L" =" + std::wstring(view, view + V_UI4(&params->rgvarg[0]));
      if (view) UnmapViewOfFile(view);
      CloseHandle(section);
    }
    // The call is recorded before invokeResult is returned, so a call that the test makes fail
    // still shows in the list.
    calls.push_back(call);
    return invokeResult;
  }

  // The order is part of the contract: moving an entry changes its id, and Invoke treats id 4 as
  // the body block.
  const std::vector<std::wstring> kNames{L"IPC_Q2_SetProperty", L"IPC_Q2_Detach",
                                         L"IPC_Http_SetResponseHeaders", L"IPC_Http_SetBodyBlock",
                                         L"IPC_Http_EndResponse"};
  std::vector<std::wstring> calls;
  std::vector<LCID> locales;
  HRESULT invokeResult = S_OK;

 private:
  // The creator owns the first reference. A test that ends with Release() returning 0 thereby
  // proves that everyone else has given theirs back.
  ULONG m_count = 1;
};

// Raw access to the plug-in's object as the viewer has it.
IDispatch* Reach(const ZephPluginString& id) {
  // The channel's id is the text form of the GUID under which the plug-in's object is registered;
  // a malformed id and an unregistered one both come back as null.
  GUID guid{};
  if (FAILED(ZephPluginGUID::FromString(id, guid))) return nullptr;
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(guid, nullptr, &unknown))) return nullptr;
  IDispatch* dispatch = nullptr;
  // The query adds a reference of its own, so the one from GetActiveObject is dropped right after
  // it. If the query fails, dispatch stays null and null is returned. Otherwise the caller owns
  // the result and must release it, as TearDown does.
  unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  return dispatch;
}

// Sets up a plug-in instance and reaches its automation object through the running object table,
// so the tests call it by method name. The window exists from the start but is not attached to the
// instance: each test that needs that calls Attach itself, after setting any properties it wants
// in place beforehand.
class ZephVordaProtocolTest : public testing::Test {
 protected:
  // COM comes first, because the running object table and the interface pointers depend on it. The
  // instance must exist before Reach, which looks up the id the instance reports.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    m_windows = std::make_unique<Windows>();
    m_instance = std::make_unique<TestInstance>();
    ZephPluginString id;
    ASSERT_EQ(m_instance->GetChannelID(id), S_OK);
    m_plugin = Reach(id);
    ASSERT_NE(m_plugin, nullptr);
  }
  // Undoes SetUp in an order that matters: the plug-in's object is released and the window
  // destroyed while the instance still exists, and COM ends last, after everything that may hold
  // an interface pointer. The checks are needed because SetUp can stop before m_plugin is set and
  // because some tests destroy the window themselves.
  void TearDown() override {
    if (m_plugin) m_plugin->Release();
    if (IsWindow(m_windows->plugin)) DestroyWindow(m_windows->plugin);
    m_instance.reset();
    m_windows.reset();
    zephtest::EndThreadCOM();
  }

  // Makes a late-bound call as a viewer would: look the name up, then invoke the id. The arguments
  // are passed as listed, the first at rgvarg[0], not in the reversed order usual for IDispatch. A
  // failed lookup is returned as the call's result, and the strings in args stay the caller's to
  // free.
  HRESULT Call(const wchar_t* method, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    LPOLESTR name = const_cast<LPOLESTR>(method);
    DISPID id = 0;
    const HRESULT hr = m_plugin->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    // An empty list is passed as a null array with a count of zero, the shape a viewer's call
    // without arguments has.
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    return m_plugin->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result, nullptr,
                            nullptr);
  }

  // Wraps the string without copying it. Nothing clears the variant afterwards, so the caller
  // frees the BSTR once the call is over.
  static VARIANT Bstr(BSTR text) {
    VARIANT value;
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = text;
    return value;
  }
  static VARIANT Uint(unsigned number) {
    VARIANT value;
    V_VT(&value) = VT_UI4;
    V_UI4(&value) = number;
    return value;
  }
  // Wraps the pointer without taking a reference. The type can be set apart from the pointer,
  // which lets a test offer the same object as VT_UNKNOWN and see it refused for its type alone.
  static VARIANT Object(IDispatch* object, VARTYPE type = VT_DISPATCH) {
    VARIANT value;
    V_VT(&value) = type;
    V_DISPATCH(&value) = object;
    return value;
  }

  // Publishes a recording viewer and connects the plug-in to it.
  RecordingViewer* ConnectViewer(ZephPluginROTObject*& registration) {
    // The viewer's first reference goes to the caller, and the registration is the caller's to
    // delete. If publishing fails, the viewer is still returned but no connection is tried;
    // callers start with a null registration and can tell the failure by it.
    auto* viewer = new RecordingViewer;
    if (FAILED(ZephPluginROTObject::Create(viewer, registration))) return viewer;
    ZephPluginString id;
    registration->GetID(id);
    BSTR text = SysAllocString(id.GetWideCharPtr());
    EXPECT_EQ(Call(L"IPC_Process_SetQ2IID", {Bstr(text)}), S_OK);
    SysFreeString(text);
    return viewer;
  }

  std::unique_ptr<Windows> m_windows;
  std::unique_ptr<TestInstance> m_instance;
  IDispatch* m_plugin = nullptr;
};

TEST_F(ZephVordaProtocolTest, NamesMapToTheirIdsExactly) {
  // An id of 0 marks a name that must be refused. The last two rows show that case matters and
  // that the viewer's own method names are unknown to the plug-in's object.
  const struct {
    const wchar_t* name;
    DISPID id;
  } rows[] = {
      {L"IPC_Installer_RequestMSI", 0x10001},
      {L"IPC_Installer_DisplayError", 0x10002},
      {L"IPC_Process_GetWindowHandle", 0x20001},
      {L"IPC_Process_GetEventListenersCount", 0x20002},
      {L"IPC_Process_SetQ2IID", 0x20003},
      {L"IPC_Process_QueryProperty", 0x20004},
      {L"IPC_Process_StartAnimation", 0x20005},
      {L"IPC_Process_StopAnimation", 0x20006},
      {L"IPC_Process_HttpRequest", 0x20007},
      {L"IPC_Process_ThrowEvent", 0x20008},
      {L"IPC_Process_DisplayError", 0x20009},
      {L"IPC_Process_ModifyProperty", 0x2000a},
      {L"IPC_Process_GetCookieFromPluginSession", 0x2000b},
      {L"ipc_process_getwindowhandle", 0},
      {L"IPC_Q2_SetProperty", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ZephPluginString(row.name).GetUTF8CharPtr());
    LPOLESTR name = const_cast<LPOLESTR>(row.name);
    // The start value is neither 0 nor a real id, so the 0 expected for a refused name proves that
    // the lookup wrote it.
    DISPID id = -5;
    EXPECT_EQ(m_plugin->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id),
              row.id ? S_OK : E_UNEXPECTED);
    EXPECT_EQ(id, row.id);
  }
  // This second object is called directly instead of through the running object table, so the null
  // arguments reach its methods exactly as given. It lives on the stack, so it must not be
  // released here.
  ZephPluginInstanceIPCObject object;
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"IPC_Process_SetQ2IID");
  EXPECT_EQ(object.GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_POINTER);
  EXPECT_EQ(object.GetIDsOfNames(IID_NULL, &name, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(object.Invoke(0x20003, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
  // The argument block is valid this time, so the unknown id is the only reason for the refusal.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(object.Invoke(0x30000, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
}

TEST_F(ZephVordaProtocolTest, ObjectAnswersOnlyItsInterfaces) {
  // Counts references by hand: one from new and one from each of the two successful queries make
  // 3, so the releases at the end must give 2, 1 and 0. Had a refused query added one, the last
  // release would not reach 0.
  auto* object = new ZephPluginInstanceIPCObject;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IID_IDispatch, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(object));
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
  // At this point out still holds the pointer from the query before, so finding null afterwards
  // shows that a refused query clears it.
  EXPECT_EQ(object->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  UINT count = 0;
  EXPECT_EQ(object->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ZephVordaProtocolTest, CallsBeforeTheWindowIsAttachedFindNoInstance) {
  // Until Attach, the object has no instance to turn to. The window handle query then fails with
  // E_POINTER, while ModifyProperty answers S_OK whether or not an instance is there, as the
  // connected viewer's test also finds after the window has gone.
  LONGLONG window = 0;
  VARIANT handle;
  V_VT(&handle) = VT_I8 | VT_BYREF;
  V_I8REF(&handle) = &window;
  EXPECT_EQ(Call(L"IPC_Process_GetWindowHandle", {handle}), E_POINTER);
  EXPECT_EQ(Call(L"IPC_Process_ModifyProperty", {Uint(1)}), S_OK);
}

TEST_F(ZephVordaProtocolTest, MethodsReachTheInstanceWithExactArguments) {
  m_instance->listeners = 3;
  m_instance->cookies = "session=42";
  m_instance->SetContainerUrl(L"http://server/dir/page.html");
  ASSERT_EQ(m_instance->SetProperty(L"DocumentFile", L"model.vorda", ZephPluginInstance::PropertyRelative),
            S_OK);
  ASSERT_EQ(m_instance->SetProperty(L"Raw", L"sub/x.vorda", 0), S_OK);
  Attach(*m_instance, m_windows->plugin);
  std::wstring stored;
  // A query for a property that is not there yet answers E_POINTER, just as for NeverSet below, so
  // both must have arrived before the queries start.
  ASSERT_TRUE(WaitForProperty(*m_instance, L"Raw", stored));
  ASSERT_TRUE(WaitForProperty(*m_instance, L"DocumentFile", stored));

  LONGLONG window = 0;
  VARIANT handle;
  V_VT(&handle) = VT_I8 | VT_BYREF;
  V_I8REF(&handle) = &window;
  EXPECT_EQ(Call(L"IPC_Process_GetWindowHandle", {handle}), S_OK);
  EXPECT_EQ(window, reinterpret_cast<LONGLONG>(m_windows->plugin));
  // The variant's type is still right and only its target is null, so this checks the pointer test
  // apart from the type test.
  V_I8REF(&handle) = nullptr;
  EXPECT_EQ(Call(L"IPC_Process_GetWindowHandle", {handle}), E_POINTER);

  LONG count = -1;
  VARIANT countOut;
  V_VT(&countOut) = VT_I4 | VT_BYREF;
  V_I4REF(&countOut) = &count;
  EXPECT_EQ(Call(L"IPC_Process_GetEventListenersCount", {countOut}), S_OK);
  EXPECT_EQ(count, 3);
  // The hook's own failure code is passed through, and the count given by the caller stays as it
  // was: -1 is no count the hook reports.
  m_instance->listenersResult = E_FAIL;
  count = -1;
  EXPECT_EQ(Call(L"IPC_Process_GetEventListenersCount", {countOut}), E_FAIL);
  EXPECT_EQ(count, -1);

  // Property queries: the stored value, resolved with flag 1; exact types.
  struct Query {
    const wchar_t* name;
    VARIANT flags;
    HRESULT result;
    const wchar_t* value;
  };
  // The same value 1 as in the third query, but signed. It is refused, so the flags must be
  // exactly VT_UI4 and are not converted.
  VARIANT signedFlags;
  V_VT(&signedFlags) = VT_I4;
  V_I4(&signedFlags) = 1;
  const Query queries[] = {
      {L"DocumentFile", Uint(0), S_OK, L"http://server/dir/model.vorda"},
      {L"Raw", Uint(0), S_OK, L"sub/x.vorda"},
      {L"Raw", Uint(1), S_OK, L"http://server/dir/sub/x.vorda"},
      {L"NeverSet", Uint(0), E_POINTER, L"before"},
      {L"Raw", signedFlags, E_POINTER, L"before"},
  };
  for (const Query& query : queries) {
    SCOPED_TRACE(ZephPluginString(query.name).GetUTF8CharPtr());
    BSTR name = SysAllocString(query.name);
    // The output starts with a known text, so a refused query can be seen to leave it alone. On
    // success the call puts another string in its place; the release below frees whichever one is
    // there at the end.
    BSTR value = SysAllocString(L"before");
    VARIANT out;
    V_VT(&out) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&out) = &value;
    EXPECT_EQ(Call(L"IPC_Process_QueryProperty", {Bstr(name), out, query.flags}), query.result);
    EXPECT_STREQ(value, query.value);
    SysFreeString(name);
    SysFreeString(value);
  }

  BSTR text = SysAllocString(L"Loading part");
  EXPECT_EQ(Call(L"IPC_Process_StartAnimation", {Bstr(text)}), S_OK);
  EXPECT_EQ(DisplayText(*m_instance), L"Loading part");
  EXPECT_TRUE(m_instance->GetDisplay()->IsAnimating());
  EXPECT_EQ(Call(L"IPC_Process_StopAnimation", {Bstr(text)}), S_OK);
  EXPECT_FALSE(m_instance->GetDisplay()->IsAnimating());
  // The text is not needed to stop an animation, yet the argument has to be there: the number of
  // arguments is checked as strictly as their types.
  EXPECT_EQ(Call(L"IPC_Process_StopAnimation", {}), E_POINTER);
  SysFreeString(text);

  BSTR message = SysAllocString(L"disk full");
  // An installer error brings only a message. The title is made from the plug-in's name and
  // appears in two places, on the display and as the pop-up's heading.
  EXPECT_EQ(Call(L"IPC_Installer_DisplayError", {Bstr(message)}), S_OK);
  EXPECT_EQ(DisplayText(*m_instance), L"TestPlugin Error");
  ASSERT_NE(m_instance->GetPopup(), nullptr);
  EXPECT_STREQ(m_instance->GetPopup()->GetTitleText().GetWideCharPtr(), L"TestPlugin Error");
  EXPECT_STREQ(m_instance->GetPopup()->GetMessageText().GetWideCharPtr(), L"disk full");
  // The viewer's own error goes to the pop-up as given, the display untouched.
  BSTR title = SysAllocString(L"%PLUGIN_NAME% viewer");
  BSTR detail = SysAllocString(L"out of memory");
  EXPECT_EQ(Call(L"IPC_Process_DisplayError", {Bstr(title), Bstr(detail)}), S_OK);
  EXPECT_STREQ(m_instance->GetPopup()->GetTitleText().GetWideCharPtr(), L"%PLUGIN_NAME% viewer");
  EXPECT_STREQ(m_instance->GetPopup()->GetMessageText().GetWideCharPtr(), L"out of memory");
  EXPECT_EQ(DisplayText(*m_instance), L"TestPlugin Error");
  // A title without a detail is refused as a whole.
  EXPECT_EQ(Call(L"IPC_Process_DisplayError", {Bstr(title)}), E_POINTER);
  SysFreeString(title);
  SysFreeString(detail);
  BSTR path = SysAllocString(L"");
  VARIANT pathOut;
  V_VT(&pathOut) = VT_BSTR | VT_BYREF;
  V_BSTRREF(&pathOut) = &path;
  EXPECT_EQ(Call(L"IPC_Installer_RequestMSI", {Bstr(message), pathOut}), E_FAIL);
  SysFreeString(path);
  SysFreeString(message);

  BSTR name = SysAllocString(L"Selected");
  BSTR data = SysAllocString(L"id=7");
  auto* object = new RecordingViewer;
  // The event takes four arguments, of which an object may be null but not left out: the call with
  // three below is refused and the list of events does not grow.
  EXPECT_EQ(Call(L"IPC_Process_ThrowEvent", {Bstr(name), Bstr(data), Object(object), Object(nullptr)}), S_OK);
  ASSERT_EQ(m_instance->events.size(), 1u);
  EXPECT_EQ(m_instance->events[0], L"Selected|id=7");
  EXPECT_EQ(m_instance->eventObjects[0], object);
  EXPECT_EQ(Call(L"IPC_Process_ThrowEvent", {Bstr(name), Bstr(data), Object(object)}), E_POINTER);
  EXPECT_EQ(m_instance->events.size(), 1u);
  object->Release();
  SysFreeString(name);
  SysFreeString(data);
}

// The viewer's error of any length: the pop-up stays within the work area,
// the text wrapped and cut with an ellipsis, and only what can show is kept
// (the same for a message ten times as long): measuring and painting cost no
// more for a longer message.
// The pop-up's fonts are made with the instance: the session's status-bar
// font must be usable before it.
class ZephVordaErrorPopupTest : public ZephVordaProtocolTest {
 protected:
  void SetUp() override {
    {
      // GDI+ is started just for the font check and shut down again at the end of this block,
      // before the base class creates the instance.
      ZephPluginInfraGDIInitializer gdiplus;
      ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
    }
    ZephVordaProtocolTest::SetUp();
  }
};

TEST_F(ZephVordaErrorPopupTest, ErrorPopupOfAnyLengthStaysWithinTheWorkArea) {
  Attach(*m_instance, m_windows->plugin);
  ZephPluginInfraPopup* popup = m_instance->GetPopup();
  ASSERT_NE(popup, nullptr);
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  ZephPluginInfraGetWorkArea(areaX, areaY, areaWidth, areaHeight);
  const auto repeat = [](const std::wstring& piece, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
  };
  // The cut flag concerns the message alone, which is why the row with the long title has it
  // false. Each row of 1,000,000 must directly follow its row of 100,000, because the loop
  // compares it with the text shown just before. The word rows hold 5 x 20,000 = 100,000 and 5 x
  // 200,000 = 1,000,000 characters.
  const struct {
    const char* what;
    std::wstring title, message;
    bool cut;
  } rows[] = {
      {"short", L"Viewer", L"out of memory", false},
      {"100,000 characters", L"Viewer", std::wstring(100000, L'w'), true},
      {"1,000,000 characters", L"Viewer", std::wstring(1000000, L'w'), true},
      {"100,000 words", L"Viewer", repeat(L"word ", 20000), true},
      {"1,000,000 words", L"Viewer", repeat(L"word ", 200000), true},
      {"10,000 lines", L"Viewer", repeat(L"line\n", 10000), true},
      {"100,000 character title", std::wstring(100000, L't'), L"out of memory", false},
  };
  std::wstring previous;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    BSTR title = SysAllocStringLen(row.title.data(), static_cast<UINT>(row.title.size()));
    BSTR message = SysAllocStringLen(row.message.data(), static_cast<UINT>(row.message.size()));
    EXPECT_EQ(Call(L"IPC_Process_DisplayError", {Bstr(title), Bstr(message)}), S_OK);
    SysFreeString(title);
    SysFreeString(message);
    HWND window = popup->GetWindow();
    ASSERT_NE(window, nullptr);
    RECT placed{};
    ASSERT_TRUE(GetWindowRect(window, &placed));
    EXPECT_GE(placed.left, areaX);
    EXPECT_GE(placed.top, areaY);
    // Right and bottom must match exactly while left and top are only bounded: the pop-up sits in
    // the work area's lower right corner and grows up and to the left.
    EXPECT_EQ(placed.right, areaX + areaWidth);
    EXPECT_EQ(placed.bottom, areaY + areaHeight);
    const auto text = popup->GetMessageBox(), heading = popup->GetTitleBox();
    // The boxes are measured from the window's own corner, so they are held against its width and
    // height and not against screen coordinates.
    EXPECT_LE(text.x + text.width, placed.right - placed.left);
    EXPECT_LE(text.y + text.height, placed.bottom - placed.top);
    EXPECT_LE(heading.x + heading.width, placed.right - placed.left);
    // The message's full length is still reported after cutting; only the shown text is shortened.
    EXPECT_EQ(popup->GetMessageText().GetLength(), static_cast<int>(row.message.size()));
    const std::wstring shown = popup->GetShownMessageText().GetWideCharPtr();
    if (row.cut) {
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back(), L'\u2026');
      // Everything before the ellipsis must be the unchanged start of the message, so the last
      // character shown is left out of the comparison on both sides.
      EXPECT_EQ(row.message.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0);
      // A generous upper bound: fewer characters than the work area has pixels. It catches a text
      // that is cut but still grows with the message.
      EXPECT_LT(shown.size(), static_cast<size_t>(areaWidth) * static_cast<size_t>(areaHeight));
    } else {
      EXPECT_EQ(shown, row.message);
    }
    const std::wstring shownTitle = popup->GetShownTitleText().GetWideCharPtr();
    // A title may be shown whole when it is short, and otherwise with no more than one character
    // for each pixel of the work area's width.
    EXPECT_LE(shownTitle.size(), std::min(row.title.size(), static_cast<size_t>(areaWidth)));
    // Ten times the text, the same shown: the cost stops at what can show.
    if (std::string(row.what).rfind("1,000,000", 0) == 0) {
      EXPECT_EQ(shown, previous);
    }
    previous = shown;
    // Paints at once instead of at some later message, so every row's text really goes through the
    // drawing code before the next row replaces it.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

TEST_F(ZephVordaProtocolTest, CookiesComeBackAsBytesOfTheResult) {
  m_instance->cookies = "a=1; b=2";
  Attach(*m_instance, m_windows->plugin);
  BSTR url = SysAllocString(L"http://server/x");
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(Call(L"IPC_Process_GetCookieFromPluginSession", {Bstr(url)}, &result), S_OK);
  ASSERT_EQ(V_VT(&result), VT_BSTR);
  // The BSTR carries plain bytes, not UTF-16, so its length has to be read in bytes: "a=1; b=2" is
  // 8 bytes, while SysStringLen would report 4.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(V_BSTR(&result)), SysStringByteLen(V_BSTR(&result))),
            "a=1; b=2");
  // Clearing frees the string and sets the type to VT_EMPTY. The loop below depends on that, since
  // it expects the result still to be empty after each refused call.
  VariantClear(&result);
  ASSERT_EQ(m_instance->cookieUrls.size(), 1u);
  EXPECT_EQ(m_instance->cookieUrls[0], L"http://server/x");
  // Without a result variant the hook is not asked.
  EXPECT_EQ(Call(L"IPC_Process_GetCookieFromPluginSession", {Bstr(url)}), E_POINTER);
  EXPECT_EQ(m_instance->cookieUrls.size(), 1u);
  struct Row {
    const char* cookies;
    HRESULT hook;
  };
  // Having no cookies and a failing hook look the same to the viewer: E_POINTER and an untouched
  // result. The hook's own E_FAIL is not passed on.
  for (const Row& row : {Row{"", S_OK}, Row{"x=1", E_FAIL}}) {
    m_instance->cookies = row.cookies;
    m_instance->cookiesResult = row.hook;
    EXPECT_EQ(Call(L"IPC_Process_GetCookieFromPluginSession", {Bstr(url)}, &result), E_POINTER);
    EXPECT_EQ(V_VT(&result), VT_EMPTY);
  }
  SysFreeString(url);
}

TEST_F(ZephVordaProtocolTest, HttpRequestRelaysTheResponseToTheViewerSink) {
  m_instance->httpBody = "hello";
  Attach(*m_instance, m_windows->plugin);
  auto* sink = new RecordingViewer;
  BSTR verb = SysAllocString(L"POST");
  BSTR url = SysAllocString(L"http://server/api");
  BSTR headers = SysAllocString(L"X-A: 1");
  // The body is bytes of which one is zero, and their number is odd. Only a copy that goes by the
  // byte length keeps all 3: a copy up to the first zero would keep 1, and one by whole characters
  // would keep 2.
  BSTR body = SysAllocStringByteLen("\x01\x00\x02", 3);
  EXPECT_EQ(
      Call(L"IPC_Process_HttpRequest", {Bstr(verb), Bstr(url), Bstr(headers), Bstr(body), Object(sink)}),
      S_OK);
  ASSERT_EQ(m_instance->httpCalls.size(), 1u);
  EXPECT_EQ(m_instance->httpCalls[0].verb, L"POST");
  EXPECT_EQ(m_instance->httpCalls[0].url, L"http://server/api");
  EXPECT_EQ(m_instance->httpCalls[0].headers, L"X-A: 1");
  EXPECT_EQ(m_instance->httpCalls[0].body, std::string("\x01\x00\x02", 3));
  // The viewer's request is made without waiting for the response.
  EXPECT_FALSE(m_instance->httpCalls[0].wait);
  ASSERT_EQ(sink->calls.size(), 3u);
  EXPECT_EQ(sink->calls[0], L"IPC_Http_SetResponseHeaders Content-Length: 5\r\n");
  // The section's name changes from one block to the next, so only the start of the record, with
  // the size 5, and its last 6 characters, "=hello", are compared.
  EXPECT_EQ(sink->calls[1].rfind(L"IPC_Http_SetBodyBlock 5 {", 0), 0u) << sink->calls[1];
  EXPECT_EQ(sink->calls[1].substr(sink->calls[1].size() - 6), L"=hello");
  EXPECT_EQ(sink->calls[2], L"IPC_Http_EndResponse");
  for (LCID locale : sink->locales) EXPECT_EQ(locale, 0x800u);

  // Wrong shapes make no request.
  EXPECT_EQ(Call(L"IPC_Process_HttpRequest", {Bstr(verb), Bstr(url), Bstr(headers), Bstr(body)}), E_POINTER);
  // The same object under the type VT_UNKNOWN is refused, although it does have IDispatch: the
  // type must be exact.
  EXPECT_EQ(Call(L"IPC_Process_HttpRequest",
                 {Bstr(verb), Bstr(url), Bstr(headers), Bstr(body), Object(sink, VT_UNKNOWN)}),
            E_POINTER);
  EXPECT_EQ(m_instance->httpCalls.size(), 1u);
  // The sink's failure is the request's answer.
  sink->invokeResult = E_ACCESSDENIED;
  EXPECT_EQ(
      Call(L"IPC_Process_HttpRequest", {Bstr(verb), Bstr(url), Bstr(headers), Bstr(body), Object(sink)}),
      E_ACCESSDENIED);
  // The wrapper gave back its reference.
  EXPECT_EQ(sink->Release(), 0u);
  for (BSTR text : {verb, url, headers, body}) SysFreeString(text);
}

TEST_F(ZephVordaProtocolTest, ResponseSinksWithoutTheirTarget) {
  // With a null target each method must answer by itself, as there is no viewer to pass the call
  // to.
  ZephPluginInstanceHttpResponseDispatch orphan(nullptr);
  EXPECT_EQ(orphan.SetResponseHeaders(L"A: b"), E_POINTER);
  EXPECT_EQ(orphan.SetBodyBlock(reinterpret_cast<const unsigned char*>("x"), 1), E_POINTER);
  EXPECT_EQ(orphan.EndResponse(), E_POINTER);

  // The memory sink doubles its capacity and keeps a zero after the data.
  auto* buffer = new ZephPluginInstanceHttpResponseBuffer;
  const unsigned char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Three blocks of 10 bytes give a size of 30, and the zero after them needs a 31st byte, which
  // the capacity of 64 holds. The 100 bytes further down need 101 with their zero, more than 64,
  // so the capacity becomes 128.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buffer->SetBodyBlock(ten, 10), S_OK);
  EXPECT_EQ(buffer->GetSize(), 30u);
  EXPECT_EQ(buffer->GetCapacity(), 64u);
  EXPECT_EQ(buffer->GetData()[30], 0);
  // An empty block and a null pointer are both accepted and add nothing, even when the null comes
  // with a length of 10.
  EXPECT_EQ(buffer->SetBodyBlock(ten, 0), S_OK);
  EXPECT_EQ(buffer->SetBodyBlock(nullptr, 10), S_OK);
  EXPECT_EQ(buffer->GetSize(), 30u);
  buffer->Release();
  auto* large = new ZephPluginInstanceHttpResponseBuffer;
  const std::string hundred(100, 'x');
  EXPECT_EQ(large->SetBodyBlock(reinterpret_cast<const unsigned char*>(hundred.data()), 100), S_OK);
  EXPECT_EQ(large->GetCapacity(), 128u);
  large->Release();
}

TEST_F(ZephVordaProtocolTest, ConnectedViewerGetsPropertiesAndTheDetach) {
  Attach(*m_instance, m_windows->plugin);
  ZephPluginROTObject* registration = nullptr;
  RecordingViewer* viewer = ConnectViewer(registration);
  ASSERT_NE(registration, nullptr);

  // A second viewer does not replace the first.
  ZephPluginROTObject* other = nullptr;
  auto* second = new RecordingViewer;
  ASSERT_EQ(ZephPluginROTObject::Create(second, other), S_OK);
  ZephPluginString otherId;
  other->GetID(otherId);
  BSTR text = SysAllocString(otherId.GetWideCharPtr());
  // S_FALSE counts as success for SUCCEEDED, so a caller that wants to know whether it became the
  // connected viewer has to compare with S_OK.
  EXPECT_EQ(Call(L"IPC_Process_SetQ2IID", {Bstr(text)}), S_FALSE);
  SysFreeString(text);

  // Entries of a list reach the viewer in document order; local-only ones never.
  ASSERT_EQ(m_instance->SetProperty(L"List", L"<p><First>1</First><Second>2</Second></p>",
                                    ZephPluginInstance::PropertyList),
            S_OK);
  ASSERT_EQ(m_instance->SetProperty(L"Hidden", L"h", ZephPluginInstance::PropertyLocalOnly), S_OK);
  // Set after the others to serve as a marker: once it has reached the viewer, the earlier
  // properties have had their turn, so the absence of Hidden means something.
  ASSERT_EQ(m_instance->SetProperty(L"Last", L"3", 0), S_OK);
  // Sends are deferred to the window and run only while its messages are dispatched, so the test
  // pumps here instead of just waiting.
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::wstring& call : viewer->calls) {
      if (call == L"IPC_Q2_SetProperty Last 3") return true;
    }
    return false;
  }));
  std::vector<std::wstring> sent;
  for (const std::wstring& call : viewer->calls) {
    if (call.rfind(L"IPC_Q2_SetProperty First", 0) == 0 || call.rfind(L"IPC_Q2_SetProperty Second", 0) == 0) {
      sent.push_back(call);
    }
    EXPECT_EQ(call.find(L"Hidden"), std::wstring::npos);
  }
  EXPECT_EQ(sent, (std::vector<std::wstring>{L"IPC_Q2_SetProperty First 1", L"IPC_Q2_SetProperty Second 2"}));
  EXPECT_TRUE(second->calls.empty());

  // Destroying the window is what sends the detach. It has to be the viewer's last call, with no
  // property after it.
  DestroyWindow(m_windows->plugin);
  ASSERT_FALSE(viewer->calls.empty());
  EXPECT_EQ(viewer->calls.back(), L"IPC_Q2_Detach");
  // The viewer may still hold the plug-in's object: it answers without an instance.
  LONGLONG window = 0;
  VARIANT handle;
  V_VT(&handle) = VT_I8 | VT_BYREF;
  V_I8REF(&handle) = &window;
  EXPECT_EQ(Call(L"IPC_Process_GetWindowHandle", {handle}), E_POINTER);
  EXPECT_EQ(Call(L"IPC_Process_ModifyProperty", {}), S_OK);

  // The registrations go first because they may hold references to the viewers. Only then can the
  // release below be the last one and return 0, which also deletes the object, so its records must
  // not be read afterwards.
  delete other;
  delete registration;
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(viewer->Release(), 0u);
}

TEST_F(ZephVordaProtocolTest, ConnectAndDetachWithoutAViewer) {
  Attach(*m_instance, m_windows->plugin);
  // Two different failures share one answer: a text that is no GUID, and below it a well-formed
  // GUID under which nothing is registered.
  BSTR bad = SysAllocString(L"not a guid");
  EXPECT_EQ(Call(L"IPC_Process_SetQ2IID", {Bstr(bad)}), E_FAIL);
  SysFreeString(bad);
  ZephPluginString unused;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), unused);
  BSTR unknown = SysAllocString(unused.GetWideCharPtr());
  EXPECT_EQ(Call(L"IPC_Process_SetQ2IID", {Bstr(unknown)}), E_FAIL);
  SysFreeString(unknown);

  // A layer that was never connected already has an id of its own, while both the connection check
  // and the detach report failure.
  ZephPluginCommunicationLayerCOM layer;
  ZephPluginString id;
  EXPECT_EQ(layer.GetID(id), S_OK);
  EXPECT_EQ(layer.IsConnected(), E_FAIL);
  EXPECT_EQ(layer.Detach(), E_FAIL);
}

TEST_F(ZephVordaProtocolTest, PropertySentJustBeforeTheChannelGoesIsDropped) {
  Attach(*m_instance, m_windows->plugin);
  ZephPluginROTObject* registration = nullptr;
  RecordingViewer* viewer = ConnectViewer(registration);
  ASSERT_EQ(m_instance->SetProperty(L"Late", L"1", 0), S_OK);
  // The deferred call is still queued on the window when the channel goes.
  // The window's deferred calls run only while its messages are dispatched, so
  // waiting here without dispatching keeps the call queued.
  ZephPluginList* tasks = nullptr;
  const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
  while (GetTickCount64() < deadline) {
    // The window carries its list of deferred calls as a window property, which may be missing
    // until the first call is queued. Sleep is used on purpose in place of pumping, which would
    // run the call.
    tasks = static_cast<ZephPluginList*>(GetPropW(m_windows->plugin, L"ThreadAsyncCallTasksList"));
    if (tasks && tasks->GetSize() > 0) break;
    Sleep(5);
  }
  ASSERT_NE(tasks, nullptr);
  ASSERT_GT(tasks->GetSize(), 0);
  // Sent on the window's own thread, the message goes straight to the window procedure, and
  // nothing queued is dispatched first. The window itself is not destroyed by it, so it can still
  // work through its list below; TearDown destroys it properly.
  SendMessageW(m_windows->plugin, WM_DESTROY, 0, 0);
  // The list becoming empty shows that the call was taken off, and the check after it that the
  // viewer never received it.
  ASSERT_TRUE(PumpUntil([&] { return tasks->GetSize() == 0; }));
  for (const std::wstring& call : viewer->calls) EXPECT_EQ(call.find(L"Late"), std::wstring::npos);
  delete registration;
  EXPECT_EQ(viewer->Release(), 0u);
}

// Deferred calls still queued on a window that goes first: what they carry is
// freed with them. Measured as the process's private bytes, with values far
// larger than anything else the test holds.
TEST_F(ZephVordaProtocolTest, DeferredCallsDroppedWithTheirWindowFreeWhatTheyCarry) {
  constexpr int kCalls = 32;
  // 1 << 20 characters of 2 bytes are 2 MiB, so 32 calls carrying one such value each hold 64 MiB.
  // A leak therefore stands far above the 24 MiB of growth allowed for ordinary variation.
  const ZephPluginString big(std::wstring(1 << 20, L'v').c_str());  // 2 MiB of text
  const struct {
    const char* what;
    std::function<void(HWND)> queue;
  } cases[] = {
      {"properties the layer sends",
       [&](HWND window) {
         // The layer is gone when this function returns, while its calls are still queued on the
         // window, so the calls cannot rely on it to free their values.
         ZephPluginCommunicationLayerCOM layer;
         layer.Attach(window);
         for (int i = 0; i < kCalls; ++i) ASSERT_EQ(layer.SendProperty(L"DocumentFile", big), S_OK);
       }},
      {"pop-ups asked for by a worker thread that ended",
       [&](HWND window) {
         TestInstance instance;
         Attach(instance, window);
         // The worker queues the calls and has ended before the window goes, so whatever frees the
         // values has to work without the thread that allocated them.
         std::thread worker([&] {
           for (int i = 0; i < kCalls; ++i) instance.ShowError(L"Error", big, big);
         });
         worker.join();
         DestroyWindow(window);  // before the instance goes, as a page does
       }},
      {"properties sent by a worker thread that ended",
       [&](HWND window) {
         ZephPluginCommunicationLayerCOM layer;
         layer.Attach(window);
         std::thread worker([&] {
           for (int i = 0; i < kCalls; ++i) EXPECT_EQ(layer.SendProperty(L"DocumentFile", big), S_OK);
         });
         worker.join();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Measured anew for each case, so what an earlier case left behind is not charged to the next
    // one.
    const SIZE_T before = zephtest::ProcessMemory().privateBytes;
    ASSERT_NE(before, 0u) << "the process's private bytes cannot be read";
    HWND window = CreateWindowExW(0, L"STATIC", L"plug-in", WS_CHILD, 0, 0, 300, 200, m_windows->parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // Queued without dispatching: the calls wait for the window's timer.
    c.queue(window);
    // The pop-up case has already destroyed its window, hence the check.
    if (IsWindow(window)) DestroyWindow(window);
    // Clean-up that itself depends on dispatched messages gets time to run before memory is
    // measured again.
    zephtest::PumpFor(600);
    const SIZE_T after = zephtest::ProcessMemory().privateBytes;
    // Kept, they would hold more than 64 MiB.
    EXPECT_LT(zephtest::Growth(before, after), 24 * zephtest::kMiB);
  }
}

}  // namespace

namespace {

// A viewer's response object in an apartment of its own, as the plug-in's
// thread sees one from the viewer's process: through a proxy. With
// `multithreaded` it lives in the multithreaded apartment (the plug-in's call
// threads then call it directly, on their own threads); otherwise in a
// single-threaded apartment of its own that can drop its connections.
class SinkElsewhere {
 public:
  // What the object saw: every body block's call, and how many of those came
  // on a thread that had made one before.
  struct Counts {
    // The counters are atomic because they are raised on whichever thread calls the object and
    // read from the test's thread.
    std::atomic<int> blocks{0};
    std::atomic<int> onAThreadUsedBefore{0};
    std::atomic<int> lookups{0};
    // Written in the constructor before the thread starts and only read afterwards, so it needs no
    // atomic. 0 means never, since the block count it is compared with is at least 1.
    int disconnectAt = 0;  // the block at which the object drops its connections
  };

  // Starts the object's thread, waits until that thread has marshalled the object into a stream,
  // and unmarshals it in the caller's apartment. If any step fails, proxy stays null, which the
  // tests check before using it.
  SinkElsewhere(bool multithreaded, int disconnectAt) {
    m_counts->disconnectAt = disconnectAt;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    IStream* stream = nullptr;
    std::shared_ptr<Counts> counts = m_counts;
    HANDLE quit = m_quit;
    // The stream is captured by reference and lives in the constructor's frame, so the thread may
    // touch it only before it signals ready. The counts and the quit handle are captured by value,
    // as the thread uses them long after the constructor has returned.
    m_thread = std::thread([&stream, ready, quit, multithreaded, counts] {
      CoInitializeEx(nullptr, multithreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
      auto* object = new Object(counts);
      CoMarshalInterThreadInterfaceInStream(IID_IDispatch, object, &stream);
      // The marshalled stream holds its own reference, so the thread gives up the one from new and
      // the object then lives as long as its connections.
      object->Release();
      SetEvent(ready);
      for (;;) {
        // Waits for quit, which returns WAIT_OBJECT_0, or for window messages, which return one
        // more. In the single-threaded case the calls through the proxy arrive as messages, so
        // without this loop they would never be answered. In the multithreaded case the thread
        // merely keeps its apartment alive.
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &quit, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      }
      CoUninitialize();
    });
    WaitForSingleObject(ready, zephtest::kPatienceMs);
    CloseHandle(ready);
    void* out = nullptr;
    // This call releases the stream whether or not it succeeds, so nothing else may release it.
    if (stream && SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, &out))) {
      proxy = static_cast<IDispatch*>(out);
    }
  }
  // The proxy is released while the thread still serves its apartment, because the release may
  // have to be carried out there. Only then is the thread told to quit, and the event is closed
  // after the join, since the thread waits on it.
  ~SinkElsewhere() {
    if (proxy) proxy->Release();
    SetEvent(m_quit);
    m_thread.join();
    CloseHandle(m_quit);
  }
  SinkElsewhere(const SinkElsewhere&) = delete;
  SinkElsewhere& operator=(const SinkElsewhere&) = delete;

  const Counts& counts() const { return *m_counts; }
  IDispatch* proxy = nullptr;

 private:
  class Object final : public IDispatch {
   public:
    explicit Object(std::shared_ptr<Counts> counts) : m_counts(std::move(counts)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      *out = nullptr;
      if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
      const ULONG count = --m_refs;
      if (count == 0) delete this;
      return count;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
      ++m_counts->lookups;
      // Two ids are enough: 4 for the body block, which Invoke counts, and 5 for every other name.
      ids[0] = std::wstring(names[0]) == L"IPC_Http_SetBodyBlock" ? 4 : 5;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
      if (id != 4) return S_OK;
      static thread_local int callsOnThisThread = 0;
      // Each thread has its own counter, so a thread's first block is not counted and its later
      // ones are. With 32 blocks, one thread gives 31 and two threads would give 30.
      if (callsOnThisThread++ > 0) ++m_counts->onAThreadUsedBefore;
      // The connections are dropped during the block whose number was asked for, and that block
      // still answers S_OK; the failure shows from the next call on. The count is raised first, so
      // a value of 3 means the third block.
      if (++m_counts->blocks == m_counts->disconnectAt) CoDisconnectObject(static_cast<IDispatch*>(this), 0);
      return S_OK;
    }

   private:
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<Counts> m_counts;
  };

  std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
  HANDLE m_quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread m_thread;
};

}  // namespace

// The blocks of one response are relayed by the session's call threads, kept
// from one call to the next: a block costs no thread, nor a start of COM, of
// its own, and one call into the viewer (each method's name is looked up
// once).
TEST_F(ZephVordaProtocolTest, BlocksOfAResponseShareTheSessionsCallThreads) {
  SinkElsewhere sink(/*multithreaded=*/true, /*disconnectAt=*/0);
  ASSERT_NE(sink.proxy, nullptr);
  // The state starts with a reference for the test and is released separately from the relay. It
  // is where a viewer is marked as dead, and CallViewer consults it too.
  auto* state = new ZephPluginCommunicationLayerCOM::ViewerState;
  auto* relay = new ZephPluginInstanceHttpResponseDispatch(sink.proxy, state);
  const std::string block(8192, 'b');
  constexpr int kBlocks = 32;
  for (int i = 0; i < kBlocks; ++i) {
    EXPECT_EQ(relay->SetBodyBlock(reinterpret_cast<const unsigned char*>(block.data()), 8192), S_OK);
  }
  EXPECT_EQ(relay->EndResponse(), S_OK);
  relay->Release();
  state->Release();
  EXPECT_EQ(sink.counts().blocks, kBlocks);
  // All blocks but the first came on a thread that had carried one before, so a single thread did
  // all the work.
  EXPECT_EQ(sink.counts().onAThreadUsedBefore, kBlocks - 1);
  // One lookup for the body block's name and one for the end of the response; 32 blocks did not
  // cost 32 lookups.
  EXPECT_EQ(sink.counts().lookups, 2);
}

// A call that answers that the viewer's object is gone makes the viewer count
// as dead, as a call that did not end in time does: nothing of the session
// calls it again, and the remaining blocks are refused at once.
TEST_F(ZephVordaProtocolTest, ViewerWhoseObjectIsGoneIsCalledNoMore) {
  // The object needs a single-threaded apartment here so that the plug-in's threads hold a real
  // proxy, whose connection can be cut. In the multithreaded case they call the object directly.
  SinkElsewhere sink(/*multithreaded=*/false, /*disconnectAt=*/3);
  ASSERT_NE(sink.proxy, nullptr);
  auto* state = new ZephPluginCommunicationLayerCOM::ViewerState;
  auto* relay = new ZephPluginInstanceHttpResponseDispatch(sink.proxy, state);
  const std::string block(8192, 'b');
  std::vector<HRESULT> answers;
  for (int i = 0; i < 8; ++i) {
    answers.push_back(relay->SetBodyBlock(reinterpret_cast<const unsigned char*>(block.data()), 8192));
  }
  EXPECT_EQ(answers[0], S_OK);
  // The third block still succeeds although the object drops its connections during it. The fourth
  // is the first to meet the missing object, and its answer sets silent. Blocks five to eight are
  // then refused without a call.
  EXPECT_EQ(answers[2], S_OK);
  EXPECT_TRUE(ZephPluginCommunicationLayerCOM::IsViewerGone(answers[3])) << std::hex << answers[3];
  EXPECT_TRUE(state->silent);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(answers[i], RPC_E_DISCONNECTED) << i;
  bool called = false;
  // Given the same state, CallViewer must refuse before it runs the function, which the flag
  // proves; the return code alone would not.
  EXPECT_EQ(ZephPluginCommunicationLayerCOM::CallViewer(
                [&called]() -> HRESULT {
                  called = true;
                  return S_OK;
                },
                state),
            RPC_E_DISCONNECTED);
  EXPECT_FALSE(called);
  EXPECT_EQ(relay->EndResponse(), RPC_E_DISCONNECTED);
  relay->Release();
  state->Release();
  EXPECT_EQ(sink.counts().blocks, 3);
}

// The viewer's process ends while the session runs. The next property send
// fails at the name lookup of the viewer's object with the code of a gone
// process, which makes the viewer count as dead there and then: nothing of
// the session calls it again, the detach included.
TEST_F(ZephVordaProtocolTest, ViewerWhoseProcessEndedIsTakenForDeadAtTheNextPropertySend) {
  zephtest::TempFolder folder;
  const std::wstring report = folder / L"id.txt";
  // Process id and tick count keep the event names apart from those of another test run at the
  // same time.
  const std::wstring suffix =
      std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
  const std::wstring readyName = L"ZephVordaViewerReady-" + suffix;
  const std::wstring stopName = L"ZephVordaViewerStop-" + suffix;
  // Both events are created before the process starts, so they are there when it opens them by
  // name. They are manual-reset, so a signal set before the wait begins is not lost.
  zephtest::UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
  zephtest::UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
  std::wstring commandLine =
      L"\"" + zephtest::BinFolder() + L"ZephROTHost.exe\" \"" + report + L"\" " + readyName + L" " + stopName;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to its command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  zephtest::UniqueHandle viewerProcess(info.hProcess);
  CloseHandle(info.hThread);
  // Waiting for the process as well makes a host that ends early fail the test at once rather than
  // after the full patience. Only index 0, the ready event, counts as success.
  HANDLE waits[2] = {ready.get(), viewerProcess.get()};
  ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, zephtest::kPatienceMs), WAIT_OBJECT_0);
  const ZephPluginString id(zephtest::ReadUtf16(report).c_str());

  ZephPluginCommunicationLayerCOM layer;
  layer.Attach(m_windows->plugin);
  ASSERT_EQ(layer.Connect(id), S_OK);
  ZephPluginCommunicationLayerCOM::ViewerState* state = layer.GetViewerState();
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->silent);

  // The process is ended by force and not through its stop event, so it has no chance to withdraw
  // its object or say goodbye. Termination may still be under way when the call returns, hence the
  // wait that follows.
  ASSERT_TRUE(TerminateProcess(viewerProcess.get(), 9));
  ASSERT_TRUE(zephtest::IsSignalled(viewerProcess.get(), zephtest::kPatienceMs));
  // The send answers S_OK because it only queues the property. The lookup that finds the process
  // gone happens when the window's messages are dispatched, so silent is waited for while pumping.
  ASSERT_EQ(layer.SendProperty(L"Scene", L"front"), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return state->silent.load(); }));

  bool called = false;
  EXPECT_EQ(ZephPluginCommunicationLayerCOM::CallViewer(
                [&called]() -> HRESULT {
                  called = true;
                  return S_OK;
                },
                state),
            RPC_E_DISCONNECTED);
  EXPECT_FALSE(called);
  // Not connected to a live viewer any more: the detach makes no call.
  EXPECT_EQ(layer.Detach(), E_FAIL);
}
