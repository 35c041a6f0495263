// The viewer core's instance: properties and their resolution, starting the
// viewer (ZephFakeViewer) with the channel id, talking to it across processes,
// the viewer dying, and the plug-in window's messages.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ZephPluginIOServices.h"
#include "ZephPluginInfraDisplay.h"
#include "ZephPluginInfraPopup.h"
#include "ZephPluginProperties.h"
#include "ZephVordaTestInstance.h"

namespace {

using vordatest::Attach;
using vordatest::DisplayText;
using vordatest::TestInstance;
using vordatest::WaitForProperty;
using vordatest::Windows;
using zephtest::BinFolder;
using zephtest::PumpUntil;
using zephtest::TempFolder;

// Runs each test on a single-threaded COM apartment and lets it judge a real viewer process from
// outside. SetUp names a report file in a fresh temporary folder and passes it on through the
// environment; a test picks the fake viewer's behaviour with ZEPHFAKEVIEWER_MODE, sets properties
// and attaches a window. It then pumps messages until the report, or a message recorded for one of
// the windows, shows the outcome. Environment variables belong to the whole process, so they must
// be set before the viewer starts.
class ZephVordaInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised in
    // the same mode. A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    m_report = m_temp / L"viewer.txt";
    // The instance hands its environment to the viewer.
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", m_report.c_str());
    // A null value deletes the variable. Without this, a mode set by an earlier test in the same
    // process would still steer the next test's viewer.
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
  }
  // Called after the test body has returned, so instances held in its local variables are already
  // destroyed when COM ends for the thread. The temporary folder is still there, since it goes
  // with the fixture.
  void TearDown() override { zephtest::EndThreadCOM(); }

  // The quotes keep a program folder with spaces in one piece. Callers append their arguments
  // directly, which is why those begin with a space.
  static std::wstring Viewer() { return L"\"" + BinFolder() + L"ZephFakeViewer.exe\""; }

  // The fake viewer's report, once it holds a line starting with `prefix`.
  bool WaitForReport(const std::wstring& prefix, std::wstring* line = nullptr) {
    // The whole report is read again at each poll because the viewer is still adding to it.
    // Messages must keep flowing meanwhile: the instance's window messages arrive on this thread.
    return PumpUntil([&] {
      for (const std::wstring& each : zephtest::SplitLines(ReadReport())) {
        // Searching backwards from position 0 can match at the line's start alone. The earliest
        // matching line wins, so a later line with the same prefix is not seen, and `line` is left
        // as it was when nothing matches.
        if (each.rfind(prefix, 0) == 0) {
          if (line) *line = each;
          return true;
        }
      }
      return false;
    });
  }
  std::wstring ReadReport() const {
    const std::string bytes = zephtest::ReadBytes(m_report);
    // The text is copied into the returned wstring before the temporary ZephPluginString, which
    // owns the characters, is destroyed at the end of the statement.
    return ZephPluginString(bytes.c_str(), static_cast<int>(bytes.size()), true).GetWideCharPtr();
  }

  // Every test gets a new fixture and so a new folder; no report is carried over from one test to
  // another. Inside one test, a second viewer session needs the file deleted by hand.
  TempFolder m_temp;
  std::wstring m_report;
};

// Compares the arguments the started process really received, not the command line that was built,
// so quoting mistakes show too.
TEST_F(ZephVordaInstanceTest, ViewerGetsTheChannelIdInPlaceOfTheFirstPlaceholder) {
  struct Row {
    const wchar_t* arguments;
    const wchar_t* expected;  // with # for the channel id
  };
  // In these rows, a placeholder after -object becomes one argument holding both the switch and
  // the id, and text glued to it stays glued: %1tail gives [-ipc #tail]. A placeholder on its own
  // gives two arguments, and without one the two are appended. In the row with two placeholders
  // the second reaches the viewer unchanged.
  const Row rows[] = {
      {L" -object %1", L"args [-object] [-ipc #]"},
      {L" %1", L"args [-ipc] [#]"},
      {L" -x", L"args [-x] [-ipc] [#]"},
      {L" %1 %1", L"args [-ipc] [#] [%1]"},
      {L" -object %1tail", L"args [-object] [-ipc #tail]"},
  };
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << ZephPluginString(row.arguments).GetUTF8CharPtr());
    // The previous row's report also holds an args line, which would satisfy the wait below before
    // this row's viewer has written anything.
    DeleteFileW(m_report.c_str());
    Windows windows;
    // Held by pointer so that the row decides when the instance ends: after its window is
    // destroyed, but while `windows` still exists to receive messages.
    auto instance = std::make_unique<TestInstance>();
    instance->commandLine = Viewer() + row.arguments;
    ZephPluginString channel;
    ASSERT_EQ(instance->GetChannelID(channel), S_OK);
    ASSERT_EQ(instance->SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
    Attach(*instance, windows.plugin);
    std::wstring line;
    ASSERT_TRUE(WaitForReport(L"args", &line));
    std::wstring expected = row.expected;
    // Each expected text must contain a #. If one did not, find would return npos and replace
    // would throw.
    expected.replace(expected.find(L'#'), 1, channel.GetWideCharPtr());
    EXPECT_EQ(line, expected);
    // The parent window hears of the start through a message, which may come after the report, so
    // it needs a wait of its own. A nonzero wParam means the process started;
    // ViewerThatCannotStartShowsUnexpectedError shows the zero case.
    ASSERT_TRUE(PumpUntil([&] { return windows.Find(windows.parent, L"ProcessHandle") != nullptr; }));
    EXPECT_NE(windows.Find(windows.parent, L"ProcessHandle")->wParam, 0u);
    DestroyWindow(windows.plugin);
    instance.reset();
  }
}

