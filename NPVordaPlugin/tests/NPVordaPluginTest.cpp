// The Netscape-API plug-in loaded by name and driven by a fake browser: entry
// points, instance callbacks, the element's arguments and window, and the
// core's hooks that reach the page and the browser.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "NPGeckoPluginBrowser.h"
#include "NPGeckoPluginXMLHttpRequest.h"
#include "NPVordaFakeAutomation.h"
#include "NPVordaFakeBrowser.h"
#include "NPVordaPluginAPI.h"
#include "NPVordaPluginInstance.h"
#include "ZephPluginIOServices.h"
#include "ZephPluginInstanceHttp.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephTestSupport.h"
#include "ZephVordaDocumentCases.h"
#include "ZephVordaPluginIds.h"
#include "ZephVordaViewerReport.h"

namespace {

using zephtest::PumpUntil;

class NPVordaPluginTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    m_library = LoadLibraryW(L"NPVordaPlugin.dll");
    ASSERT_NE(m_library, nullptr);
    Export(m_getEntryPoints, "NP_GetEntryPoints");
    Export(m_initialize, "NP_Initialize");
    Export(m_shutdown, "NP_Shutdown");
    ASSERT_TRUE(m_getEntryPoints && m_initialize && m_shutdown);
    m_functions.size = sizeof(m_functions);
    ASSERT_EQ(m_getEntryPoints(&m_functions), NPERR_NO_ERROR);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NPVordaTestWindow";
    RegisterClassW(&wc);
    m_page = CreateWindowExW(0, wc.lpszClassName, L"page", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr, wc.hInstance, nullptr);
    for (HWND& window : m_windows) {
      window = CreateWindowExW(0, wc.lpszClassName, L"plug-in", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, m_page,
                               nullptr, wc.hInstance, nullptr);
    }
  }
  void TearDown() override {
    if (m_shutdown) {
      EXPECT_EQ(m_shutdown(), NPERR_NO_ERROR);
    }
    if (IsWindow(m_page)) DestroyWindow(m_page);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                   (L"Software\\Classes\\CLSID\\" + Guid(zephvorda::kCLSID_VordaViewer)).c_str());
    zephtest::EndThreadCOM();
  }
  template <typename T>
  void Export(T& to, const char* name) {
    to = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m_library, name)));
  }
  static std::wstring Guid(const GUID& id) {
    wchar_t text[64] = {};
    StringFromGUID2(id, text, 64);
    return text;
  }
  // The fake viewer (ZephFakeViewer) as the registered viewer, per machine.
  static bool RegisterViewer() {
    const std::wstring line = L"\"" + zephtest::BinFolder() + L"ZephFakeViewer.exe\" -object %1";
    HKEY key = nullptr;
    if (RegCreateKeyExW(
            HKEY_LOCAL_MACHINE,
            (L"Software\\Classes\\CLSID\\" + Guid(zephvorda::kCLSID_VordaViewer) + L"\\LocalServer32")
                .c_str(),
            0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const LONG rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                                   static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
  }
  // NPP_New with the element's arguments.
  NPError New(NPP_t& npp, std::vector<std::pair<const char*, const char*>> arguments) {
    std::vector<char*> names, values;
    for (auto& [name, value] : arguments) {
      names.push_back(const_cast<char*>(name));
      values.push_back(const_cast<char*>(value));
    }
    return m_functions.newp(const_cast<char*>("application/x-vordaplugin"), &npp, 1,
                            static_cast<int16_t>(arguments.size()), names.data(), values.data(), nullptr);
  }
  NPError SetWindow(NPP_t& npp, HWND window) {
    NPWindow record{};
    record.window = window;
    return m_functions.setwindow(&npp, &record);
  }
  static NPVordaPluginInstance* Instance(NPP_t& npp) {
    return static_cast<NPVordaPluginInstance*>(npp.pdata);
  }
  // The element as page script reaches it.
  static NPGeckoPluginInstance* Element(NPP_t& npp) { return Instance(npp); }
  // The fake viewer as the registered viewer program; it reports to a file in
  // `temp` and ends at once.
  void RegisterFakeViewer(const zephtest::TempFolder& temp) {
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", (temp / L"viewer.txt").c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
    ASSERT_TRUE(RegisterViewer());
  }

  HMODULE m_library = nullptr;
  NPError(WINAPI* m_getEntryPoints)(NPPluginFuncs*) = nullptr;
  NPError(WINAPI* m_initialize)(NPNetscapeFuncs*) = nullptr;
  NPError(WINAPI* m_shutdown)() = nullptr;
  NPPluginFuncs m_functions{};
  HWND m_page = nullptr;
  HWND m_windows[2] = {};
};

TEST_F(NPVordaPluginTest, EntryPointsFillTheTableAndCheckTheBrowsersVersion) {
  EXPECT_EQ(m_getEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  EXPECT_EQ(m_functions.version, 22);
  EXPECT_TRUE(m_functions.newp && m_functions.destroy && m_functions.setwindow && m_functions.newstream &&
              m_functions.destroystream && m_functions.asfile && m_functions.writeready &&
              m_functions.write && m_functions.print && m_functions.event && m_functions.urlnotify &&
              m_functions.getvalue && m_functions.setvalue);
  EXPECT_EQ(m_functions.javaClass, nullptr);

  npfake::Browser browser;
  EXPECT_EQ(m_initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  struct Row {
    uint16_t version, size;
    NPError answer;
  };
  const Row rows[] = {{0x0100, sizeof(NPNetscapeFuncs), NPERR_INCOMPATIBLE_VERSION_ERROR},
                      {0x0016, sizeof(NPNetscapeFuncs), NPERR_NO_ERROR},
                      {0x0013, 100, NPERR_NO_ERROR}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "version " << row.version << " size " << row.size);
    browser.table.version = row.version;
    browser.table.size = row.size;
    EXPECT_EQ(m_initialize(&browser.table), row.answer);
  }
  // The short table's copy has no window-object function: no page URL, no page functions.
  NPP_t npp{nullptr, nullptr};
  ASSERT_EQ(New(npp, {{"id", "viewer1"}}), NPERR_NO_ERROR);
  int count = -1;
  ASSERT_EQ(static_cast<ZephPluginInstance*>(Instance(npp))->GetEventListenersCount(count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(browser.calls.empty());
  EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
}

TEST_F(NPVordaPluginTest, VersionResourceNamesTheMimeTypesAndExtensions) {
  // What a browser reads to register the plug-in.
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(m_library, path, MAX_PATH), 0u);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));
  struct Row {
    const wchar_t* name;
    const wchar_t* value;
  };
  const Row rows[] = {
      {L"MIMEType",
       L"application/x-vordaplugin|application/x-vordaplugin-stp|application/x-vordaplugin-stpz"},
      {L"FileExtents", L"vorda|rpx"},
      {L"FileOpenName", L"Halvorn Veridane vorda File"},
      {L"FileDescription", L"Halvorn Veridane vorda Plug-in"},
      {L"ProductName", L"Halvorn Veridane vorda Plug-in"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ZephPluginString(row.name).GetUTF8CharPtr());
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904e4\\") + row.name;
    ASSERT_TRUE(VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_STREQ(value, row.value);
  }
}

TEST_F(NPVordaPluginTest, InstanceCallbacksKeepTheArgumentsAndTheFirstWindow) {
  npfake::Browser browser;
  ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
  EXPECT_EQ(m_functions.newp(nullptr, nullptr, 1, 0, nullptr, nullptr, nullptr),
            NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(m_functions.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  NPP_t npp{nullptr, reinterpret_cast<void*>(0x1234)};
  ASSERT_EQ(New(npp, {{"id", "first"}, {"DocumentFile", "PartViewer"}, {"id", "viewer1"}}), NPERR_NO_ERROR);
  NPGeckoPluginInstance* instance = Element(npp);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetNPP()->ndata, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(instance->GetNPP()->pdata, instance);

  struct Row {
    NPPVariable variable;
    NPError answer;
  };
  for (const Row& row : {Row{NPPVpluginWantsAllNetworkStreams, NPERR_NO_ERROR}, Row{NPPVariable(99), 1},
                         Row{NPPVariable(1), 1}}) {
    SCOPED_TRACE(testing::Message() << "variable " << row.variable);
    NPBool value = 0;
    EXPECT_EQ(m_functions.getvalue(&npp, row.variable, &value), row.answer);
    if (row.answer == NPERR_NO_ERROR) {
      EXPECT_EQ(value, 1);
    }
  }
  EXPECT_EQ(m_functions.setvalue(&npp, NPNVariable(3), nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(m_functions.writeready(&npp, nullptr), 0x0FFFFFFF);

  ASSERT_EQ(SetWindow(npp, m_windows[0]), NPERR_NO_ERROR);
  EXPECT_EQ(instance->GetWindowHandle(), m_windows[0]);
  EXPECT_EQ(GetWindowLongW(m_windows[0], GWL_STYLE) & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  ASSERT_EQ(SetWindow(npp, m_windows[1]), NPERR_NO_ERROR);
  EXPECT_EQ(instance->GetWindowHandle(), m_windows[0]);
  EXPECT_EQ(GetWindowLongW(m_windows[1], GWL_STYLE) & WS_CLIPCHILDREN, 0);

  // The element's own properties for page script.
  ZephPluginVariant id, window;
  ASSERT_EQ(instance->HasProperty(L"HV_PLUGIN_ID"), S_OK);
  ASSERT_EQ(instance->GetProperty(L"HV_PLUGIN_ID", &id), S_OK);
  EXPECT_STREQ(id.GetString().GetWideCharPtr(), L"viewer1");
  ASSERT_EQ(instance->GetProperty(L"HV_PLUGIN_WINDOW", &window), S_OK);
  char text[32];
  snprintf(text, sizeof(text), "%p", static_cast<void*>(m_windows[0]));
  EXPECT_STREQ(window.GetString().GetUTF8CharPtr(), text);
  EXPECT_EQ(instance->HasProperty(L"Other"), E_NOTIMPL);
  // PartViewer made it passive: script cannot set a document.
  ZephPluginVariant document;
  document.SetString(L"part.vorda");
  EXPECT_EQ(instance->SetProperty(L"DocumentFile", document), E_FAIL);

  // RequestDestruction ends the core's window early; the second finds none.
  EXPECT_EQ(instance->HasMethod(L"RequestDestruction"), S_OK);
  EXPECT_EQ(instance->Invoke(L"RequestDestruction", nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(instance->GetWindowHandle(), nullptr);
  EXPECT_EQ(instance->Invoke(L"RequestDestruction", nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(npp.pdata, nullptr);
  EXPECT_EQ(browser.window.referenceCount, 1u);
  EXPECT_EQ(browser.document.referenceCount, 1u);
}

TEST_F(NPVordaPluginTest, DocumentArgumentStartsTheViewerAndEventsReachThePageFunction) {
  zephtest::TempFolder temp;
  const std::wstring report = temp / L"viewer.txt";
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
  ASSERT_TRUE(RegisterViewer());

  npfake::Browser browser;
  browser.pageFunctions.insert("viewer1_OnEvent");
  ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
  NPP_t npp{nullptr, nullptr};
  ASSERT_EQ(New(npp, {{"id", "viewer1"}, {"DocumentFile", "part.vorda"}}), NPERR_NO_ERROR);
  NPGeckoPluginInstance* instance = Element(npp);
  ASSERT_EQ(SetWindow(npp, m_windows[0]), NPERR_NO_ERROR);

  ZephPluginVariant document;
  ASSERT_TRUE(PumpUntil([&] { return instance->GetProperty(L"DocumentFile", &document) == S_OK; }));
  EXPECT_STREQ(document.GetString().GetWideCharPtr(), L"http://server/pages/part.vorda");
  EXPECT_TRUE(PumpUntil([&] { return zephtest::ReadBytes(report).rfind("args", 0) == 0; }));

  ZephPluginInstance* core = Instance(npp);
  int count = 0;
  ASSERT_EQ(core->GetEventListenersCount(count), S_OK);
  EXPECT_EQ(count, 1);
  browser.invokeArgs.clear();
  EXPECT_EQ(core->ThrowEvent(L"OnLoad", L"d\u00e9j\u00e0", nullptr, nullptr), S_OK);
  ASSERT_EQ(browser.invokeArgs.size(), 1u);
  EXPECT_EQ(browser.invokeArgs[0],
            (std::vector<std::string>{"OnLoad", "d\xc3\xa9j\xc3\xa0", "<type 0>", "<type 0>"}));
  EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
}

TEST_F(NPVordaPluginTest, HooksReachTheBrowsersCookiesAndThreadCall) {
  npfake::Browser browser;
  browser.cookies["http://server/app"] = "session=abc";
  browser.cookies["http://server/empty"] = "";
  ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
  NPP_t npp{nullptr, nullptr};
  ASSERT_EQ(New(npp, {}), NPERR_NO_ERROR);
  ZephPluginInstance* core = Instance(npp);

  ZephPluginMemoryBuffer* cookies = nullptr;
  ASSERT_EQ(core->GetCookies(L"http://server/app", cookies), S_OK);
  ASSERT_NE(cookies, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cookies->GetData(false)), cookies->GetSize()),
            "session=abc");
  delete cookies;
  cookies = nullptr;
  EXPECT_EQ(core->GetCookies(L"http://server/empty", cookies), E_FAIL);
  EXPECT_EQ(core->GetCookies(L"http://server/none", cookies), E_FAIL);
  EXPECT_EQ(cookies, nullptr);

  int ran = 0;
  core->CallOnBrowserThread([](void* data) { ++*static_cast<int*>(data); }, &ran);
  EXPECT_EQ(browser.asyncCalls, 1);
  EXPECT_TRUE(PumpUntil([&] { return ran == 1; }));
  // Without an id no page function can be found.
  int count = -1;
  ASSERT_EQ(core->GetEventListenersCount(count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(core->ThrowEvent(L"x", L"y", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
}

// ---------------------------------------------------------------------------
// Script bridge

class NPVordaScriptTest : public NPVordaPluginTest {
 protected:
  void SetUp() override {
    NPVordaPluginTest::SetUp();
    m_browser.pageFunctions.insert("viewer1_OnEvent");
    ASSERT_EQ(m_initialize(&m_browser.table), NPERR_NO_ERROR);
    ASSERT_EQ(New(m_npp, {{"id", "viewer1"}}), NPERR_NO_ERROR);
    ASSERT_EQ(SetWindow(m_npp, m_windows[0]), NPERR_NO_ERROR);
    ASSERT_EQ(m_functions.getvalue(&m_npp, NPPVpluginScriptableNPObject, &m_element), NPERR_NO_ERROR);
    ASSERT_NE(m_element, nullptr);
  }
  void TearDown() override {
    if (m_element) npfake::Browser::Release(m_element);
    for (NPObject* object : m_browser.invokeObjects) npfake::Browser::Release(object);
    if (m_npp.pdata) {
      EXPECT_EQ(m_functions.destroy(&m_npp, nullptr), NPERR_NO_ERROR);
    }
    NPVordaPluginTest::TearDown();
  }
  // The browser's calls on a script object.
  bool Has(NPObject* object, const char* name, bool method) {
    return method ? object->_class->hasMethod(object, m_browser.Id(name))
                  : object->_class->hasProperty(object, m_browser.Id(name));
  }
  bool Get(NPObject* object, const char* name, NPVariant& result) {
    result.type = NPVariantType_Void;
    return object->_class->getProperty(object, m_browser.Id(name), &result);
  }
  bool Call(NPObject* object, const char* name, std::vector<NPVariant> args, NPVariant& result) {
    result.type = NPVariantType_Void;
    const bool ok = object->_class->invoke(object, m_browser.Id(name), args.data(),
                                           static_cast<uint32_t>(args.size()), &result);
    for (NPVariant& arg : args) m_browser.table.releasevariantvalue(&arg);
    return ok;
  }
  static std::string Text(NPVariant& value) {
    std::string text =
        value.type == NPVariantType_String
            ? std::string(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length)
            : "<type " + std::to_string(value.type) + ">";
    npfake::Browser::Current()->table.releasevariantvalue(&value);
    return text;
  }
  static NPVariant Int(int value) {
    NPVariant v;
    v.type = NPVariantType_Int32;
    v.value.intValue = value;
    return v;
  }
  static NPVariant Bool(bool value) {
    NPVariant v;
    v.type = NPVariantType_Bool;
    v.value.boolValue = value;
    return v;
  }
  static NPVariant Object(NPObject* object) {
    NPVariant v;
    v.type = NPVariantType_Object;
    v.value.objectValue = object;
    ++object->referenceCount;
    return v;
  }
  // The event wrapper page script gets for `automation`.
  NPObject* Wrap(IDispatch* automation) {
    ZephPluginInstance* core = Instance(m_npp);
    m_browser.invokeObjects.clear();
    EXPECT_EQ(core->ThrowEvent(L"OnLoad", L"", automation, nullptr), S_OK);
    return m_browser.invokeObjects.empty() ? nullptr : m_browser.invokeObjects[0];
  }

  npfake::Browser m_browser;
  NPP_t m_npp{nullptr, nullptr};
  NPObject* m_element = nullptr;
};

TEST_F(NPVordaScriptTest, ElementShowsItsPropertiesAndRequestDestruction) {
  NPObject* again = nullptr;
  ASSERT_EQ(m_functions.getvalue(&m_npp, NPPVpluginScriptableNPObject, &again), NPERR_NO_ERROR);
  EXPECT_EQ(again, m_element);
  npfake::Browser::Release(again);

  struct Row {
    const char* name;
    bool method;
    bool has;
  };
  const Row rows[] = {{"DocumentFile", false, true},      {"HV_PLUGIN_ID", false, true},
                      {"HV_PLUGIN_WINDOW", false, true},  {"Other", false, false},
                      {"RequestDestruction", true, true}, {"DocumentFile", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Has(m_element, row.name, row.method), row.has);
  }
  NPVariant value;
  ASSERT_TRUE(Get(m_element, "HV_PLUGIN_ID", value));
  EXPECT_EQ(Text(value), "viewer1");
  ASSERT_TRUE(Get(m_element, "HV_PLUGIN_WINDOW", value));
  char text[32];
  snprintf(text, sizeof(text), "%p", static_cast<void*>(m_windows[0]));
  EXPECT_EQ(Text(value), text);
  EXPECT_FALSE(Get(m_element, "Other", value));

  NPVariant document = npfake::Browser::String("part.vorda");
  EXPECT_TRUE(m_element->_class->setProperty(m_element, m_browser.Id("DocumentFile"), &document));
  NPVariant number = Int(3);
  EXPECT_FALSE(m_element->_class->setProperty(m_element, m_browser.Id("DocumentFile"), &number));
  EXPECT_FALSE(m_element->_class->setProperty(m_element, m_browser.Id("HV_PLUGIN_ID"), &document));
  m_browser.table.releasevariantvalue(&document);
  ASSERT_TRUE(PumpUntil([&] {
    return Get(m_element, "DocumentFile", value) && Text(value) == "http://server/pages/part.vorda";
  }));

  EXPECT_TRUE(Call(m_element, "RequestDestruction", {}, value));
  EXPECT_EQ(Element(m_npp)->GetWindowHandle(), nullptr);
  EXPECT_TRUE(Call(m_element, "RequestDestruction", {}, value));
  // No viewer will come again: a document is refused, not kept for no one.
  document = npfake::Browser::String("later.vorda");
  EXPECT_FALSE(m_element->_class->setProperty(m_element, m_browser.Id("DocumentFile"), &document));
  m_browser.table.releasevariantvalue(&document);
}

// Page script that sets DocumentFile as it creates the element, before the
// browser gives the element its window: the page's URL is not known yet, so
// the value waits for it, replaces the element's argument, and is the
// document the viewer starts with.
TEST_F(NPVordaScriptTest, DocumentSetBeforeTheWindowIsTheOneTheViewerStartsWith) {
  zephtest::TempFolder temp;
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, const char*>> arguments;
  };
  const Row rows[] = {{"without argument", {{"id", "viewer2"}}},
                      {"over an argument", {{"id", "viewer2"}, {"DocumentFile", "argument.vorda"}}}};
  int run = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring report = temp / (L"viewer-" + std::to_wstring(++run) + L".txt");
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
    ASSERT_TRUE(RegisterViewer());
    NPP_t npp{nullptr, nullptr};
    ASSERT_EQ(New(npp, row.arguments), NPERR_NO_ERROR);
    NPObject* element = nullptr;
    ASSERT_EQ(m_functions.getvalue(&npp, NPPVpluginScriptableNPObject, &element), NPERR_NO_ERROR);
    ASSERT_NE(element, nullptr);
    const auto set = [&](const std::string& value) {
      NPVariant text = npfake::Browser::String(value.c_str());
      const bool ok = element->_class->setProperty(element, m_browser.Id("DocumentFile"), &text);
      m_browser.table.releasevariantvalue(&text);
      return ok;
    };
    // What cannot be a URL is refused at once; the last value set is kept.
    EXPECT_FALSE(set(std::string(3000, 'n') + ".vorda"));
    EXPECT_TRUE(set("first.vorda"));
    EXPECT_TRUE(set("part.vorda"));
    ASSERT_EQ(SetWindow(npp, m_windows[1]), NPERR_NO_ERROR);
    EXPECT_TRUE(PumpUntil([&] {
      return zephtest::ReadBytes(report).find("query 00000000 http://server/pages/part.vorda\n") !=
             std::string::npos;
    })) << zephtest::ReadBytes(report);
    NPVariant value;
    ASSERT_TRUE(Get(element, "DocumentFile", value));
    EXPECT_EQ(Text(value), "http://server/pages/part.vorda");
    npfake::Browser::Release(element);
    EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
}

// A value set before the window that cannot resolve against the page's URL,
// which the browser already gives: the page hears of the refusal at once, and
// the element's own argument stays the document the viewer starts with.
TEST_F(NPVordaScriptTest, DocumentSetBeforeTheWindowThatCannotResolveLeavesTheArgument) {
  zephtest::TempFolder temp;
  // The page's URL has 29 characters: with it, 2,055 or more pass the 2,083
  // of a URL.
  const struct {
    const char* what;
    std::string value;
  } rows[] = {
      {"2,066 characters", std::string(2060, 'n') + ".vorda"},
      {"2,055 characters", std::string(2049, 'n') + ".vorda"},
      {"a file URL naming no file", "file:///"},
      {"a file URL naming no drive", "file:///part.vorda"},
  };
  int run = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring report = temp / (L"viewer-" + std::to_wstring(++run) + L".txt");
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
    ASSERT_TRUE(RegisterViewer());
    NPP_t npp{nullptr, nullptr};
    ASSERT_EQ(New(npp, {{"id", "viewer2"}, {"DocumentFile", "argument.vorda"}}), NPERR_NO_ERROR);
    NPObject* element = nullptr;
    ASSERT_EQ(m_functions.getvalue(&npp, NPPVpluginScriptableNPObject, &element), NPERR_NO_ERROR);
    ASSERT_NE(element, nullptr);
    NPVariant text = npfake::Browser::String(row.value.c_str());
    EXPECT_FALSE(element->_class->setProperty(element, m_browser.Id("DocumentFile"), &text));
    m_browser.table.releasevariantvalue(&text);
    ASSERT_EQ(SetWindow(npp, m_windows[1]), NPERR_NO_ERROR);
    EXPECT_TRUE(PumpUntil([&] {
      return zephtest::ReadBytes(report).find("query 00000000 http://server/pages/argument.vorda\n") !=
             std::string::npos;
    })) << zephtest::ReadBytes(report);
    NPVariant value;
    ASSERT_TRUE(Get(element, "DocumentFile", value));
    EXPECT_EQ(Text(value), "http://server/pages/argument.vorda");
    npfake::Browser::Release(element);
    EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
}

TEST_F(NPVordaScriptTest, AutomationWrapperFollowsTheTypeInformation) {
  npfake::Automation automation;
  NPObject* wrapper = Wrap(&automation);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_GT(automation.refs, 1);

  struct Row {
    const char* name;
    bool method;
    bool has;
  };
  const Row rows[] = {{"Sum", true, true},     {"toString", true, true}, {"Only", true, true},
                      {"Hidden", true, false}, {"Name", true, false},    {"Name", false, true},
                      {"Big", false, true},    {"Only", false, false},   {"Pair", false, false},
                      {"Hidden", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << (row.method ? " method" : " property"));
    EXPECT_EQ(Has(wrapper, row.name, row.method), row.has);
  }

  NPVariant result;
  ASSERT_TRUE(Call(wrapper, "toString", {}, result));
  EXPECT_EQ(Text(result), "IFakeViewerObject");
  // Script argument 0 comes first in the automation call's order.
  ASSERT_TRUE(Call(wrapper, "Sum", {Int(4), Int(2)}, result));
  ASSERT_EQ(result.type, NPVariantType_Int32);
  EXPECT_EQ(result.value.intValue, 42);
  ASSERT_TRUE(Call(wrapper, "Flag", {Bool(true)}, result));
  ASSERT_TRUE(Call(wrapper, "Flag", {Bool(false)}, result));
  ASSERT_EQ(automation.flags.size(), 2u);
  EXPECT_EQ(automation.flags[0].vt, VT_BOOL);
  EXPECT_EQ(automation.flags[0].boolVal, VARIANT_TRUE);
  EXPECT_EQ(automation.flags[1].boolVal, VARIANT_FALSE);
  ASSERT_TRUE(Call(wrapper, "Nothing", {}, result));
  EXPECT_EQ(result.type, NPVariantType_Void);
  EXPECT_FALSE(Call(wrapper, "Hidden", {}, result));

  ASSERT_TRUE(Get(wrapper, "Name", result));
  EXPECT_EQ(Text(result), "initial");
  NPVariant changed = npfake::Browser::String("changed");
  EXPECT_TRUE(wrapper->_class->setProperty(wrapper, m_browser.Id("Name"), &changed));
  m_browser.table.releasevariantvalue(&changed);
  EXPECT_EQ(automation.name, L"changed");
  ASSERT_TRUE(Get(wrapper, "Big", result));
  ASSERT_EQ(result.type, NPVariantType_Int32);
  EXPECT_EQ(result.value.intValue, 0x23456789);
  EXPECT_FALSE(Get(wrapper, "Only", result));

  // An object coming back is a result wrapper, which goes back as the object itself.
  ASSERT_TRUE(Call(wrapper, "Self", {}, result));
  ASSERT_EQ(result.type, NPVariantType_Object);
  NPObject* self = result.value.objectValue;
  ASSERT_TRUE(Call(self, "Sum", {Int(1), Int(2)}, result));
  EXPECT_EQ(result.value.intValue, 12);
  ASSERT_TRUE(Call(wrapper, "Flag", {Object(self)}, result));
  ASSERT_EQ(automation.flags.size(), 3u);
  ASSERT_EQ(automation.flags[2].vt, VT_DISPATCH);
  EXPECT_EQ(automation.flags[2].pdispVal, static_cast<IDispatch*>(&automation));
  npfake::Browser::Release(self);

  // The plug-in element handed to the viewer answers the window and id that
  // script reads from it.
  ASSERT_TRUE(Call(wrapper, "TakeElement", {Object(m_element)}, result));
  EXPECT_EQ(automation.elementWindowResult, S_OK);
  EXPECT_EQ(automation.elementWindow, m_windows[0]);
  EXPECT_EQ(automation.elementId, L"viewer1");
}

// A script string of exactly these bytes, which the browser owns.
NPVariant Bytes(const std::string& bytes) {
  NPVariant value;
  value.type = NPVariantType_String;
  char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = 'x';  // no terminator: the length is the string's end
  value.value.stringValue = {copy, static_cast<uint32_t>(bytes.size())};
  return value;
}

TEST_F(NPVordaScriptTest, StringsWithANulOrThatAreNotUtf8AreRefusedWithAScriptError) {
  npfake::Automation automation;
  NPObject* wrapper = Wrap(&automation);
  ASSERT_NE(wrapper, nullptr);
  NPVariant value;
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {{"NUL inside", std::string("a\0b.vorda", 8)},
                 {"NUL at the end", std::string("a.vorda\0", 8)},
                 {"lone continuation byte", "a\x80.vorda"},
                 {"lead byte without its continuation", "caf\xC3"},
                 {"overlong slash", "\xC0\xAF.vorda"},
                 {"encoded surrogate", "\xED\xA0\x80.vorda"},
                 {"beyond U+10FFFF", "\xF4\x90\x80\x80.vorda"},
                 {"Latin-1 byte", "d\xE9j\xE0.vorda"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    NPVariant text = Bytes(r.bytes);
    EXPECT_FALSE(m_element->_class->setProperty(m_element, m_browser.Id("DocumentFile"), &text));
    EXPECT_FALSE(wrapper->_class->setProperty(wrapper, m_browser.Id("Name"), &text));
    EXPECT_FALSE(Call(wrapper, "Flag", {Bytes(r.bytes)}, value));
    EXPECT_FALSE(Call(m_element, "RequestDestruction", {Bytes(r.bytes)}, value));
    m_browser.table.releasevariantvalue(&text);
  }
  EXPECT_EQ(automation.name, L"initial");
  EXPECT_TRUE(automation.flags.empty());
  EXPECT_NE(Element(m_npp)->GetWindowHandle(), nullptr);
  ASSERT_TRUE(Get(m_element, "DocumentFile", value));
  EXPECT_EQ(Text(value), "");

  // Clean UTF-8, empty and long strings pass.
  NPVariant name = Bytes("d\xC3\xA9j\xC3\xA0 \xF0\x9F\x98\x80");
  EXPECT_TRUE(wrapper->_class->setProperty(wrapper, m_browser.Id("Name"), &name));
  m_browser.table.releasevariantvalue(&name);
  EXPECT_EQ(automation.name, L"d\u00e9j\u00e0 \U0001F600");
  NPVariant empty = Bytes("");
  EXPECT_TRUE(wrapper->_class->setProperty(wrapper, m_browser.Id("Name"), &empty));
  m_browser.table.releasevariantvalue(&empty);
  EXPECT_EQ(automation.name, L"");
}

// The page's assignment and reading of the element's DocumentFile, for the
// shared tables of document values.
class NPVordaDocumentTest : public NPVordaScriptTest {
 protected:
  // Runs `rows` on a new element of a page at `page`, whose viewer reports
  // what it is sent.
  void Check(const std::vector<vordatest::DocumentCase>& rows, const vordatest::DocumentPage& page) {
    zephtest::TempFolder temp;
    const std::wstring report = temp / L"viewer.txt";
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
    ASSERT_TRUE(RegisterViewer());
    m_browser.pageUrl = ZephPluginString(page.url.c_str()).GetUTF8CharPtr();
    NPP_t npp{nullptr, nullptr};
    ASSERT_EQ(New(npp, {{"id", "viewer2"}}), NPERR_NO_ERROR);
    ASSERT_EQ(SetWindow(npp, m_windows[1]), NPERR_NO_ERROR);
    NPObject* element = nullptr;
    ASSERT_EQ(m_functions.getvalue(&npp, NPPVpluginScriptableNPObject, &element), NPERR_NO_ERROR);
    ASSERT_NE(element, nullptr);
    const auto set = [&](const std::wstring& value) {
      NPVariant text = Bytes(ZephPluginString(value.c_str()).GetUTF8CharPtr());
      const bool ok = element->_class->setProperty(element, m_browser.Id("DocumentFile"), &text);
      m_browser.table.releasevariantvalue(&text);
      return ok;
    };
    const auto get = [&] {
      NPVariant value;
      if (!Get(element, "DocumentFile", value)) return std::wstring(L"?");
      const std::string text = Text(value);
      return std::wstring(
          ZephPluginString(text.c_str(), static_cast<int>(text.size()), true).GetWideCharPtr());
    };
    // The first value completes the initial set: the viewer starts.
    ASSERT_TRUE(set(L"first.vorda"));
    ASSERT_TRUE(vordatest::ViewerReady(report));
    vordatest::CheckDocumentCases(rows, page, set, get, report);
    npfake::Browser::Release(element);
    EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  }
};

TEST_F(NPVordaDocumentTest, LongDocumentUrlsAreResolvedWholeOrRefused) {
  for (const vordatest::DocumentPage& page : {vordatest::kHttpPage, vordatest::kFilePage}) {
    SCOPED_TRACE(ZephPluginString(page.url.c_str()).GetUTF8CharPtr());
    Check(vordatest::LongDocumentCases(page), page);
  }
}

TEST_F(NPVordaDocumentTest, DocumentsOfManyShortPartsAreResolvedWholeOrRefused) {
  Check(vordatest::SegmentedDocumentCases(), vordatest::kHttpPage);
}

TEST_F(NPVordaDocumentTest, FileDocumentsAreTheirDriveOrSharePathOrRefused) {
  Check(vordatest::FileDocumentCases(), vordatest::kSharePage);
}

TEST_F(NPVordaScriptTest, WrappersReleaseTheirObjectsAndTheElementOutlivesItsInstance) {
  npfake::Automation automation;
  NPObject* wrapper = Wrap(&automation);
  ASSERT_NE(wrapper, nullptr);
  for (NPObject* object : m_browser.invokeObjects) npfake::Browser::Release(object);
  m_browser.invokeObjects.clear();
  EXPECT_EQ(automation.refs, 1);

  // The browser keeps the element after the instance is gone: it answers nothing.
  ASSERT_EQ(m_functions.destroy(&m_npp, nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(m_element->referenceCount, 1u);
  EXPECT_FALSE(Has(m_element, "DocumentFile", false));
  NPVariant value;
  EXPECT_FALSE(Get(m_element, "HV_PLUGIN_ID", value));
}

// The page keeps the wrappers of the viewer's objects after the browser
// destroyed their element: they answer a script error, and neither the browser
// (with the freed element's record) nor the viewer's object hears of it.
TEST_F(NPVordaScriptTest, WrappersKeptAfterTheElementIsDestroyedAnswerAScriptErrorAndCallNoOne) {
  npfake::Automation automation;
  NPObject* wrapper = Wrap(&automation);
  ASSERT_NE(wrapper, nullptr);
  NPVariant value;
  ASSERT_TRUE(Call(wrapper, "Self", {}, value));
  ASSERT_EQ(value.type, NPVariantType_Object);
  NPObject* result = value.value.objectValue;
  const NPP record = Element(m_npp)->GetNPP();
  ASSERT_EQ(m_functions.destroy(&m_npp, nullptr), NPERR_NO_ERROR);
  m_browser.deadRecords.insert(record);
  const int invokes = automation.invokes;

  const struct {
    const char* what;
    NPObject* object;
  } objects[] = {{"event wrapper", wrapper}, {"result wrapper", result}};
  for (const auto& o : objects) {
    SCOPED_TRACE(o.what);
    EXPECT_FALSE(Has(o.object, "Sum", true));
    EXPECT_FALSE(Has(o.object, "toString", true));
    EXPECT_FALSE(Has(o.object, "Name", false));
    // An object coming back would be a new script object of the element.
    EXPECT_FALSE(Call(o.object, "Self", {}, value));
    // A page object handed over would be read through the browser.
    EXPECT_FALSE(Call(o.object, "TakeElement", {Object(&m_browser.window)}, value));
    EXPECT_FALSE(Call(o.object, "Sum", {Int(1), Int(2)}, value));
    EXPECT_FALSE(Call(o.object, "toString", {}, value));
    EXPECT_FALSE(Get(o.object, "Name", value));
    NPVariant changed = npfake::Browser::String("changed");
    EXPECT_FALSE(o.object->_class->setProperty(o.object, m_browser.Id("Name"), &changed));
    m_browser.table.releasevariantvalue(&changed);
  }
  EXPECT_TRUE(m_browser.deadCalls.empty()) << m_browser.deadCalls.front();
  EXPECT_EQ(automation.invokes, invokes);
  EXPECT_EQ(automation.name, L"initial");
  // Released, they let the viewer's object go.
  npfake::Browser::Release(result);
  for (NPObject* object : m_browser.invokeObjects) npfake::Browser::Release(object);
  m_browser.invokeObjects.clear();
  EXPECT_EQ(automation.refs, 1);
}

// ---------------------------------------------------------------------------
// HTTP requests

// A response sink that records what reaches it, as text lines.
class RecordingSink final : public ZephPluginInstanceHttp {
 public:
  explicit RecordingSink(std::vector<std::string>* to) : m_log(to) {}
  ~RecordingSink() override { m_log->push_back("deleted"); }
  HRESULT SetResponseHeaders(const wchar_t* headers) override {
    m_log->push_back(std::string("headers:") + ZephPluginString(headers).GetUTF8CharPtr());
    return S_OK;
  }
  HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) override {
    m_log->push_back("body:" + std::string(reinterpret_cast<const char*>(bytes), length));
    return S_OK;
  }
  HRESULT EndResponse() override {
    m_log->push_back("end");
    return S_OK;
  }

 private:
  std::vector<std::string>* m_log;
};

class NPVordaHttpTest : public NPVordaPluginTest {
 protected:
  void SetUp() override {
    NPVordaPluginTest::SetUp();
    ASSERT_EQ(m_initialize(&m_browser.table), NPERR_NO_ERROR);
    ASSERT_EQ(New(m_npp, {{"id", "viewer1"}}), NPERR_NO_ERROR);
    m_core = Instance(m_npp);
    m_sink = new RecordingSink(&m_log);
  }
  void TearDown() override {
    if (m_sink) m_sink->Release();
    if (m_npp.pdata) {
      EXPECT_EQ(m_functions.destroy(&m_npp, nullptr), NPERR_NO_ERROR);
    }
    NPVordaPluginTest::TearDown();
  }
  HRESULT Request(const wchar_t* verb, const wchar_t* url, const wchar_t* headers, const std::string& body,
                  bool wait) {
    return m_core->HttpRequest(verb, url, headers, reinterpret_cast<const unsigned char*>(body.data()),
                               static_cast<unsigned>(body.size()), m_sink, wait);
  }
  // The browser delivers the response of its URL request as a stream.
  void DeliverStream(void* notifyData, const char* headers, const std::string& body) {
    NPStream stream{};
    stream.url = "http://server/";
    stream.notifyData = notifyData;
    stream.headers = headers;
    uint16_t type = 0;
    ASSERT_EQ(m_functions.newstream(&m_npp, const_cast<char*>("text/plain"), &stream, 0, &type),
              NPERR_NO_ERROR);
    if (!body.empty()) {
      EXPECT_EQ(m_functions.write(&m_npp, &stream, 0, static_cast<int32_t>(body.size()),
                                  const_cast<char*>(body.data())),
                static_cast<int32_t>(body.size()));
    }
    ASSERT_EQ(m_functions.destroystream(&m_npp, &stream, 0), NPERR_NO_ERROR);
  }

  npfake::Browser m_browser;
  NPP_t m_npp{nullptr, nullptr};
  ZephPluginInstance* m_core = nullptr;
  std::vector<std::string> m_log;
  RecordingSink* m_sink = nullptr;
};

TEST_F(NPVordaHttpTest, WaitingRequestOnTheMainThreadRunsThroughThePageRequestBeforeReturning) {
  m_browser.xhr.headers = "Content-Type: text/plain\r\nX-A: b\r\n";
  m_browser.xhr.responseText = "A\xEF\x9F\xA9\xEF\x9E\x80Z";
  ASSERT_EQ(Request(L"GET", L"http://server/data/part.bin", L"X-Test: 1\r\nX-Other: two words\r\n", "", true),
            S_OK);
  EXPECT_EQ(m_log, (std::vector<std::string>{
                       "headers:HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-A: b\r\n",
                       "body:A\xE9\x80Z",
                       "end",
                   }));
  EXPECT_EQ(m_browser.Calls("xhr "),
            (std::vector<std::string>{"xhr open [GET] [http://server/data/part.bin] [false]",
                                      "xhr setRequestHeader [X-Test] [1]",
                                      "xhr setRequestHeader [X-Other] [two words]",
                                      "xhr overrideMimeType [text/plain; charset=x-user-defined]", "xhr send",
                                      "xhr getAllResponseHeaders"}));
  EXPECT_EQ(m_browser.xhrObject.referenceCount, 1u);
  EXPECT_EQ(m_browser.window.referenceCount, 1u);
}

TEST_F(NPVordaHttpTest, BodiesTravelAsBinaryStrings) {
  struct Row {
    std::string bytes, text;
  };
  const Row rows[] = {{"\xE9", "\xC3\xA9"},
                      {"A\x80\xFF", "A\xC2\x80\xC3\xBF"},
                      {std::string("a\0b", 3), std::string("a\0b", 3)}};
  for (const Row& row : rows) {
    char* text = nullptr;
    unsigned length = 0;
    NPGeckoPluginXMLHttpRequest::EncodeBinary(reinterpret_cast<const unsigned char*>(row.bytes.data()),
                                              static_cast<unsigned>(row.bytes.size()), text, length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, length), row.text);
    delete[] text;
  }
  const Row back[] = {{"\xE9", "\xEF\x9F\xA9"},
                      {"\x80", "\xEF\x9E\x80"},
                      {"AB",
                       "A\xEF"
                       "B"},
                      {"\x9E", "\xEF\x9E"},
                      {"plain", "plain"}};
  for (const Row& row : back) {
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    NPGeckoPluginXMLHttpRequest::DecodeBinary(row.text.data(), static_cast<unsigned>(row.text.size()), bytes,
                                              length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), row.bytes);
    EXPECT_EQ(bytes[length], 0);
    delete[] bytes;
  }
  // Through the page request: the body goes out with sendAsBinary.
  ASSERT_EQ(Request(L"POST", L"http://server/upload", L"", "\xE9", true), S_OK);
  EXPECT_EQ(m_browser.xhr.sentBinary, "\xC3\xA9");
  EXPECT_EQ(m_browser.Calls("xhr send").size(), 1u);  // sendAsBinary only
  EXPECT_EQ(m_browser.Calls("xhr send")[0], "xhr sendAsBinary [\xC3\xA9]");
}

TEST_F(NPVordaHttpTest, PageRequestThatCannotOpenOrSendEndsWithNotFound) {
  for (bool openFails : {true, false}) {
    SCOPED_TRACE(openFails ? "open fails" : "send fails");
    m_log.clear();
    m_browser.xhr.openResult = !openFails;
    m_browser.xhr.sendResult = openFails;
    ASSERT_EQ(Request(L"GET", L"http://server/x", L"", "", true), S_OK);
    EXPECT_EQ(m_log, (std::vector<std::string>{"headers:HTTP/1.1 404 Not Found\r\nContent-length: 0\r\n\r\n",
                                               "end"}));
  }
}

TEST_F(NPVordaHttpTest, NoCookieRequestClearsTheServersSessionCookieAndSetsItBack) {
  m_browser.cookies["http://server/tarvik"] = "JSESSIONID=abc; other=1";
  ASSERT_EQ(Request(L"GET", L"http://server/tarvik/api/part",
                    L"HV-Http-NoCookie: yes\r\nCookie: JSESSIONID=abc\r\nX-K: v\r\n", "", true),
            S_OK);
  std::vector<std::string> order;
  for (const std::string& call : m_browser.calls) {
    if (call.rfind("setvalueforurl", 0) == 0 || call.rfind("xhr send", 0) == 0 ||
        call.rfind("xhr setRequestHeader", 0) == 0) {
      order.push_back(call);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{
                       "setvalueforurl 501 http://server/tarvik JSESSIONID=;expires=new Date;; path=/tarvik",
                       "xhr setRequestHeader [HV-Http-NoCookie] [yes]",
                       "xhr setRequestHeader [X-K] [v]",
                       "xhr send",
                       "setvalueforurl 501 http://server/tarvik JSESSIONID=abc; other=1; path=/tarvik",
                   }));
}

TEST_F(NPVordaHttpTest, AsynchronousGetRunsThroughTheBrowsersStream) {
  ASSERT_EQ(Request(L"get", L"http://server/data/a.bin", L"X-Ignored: 1\r\n", "", false), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !m_browser.urlRequests.empty(); }));
  const npfake::UrlRequest request = m_browser.urlRequests[0];
  EXPECT_EQ(request.verb, "GET");
  EXPECT_EQ(request.url, "http://server/data/a.bin");
  EXPECT_FALSE(request.hasTarget);
  EXPECT_TRUE(m_log.empty());
  EXPECT_TRUE(m_browser.Calls("xhr").empty());
  DeliverStream(request.notifyData, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", "abc");
  EXPECT_EQ(m_log, (std::vector<std::string>{"headers:HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n",
                                             "body:abc", "end"}));
  // The end dropped the references of the request and of the sink's reports.
  m_sink->Release();
  m_sink = nullptr;
  EXPECT_EQ(m_log.back(), "deleted");
}

TEST_F(NPVordaHttpTest, AsynchronousPostCarriesItsHeadersAndBodyInThePostData) {
  m_browser.cookies["http://host/kelvane"] = "JSESSIONID=k1";
  struct Row {
    const wchar_t* url;
    const wchar_t* headers;
    std::string postData;
    size_t cookieCalls;
  };
  const Row rows[] = {
      {L"http://host/upload", L"X-A: 1\r\n", "X-A: 1\nContent-Length: 5\n\nhello", 0},
      {L"http://host/upload", L"content-length: 5\r\n", "content-length: 5\n\nhello", 0},
      {L"http://host/kelvane/post", L"HV-Http-NoCookie: yes\r\nCookie: JSESSIONID=k1\r\n",
       "HV-Http-NoCookie: yes\nContent-Length: 5\n\nhello", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ZephPluginString(row.headers).GetUTF8CharPtr());
    m_browser.urlRequests.clear();
    m_browser.calls.clear();
    m_log.clear();
    ASSERT_EQ(Request(L"POST", row.url, row.headers, "hello", false), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !m_browser.urlRequests.empty(); }));
    const npfake::UrlRequest request = m_browser.urlRequests[0];
    EXPECT_EQ(request.verb, "POST");
    EXPECT_EQ(request.postData, row.postData);
    EXPECT_FALSE(request.fromFile);
    EXPECT_EQ(m_browser.Calls("setvalueforurl").size(), row.cookieCalls);
    DeliverStream(request.notifyData, "HTTP/1.1 200 OK\r\n\r\n", "");
    EXPECT_EQ(m_log.back(), "end");
  }
  EXPECT_EQ(m_browser.Calls("setvalueforurl"),
            (std::vector<std::string>{
                "setvalueforurl 501 http://host/kelvane JSESSIONID=;expires=new Date;; path=/kelvane",
                "setvalueforurl 501 http://host/kelvane JSESSIONID=k1; path=/kelvane"}));
}

TEST_F(NPVordaHttpTest, RequestsTheBrowserCannotRunStillEnd) {
  // A verb other than GET, HEAD and POST.
  ASSERT_EQ(Request(L"PUT", L"http://server/x", L"", "data", false), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !m_log.empty() && m_log.back() == "end"; }));
  EXPECT_EQ(m_log.front(), "headers:HTTP/1.1 404 Not Found\r\nContent-length: 0\r\n\r\n");
  EXPECT_TRUE(m_browser.urlRequests.empty());
  // A URL the browser refuses.
  m_log.clear();
  m_browser.urlAnswer = NPERR_GENERIC_ERROR;
  ASSERT_EQ(Request(L"GET", L"http://server/refused", L"", "", false), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !m_log.empty() && m_log.back() == "end"; }));
  // A browser without the thread call: nothing can run it.
  m_log.clear();
  m_browser.table.pluginthreadasynccall = nullptr;
  ASSERT_EQ(m_initialize(&m_browser.table), NPERR_NO_ERROR);
  EXPECT_EQ(Request(L"GET", L"http://server/x", L"", "", false), E_FAIL);
  EXPECT_TRUE(m_log.empty());
  // HEAD never reaches the browser.
  EXPECT_EQ(Request(L"HEAD", L"http://server/x", L"", "", false), S_OK);
  EXPECT_EQ(m_log,
            (std::vector<std::string>{"headers:HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", "end"}));
  m_sink->Release();
  m_sink = nullptr;
  EXPECT_EQ(m_log.back(), "deleted");
}

TEST_F(NPVordaHttpTest, WaitingRequestFromAnotherThreadBlocksUntilTheStreamEnds) {
  HRESULT answer = E_PENDING;
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    answer = Request(L"GET", L"http://server/slow", L"", "", true);
    returned = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return !m_browser.urlRequests.empty(); }));
  EXPECT_FALSE(returned);
  DeliverStream(m_browser.urlRequests[0].notifyData, "HTTP/1.1 200 OK\r\n\r\n", "x");
  caller.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(answer, S_OK);
  EXPECT_EQ(m_log, (std::vector<std::string>{"headers:HTTP/1.1 200 OK\r\n\r\n", "body:x", "end"}));
}

TEST_F(NPVordaHttpTest, UrlNotificationWithAFailureEndsTheRequestAndReleasesItsSink) {
  const char* url = "http://server/unreachable";
  ASSERT_EQ(Request(L"GET", L"http://server/unreachable", L"", "", false), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !m_browser.urlRequests.empty(); }));
  void* token = m_browser.urlRequests[0].notifyData;
  // No stream comes: the browser's only word is the notification.
  m_functions.urlnotify(&m_npp, url, NPRES_NETWORK_ERR, token);
  const std::vector<std::string> ended{"headers:HTTP/1.1 404 Not Found\r\nContent-length: 0\r\n\r\n", "end"};
  EXPECT_EQ(m_log, ended);
  // A repeated notification, or a stream that comes late, finds nothing.
  m_functions.urlnotify(&m_npp, url, NPRES_DONE, token);
  NPStream late{};
  late.url = url;
  late.notifyData = token;
  late.headers = "HTTP/1.1 200 OK\r\n\r\n";
  uint16_t type = 0;
  EXPECT_EQ(m_functions.newstream(&m_npp, const_cast<char*>("text/plain"), &late, 0, &type),
            NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(m_functions.write(&m_npp, &late, 0, 2, const_cast<char*>("xy")), 2);
  EXPECT_EQ(m_functions.destroystream(&m_npp, &late, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(m_log, ended);
  // The request let its reference on the sink go: the creator's is the last.
  m_sink->Release();
  m_sink = nullptr;
  EXPECT_EQ(m_log.back(), "deleted");

  // A caller on another thread that waits for such a request is woken.
  m_log.clear();
  m_browser.urlRequests.clear();
  m_sink = new RecordingSink(&m_log);
  HRESULT answer = E_PENDING;
  std::thread caller([&] { answer = Request(L"GET", L"http://server/unreachable", L"", "", true); });
  ASSERT_TRUE(PumpUntil([&] { return !m_browser.urlRequests.empty(); }));
  m_functions.urlnotify(&m_npp, url, NPRES_NETWORK_ERR, m_browser.urlRequests[0].notifyData);
  caller.join();
  EXPECT_EQ(answer, S_OK);
  EXPECT_EQ(m_log, ended);

  // After a stream's end the notification changes nothing.
  m_log.clear();
  m_browser.urlRequests.clear();
  ASSERT_EQ(Request(L"GET", L"http://server/ok", L"", "", false), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !m_browser.urlRequests.empty(); }));
  DeliverStream(m_browser.urlRequests[0].notifyData, "HTTP/1.1 200 OK\r\n\r\n", "ok");
  m_functions.urlnotify(&m_npp, "http://server/ok", NPRES_DONE, m_browser.urlRequests[0].notifyData);
  EXPECT_EQ(m_log, (std::vector<std::string>{"headers:HTTP/1.1 200 OK\r\n\r\n", "body:ok", "end"}));
}

TEST_F(NPVordaHttpTest, DestroyingTheInstanceEndsItsPendingRequestsAndTheBrowserGetsNoCallAfter) {
  // The property thread waits for a version file through the browser, whose
  // thread call stays queued: this thread does not dispatch meanwhile.
  ASSERT_EQ(
      m_core->SetProperty(L"Version", L"http://server/version.txt", ZephPluginInstance::PropertyVersion),
      S_OK);
  const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
  while (m_browser.asyncCalls == 0 && GetTickCount64() < deadline) Sleep(10);
  ASSERT_EQ(m_browser.asyncCalls, 1);
  // And a request of the viewer's, also queued.
  ASSERT_EQ(Request(L"GET", L"http://server/pending", L"", "", false), S_OK);
  EXPECT_EQ(m_browser.asyncCalls, 2);
  EXPECT_TRUE(m_log.empty());

  ASSERT_EQ(m_functions.destroy(&m_npp, nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(m_npp.pdata, nullptr);
  EXPECT_EQ(m_log,
            (std::vector<std::string>{"headers:HTTP/1.1 404 Not Found\r\nContent-length: 0\r\n\r\n", "end"}));
  // The browser now runs the thread calls it had queued: nothing reaches it
  // with the freed instance.
  m_browser.calls.clear();
  zephtest::PumpFor(200);
  EXPECT_TRUE(m_browser.Calls("geturlnotify").empty());
  EXPECT_TRUE(m_browser.urlRequests.empty());
  m_sink->Release();
  m_sink = nullptr;
  EXPECT_EQ(m_log.back(), "deleted");
}

// The teardown that RequestDestruction starts dispatches the browser's
// messages while it waits for the instance's threads; the browser's queue
// already holds the element's removal, which runs right then.
TEST_F(NPVordaPluginTest, RemovalArrivingWhileDestructionIsUnderWayWaitsForIt) {
  const struct {
    const char* what;
    bool throughScript;
  } cases[] = {{"the element's own call", false}, {"page script's call on the element", true}};
  const LONG_PTR original = GetWindowLongPtrW(m_windows[0], GWLP_WNDPROC);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    npfake::Browser browser;
    // The property thread stays busy until this thread dispatches messages.
    browser.threadCallsWaitForTheMainThread = true;
    ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
    NPP_t npp{nullptr, nullptr};
    ASSERT_EQ(New(npp, {{"id", "viewer1"}}), NPERR_NO_ERROR);
    ASSERT_EQ(SetWindow(npp, m_windows[0]), NPERR_NO_ERROR);
    NPObject* element = nullptr;
    ASSERT_EQ(m_functions.getvalue(&npp, NPPVpluginScriptableNPObject, &element), NPERR_NO_ERROR);
    ZephPluginInstance* core = Instance(npp);
    const ZephPluginString folder = core->GetTemporaryFolder();
    ASSERT_EQ(core->SetProperty(L"Version", L"http://server/version.txt", ZephPluginInstance::PropertyVersion),
              S_OK);
    ASSERT_EQ(WaitForSingleObject(browser.threadCallArrived, zephtest::kPatienceMs), WAIT_OBJECT_0);

    bool removed = false;
    browser.Queue([&] {
      EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
      removed = true;
    });
    if (c.throughScript) {
      NPVariant result;
      result.type = NPVariantType_Void;
      EXPECT_TRUE(element->_class->invoke(element, browser.Id("RequestDestruction"), nullptr, 0, &result));
    } else {
      EXPECT_EQ(Element(npp)->Invoke(L"RequestDestruction", nullptr, 0, nullptr), S_OK);
    }
    // The removal ran inside the teardown, which went on to its end.
    EXPECT_TRUE(removed);
    EXPECT_EQ(npp.pdata, nullptr);
    EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
    EXPECT_EQ(GetWindowLongPtrW(m_windows[0], GWLP_WNDPROC), original);
    // The element outlives its instance and finds nothing.
    NPVariant value;
    value.type = NPVariantType_Void;
    EXPECT_FALSE(element->_class->getProperty(element, browser.Id("HV_PLUGIN_ID"), &value));
    npfake::Browser::Release(element);
    zephtest::PumpFor(50);
  }
}

// The browser destroys an element while a call of page script on it waits in
// the browser's queue. The teardown dispatches the browser's messages while it
// waits for the instance's threads, so the call runs inside it: whatever state
// the element is in, the call finds the element gone and the browser hears
// nothing more of it.
TEST_F(NPVordaPluginTest, PageCallQueuedWhenTheElementIsDestroyedFindsItGone) {
  zephtest::TempFolder temp;
  RegisterFakeViewer(temp);
  enum class State { NoWindow, NoWindowBusy, WindowBusy, StartingUp };
  enum class Call { Invoke, GetProperty, SetProperty };
  const struct {
    const char* what;
    State state;
  } states[] = {{"no window, threads idle", State::NoWindow},
                {"no window, a thread inside a request", State::NoWindowBusy},
                {"a window, a thread inside a request", State::WindowBusy},
                {"a window, the viewer starting", State::StartingUp}};
  const struct {
    const char* what;
    Call call;
  } calls[] = {
      {"invoke", Call::Invoke}, {"getProperty", Call::GetProperty}, {"setProperty", Call::SetProperty}};
  for (const auto& s : states) {
    for (const auto& c : calls) {
      SCOPED_TRACE(testing::Message() << s.what << ", " << c.what);
      const bool busy = s.state == State::NoWindowBusy || s.state == State::WindowBusy;
      npfake::Browser browser;
      // A thread's call waits until this thread dispatches messages.
      browser.threadCallsWaitForTheMainThread = busy;
      ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
      NPP_t npp{nullptr, nullptr};
      if (s.state == State::StartingUp) {
        ASSERT_EQ(New(npp, {{"id", "viewer1"}, {"DocumentFile", "part.vorda"}}), NPERR_NO_ERROR);
      } else {
        ASSERT_EQ(New(npp, {{"id", "viewer1"}}), NPERR_NO_ERROR);
      }
      if (s.state != State::NoWindow && s.state != State::NoWindowBusy) {
        ASSERT_EQ(SetWindow(npp, m_windows[0]), NPERR_NO_ERROR);
      }
      NPObject* element = nullptr;
      ASSERT_EQ(m_functions.getvalue(&npp, NPPVpluginScriptableNPObject, &element), NPERR_NO_ERROR);
      ZephPluginInstance* core = Instance(npp);
      const NPP record = Element(npp)->GetNPP();
      const ZephPluginString folder = core->GetTemporaryFolder();
      if (busy) {
        ASSERT_EQ(
            core->SetProperty(L"Version", L"http://server/version.txt", ZephPluginInstance::PropertyVersion),
            S_OK);
        ASSERT_EQ(WaitForSingleObject(browser.threadCallArrived, zephtest::kPatienceMs), WAIT_OBJECT_0);
      }

      bool ran = false;
      bool answer = true;
      browser.Queue([&, call = c.call] {
        NPVariant value;
        value.type = NPVariantType_Void;
        if (call == Call::Invoke) {
          answer = element->_class->invoke(element, browser.Id("RequestDestruction"), nullptr, 0, &value);
        } else if (call == Call::GetProperty) {
          answer = element->_class->getProperty(element, browser.Id("DocumentFile"), &value);
        } else {
          NPVariant document = npfake::Browser::String("other.vorda");
          answer = element->_class->setProperty(element, browser.Id("DocumentFile"), &document);
          browser.table.releasevariantvalue(&document);
        }
        browser.table.releasevariantvalue(&value);
        ran = true;
      });
      ASSERT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
      EXPECT_EQ(npp.pdata, nullptr);
      if (busy) {
        // The teardown waited for the thread with the browser's messages flowing.
        EXPECT_TRUE(ran);
      }
      browser.deadRecords.insert(record);
      EXPECT_TRUE(PumpUntil([&] { return ran; }));
      EXPECT_FALSE(answer);
      EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
      // What the browser still had queued for the element reaches nothing.
      zephtest::PumpFor(50);
      EXPECT_TRUE(browser.deadCalls.empty()) << browser.deadCalls.front();
      npfake::Browser::Release(element);
    }
  }
}

TEST_F(NPVordaPluginTest, CreatingAndDestroyingElementsAtRandomPointsOfStartUpIsSafe) {
  zephtest::TempFolder temp;
  RegisterFakeViewer(temp);
  npfake::Browser browser;
  ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
  std::mt19937 random(917);
  for (int round = 0; round < 12; ++round) {
    const bool setWindow = random() % 4 != 0;
    const bool requestDestruction = random() % 3 == 0;
    const DWORD pumpMs = random() % 150;
    SCOPED_TRACE(testing::Message() << "round " << round << " window " << setWindow << " destruction "
                                    << requestDestruction << " pump " << pumpMs);
    NPP_t npp{nullptr, nullptr};
    ASSERT_EQ(New(npp, {{"id", "viewer1"}, {"DocumentFile", "part.vorda"}}), NPERR_NO_ERROR);
    NPGeckoPluginInstance* element = Element(npp);
    const ZephPluginString folder = Instance(npp)->GetTemporaryFolder();
    if (setWindow) {
      ASSERT_EQ(SetWindow(npp, m_windows[round % 2]), NPERR_NO_ERROR);
    }
    zephtest::PumpFor(pumpMs);
    if (requestDestruction) {
      EXPECT_EQ(element->Invoke(L"RequestDestruction", nullptr, 0, nullptr), S_OK);
      // The viewer's life is over: a later set-window call does not start it again.
      ASSERT_EQ(SetWindow(npp, m_windows[round % 2]), NPERR_NO_ERROR);
      EXPECT_EQ(element->GetWindowHandle(), nullptr);
    }
    ASSERT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(npp.pdata, nullptr);
    EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
  }
  zephtest::PumpFor(50);
}

// The page's function of the viewer's event sets another DocumentFile, reads
// it back as a script would (without letting the browser's messages run), and
// destroys the element; the viewer calls while it answers a property call, or
// while the plug-in connects. No teardown may wait for the browser thread
// further down its own stack.
TEST_F(NPVordaPluginTest, PageHandlerThatSwitchesTheDocumentAndDestroysTheElementEnds) {
  zephtest::TempFolder temp;
  const struct {
    const char* what;
    const wchar_t* mode;
  } rows[] = {{"event while the viewer answers a property call", L"event-on-property"},
              {"event while the plug-in connects", L"event-on-connect"}};
  int run = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring report = temp / (L"viewer-" + std::to_wstring(++run) + L".txt");
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", row.mode);
    ASSERT_TRUE(RegisterViewer());
    npfake::Browser browser;
    browser.pageFunctions.insert("viewer1_OnEvent");
    ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
    NPP_t npp{nullptr, nullptr};
    ASSERT_EQ(New(npp, {{"id", "viewer1"}, {"DocumentFile", "first.vorda"}}), NPERR_NO_ERROR);
    NPObject* element = nullptr;
    ASSERT_EQ(m_functions.getvalue(&npp, NPPVpluginScriptableNPObject, &element), NPERR_NO_ERROR);
    ASSERT_NE(element, nullptr);
    const auto set = [&](const char* value) {
      NPVariant text = npfake::Browser::String(value);
      const bool ok = element->_class->setProperty(element, browser.Id("DocumentFile"), &text);
      browser.table.releasevariantvalue(&text);
      return ok;
    };
    const auto get = [&] {
      NPVariant value;
      value.type = NPVariantType_Void;
      if (!element->_class->getProperty(element, browser.Id("DocumentFile"), &value)) return std::string();
      std::string text =
          value.type == NPVariantType_String
              ? std::string(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length)
              : std::string();
      browser.table.releasevariantvalue(&value);
      return text;
    };
    int handled = 0;
    bool switched = false;
    std::string stored;
    NPError destroyed = NPERR_GENERIC_ERROR;
    browser.onPageCall = [&](const std::string&) {
      if (handled++) return;
      switched = set("switched.vorda");
      const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
      while ((stored = get()) != "http://server/pages/switched.vorda" && GetTickCount64() < deadline)
        Sleep(5);
      destroyed = m_functions.destroy(&npp, nullptr);
    };
    ASSERT_EQ(SetWindow(npp, m_windows[0]), NPERR_NO_ERROR);
    if (std::wstring(row.mode) != L"event-on-connect") {
      ASSERT_TRUE(vordatest::ViewerReady(report));
      EXPECT_TRUE(set("second.vorda"));
    }
    {
      zephtest::HangGuard guard(row.what);
      EXPECT_TRUE(PumpUntil([&] { return handled > 0; }));
    }
    browser.onPageCall = nullptr;
    EXPECT_TRUE(switched);
    EXPECT_EQ(stored, "http://server/pages/switched.vorda");
    EXPECT_EQ(destroyed, NPERR_NO_ERROR);
    EXPECT_EQ(npp.pdata, nullptr);
    // A viewer that was connected heard of the element's end.
    if (std::wstring(row.mode) != L"event-on-connect") {
      EXPECT_TRUE(PumpUntil([&] { return vordatest::Reported(report, "detach\n"); }));
    }
    npfake::Browser::Release(element);
    if (npp.pdata) m_functions.destroy(&npp, nullptr);
    vordatest::EndViewers(report);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}

// The page destroys the element inside the viewer's event while the plug-in
// connects; the viewer, still running, goes on calling the element's object.
// Those calls are answered without the browser's thread, so none waits in its
// queue when the thread's COM ends (as when a host's thread ends); an
// apartment ended with a call queued would be taken down by that call's
// server thread, which waits for itself, and the next element's end would
// wait for ever on the lock it holds.
TEST_F(NPVordaPluginTest, ViewerCallsAfterTheElementsEndWaitForNoThreadAndItsCOMEndsCleanly) {
  zephtest::TempFolder temp;
  const std::wstring report = temp / L"viewer.txt";
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"event-on-connect");
  ASSERT_TRUE(RegisterViewer());
  npfake::Browser browser;
  browser.pageFunctions.insert("viewer1_OnEvent");
  ASSERT_EQ(m_initialize(&browser.table), NPERR_NO_ERROR);
  NPP_t npp{nullptr, nullptr};
  ASSERT_EQ(New(npp, {{"id", "viewer1"}, {"DocumentFile", "part.vorda"}}), NPERR_NO_ERROR);
  int handled = 0;
  browser.onPageCall = [&](const std::string&) {
    if (handled++ == 0) EXPECT_EQ(m_functions.destroy(&npp, nullptr), NPERR_NO_ERROR);
  };
  ASSERT_EQ(SetWindow(npp, m_windows[0]), NPERR_NO_ERROR);
  {
    zephtest::HangGuard guard("the element's end inside the viewer's event");
    ASSERT_TRUE(PumpUntil([&] { return handled > 0; }));
  }
  browser.onPageCall = nullptr;
  EXPECT_EQ(npp.pdata, nullptr);
  // This thread dispatches nothing now: the viewer makes its remaining calls
  // (the document, the end of the animation) unanswered by the element, or
  // one of them waits in this thread's queue.
  const auto queued = [] { return (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0; };
  const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
  while (!vordatest::Reported(report, "ready ") && !queued() && GetTickCount64() < deadline) Sleep(5);
  EXPECT_TRUE(vordatest::Reported(report, "ready ")) << zephtest::ReadBytes(report);
  vordatest::EndViewers(report);
  {
    zephtest::HangGuard guard("the end of the thread's COM after the element's end");
    CoUninitialize();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Whatever this thread's queue held for the ended apartment runs.
    zephtest::PumpFor(50);
  }
  // The next element publishes its object and takes it down again.
  {
    zephtest::HangGuard guard("the next element's start and end");
    NPP_t next{nullptr, nullptr};
    ASSERT_EQ(New(next, {{"id", "viewer2"}}), NPERR_NO_ERROR);
    EXPECT_EQ(m_functions.destroy(&next, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(next.pdata, nullptr);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}

// The element's classes as the library runs them, linked into this program so
// that the test moves the clock of the teardown's wait for the viewer. The
// viewer stops answering at its detach, in the response to a request of its
// own that the element's end cuts short, or once it answered its detach (the
// release of its object is then the call it does not answer).
TEST_F(NPVordaPluginTest, DestructionEndsWhenTheViewerStopsAnswering) {
  const struct {
    const char* what;
    const wchar_t* mode;
    bool property;  // a property goes to the viewer during the teardown
    bool detached;  // the viewer answers its detach
  } rows[] = {{"hangs at its detach", L"hang-on-detach", false, false},
              {"hangs in the response to its request", L"hang-on-response:http://server/pending", false, false},
              {"hangs at a property sent during the teardown", L"hang-on-property", true, false},
              {"hangs once it answered its detach", L"hang-after-detach", false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    zephtest::TempFolder temp;
    const std::wstring report = temp / L"viewer.txt";
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", row.mode);
    ASSERT_TRUE(RegisterViewer());
    npfake::Browser browser;
    NPGeckoPluginBrowser::SetTable(&browser.table);
    auto* instance = new NPVordaPluginInstance(nullptr);
    instance->SetArgument(L"id", L"viewer1");
    instance->SetArgument(L"DocumentFile", L"part.vorda");
    instance->SetWindowHandle(m_windows[1]);
    ASSERT_TRUE(vordatest::ViewerReady(report));
    if (row.property) {
      ASSERT_TRUE(vordatest::PropertyHandled(*instance, L"Scene", L"front"));
    }
    {
      vordatest::ClockThatLeapsOnceTheViewerHangs clock(report);
      zephtest::HangGuard guard(row.what);
      NPGeckoPluginInstance::Destroy(instance);
    }
    NPGeckoPluginBrowser::SetTable(nullptr);
    // The viewer was called, and did not answer; nothing called it after.
    EXPECT_TRUE(vordatest::Reported(report, "hang\n"));
    EXPECT_EQ(vordatest::Reported(report, "detach\n"), row.detached);
    EXPECT_FALSE(vordatest::Reported(report, "end\n"));
    vordatest::EndThreadCOMWhileTheViewerHangs();
    vordatest::EndViewers(report);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}


// The element's classes as the library runs them, linked into this program so
// that the test moves the clock of the teardown's wait for the viewer.

// The page destroys the element inside an event the viewer fires from within
// a call the plug-in made while the session ran (a property send, the lookup
// at connect), and the viewer then stops answering inside that call. The
// call's wait, begun unbounded, is bounded from the teardown on: the
// browser's thread comes back.
TEST_F(NPVordaPluginTest, WaitUnderWayWhenTheTeardownBeginsIsBoundedFromThen) {
  zephtest::TempFolder temp;
  const struct {
    const char* what;
    const wchar_t* mode;
    bool property;  // the call is a property send, not the lookup
  } rows[] = {{"stops inside the property send whose event destroyed the element", L"event-then-hang-on-property",
               true},
              {"stops inside the lookup whose event destroyed the element", L"event-then-hang-on-connect", false}};
  int run = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring report = temp / (L"viewer-" + std::to_wstring(++run) + L".txt");
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", row.mode);
    ASSERT_TRUE(RegisterViewer());
    npfake::Browser browser;
    browser.pageFunctions.insert("viewer1_OnEvent");
    NPGeckoPluginBrowser::SetTable(&browser.table);
    auto* instance = new NPVordaPluginInstance(nullptr);
    instance->SetArgument(L"id", L"viewer1");
    instance->SetArgument(L"DocumentFile", L"part.vorda");
    int handled = 0;
    browser.onPageCall = [&](const std::string&) {
      if (handled++ == 0) NPGeckoPluginInstance::Destroy(instance);
    };
    instance->SetWindowHandle(m_windows[1]);
    if (row.property) {
      ASSERT_TRUE(vordatest::ViewerReady(report));
      ASSERT_TRUE(vordatest::PropertyHandled(*instance, L"Scene", L"front"));
    }
    {
      vordatest::ClockThatLeapsOnceTheViewerHangs clock(report);
      zephtest::HangGuard guard(row.what);
      // The predicate is looked at once the call that dispatched the event
      // has come back.
      EXPECT_TRUE(PumpUntil([&] { return handled > 0 && vordatest::Reported(report, "hang\n"); }));
    }
    browser.onPageCall = nullptr;
    EXPECT_EQ(handled, 1);
    NPGeckoPluginBrowser::SetTable(nullptr);
    vordatest::EndThreadCOMWhileTheViewerHangs();
    vordatest::EndViewers(report);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}

// The viewer passes an object of its own with an event; the page keeps it and
// lets it go once the viewer has stopped answering: neither the release nor
// the end of the thread's COM waits for the viewer.
TEST_F(NPVordaPluginTest, ObjectsOfAViewerEventKeptByThePageAreLetGoWithoutWaitingForTheViewer) {
  zephtest::TempFolder temp;
  const std::wstring report = temp / L"viewer.txt";
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"event-object");
  ASSERT_TRUE(RegisterViewer());
  npfake::Browser browser;
  browser.pageFunctions.insert("viewer1_OnEvent");
  NPGeckoPluginBrowser::SetTable(&browser.table);
  auto* instance = new NPVordaPluginInstance(nullptr);
  instance->SetArgument(L"id", L"viewer1");
  instance->SetArgument(L"DocumentFile", L"part.vorda");
  instance->SetWindowHandle(m_windows[1]);
  ASSERT_TRUE(vordatest::ViewerReady(report));
  ASSERT_TRUE(vordatest::PropertyHandled(*instance, L"Scene", L"front"));
  ASSERT_TRUE(PumpUntil([&] { return vordatest::Reported(report, "hang\n"); }));
  // The page keeps both objects (the fake browser holds what a page call
  // passes).
  EXPECT_EQ(browser.invokeObjects.size(), 2u);
  {
    zephtest::HangGuard guard("the page's release of the viewer's objects");
    for (NPObject* object : browser.invokeObjects) npfake::Browser::Release(object);
    browser.invokeObjects.clear();
  }
  vordatest::EndThreadCOMWhileTheViewerHangs();
  {
    vordatest::ClockThatLeapsOnceTheViewerHangs clock(report);
    zephtest::HangGuard guard("the element's end");
    NPGeckoPluginInstance::Destroy(instance);
  }
  NPGeckoPluginBrowser::SetTable(nullptr);
  vordatest::EndViewers(report);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}

}  // namespace
