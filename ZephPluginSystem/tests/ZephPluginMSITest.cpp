// Windows Installer services through the DLL's exports. Packages are built at
// test time with the installer's database API; sessions come from opening such
// a package in this process, and one test installs and removes real products
// in the test prefix. Results are read back through the installer's own API.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which they need.
#include <msi.h>
#include <msiquery.h>
#include <oaidl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZephPluginGUID.h"
#include "ZephPluginMSIMonitor.h"
#include "ZephPluginMSIServices.h"
#include "ZephTestSupport.h"

namespace {

using zephtest::TempFolder;

class MsiHandle {
 public:
  explicit MsiHandle(MSIHANDLE handle = 0) : m_handle(handle) {}
  ~MsiHandle() { reset(); }
  MsiHandle(const MsiHandle&) = delete;
  MsiHandle& operator=(const MsiHandle&) = delete;
  MSIHANDLE get() const { return m_handle; }
  MSIHANDLE* put() {
    reset();
    return &m_handle;
  }
  void reset() {
    if (m_handle) MsiCloseHandle(m_handle);
    m_handle = 0;
  }

 private:
  MSIHANDLE m_handle;
};

std::wstring NewGuid() {
  ZephPluginString text;
  ZephPluginGUID::ToString(ZephPluginGUID::Generate(), text);
  std::wstring upper = text.GetWideCharPtr();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  return upper;
}

// What goes into a test package.
struct PackageContent {
  std::wstring productCode = NewGuid();
  std::wstring upgradeCode = NewGuid();
  std::wstring version = L"1.0.0";
  std::vector<std::pair<std::wstring, std::string>> binaries;
  // Rows of the table ZephRows (Key, Value, Note); an empty Note stays null.
  std::vector<std::vector<std::wstring>> rows;
};

bool Execute(MSIHANDLE database, const wchar_t* query, MSIHANDLE parameters = 0) {
  MsiHandle view;
  if (MsiDatabaseOpenViewW(database, query, view.put()) != ERROR_SUCCESS) return false;
  const bool ok = MsiViewExecute(view.get(), parameters) == ERROR_SUCCESS;
  MsiViewClose(view.get());
  return ok;
}

bool Insert(MSIHANDLE database, const wchar_t* query, const std::vector<std::wstring>& values) {
  MsiHandle record(MsiCreateRecord(static_cast<UINT>(values.size())));
  for (size_t i = 0; i < values.size(); ++i) {
    if (!values[i].empty()) MsiRecordSetStringW(record.get(), static_cast<UINT>(i + 1), values[i].c_str());
  }
  return Execute(database, query, record.get());
}

// Writes a package that installs nothing but its registration and one folder
// ZephData under the target folder.
bool BuildPackage(const std::wstring& path, const TempFolder& scratch, const PackageContent& content) {
  MsiHandle database;
  if (MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_CREATE, database.put()) != ERROR_SUCCESS) return false;
  MSIHANDLE db = database.get();
  const wchar_t* tables[] = {
      L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` LONGCHAR NOT NULL LOCALIZABLE "
      L"PRIMARY KEY `Property`)",
      L"CREATE TABLE `Directory` (`Directory` CHAR(72) NOT NULL, `Directory_Parent` CHAR(72), `DefaultDir` "
      L"CHAR(255) NOT NULL LOCALIZABLE PRIMARY KEY `Directory`)",
      L"CREATE TABLE `Component` (`Component` CHAR(72) NOT NULL, `ComponentId` CHAR(38), `Directory_` "
      L"CHAR(72) "
      L"NOT NULL, `Attributes` SHORT NOT NULL, `Condition` CHAR(255), `KeyPath` CHAR(72) PRIMARY KEY "
      L"`Component`)",
      L"CREATE TABLE `Feature` (`Feature` CHAR(38) NOT NULL, `Feature_Parent` CHAR(38), `Title` CHAR(64) "
      L"LOCALIZABLE, `Description` CHAR(255) LOCALIZABLE, `Display` SHORT, `Level` SHORT NOT NULL, "
      L"`Directory_` CHAR(72), `Attributes` SHORT NOT NULL PRIMARY KEY `Feature`)",
      L"CREATE TABLE `FeatureComponents` (`Feature_` CHAR(38) NOT NULL, `Component_` CHAR(72) NOT NULL "
      L"PRIMARY KEY `Feature_`, `Component_`)",
      L"CREATE TABLE `CreateFolder` (`Directory_` CHAR(72) NOT NULL, `Component_` CHAR(72) NOT NULL "
      L"PRIMARY KEY `Directory_`, `Component_`)",
      L"CREATE TABLE `InstallExecuteSequence` (`Action` CHAR(72) NOT NULL, `Condition` CHAR(255), `Sequence` "
      L"SHORT PRIMARY KEY `Action`)",
      L"CREATE TABLE `ActionText` (`Action` CHAR(72) NOT NULL, `Description` LONGCHAR LOCALIZABLE, "
      L"`Template` LONGCHAR LOCALIZABLE PRIMARY KEY `Action`)",
      L"CREATE TABLE `Binary` (`Name` CHAR(72) NOT NULL, `Data` OBJECT NOT NULL PRIMARY KEY `Name`)",
      L"CREATE TABLE `ZephRows` (`Key` CHAR(72) NOT NULL, `Value` CHAR(255), `Note` CHAR(255) PRIMARY KEY "
      L"`Key`)",
  };
  for (const wchar_t* table : tables) {
    if (!Execute(db, table)) return false;
  }
  const std::vector<std::vector<std::wstring>> properties = {
      {L"ProductCode", content.productCode},
      {L"UpgradeCode", content.upgradeCode},
      {L"ProductVersion", content.version},
      {L"ProductName", L"Zeph probe " + content.version},
      {L"Manufacturer", L"Zeph tests"},
      {L"ProductLanguage", L"1033"},
      {L"ALLUSERS", L"1"},
      {L"ZephGreeting", L"hello"},
  };
  for (const auto& row : properties) {
    if (!Insert(db, L"INSERT INTO `Property` (`Property`, `Value`) VALUES (?, ?)", row)) return false;
  }
  const std::vector<std::vector<std::wstring>> directories = {{L"TARGETDIR", L"", L"SourceDir"},
                                                              {L"ZEPHDIR", L"TARGETDIR", L"ZephData"}};
  for (const auto& row : directories) {
    if (!Insert(db,
                L"INSERT INTO `Directory` (`Directory`, `Directory_Parent`, `DefaultDir`) VALUES (?, ?, ?)",
                row)) {
      return false;
    }
  }
  if (!Insert(db,
              L"INSERT INTO `Component` (`Component`, `ComponentId`, `Directory_`, `Attributes`) VALUES "
              L"(?, ?, ?, 0)",
              {L"Main", NewGuid(), L"ZEPHDIR"}) ||
      !Insert(db, L"INSERT INTO `Feature` (`Feature`, `Level`, `Attributes`) VALUES (?, 1, 0)",
              {L"Complete"}) ||
      !Insert(db, L"INSERT INTO `FeatureComponents` (`Feature_`, `Component_`) VALUES (?, ?)",
              {L"Complete", L"Main"}) ||
      !Insert(db, L"INSERT INTO `CreateFolder` (`Directory_`, `Component_`) VALUES (?, ?)",
              {L"ZEPHDIR", L"Main"}) ||
      !Insert(db, L"INSERT INTO `ActionText` (`Action`, `Description`) VALUES (?, ?)",
              {L"CreateFolders", L"Zeph: creating folders"})) {
    return false;
  }
  const std::pair<const wchar_t*, int> sequence[] = {
      {L"CostInitialize", 800},   {L"FileCost", 900},           {L"CostFinalize", 1000},
      {L"InstallValidate", 1400}, {L"InstallInitialize", 1500}, {L"ProcessComponents", 1600},
      {L"RemoveFolders", 3600},   {L"CreateFolders", 3700},     {L"RegisterUser", 6000},
      {L"RegisterProduct", 6100}, {L"PublishFeatures", 6300},   {L"PublishProduct", 6400},
      {L"InstallFinalize", 6600},
  };
  for (const auto& [action, number] : sequence) {
    if (!Insert(db, L"INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES (?, ?)",
                {action, std::to_wstring(number)})) {
      return false;
    }
  }
  for (const auto& [name, bytes] : content.binaries) {
    const std::wstring file = scratch / (L"binary-" + std::to_wstring(bytes.size()) + L".bin");
    if (!zephtest::WriteBytes(file, bytes)) return false;
    MsiHandle record(MsiCreateRecord(2));
    MsiRecordSetStringW(record.get(), 1, name.c_str());
    if (MsiRecordSetStreamW(record.get(), 2, file.c_str()) != ERROR_SUCCESS) return false;
    if (!Execute(db, L"INSERT INTO `Binary` (`Name`, `Data`) VALUES (?, ?)", record.get())) return false;
  }
  for (const auto& row : content.rows) {
    if (!Insert(db, L"INSERT INTO `ZephRows` (`Key`, `Value`, `Note`) VALUES (?, ?, ?)", row)) return false;
  }

  MsiHandle summary;
  if (MsiGetSummaryInformationW(db, nullptr, 20, summary.put()) != ERROR_SUCCESS) return false;
  const std::wstring packageCode = NewGuid();
  if (MsiSummaryInfoSetPropertyW(summary.get(), 7 /* template */, VT_LPSTR, 0, nullptr, L"x64;1033") ||
      MsiSummaryInfoSetPropertyW(summary.get(), 9 /* revision */, VT_LPSTR, 0, nullptr,
                                 packageCode.c_str()) ||
      MsiSummaryInfoSetPropertyW(summary.get(), 14 /* page count */, VT_I4, 200, nullptr, nullptr) ||
      MsiSummaryInfoSetPropertyW(summary.get(), 15 /* word count */, VT_I4, 0, nullptr, nullptr) ||
      MsiSummaryInfoPersist(summary.get())) {
    return false;
  }
  return MsiDatabaseCommit(db) == ERROR_SUCCESS;
}

std::wstring FieldText(MSIHANDLE record, UINT field) {
  wchar_t buffer[512] = {};
  DWORD size = 512;
  if (MsiRecordGetStringW(record, field, buffer, &size) != ERROR_SUCCESS) return L"<error>";
  return std::wstring(buffer, size);
}

// The rows of ZephRows as "Key|Value|Note", sorted.
std::vector<std::wstring> Rows(MSIHANDLE session) {
  std::vector<std::wstring> rows;
  MsiHandle database(MsiGetActiveDatabase(session));
  MsiHandle view;
  if (MsiDatabaseOpenViewW(database.get(), L"SELECT `Key`, `Value`, `Note` FROM `ZephRows`", view.put()) !=
          ERROR_SUCCESS ||
      MsiViewExecute(view.get(), 0) != ERROR_SUCCESS) {
    return {L"<unreadable>"};
  }
  MsiHandle row;
  while (MsiViewFetch(view.get(), row.put()) == ERROR_SUCCESS) {
    rows.push_back(FieldText(row.get(), 1) + L"|" + FieldText(row.get(), 2) + L"|" + FieldText(row.get(), 3));
  }
  MsiViewClose(view.get());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// --- The monitor's record handler, driven with records made here ---------

struct Call {
  MSIMonitorCallbackStatus status;
  unsigned long value;
  std::vector<std::wstring> texts;  // action text, or files in use ("<null>" for a null entry)
  bool operator==(const Call& other) const {
    return status == other.status && value == other.value && texts == other.texts;
  }
};

struct Recorder {
  std::vector<Call> calls;
  long answer = 0;
};

long Record(void* userData, MSIMonitorCallbackStatus status, unsigned long value, void* data) {
  auto* recorder = static_cast<Recorder*>(userData);
  Call call{status, value, {}};
  if (status == MSIMonitor_ActionText) {
    call.texts.push_back(static_cast<const wchar_t*>(data));
  } else if (status == MSIMonitor_FilesInUse) {
    auto* entries = static_cast<const wchar_t* const*>(data);
    for (unsigned long i = 0; i < value; ++i) call.texts.push_back(entries[i] ? entries[i] : L"<null>");
    if (entries[value] != nullptr) call.texts.push_back(L"<not terminated>");
  }
  recorder->calls.push_back(call);
  return recorder->answer;
}

MSIHANDLE NewRecord(std::initializer_list<int> fields) {
  const MSIHANDLE record = MsiCreateRecord(static_cast<UINT>(fields.size()));
  UINT i = 1;
  for (int field : fields) MsiRecordSetInteger(record, i++, field);
  return record;
}

// The record handler installed in the installer, taken back from it.
INSTALLUI_HANDLER_RECORD TakeInstalledHandler() {
  INSTALLUI_HANDLER_RECORD previous = nullptr;
  MsiSetExternalUIRecord(nullptr, 0, nullptr, &previous);
  return previous;
}

int WINAPI ForeignHandler(LPVOID, UINT, MSIHANDLE) { return 0; }

class ZephPluginMSIMonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    MsiSetExternalUIRecord(nullptr, 0, nullptr, nullptr);
    // A package that does not exist: the installation fails, the handler stays.
    ASSERT_EQ(m_monitor->Install((m_scratch / L"missing.msi").c_str(), &Record, &m_recorder, L""), E_FAIL);
    m_handler = TakeInstalledHandler();
    ASSERT_NE(m_handler, nullptr);
    m_recorder.calls.clear();
  }
  void TearDown() override { delete m_monitor; }

  int Send(INSTALLMESSAGE type, MSIHANDLE record) {
    MsiHandle owner(record);
    return m_handler(m_monitor, static_cast<UINT>(type), record);
  }
  int Progress(int type, int a, int b) { return Send(INSTALLMESSAGE_PROGRESS, NewRecord({type, a, b})); }

  TempFolder m_scratch;
  ZephPluginMSIMonitor* m_monitor = new ZephPluginMSIMonitor;
  Recorder m_recorder;
  INSTALLUI_HANDLER_RECORD m_handler = nullptr;
};

TEST(ZephPluginMSIMonitorSetup, RefusedInstallLeavesTheInstallerAlone) {
  ASSERT_EQ(MsiSetExternalUIRecord(&ForeignHandler, INSTALLLOGMODE_INFO, nullptr, nullptr), ERROR_SUCCESS);
  ZephPluginMSIMonitor monitor;
  Recorder recorder;
  EXPECT_EQ(monitor.Install(L"C:\\nowhere\\missing.msi", nullptr, nullptr, L""), E_FAIL);
  // A quote would end TARGETDIR's value and set other properties.
  EXPECT_EQ(monitor.Install(L"C:\\nowhere\\missing.msi", &Record, &recorder, L"C:\\t\" REMOVE=\"ALL"),
            E_FAIL);
  EXPECT_EQ(monitor.Uninstall(L"{00000000-0000-0000-0000-000000000000}", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(TakeInstalledHandler(), &ForeignHandler);
}

TEST_F(ZephPluginMSIMonitorTest, ProgressResetReportsAndDirection) {
  using S = MSIMonitorCallbackStatus;
  const struct {
    const char* what;
    int type, a, b;
    std::vector<Call> expected;
  } steps[] = {
      {"reset forward",
       0,
       1000,
       0,
       {{S::MSIMonitor_ProgressTotal, 1000, {}}, {S::MSIMonitor_ProgressPosition, 0, {}}}},
      {"report", 2, 250, 0, {{S::MSIMonitor_ProgressPosition, 250, {}}}},
      {"report of nothing", 2, 0, 0, {}},
      {"negative report", 2, -5, 0, {}},
      {"reset backward",
       0,
       1000,
       1,
       {{S::MSIMonitor_ProgressTotal, 1000, {}}, {S::MSIMonitor_ProgressPosition, 1000, {}}}},
      {"report moves down", 2, 250, 0, {{S::MSIMonitor_ProgressPosition, 750, {}}}},
      {"action information", 1, 10, 1, {}},
      {"report wraps below zero", 2, 800, 0, {{S::MSIMonitor_ProgressPosition, 4294967246ul, {}}}},
      {"unknown progress type", 7, 10, 10, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    m_recorder.calls.clear();
    EXPECT_EQ(Progress(step.type, step.a, step.b), IDOK);
    EXPECT_EQ(m_recorder.calls, step.expected);
  }
}

TEST_F(ZephPluginMSIMonitorTest, ActionDataAdvancesOnlyAfterActionInformation) {
  const auto actionData = [&] { return Send(INSTALLMESSAGE_ACTIONDATA, MsiCreateRecord(1)); };
  Progress(0, 100, 0);
  m_recorder.calls.clear();
  EXPECT_EQ(actionData(), IDOK);
  EXPECT_TRUE(m_recorder.calls.empty()) << "no step yet";

  Progress(1, 10, 1);
  actionData();
  actionData();
  ASSERT_EQ(m_recorder.calls.size(), 2u);
  EXPECT_EQ(m_recorder.calls[1], (Call{MSIMonitor_ProgressPosition, 20, {}}));

  Progress(1, 99, 0);  // stops advancing; the step stays
  m_recorder.calls.clear();
  actionData();
  EXPECT_TRUE(m_recorder.calls.empty());
  Progress(1, 0, 1);  // advancing again with a zero step: nothing moves
  actionData();
  EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(ZephPluginMSIMonitorTest, ActionStartAndFilesInUse) {
  MSIHANDLE start = MsiCreateRecord(3);
  MsiRecordSetStringW(start, 1, L"ZephAction");
  MsiRecordSetStringW(start, 2, L"Copying new files");
  MsiRecordSetStringW(start, 3, L"File: [1]");
  EXPECT_EQ(Send(INSTALLMESSAGE_ACTIONSTART, start), IDOK);
  EXPECT_EQ(m_recorder.calls, (std::vector<Call>{{MSIMonitor_ActionText, 0, {L"Copying new files"}}}));

  // Fields 0 to 3: every field reaches the callback, the last one included.
  const auto filesInUse = [] {
    MSIHANDLE record = MsiCreateRecord(3);
    MsiRecordSetStringW(record, 1, L"viewer.exe");
    MsiRecordSetStringW(record, 3, L"Viewer window");
    return record;
  };
  const std::vector<std::wstring> texts = {L"<null>", L"viewer.exe", L"<null>", L"Viewer window"};
  const struct {
    long answer;
    int expected;
  } answers[] = {{-1, IDCANCEL}, {0, IDRETRY}, {1, IDRETRY}};
  for (const auto& row : answers) {
    SCOPED_TRACE(row.answer);
    m_recorder.calls.clear();
    m_recorder.answer = row.answer;
    EXPECT_EQ(Send(INSTALLMESSAGE_FILESINUSE, filesInUse()), row.expected);
    EXPECT_EQ(m_recorder.calls, (std::vector<Call>{{MSIMonitor_FilesInUse, 4, texts}}));
  }

  m_recorder.calls.clear();
  EXPECT_EQ(Send(INSTALLMESSAGE_OUTOFDISKSPACE, MsiCreateRecord(1)), IDOK);
  EXPECT_EQ(Send(INSTALLMESSAGE_INFO, MsiCreateRecord(1)), IDOK);
  EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(ZephPluginMSIMonitorTest, HandlerLeftInstalledIgnoresADestroyedMonitor) {
  ZephPluginMSIMonitor* destroyed = m_monitor;
  m_monitor = nullptr;
  delete destroyed;
  MsiHandle record(NewRecord({0, 1000, 0}));
  // Only the pointer value travels; the handler must not use it.
  EXPECT_EQ(m_handler(destroyed, INSTALLMESSAGE_PROGRESS, record.get()), 0);
  EXPECT_TRUE(m_recorder.calls.empty());
}

// A callback that hands work to another thread and waits for it: that thread
// makes and destroys a monitor of its own, which takes the installer lock.
struct WaitingCallback {
  bool otherThreadDone = false;
  int calls = 0;
};

long WaitForAnotherMonitor(void* userData, MSIMonitorCallbackStatus, unsigned long, void*) {
  auto* state = static_cast<WaitingCallback*>(userData);
  ++state->calls;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        delete new ZephPluginMSIMonitor;
        return 0;
      },
      nullptr, 0, nullptr);
  if (!thread) return 0;
  // Bounded only so that a deadlock fails the test instead of hanging it; the
  // other thread then ends once the lock is let go.
  state->otherThreadDone = WaitForSingleObject(thread, zephtest::kPatienceMs) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return 0;
}

TEST_F(ZephPluginMSIMonitorTest, TheCallbackRunsOutsideTheMonitorsLock) {
  WaitingCallback state;
  ASSERT_EQ(m_monitor->Install((m_scratch / L"missing.msi").c_str(), &WaitForAnotherMonitor, &state, L""),
            E_FAIL);
  m_handler = TakeInstalledHandler();
  ASSERT_NE(m_handler, nullptr);
  EXPECT_EQ(Progress(0, 100, 0), IDOK);
  EXPECT_EQ(state.calls, 2);
  EXPECT_TRUE(state.otherThreadDone);
}

// The callback may destroy the very monitor that reports to it.
struct SelfDestroying {
  ZephPluginMSIMonitor* monitor = nullptr;
  int calls = 0;
};

long DestroyTheMonitor(void* userData, MSIMonitorCallbackStatus, unsigned long, void*) {
  auto* state = static_cast<SelfDestroying*>(userData);
  ++state->calls;
  delete state->monitor;
  state->monitor = nullptr;
  return -1;
}

TEST_F(ZephPluginMSIMonitorTest, TheCallbackMayDestroyItsMonitor) {
  SelfDestroying state;
  state.monitor = m_monitor;
  m_monitor = nullptr;  // the callback owns it now
  ASSERT_EQ(state.monitor->Install((m_scratch / L"missing.msi").c_str(), &DestroyTheMonitor, &state, L""),
            E_FAIL);
  INSTALLUI_HANDLER_RECORD handler = TakeInstalledHandler();
  ASSERT_NE(handler, nullptr);
  void* context = state.monitor;
  MsiHandle reset(NewRecord({0, 100, 0}));
  // Both reports of the reset were noted before the first call destroyed it.
  EXPECT_EQ(handler(context, INSTALLMESSAGE_PROGRESS, reset.get()), IDOK);
  EXPECT_EQ(state.calls, 2);
  EXPECT_EQ(state.monitor, nullptr);
  MsiHandle later(NewRecord({2, 10, 0}));
  EXPECT_EQ(handler(context, INSTALLMESSAGE_PROGRESS, later.get()), 0);
  EXPECT_EQ(state.calls, 2);
}

// --- Sessions of a package opened in this process -------------------------

class ZephPluginMSISessionTest : public testing::Test {
 protected:
  void SetUp() override {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    PackageContent content;
    content.rows = {{L"alpha", L"1", L"first"}, {L"it's", L"2", L"quoted"}, {L"gap", L"3", L""}};
    m_package = m_scratch / L"session.msi";
    ASSERT_TRUE(BuildPackage(m_package, m_scratch, content));
    ASSERT_EQ(MsiOpenPackageW(m_package.c_str(), m_session.put()), ERROR_SUCCESS);
  }

  const std::vector<std::wstring> kAllRows = {L"alpha|1|first", L"gap|3|", L"it's|2|quoted"};

  TempFolder m_scratch;
  std::wstring m_package;
  MsiHandle m_session;
};

TEST_F(ZephPluginMSISessionTest, Properties) {
  ZephPluginString value = L"stale";
  EXPECT_TRUE(ZephPluginMSIServices::GetProperty(m_session.get(), L"ZephGreeting", value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"hello");

  ZephPluginMSIServices::SetProperty(m_session.get(), L"ZephSet", L"d\u00e9j\u00e0 vu");
  EXPECT_TRUE(ZephPluginMSIServices::GetProperty(m_session.get(), L"ZephSet", value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"d\u00e9j\u00e0 vu");
  ZephPluginMSIServices::SetProperty(0, L"ZephSet", L"other");
  EXPECT_TRUE(ZephPluginMSIServices::GetProperty(m_session.get(), L"ZephSet", value));
  EXPECT_STREQ(value.GetWideCharPtr(), L"d\u00e9j\u00e0 vu");

  ZephPluginMSIServices::SetProperty(m_session.get(), L"ZephSet", L"");
  const struct {
    const char* what;
    MSIHANDLE session;
    const wchar_t* name;
  } missing[] = {{"emptied", m_session.get(), L"ZephSet"},
                 {"never set", m_session.get(), L"ZephNever"},
                 {"empty name", m_session.get(), L""},
                 {"no session", 0, L"ZephGreeting"}};
  for (const auto& row : missing) {
    SCOPED_TRACE(row.what);
    value = L"kept";
    EXPECT_FALSE(ZephPluginMSIServices::GetProperty(row.session, row.name, value));
    EXPECT_STREQ(value.GetWideCharPtr(), L"kept");
  }
}

std::vector<std::wstring>* g_infoMessages = nullptr;

int WINAPI CollectInfo(LPVOID, UINT type, MSIHANDLE record) {
  if ((type & 0xFF000000u) != INSTALLMESSAGE_INFO || !g_infoMessages) return 0;
  wchar_t text[512] = {};
  DWORD size = 512;
  if (MsiFormatRecordW(0, record, text, &size) == ERROR_SUCCESS) g_infoMessages->push_back(text);
  return 0;
}

TEST_F(ZephPluginMSISessionTest, TraceSendsTheFormattedTextAsItIs) {
  std::vector<std::wstring> messages;
  g_infoMessages = &messages;
  ASSERT_EQ(MsiSetExternalUIRecord(&CollectInfo, INSTALLLOGMODE_INFO, nullptr, nullptr), ERROR_SUCCESS);
  ZephPluginMSIServices::Trace(m_session.get(), L"%d files in [%ls] %ls", 3, L"ProgramFilesFolder",
                               L"\u00e9t\u00e9");
  ZephPluginMSIServices::Trace(0, L"no session");
  ZephPluginMSIServices::Trace(m_session.get(), nullptr);
  MsiSetExternalUIRecord(nullptr, 0, nullptr, nullptr);
  g_infoMessages = nullptr;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"3 files in [ProgramFilesFolder] \u00e9t\u00e9");
}

ZephPluginStringMap* NewMap(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> pairs) {
  auto* map = new ZephPluginStringMap;
  for (const auto& [key, value] : pairs) map->Put(key, value);
  return map;
}

TEST_F(ZephPluginMSISessionTest, RemoveRecordDeletesExactlyTheMatchingRow) {
  const struct {
    const char* what;
    const wchar_t* table;
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> where;
    bool removed;
    std::vector<std::wstring> left;
  } cases[] = {
      {"no condition", L"ZephRows", {}, false, kAllRows},
      {"no such row", L"ZephRows", {{L"Key", L"beta"}}, false, kAllRows},
      {"value spliced into the query", L"ZephRows", {{L"Key", L"x' OR `Key` <> 'x"}}, false, kAllRows},
      {"an empty field ends the row", L"ZephRows", {{L"Key", L"gap"}}, false, kAllRows},
      {"no such table", L"ZephMissing", {{L"Key", L"alpha"}}, false, kAllRows},
      {"unquotable table name", L"Zeph`Rows", {{L"Key", L"alpha"}}, false, kAllRows},
      {"unquotable column name", L"ZephRows", {{L"K`ey", L"alpha"}}, false, kAllRows},
      {"conditions that disagree", L"ZephRows", {{L"Key", L"alpha"}, {L"Value", L"2"}}, false, kAllRows},
      {"a quote in the value", L"ZephRows", {{L"Key", L"it's"}}, true, {L"alpha|1|first", L"gap|3|"}},
      {"two conditions", L"ZephRows", {{L"Key", L"alpha"}, {L"Note", L"first"}}, true, {L"gap|3|"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<ZephPluginStringMap> where(NewMap(row.where));
    EXPECT_EQ(ZephPluginMSIServices::RemoveRecord(m_session.get(), row.table, *where), row.removed);
    EXPECT_EQ(Rows(m_session.get()), row.left);
  }
}

TEST_F(ZephPluginMSISessionTest, ModifyRecordReplacesTheNamedColumns) {
  std::unique_ptr<ZephPluginStringMap> where(NewMap({{L"Key", L"it's"}}));
  std::unique_ptr<ZephPluginStringMap> values(NewMap({{L"Note", L"changed"}, {L"Elsewhere", L"ignored"}}));
  EXPECT_TRUE(ZephPluginMSIServices::ModifyRecord(m_session.get(), L"ZephRows", *where, *values));
  EXPECT_EQ(Rows(m_session.get()),
            (std::vector<std::wstring>{L"alpha|1|first", L"gap|3|", L"it's|2|changed"}));

  std::unique_ptr<ZephPluginStringMap> missing(NewMap({{L"Key", L"beta"}}));
  EXPECT_FALSE(ZephPluginMSIServices::ModifyRecord(m_session.get(), L"ZephRows", *missing, *values));
  std::unique_ptr<ZephPluginStringMap> gap(NewMap({{L"Key", L"gap"}}));
  EXPECT_FALSE(ZephPluginMSIServices::ModifyRecord(m_session.get(), L"ZephRows", *gap, *values));
  EXPECT_EQ(Rows(m_session.get()),
            (std::vector<std::wstring>{L"alpha|1|first", L"gap|3|", L"it's|2|changed"}));
}

TEST_F(ZephPluginMSISessionTest, ModifyRecordKeepsTheRowWhenTheNewOneIsRefused) {
  // A key that another row already has: the new row cannot go in.
  std::unique_ptr<ZephPluginStringMap> where(NewMap({{L"Key", L"alpha"}}));
  std::unique_ptr<ZephPluginStringMap> values(NewMap({{L"Key", L"it's"}}));
  EXPECT_FALSE(ZephPluginMSIServices::ModifyRecord(m_session.get(), L"ZephRows", *where, *values));
  EXPECT_EQ(Rows(m_session.get()), kAllRows);
}

// --- Binary table of a package file ---------------------------------------

TEST(ZephPluginMSIBinaryTest, ExtractsTheStreamOfTheNamedRow) {
  TempFolder scratch;
  std::string large(3000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + 3);
  PackageContent content;
  content.binaries = {{L"large", large}, {L"it's", "quoted row"}, {L"its", "unquoted row"}};
  const std::wstring package = scratch / L"binary.msi";
  ASSERT_TRUE(BuildPackage(package, scratch, content));

  const std::wstring output = scratch / L"out.bin";
  for (const auto& [name, bytes] : content.binaries) {
    SCOPED_TRACE(ZephPluginString(name.c_str()).GetUTF8CharPtr());
    ASSERT_TRUE(zephtest::WriteBytes(output, std::string(5000, 'x')));  // truncated by the extraction
    EXPECT_TRUE(ZephPluginMSIServices::ExtractFromBinaryTable(package.c_str(), name.c_str(), output.c_str()));
    EXPECT_EQ(zephtest::ReadBytes(output), bytes);
  }

  ASSERT_TRUE(zephtest::WriteBytes(output, "kept"));
  const struct {
    const char* what;
    std::wstring package, name, output;
  } failures[] = {
      {"no such row", package, L"missing", output},
      {"no such package", scratch / L"missing.msi", L"large", output},
      {"not a package", output, L"large", output},
      {"output folder missing", package, L"large", scratch / L"missing\\out.bin"},
      {"no output path", package, L"large", L""},
  };
  for (const auto& row : failures) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(ZephPluginMSIServices::ExtractFromBinaryTable(row.package.c_str(), row.name.c_str(),
                                                               row.output.c_str()));
  }
  EXPECT_EQ(zephtest::ReadBytes(output), "kept") << "a failed extraction leaves the output alone";
}

// --- Products installed in the test prefix ---------------------------------

bool IsFolderPresent(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ProductKnown(const std::wstring& productCode) {
  wchar_t version[64];
  DWORD size = 64;
  return MsiGetProductInfoW(productCode.c_str(), INSTALLPROPERTY_VERSIONSTRING, version, &size) ==
         ERROR_SUCCESS;
}

TEST(ZephPluginMSIProductTest, InstallFindNewestAndUninstall) {
  TempFolder scratch;
  const std::wstring upgradeCode = NewGuid();
  PackageContent newest, middle, oldest;
  newest.upgradeCode = middle.upgradeCode = oldest.upgradeCode = upgradeCode;
  newest.version = L"2.3.0";
  middle.version = L"2.2.9";
  oldest.version = L"2.1.5";
  const std::wstring newestPath = scratch / L"newest.msi", middlePath = scratch / L"middle.msi",
                     oldestPath = scratch / L"oldest.msi";
  ASSERT_TRUE(BuildPackage(newestPath, scratch, newest));
  ASSERT_TRUE(BuildPackage(middlePath, scratch, middle));
  ASSERT_TRUE(BuildPackage(oldestPath, scratch, oldest));

  ZephPluginString productCode = L"untouched";
  HVVersion version{};
  EXPECT_FALSE(ZephPluginMSIServices::IsProductInstalled(upgradeCode.c_str(), productCode, version));
  EXPECT_FALSE(ZephPluginMSIServices::IsProductInstalled(L"", productCode, version));
  EXPECT_STREQ(productCode.GetWideCharPtr(), L"untouched");

  // The newest one is not installed first or last: the order must not decide.
  const std::wstring target = scratch / L"target with blank";
  Recorder middleCalls, newestCalls, oldestCalls;
  ZephPluginMSIMonitor monitor;
  ASSERT_EQ(monitor.Install(middlePath.c_str(), &Record, &middleCalls, target.c_str()), S_OK);
  EXPECT_TRUE(IsFolderPresent(target + L"\\ZephData")) << "installed into the target folder";
  ASSERT_EQ(monitor.Install(newestPath.c_str(), &Record, &newestCalls, L""), S_OK);
  ASSERT_EQ(monitor.Install(oldestPath.c_str(), &Record, &oldestCalls, L""), S_OK);
  for (const PackageContent* content : {&newest, &middle, &oldest})
    ASSERT_TRUE(ProductKnown(content->productCode));

  bool sawActionText = false, sawTotal = false;
  for (const Call& call : middleCalls.calls) {
    if (call.status == MSIMonitor_ActionText &&
        call.texts == std::vector<std::wstring>{L"Zeph: creating folders"}) {
      sawActionText = true;
    }
    if (call.status == MSIMonitor_ProgressTotal) sawTotal = true;
  }
  EXPECT_TRUE(sawActionText) << "the action's description from the package reaches the callback";
  EXPECT_TRUE(sawTotal);

  EXPECT_TRUE(ZephPluginMSIServices::IsProductInstalled(upgradeCode.c_str(), productCode, version));
  EXPECT_STREQ(productCode.GetWideCharPtr(), newest.productCode.c_str());
  EXPECT_EQ(version.reserved, 0);
  EXPECT_EQ(version.major, 2);
  EXPECT_EQ(version.minor, 3);
  EXPECT_EQ(version.build, 0);

  Recorder removal;
  EXPECT_EQ(monitor.Uninstall(newest.productCode.c_str(), &Record, &removal), S_OK);
  EXPECT_FALSE(ProductKnown(newest.productCode));
  EXPECT_EQ(monitor.Uninstall(newest.productCode.c_str(), &Record, &removal), E_FAIL)
      << "no longer installed";

  EXPECT_FALSE(ZephPluginMSIServices::UninstallProduct(L"", true));
  const struct {
    const PackageContent* content;
    bool quiet;
  } removals[] = {{&middle, true}, {&oldest, false}};
  for (const auto& row : removals) {
    SCOPED_TRACE(row.quiet ? "quiet" : "not quiet");
    EXPECT_TRUE(ZephPluginMSIServices::UninstallProduct(row.content->productCode.c_str(), row.quiet));
    EXPECT_FALSE(ProductKnown(row.content->productCode));
  }
  EXPECT_FALSE(ZephPluginMSIServices::IsProductInstalled(upgradeCode.c_str(), productCode, version));
}

}  // namespace