TEST_F(ZephVordaInstanceTest, StartsOnlyOnceTheInitialSetIsCompleteAndTheWindowAttached) {
  // Window first, properties after: the property thread raises the start.
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
  Windows windows;
  auto instance = std::make_unique<TestInstance>();
  instance->commandLine = Viewer() + L" -object %1";
  Attach(*instance, windows.plugin);
  ASSERT_EQ(instance->SetProperty(L"Title", L"first", 0), S_OK);
  std::wstring value;
  // SetProperty merely queues the value. Waiting until it can be read back shows that the property
  // thread has dealt with it.
  ASSERT_TRUE(WaitForProperty(*instance, L"Title", value));
  // An empty document comes with flags 0 and does not complete the set.
  ASSERT_EQ(instance->SetProperty(L"DocumentFile", L"", 0), S_OK);
  ASSERT_TRUE(WaitForProperty(*instance, L"DocumentFile", value));
  // Both properties have been handled by now, so a count of zero means that the start is being
  // held back, not that the check came too early.
  EXPECT_EQ(instance->commandLineCalls, 0);
  // The flag completes the set, whichever property carries it: here it is not the document but a
  // later, unrelated one.
  ASSERT_EQ(instance->SetProperty(L"Last", L"x", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
  ASSERT_TRUE(WaitForReport(L"args"));
  EXPECT_EQ(instance->commandLineCalls, 1);
  DestroyWindow(windows.plugin);
}

// Follows one session from start to detach in the order in which the viewer reports it: window,
// connection, document query, HTTP request, ready, forwarded property, detach.
TEST_F(ZephVordaInstanceTest, TalksWithTheViewerItStarted) {
  // What follows the first "http:" is the URL that the viewer asks the instance to fetch; the same
  // URL is expected in httpCalls below.
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"http:http://server/data/part.bin");
  Windows windows;
  auto instance = std::make_unique<TestInstance>();
  instance->commandLine = Viewer() + L" -object %1";
  // The answer given to the viewer's request. Its five bytes account for both the Content-Length:
  // 5 header and the body line expected further down.
  instance->httpBody = "hello";
  instance->SetContainerUrl(L"http://server/pages/index.html");
  ASSERT_EQ(instance->SetProperty(
                L"DocumentFile", L"../models/car.vorda",
                ZephPluginInstance::PropertyRelative | ZephPluginInstance::PropertyEndOfInitialSet),
            S_OK);
  Attach(*instance, windows.plugin);

  std::wstring line;
  ASSERT_TRUE(WaitForReport(L"window", &line));
  // Window handles are valid across processes, so the viewer can report the one it was given as a
  // plain number and it must equal this process's value.
  EXPECT_EQ(line, L"window 00000000 " + std::to_wstring(reinterpret_cast<LONGLONG>(windows.plugin)));
  ASSERT_TRUE(WaitForReport(L"connect", &line));
  EXPECT_EQ(line, L"connect 00000000");
  ASSERT_TRUE(WaitForReport(L"query", &line));
  EXPECT_EQ(line, L"query 00000000 http://server/models/car.vorda");
  // The viewer's request went through hook 5 and its response came back in
  // the viewer's sink, the body through a named section.
  ASSERT_TRUE(WaitForReport(L"http", &line));
  EXPECT_EQ(line, L"http 00000000");
  // Fatal on purpose, because the checks that follow index the first call. It also shows that the
  // relative document did not go through the HTTP hook.
  ASSERT_EQ(instance->httpCalls.size(), 1u);
  EXPECT_EQ(instance->httpCalls[0].verb, L"GET");
  EXPECT_EQ(instance->httpCalls[0].url, L"http://server/data/part.bin");
  EXPECT_EQ(instance->httpCalls[0].headers, L"Accept: */*");
  EXPECT_EQ(instance->httpCalls[0].body, "body");
  // The viewer's request does not wait for its response, unlike the version lookup in
  // PropertiesAreResolvedByTheirFlags, where the value is needed before the property can be
  // stored.
  EXPECT_FALSE(instance->httpCalls[0].wait);
  EXPECT_TRUE(WaitForReport(L"headers Content-Length: 5"));
  EXPECT_TRUE(WaitForReport(L"body hello"));
  EXPECT_TRUE(WaitForReport(L"end"));
  ASSERT_TRUE(WaitForReport(L"ready", &line));
  EXPECT_EQ(line, L"ready 00000000");
  EXPECT_EQ(DisplayText(*instance), L"ViewerShown");

  // Properties handled once connected go to the viewer, local-only ones do not.
  ASSERT_EQ(instance->SetProperty(L"Secret", L"s", ZephPluginInstance::PropertyLocalOnly), S_OK);
  ASSERT_EQ(instance->SetProperty(L"Color", L"red", 0), S_OK);
  ASSERT_TRUE(WaitForReport(L"property", &line));
  EXPECT_EQ(line, L"property Color=red");

  // The page goes away: the viewer is told and nothing reports it as a crash.
  DestroyWindow(windows.plugin);
  EXPECT_TRUE(WaitForReport(L"detach"));
  EXPECT_EQ(windows.Find(windows.plugin, L"Q2Interrupted"), nullptr);
  // Searches the complete report once the viewer has detached, so Secret would be found in
  // whatever line it had slipped into.
  EXPECT_EQ(ReadReport().find(L"Secret"), std::wstring::npos);
}

// The process starts properly but ends by itself while the page is still there, which must be
// reported as an interruption.
TEST_F(ZephVordaInstanceTest, ViewerThatEndsShowsUnexpectedError) {
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:7");
  Windows windows;
  TestInstance instance;
  instance.commandLine = Viewer();
  ASSERT_EQ(instance.SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
  Attach(instance, windows.plugin);
  // This message goes to the plug-in window, whereas ProcessHandle goes to its parent; the two are
  // looked up in different places.
  ASSERT_TRUE(PumpUntil([&] { return windows.Find(windows.plugin, L"Q2Interrupted") != nullptr; }));
  // The message carries the viewer's exit code, here the 7 requested through the mode.
  EXPECT_EQ(windows.Find(windows.plugin, L"Q2Interrupted")->wParam, 7u);
  EXPECT_EQ(DisplayText(instance), L"Unexpected Error");
  EXPECT_FALSE(instance.GetDisplay()->IsAnimating());
  DestroyWindow(windows.plugin);
}

TEST_F(ZephVordaInstanceTest, ViewerThatCannotStartShowsUnexpectedError) {
  Windows windows;
  TestInstance instance;
  // A well-formed command line whose program does not exist, since nothing puts it in the fresh
  // temporary folder. This takes the path where creating the process fails, not the one where
  // there is no command line.
  instance.commandLine = L"\"" + (m_temp / L"missing.exe") + L"\" -object %1";
  ASSERT_EQ(instance.SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
  Attach(instance, windows.plugin);
  ASSERT_TRUE(PumpUntil([&] { return windows.Find(windows.plugin, L"Q2Interrupted") != nullptr; }));
  // Checked without pumping again: by the time the interruption has arrived, the parent must
  // already have been told of the failed start.
  ASSERT_NE(windows.Find(windows.parent, L"ProcessHandle"), nullptr);
  EXPECT_EQ(windows.Find(windows.parent, L"ProcessHandle")->wParam, 0u);
  // No process ever ran, so there is no exit code and the value is zero.
  EXPECT_EQ(windows.Find(windows.plugin, L"Q2Interrupted")->wParam, 0u);
  EXPECT_EQ(DisplayText(instance), L"Unexpected Error");
  DestroyWindow(windows.plugin);
}

TEST_F(ZephVordaInstanceTest, MissingCommandLineReportsABrokenInstallation) {
  struct Row {
    const wchar_t* line;
    HRESULT result;
  };
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  // Two ways for the hook to give no usable command line: success with an empty line, and failure
  // with a line filled in. The second row shows that the result decides even when there is text.
  for (const Row& row : {Row{L"", S_OK}, Row{L"viewer.exe", E_FAIL}}) {
    SCOPED_TRACE(row.result);
    Windows windows;
    TestInstance instance;
    instance.commandLine = row.line;
    instance.commandLineResult = row.result;
    ASSERT_EQ(instance.SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
    Attach(instance, windows.plugin);
    ASSERT_TRUE(PumpUntil([&] { return windows.Find(windows.parent, L"InstallationCorrupted") != nullptr; }));
    EXPECT_EQ(DisplayText(instance), L"Error");
    EXPECT_FALSE(instance.GetDisplay()->IsAnimating());
    // No start was even tried. A program that fails to start sends ProcessHandle with zero
    // instead, so the parent can tell the two cases apart.
    EXPECT_EQ(windows.Find(windows.parent, L"ProcessHandle"), nullptr);
    // The start-up thread asked for the error pop-up; the browser's thread owns it.
    ZephPluginInfraPopup* popup = instance.GetPopup();
    // The pop-up object exists as soon as the error is reported, but its window appears only after
    // more messages are handled, hence the separate wait.
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return popup->GetWindow() != nullptr; }));
    // A window belongs to the thread that created it: that thread has to dispatch its messages,
    // and the window is destroyed when the thread ends. Created on the start-up thread, the pop-up
    // would vanish with it.
    EXPECT_EQ(GetWindowThreadProcessId(popup->GetWindow(), nullptr), GetCurrentThreadId());
    EXPECT_STREQ(popup->GetTitleText().GetWideCharPtr(), L"TestPlugin Error");
    EXPECT_STREQ(popup->GetMessageText().GetWideCharPtr(), L"TestPlugin is not correctly installed.");
    DestroyWindow(windows.plugin);
  }
}

TEST_F(ZephVordaInstanceTest, PassiveInstanceRefusesPropertiesAndStartsNothing) {
  Windows windows;
  auto instance = std::make_unique<TestInstance>();
  instance->commandLine = Viewer();
  EXPECT_EQ(instance->SetPassive(), S_OK);
  EXPECT_EQ(instance->SetProperty(L"DocumentFile", L"a.vorda", 3), E_FAIL);
  Attach(*instance, windows.plugin);
  DestroyWindow(windows.plugin);
  instance.reset();  // joins the start-up thread
  // Meaningful only after the reset above has joined the thread; before that, a missing report
  // could just mean that the start was still to come.
  EXPECT_FALSE(std::filesystem::exists(m_report));

  // Once a property has been handled the instance cannot turn passive.
  TestInstance active;
  ASSERT_EQ(active.SetProperty(L"Title", L"t", 0), S_OK);
  std::wstring value;
  // The refusal depends on a property having been handled, not just queued, so the test must wait
  // here before calling SetPassive.
  ASSERT_TRUE(WaitForProperty(active, L"Title", value));
  EXPECT_EQ(active.SetPassive(), E_FAIL);
}

TEST_F(ZephVordaInstanceTest, PropertiesAreResolvedByTheirFlags) {
  const std::wstring folder = m_temp.path();
  ASSERT_TRUE(zephtest::WriteBytes(folder + L"\\version.txt", "4.5.6\r\nmore text\n"));
  TestInstance instance;
  // The page lies in the same folder as version.txt, so relative names resolve to local files
  // there.
  instance.SetContainerUrl((L"file:///" + folder + L"\\page.html").c_str());
  instance.httpBody = "7.8";
  struct Row {
    const wchar_t* name;
    const wchar_t* value;
    int flags;
    std::wstring expected;
  };
  // Without flags a value is stored as it stands, even with ".." and a space in it. With
  // PropertyVersion, 1.2.3 is already a version, while a file name or URL is read and its content
  // stored; the file gives 4.5.6, the text before its first line break. The relative document
  // becomes a local path with backslashes, because the container is a file URL.
  const Row rows[] = {
      {L"Plain", L"../x y", 0, L"../x y"},
      {L"Number", L"1.2.3", ZephPluginInstance::PropertyVersion, L"1.2.3"},
      {L"FileVersion", L"version.txt", ZephPluginInstance::PropertyVersion, L"4.5.6"},
      {L"Local", L"sub/doc.vorda", ZephPluginInstance::PropertyRelative, folder + L"\\sub\\doc.vorda"},
      {L"WebVersion", L"http://server/version", ZephPluginInstance::PropertyVersion, L"7.8"},
  };
  // All are queued before the first is waited for, so one property's resolution must not disturb
  // the next.
  for (const Row& row : rows) ASSERT_EQ(instance.SetProperty(row.name, row.value, row.flags), S_OK);
  for (const Row& row : rows) {
    SCOPED_TRACE(ZephPluginString(row.name).GetUTF8CharPtr());
    std::wstring value;
    ASSERT_TRUE(WaitForProperty(instance, row.name, value));
    EXPECT_EQ(value, row.expected);
  }
  // Just the web version needs the HTTP hook; the file version is read from disk.
  ASSERT_EQ(instance.httpCalls.size(), 1u);
  EXPECT_EQ(instance.httpCalls[0].verb, L"GET");
  EXPECT_EQ(instance.httpCalls[0].url, L"http://server/version");
  EXPECT_EQ(instance.httpCalls[0].headers, L"");
  EXPECT_TRUE(instance.httpCalls[0].wait);
}

// Three causes of failure: an empty value, a web lookup that the hook answers with E_FAIL, and a
// file that does not exist. SetProperty still returns S_OK for each, since resolution happens
// later.
TEST_F(ZephVordaInstanceTest, FailedResolutionDropsOnlyThatProperty) {
  TestInstance instance;
  instance.SetContainerUrl(L"http://server/page.html");
  instance.httpResult = E_FAIL;
  ASSERT_EQ(instance.SetProperty(L"Empty", L"", ZephPluginInstance::PropertyVersion), S_OK);
  ASSERT_EQ(instance.SetProperty(L"Web", L"version.txt", ZephPluginInstance::PropertyVersion), S_OK);
  ASSERT_EQ(instance.SetProperty(L"Missing", L"file:///C:/no/such/version.txt",
                                 ZephPluginInstance::PropertyVersion),
            S_OK);
  ASSERT_EQ(instance.SetProperty(L"After", L"ok", 0), S_OK);
  std::wstring value;
  // Queued last, so its arrival shows that the failing properties were passed over and did not
  // stop the queue.
  ASSERT_TRUE(WaitForProperty(instance, L"After", value));
  ZephPluginString stored;
  for (const wchar_t* name : {L"Empty", L"Web", L"Missing"}) {
    SCOPED_TRACE(ZephPluginString(name).GetUTF8CharPtr());
    // S_FALSE is a success code to the SUCCEEDED macro. Callers have to compare with S_OK to tell
    // a stored property from an absent one.
    EXPECT_EQ(instance.GetProperty(name, stored), S_FALSE);
    EXPECT_TRUE(stored.IsEmpty());
  }
}

// Child elements become properties: the element's name is the property's name, and its type
// attribute plays the part of the flags. Model is therefore resolved against the page's folder,
// giving /dir/m/a.vorda, while Title, without a type, is kept as written.
TEST_F(ZephVordaInstanceTest, InlinePropertyListQueuesItsEntries) {
  TestInstance instance;
  instance.SetContainerUrl(L"http://server/dir/page.html");
  const wchar_t* list =
      L"<properties><Version type=\"version\">2.0.1</Version><Model type=\"relative\">m/a.vorda</Model>"
      L"<Title>hello</Title></properties>";
  ASSERT_EQ(instance.SetProperty(L"List", list, ZephPluginInstance::PropertyList), S_OK);
  std::wstring value;
  ASSERT_TRUE(WaitForProperty(instance, L"Title", value));
  EXPECT_EQ(value, L"hello");
  ASSERT_TRUE(WaitForProperty(instance, L"Model", value));
  EXPECT_EQ(value, L"http://server/dir/m/a.vorda");
  ASSERT_TRUE(WaitForProperty(instance, L"Version", value));
  EXPECT_EQ(value, L"2.0.1");
  ASSERT_TRUE(WaitForProperty(instance, L"List", value));
  // The list is also stored under its own name, as the original text and not in its expanded form.
  EXPECT_EQ(value, list);
}

// Entries are taken in order until the faulty one. A, ahead of the empty B, is kept; C, after it,
// is not queued, and the list itself is not stored.
TEST_F(ZephVordaInstanceTest, PropertyListEntryWithoutValueFailsTheList) {
  TestInstance instance;
  ASSERT_EQ(instance.SetProperty(L"List", L"<p><A>1</A><B/><C>3</C></p>", ZephPluginInstance::PropertyList),
            S_OK);
  ASSERT_EQ(instance.SetProperty(L"After", L"ok", 0), S_OK);
  std::wstring value;
  ASSERT_TRUE(WaitForProperty(instance, L"After", value));
  // Waited for separately, because the list is taken apart after SetProperty has returned and its
  // entries can end up behind After in the queue.
  ASSERT_TRUE(WaitForProperty(instance, L"A", value));
  ZephPluginString stored;
  EXPECT_EQ(instance.GetProperty(L"C", stored), S_FALSE);
  EXPECT_EQ(instance.GetProperty(L"List", stored), S_FALSE);
}

TEST_F(ZephVordaInstanceTest, IsFileURLTellsFileUrlsFromOthers) {
  TestInstance instance;
  struct Row {
    std::wstring url;
    // 1 for a file URL with a usable path, 0 for a URL of another kind, -1 for text that is no URL
    // or a file URL without a usable path.
    int kind;
    const wchar_t* path;
  };
  const Row rows[] = {
      {L"file:///C:/some%20dir/model.vorda", 1, L"C:\\some dir\\model.vorda"},
      {L"file:///C:/dir/model.vorda?x=1#f", 1, L"C:\\dir\\model.vorda"},
      {L"file://server/share/model.vorda", 1, L"\\\\server\\share\\model.vorda"},
      {L"file://\\\\server\\share\\model.vorda", 1, L"\\\\server\\share\\model.vorda"},
      {L"file:////server/share/model.vorda?x", 1, L"\\\\server\\share\\model.vorda"},
      {L"http://server/model.vorda", 0, L"untouched"},
      {L"not a url", -1, L"untouched"},
      // File URLs that name no file: never an empty or cut path.
      {L"file://server", -1, L"untouched"},
      {L"file:///model.vorda", -1, L"untouched"},
      {L"file:///C:/dir/a%00b.vorda", -1, L"untouched"},
      {L"file:///C:/" + std::wstring(MAX_PATH - 3, L'f'), -1, L"untouched"},  // MAX_PATH characters
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ZephPluginString(row.url.c_str()).GetUTF8CharPtr());
    // Filled anew for each row, so that a failing call which cleared or half wrote the output
    // would be noticed.
    ZephPluginString path(L"untouched");
    EXPECT_EQ(instance.IsFileURL(row.url.c_str(), path), row.kind);
    EXPECT_STREQ(path.GetWideCharPtr(), row.path);
  }
}

TEST_F(ZephVordaInstanceTest, FullPageDocumentMatchesARegisteredExtension) {
  GUID classId;
  // A new class id for every run, so the key cannot collide with a registered class and can be
  // deleted whole at the end.
  ASSERT_EQ(CoCreateGuid(&classId), S_OK);
  wchar_t braced[64];
  StringFromGUID2(classId, braced, 64);
  const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + braced;
  HKEY created = nullptr;
  // The key's existence is the registration; no value is written. Creating it under
  // HKEY_LOCAL_MACHINE requires administrator rights, and the test fails here without them.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (key + L"\\EnableFullPage\\.vorda").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &created, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(created);
  struct Row {
    const wchar_t* container;
    HRESULT result;
  };
  // The first row matches in spite of its upper case, and its extension comes from the path: the
  // ".2" at the end of the query must not be taken for it.
  const Row rows[] = {
      {L"http://server/MODEL.VORDA?session=1.2", S_OK},
      {L"http://server/model.rpx", E_FAIL},
      {L"http://server/noextension", E_FAIL},
  };
  TestInstance instance;
  for (const Row& row : rows) {
    SCOPED_TRACE(ZephPluginString(row.container).GetUTF8CharPtr());
    instance.SetContainerUrl(row.container);
    ZephPluginString document;
    EXPECT_EQ(instance.IsFullPageDocument(classId, document), row.result);
    // The container's URL is handed back in the refused cases as well, so the result code alone
    // tells whether the document is a full-page one.
    EXPECT_STREQ(document.GetWideCharPtr(), row.container);
  }
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}

TEST_F(ZephVordaInstanceTest, SizeResizesTheViewerWindowOnlyWithBothDimensions) {
  Windows windows;
  // Only a visible window collects invalid areas.
  ShowWindow(windows.parent, SW_SHOWNOACTIVATE);
  TestInstance instance;
  Attach(instance, windows.plugin);
  // A plain child window plays the viewer. It starts at 10 by 10, a size no row expects, so the
  // first row cannot pass without a resize.
  HWND viewer = CreateWindowExW(0, L"STATIC", L"viewer", WS_CHILD, 0, 0, 10, 10, windows.plugin, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(viewer, nullptr);
  struct Row {
    int width, height, expectedWidth, expectedHeight;
  };
  // The order matters: the first row sets 120 by 80, and the other two, each with one dimension
  // zero, expect that size to be kept.
  for (const Row& row : {Row{120, 80, 120, 80}, Row{200, 0, 120, 80}, Row{0, 50, 120, 80}}) {
    SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
    // Clears what is already invalid, so the update area found below must come from this row's
    // WM_SIZE. It is expected even when the viewer keeps its size.
    ValidateRect(windows.plugin, nullptr);
    SendMessageW(windows.plugin, WM_SIZE, 0, MAKELPARAM(row.width, row.height));
    RECT rect{};
    GetWindowRect(viewer, &rect);
    EXPECT_EQ(rect.right - rect.left, row.expectedWidth);
    EXPECT_EQ(rect.bottom - rect.top, row.expectedHeight);
    EXPECT_TRUE(GetUpdateRect(windows.plugin, nullptr, FALSE));
  }
  DestroyWindow(windows.plugin);
}

TEST_F(ZephVordaInstanceTest, DestroyingTheWindowUndoesTheAttachAndRemovesTheTemporaryFolder) {
  Windows windows;
  const LONG_PTR original = GetWindowLongPtrW(windows.plugin, GWLP_WNDPROC);
  TestInstance instance;
  // The path is taken now because it is needed for the check after the teardown has removed the
  // folder.
  const ZephPluginString folder = instance.GetTemporaryFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_TRUE(ZephPluginIOServices::IsFolder(folder));
  // Makes sure that the folder is not empty; RemoveDirectory alone would refuse to delete it.
  ASSERT_TRUE(zephtest::WriteBytes(std::wstring(folder.GetWideCharPtr()) + L"\\download.bin", "data"));
  Attach(instance, windows.plugin);
  EXPECT_EQ(ZephPluginProperties::Get(windows.plugin, L"ZephPluginInstance"), &instance);
  EXPECT_NE(GetWindowLongPtrW(windows.plugin, GWLP_WNDPROC), original);
  // The display is gone with the window; the instance stays usable.
  SendMessageW(windows.plugin, WM_DESTROY, 0, 0);
  // WM_DESTROY was sent by hand and DestroyWindow not called, so the window still exists and its
  // property and procedure can be read to see that both were undone.
  EXPECT_EQ(ZephPluginProperties::Get(windows.plugin, L"ZephPluginInstance"), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(windows.plugin, GWLP_WNDPROC), original);
  EXPECT_EQ(instance.GetDisplay(), nullptr);
  EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
  // With no display left, the call must answer with an error and not use the one that went with
  // the window.
  EXPECT_EQ(instance.ProcessStartAnimation(L"x"), E_POINTER);
}

TEST_F(ZephVordaInstanceTest, DisplayFollowsTheAnimationCalls) {
  Windows windows;
  TestInstance instance;
  Attach(instance, windows.plugin);
  ZephPluginInfraDisplay* display = instance.GetDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ZephPluginProperties::Get(windows.plugin, L"ZephPluginInfraDisplay"), display);
  EXPECT_EQ(instance.ProcessStartAnimation(L"Downloading ... 50%"), S_OK);
  EXPECT_TRUE(display->IsAnimating());
  EXPECT_EQ(display->GetTickDelay(), 50u);
  EXPECT_EQ(instance.ProcessStopAnimation(L"done"), S_OK);
  EXPECT_FALSE(display->IsAnimating());
  EXPECT_EQ(DisplayText(instance), L"done");
  DestroyWindow(windows.plugin);
  // `display` dangles from here on, since the teardown destroyed the object. Only the window's
  // property may still be looked at.
  EXPECT_EQ(ZephPluginProperties::Get(windows.plugin, L"ZephPluginInfraDisplay"), nullptr);
}

TEST_F(ZephVordaInstanceTest, PaintUsesTheSizeThatWParamPointsTo) {
  if (!vordatest::EnsureUsableStatusFont()) GTEST_SKIP() << "no font for the status bar";
  Windows windows;
  ShowWindow(windows.parent, SW_SHOWNOACTIVATE);
  TestInstance instance;
  Attach(instance, windows.plugin);
  ZephPluginInfraDisplay* display = instance.GetDisplay();
  ASSERT_EQ(instance.ProcessStopAnimation(L"Unexpected Error"), S_OK);
  RECT client{};
  GetClientRect(windows.plugin, &client);
  // Showing left an erase pending, which the instance turns into one more paint.
  ValidateRect(windows.plugin, nullptr);
  struct Row {
    int width, height;
  };
  // The first row gives a size unlike the client area, so centring by the client area would be
  // noticed. The second passes no pointer, and the client size must be used instead.
  for (const Row& row : {Row{1000, 800}, Row{0, 0}}) {
    SCOPED_TRACE(row.width);
    InvalidateRect(windows.plugin, nullptr, FALSE);
    int size[2] = {row.width, row.height};
    // The pointer is good only because SendMessage returns after the paint is done; a posted
    // message could be handled after `size` is gone.
    SendMessageW(windows.plugin, WM_PAINT, row.width ? reinterpret_cast<WPARAM>(size) : 0, 0);
    const int width = row.width ? row.width : client.right;
    const int height = row.height ? row.height : client.bottom;
    int x = 0, y = 0, cw = 0, ch = 0;
    display->GetContentRect(x, y, cw, ch);
    // Guards the two checks below: they would say little about the layout if nothing had been laid
    // out.
    ASSERT_GT(cw, 0);
    EXPECT_EQ(x, (width - cw) / 2);
    EXPECT_EQ(y, (height - ch) / 2);
    // The paint validated the window: the previous procedure was not asked.
    EXPECT_FALSE(GetUpdateRect(windows.plugin, nullptr, FALSE));
  }
  DestroyWindow(windows.plugin);
}

TEST_F(ZephVordaInstanceTest, DestroyingTheWindowWaitsForTheStartUpThreadReadingTheCommandLine) {
  Windows windows;
  auto instance = std::make_unique<TestInstance>();
  instance->commandLine = Viewer() + L" -object %1";
  zephtest::UniqueHandle gate = zephtest::NewManualEvent();
  // The hook waits on a handle that `gate` owns, so the hook must have returned before this scope
  // ends. The teardown below has to see to that.
  instance->commandLineGate = gate.get();
  const ZephPluginString folder = instance->GetTemporaryFolder();
  ASSERT_EQ(instance->SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
  Attach(*instance, windows.plugin);
  // Without this wait the window could be destroyed before the thread reached the hook, and the
  // test would pass without trying the case it is about.
  ASSERT_TRUE(PumpUntil([&] { return instance->inCommandLine.load(); }));
  // The page goes while the start-up thread is in the hook: the channel and
  // the display it goes on to use must outlive it. The hook returns only
  // once the teardown dispatches messages.
  zephtest::PostedTasks tasks;
  // Nothing pumps between here and DestroyWindow, so the task can run only if the teardown
  // dispatches messages while it waits. A plain blocking wait would leave both threads waiting for
  // each other.
  tasks.Post([&] { SetEvent(gate.get()); });
  DestroyWindow(windows.plugin);
  // Already true when DestroyWindow returns, which shows that the teardown waited for the thread
  // and did not leave it running.
  EXPECT_TRUE(instance->commandLineReturned);
  EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
  instance.reset();
  // Gives a late message or a late viewer time to show up; otherwise the two checks for absence
  // could pass too soon.
  zephtest::PumpFor(100);
  // The page went before the viewer could start.
  EXPECT_EQ(windows.Find(windows.parent, L"ProcessHandle"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_report));
}

TEST_F(ZephVordaInstanceTest, CreatingAndDestroyingAtRandomPointsOfStartUpIsSafe) {
  // The viewer starts for real and ends at once, so the watch thread has
  // something to report while the page goes away.
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
  // A fixed seed, and plain remainders in place of a standard distribution, whose results differ
  // between libraries, give the same rounds on every run. The threads' timing still varies, so the
  // trace records each round's choices.
  std::mt19937 random(20261217);
  enum Point { BeforeAttach, RightAfterAttach, AfterSomeMessages, InCommandLine, AfterViewerStart };
  for (int round = 0; round < 16; ++round) {
    const auto point = static_cast<Point>(random() % 5);
    const bool destroyWindowFirst = random() % 2 == 0;
    const DWORD pumpMs = random() % 200;
    SCOPED_TRACE(testing::Message() << "round " << round << " point " << point << " window first "
                                    << destroyWindowFirst << " pump " << pumpMs);
    Windows windows;
    auto instance = std::make_unique<TestInstance>();
    instance->commandLine = Viewer() + L" -object %1";
    // Between 0 and 39 ms, to shift the moment at which the start-up thread leaves the hook
    // relative to the teardown.
    instance->commandLineDelayMs = random() % 40;
    const ZephPluginString folder = instance->GetTemporaryFolder();
    ASSERT_TRUE(ZephPluginIOServices::IsFolder(folder));
    ASSERT_EQ(instance->SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
    ASSERT_EQ(instance->SetProperty(L"Title", L"round", 0), S_OK);
    if (point != BeforeAttach) Attach(*instance, windows.plugin);
    switch (point) {
      case AfterSomeMessages:
        zephtest::PumpFor(pumpMs);
        break;
      case InCommandLine:
        ASSERT_TRUE(PumpUntil([&] { return instance->inCommandLine.load(); }));
        break;
      case AfterViewerStart:
        ASSERT_TRUE(PumpUntil([&] { return windows.Find(windows.parent, L"ProcessHandle") != nullptr; }));
        zephtest::PumpFor(pumpMs);
        break;
      default:
        break;
    }
    // In the other rounds the instance is destroyed while its window lives on, so its destructor
    // must detach from the window by itself.
    if (destroyWindowFirst) DestroyWindow(windows.plugin);
    instance.reset();
    EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
    // Nothing of the instance is left to answer the window's messages.
    if (IsWindow(windows.plugin)) {
      // If the window's procedure still led to the destroyed instance, the WM_PAINT sent next
      // would run into freed memory.
      EXPECT_EQ(ZephPluginProperties::Get(windows.plugin, L"ZephPluginInstance"), nullptr);
      SendMessageW(windows.plugin, WM_PAINT, 0, 0);
    }
    // Lets messages still queued for the windows be dispatched in this round, while the windows
    // exist, and not in the next one.
    zephtest::PumpFor(20);
  }
}

// With no window there is no WM_DESTROY to trigger the cleanup, so removing the folder, with the
// file in it, falls to the destructor.
TEST_F(ZephVordaInstanceTest, AnInstanceThatNeverGotAWindowLeavesNoTemporaryFolder) {
  ZephPluginString folder;
  {
    TestInstance instance;
    folder = instance.GetTemporaryFolder();
    ASSERT_FALSE(folder.IsEmpty());
    ASSERT_TRUE(ZephPluginIOServices::IsFolder(folder));
    ASSERT_TRUE(zephtest::WriteBytes(std::wstring(folder.GetWideCharPtr()) + L"\\partial.bin", "data"));
  }
  EXPECT_FALSE(ZephPluginIOServices::IsFolder(folder));
}

TEST_F(ZephVordaInstanceTest, AWindowAttachedAgainStartsANewViewerSession) {
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
  Windows windows;
  TestInstance instance;
  instance.commandLine = Viewer() + L" -object %1";
  ASSERT_EQ(instance.SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
  Attach(instance, windows.plugin);
  ASSERT_TRUE(WaitForReport(L"args"));
  ZephPluginString firstChannel;
  // The first session's channel id and folder are saved before its window goes, to be compared
  // with those of the second.
  ASSERT_EQ(instance.GetChannelID(firstChannel), S_OK);
  const ZephPluginString firstFolder = instance.GetTemporaryFolder();
  DestroyWindow(windows.plugin);
  EXPECT_EQ(instance.GetDisplay(), nullptr);
  EXPECT_FALSE(ZephPluginIOServices::IsFolder(firstFolder));

  // A new window for the same instance: a new channel, display and folder,
  // and the viewer starts again.
  DeleteFileW(m_report.c_str());
  HWND again = CreateWindowExW(0, L"ZephVordaTestWindow", L"plug-in", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                               windows.parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(again, nullptr);
  // No property is set again: the instance keeps its completed initial set, so attaching a window
  // is enough to start the viewer.
  Attach(instance, again);
  EXPECT_NE(instance.GetDisplay(), nullptr);
  ZephPluginString secondChannel;
  ASSERT_EQ(instance.GetChannelID(secondChannel), S_OK);
  EXPECT_FALSE(secondChannel.Equals(firstChannel));
  EXPECT_TRUE(ZephPluginIOServices::IsFolder(instance.GetTemporaryFolder()));
  std::wstring line;
  ASSERT_TRUE(WaitForReport(L"args", &line));
  EXPECT_NE(line.find(secondChannel.GetWideCharPtr()), std::wstring::npos);
  // One call for each session: the command line is asked for again and not remembered from the
  // first start.
  EXPECT_EQ(instance.commandLineCalls, 2);
  DestroyWindow(again);
}

// A host attaches a window while the last one's teardown joins the threads
// with messages flowing. The attach is refused: a session started under the
// one being joined clears the stop flag of the threads still being joined
// (a thread that loops then never ends), and the teardown goes on to take the
// new session's channel and display with it. Once the teardown has ended,
// the window starts a new session.
TEST_F(ZephVordaInstanceTest, AWindowAttachedWhileTheLastOneGoesIsRefused) {
  Windows windows;
  TestInstance instance;
  instance.commandLine = Viewer() + L" -object %1";
  // The start-up thread stays in the hook until the task inside the teardown
  // lets it go.
  zephtest::UniqueHandle gate = zephtest::NewManualEvent();
  // Held closed until the task below opens it, so the start-up thread is certain to be still
  // unjoined when the second window is attached.
  instance.commandLineGate = gate.get();
  ASSERT_EQ(instance.SetProperty(L"DocumentFile", L"", ZephPluginInstance::PropertyEndOfInitialSet), S_OK);
  Attach(instance, windows.plugin);
  ASSERT_TRUE(PumpUntil([&] { return instance.inCommandLine.load(); }));
  HWND again = CreateWindowExW(0, L"ZephVordaTestWindow", L"plug-in", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                               windows.parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(again, nullptr);
  zephtest::PostedTasks tasks;
  bool attached = false;
  // The order inside the task is the point: the attach comes first, while the thread is still in
  // the hook, and only then is the gate opened so that the teardown can finish.
  tasks.Post([&] {
    Attach(instance, again);
    attached = true;
    SetEvent(gate.get());
  });
  {
    zephtest::HangGuard guard("DestroyWindow with an attach during its teardown");
    DestroyWindow(windows.plugin);
  }
  // The attach ran inside the teardown, the only place that dispatched.
  ASSERT_TRUE(attached);
  EXPECT_TRUE(instance.commandLineReturned);
  // The refused attach left no trace: the instance holds no window or display, and the second
  // window has no property pointing to the instance.
  EXPECT_EQ(instance.ProcessGetWindowHandle(), nullptr);
  EXPECT_EQ(instance.GetDisplay(), nullptr);
  EXPECT_EQ(ZephPluginProperties::Get(again, L"ZephPluginInstance"), nullptr);

  // The same window is accepted now that the teardown is over. The gate is a manual-reset event
  // and stays set, so the new start-up thread passes through the hook without waiting.
  Attach(instance, again);
  EXPECT_EQ(instance.ProcessGetWindowHandle(), again);
  EXPECT_NE(instance.GetDisplay(), nullptr);
  {
    zephtest::HangGuard guard("DestroyWindow");
    DestroyWindow(again);
  }
  EXPECT_EQ(instance.ProcessGetWindowHandle(), nullptr);
}

}  // namespace
