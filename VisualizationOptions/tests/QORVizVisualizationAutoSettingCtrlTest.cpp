// The automation controller of the visualization settings, reached as the
// option frames reach it: the component created by name, asked for
// VelmoVisualizationSettingAtt.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QORAutomation.h"
#include "QORFrmLayout.h"
#include "QORSettingRepository.h"
#include "QORViewer.h"
#include "QORViewerCallLog.h"
#include "QORVisOptionsTestFixture.h"
#include "QORVisualizationSettingTable.h"
#include "QORVizVisualizationSettingCtrl.h"

namespace {

using nlohmann::json;

// Exercises the settings controller from the automation side down to the repository file. Values
// go in through put and Set methods, which convert or check them, and are read back through the
// getters, from the repository, or from the JSON that SaveRepository writes. Other tests open a
// viewer and use its draw count to tell whether a name was recorded for replay. Many outputs start
// from an odd value, such as 42 or 5, to show whether a call wrote to them. The failure hooks are
// static, so each test that sets one clears it again.
TEST_F(VisOptionsTest, EachComponentHasItsOwnController) {
  VelmoVisualizationSettingAtt_var a = NewSettings();
  VelmoVisualizationSettingAtt_var b = NewSettings();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  // The controller answers for its component: asking it again gives itself.
  VelmoVisualizationSettingAtt_var again;
  ASSERT_EQ(a->QueryInterface(IID_VelmoVisualizationSettingAtt, again.put_void()), S_OK);
  EXPECT_EQ(again.get(), a.get());
}

TEST_F(VisOptionsTest, BooleansConvertBothWays) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  struct Row {
    VARIANT_BOOL written;
    bool stored;
    VARIANT_BOOL read;
  };
  // Any non-zero argument counts as on, even 2, and reading gives back VARIANT_TRUE rather than
  // the number written.
  const Row rows[] = {{2, true, VARIANT_TRUE},
                      {VARIANT_TRUE, true, VARIANT_TRUE},
                      {0, false, VARIANT_FALSE},
                      {1, true, VARIANT_TRUE}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written);
    ASSERT_EQ(settings->put_HaloMode(row.written), S_OK);
    // 7 is neither of the two Boolean values, so the getter must have written the output.
    VARIANT_BOOL read = 7;
    ASSERT_EQ(settings->get_HaloMode(&read), S_OK);
    EXPECT_EQ(read, row.read);
    ASSERT_EQ(settings->SaveRepository(), S_OK);
    // The file holds a JSON true or false, not a number.
    EXPECT_EQ(SavedValues("VisualizationRepository")["HaloMode"], json(row.stored));
  }
}

TEST_F(VisOptionsTest, RealsAreStoredInSinglePrecision) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_EQ(settings->put_AntiAliasingOffset(0.1), S_OK);
  double read = 0;
  ASSERT_EQ(settings->get_AntiAliasingOffset(&read), S_OK);
  // 0.1 has no exact single precision form; this is the nearest float widened back to double, so
  // the value read differs slightly from the one put.
  EXPECT_EQ(read, 0.10000000149011612);
  ASSERT_EQ(settings->put_MaxSelectionMove(-12), S_OK);
  long integer = 0;
  ASSERT_EQ(settings->get_MaxSelectionMove(&integer), S_OK);
  EXPECT_EQ(integer, -12);
}

// Every put whose stored type is narrower than its argument: integers are
// stored in 32 bits, reals in single precision.
TEST_F(VisOptionsTest, TypedPutsRefuseValuesTheStoredTypeCannotHold) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  using Put = HRESULT (*)(VelmoVisualizationSettingAtt*, double);
  using Get = HRESULT (*)(VelmoVisualizationSettingAtt*, double*);
  // One row per tested attribute. Both kinds pass their values as double, which holds every 32-bit
  // integer exactly; the lambdas convert to and from the attribute's own type. The name doubles as
  // the key looked up in the saved file.
  struct Attribute {
    const char* name;
    bool integer;
    Put put;
    Get get;
  };
  // Each value is passed in the attribute's own automation type.
#define QOR_TEST_Int(N)                                                                                  \
  {#N, true, [](VelmoVisualizationSettingAtt* s, double v) { return s->put_##N(static_cast<long>(v)); }, \
   [](VelmoVisualizationSettingAtt* s, double* v) {                                                      \
     long read = 0;                                                                                      \
     const HRESULT hr = s->get_##N(&read);                                                               \
     *v = static_cast<double>(read);                                                                     \
     return hr;                                                                                          \
   }},
#define QOR_TEST_Real(N)                                                               \
  {#N, false, [](VelmoVisualizationSettingAtt* s, double v) { return s->put_##N(v); }, \
   [](VelmoVisualizationSettingAtt* s, double* v) { return s->get_##N(v); }},
// Applied to each entry of the setting table: the kind is pasted onto the macro name, so an Int
// entry becomes a row through QOR_TEST_Int and the three further arguments are dropped.
#define QOR_TEST_NARROWED(kind, N, d0, d1, d2) QOR_TEST_NARROWED_##kind(N)
#define QOR_TEST_NARROWED_Int(N) QOR_TEST_Int(N)
#define QOR_TEST_NARROWED_Real(N) QOR_TEST_Real(N)
// The kinds from here on expand to nothing and leave no row. Each kind used in the table needs a
// macro here, or the array below does not compile.
#define QOR_TEST_NARROWED_Bool(N)
#define QOR_TEST_NARROWED_BoolW(N)
#define QOR_TEST_NARROWED_Color(N)
#define QOR_TEST_NARROWED_ColorRW(N)
#define QOR_TEST_NARROWED_FsaaCode(N)
#define QOR_TEST_NARROWED_SliCode(N)
#define QOR_TEST_NARROWED_Occlusion(N)
#define QOR_TEST_NARROWED_TransparencyCode(N)
#define QOR_TEST_NARROWED_GraphicsApiCode(N)
#define QOR_TEST_NARROWED_BackFaceCode(N)
#define QOR_TEST_NARROWED_Retired(N)
  // Built from the setting table itself, so an Int or Real attribute added there is tested without
  // a change here.
  const Attribute attributes[] = {QOR_VIS_SETTING_ATTRIBUTES(QOR_TEST_NARROWED)};
  const double inf = std::numeric_limits<double>::infinity();
  // Each lies outside the 32-bit range, the last two by exactly one. 4294967301 is 2 to the power
  // of 32 plus 5, so a put that merely cut off the upper bits would store a plausible 5. The cast
  // in the lambdas needs a 64-bit long to carry these values.
  const std::vector<double> badIntegers = {3000000000.0, 4294967301.0, -3000000000.0, 2147483648.0,
                                           -2147483649.0};
  // The largest float is about 3.4e38, so 1e300 and -1e39 do not fit. The infinities and NaN have
  // a float form but must be refused as well.
  const std::vector<double> badReals = {1e300, -1e39, inf, -inf, std::nan("")};
  size_t integers = 0, reals = 0;
  for (const Attribute& a : attributes) {
    SCOPED_TRACE(a.name);
    (a.integer ? integers : reals)++;
    // Both are exact in their stored type, so they can be compared with equality, and 7 cannot be
    // mistaken for the 5 that a cut-off value would leave.
    const double kept = a.integer ? 7 : 0.5;
    ASSERT_EQ(a.put(settings.get(), kept), S_OK);
    for (const double bad : a.integer ? badIntegers : badReals) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(a.put(settings.get(), bad), E_INVALIDARG);
      double read = 0;
      ASSERT_EQ(a.get(settings.get(), &read), S_OK);
      // A refused put must leave the earlier value in place, not a clamped one.
      EXPECT_EQ(read, kept);
    }
    // The limits themselves are stored exactly.
    for (const double limit : a.integer
                                  ? std::vector<double>{2147483647.0, -2147483648.0}
                                  : std::vector<double>{3.4028234663852886e38, -3.4028234663852886e38}) {
      EXPECT_EQ(a.put(settings.get(), limit), S_OK);
      double read = 0;
      ASSERT_EQ(a.get(settings.get(), &read), S_OK);
      EXPECT_EQ(read, limit);
    }
    // The limits were stored last, so the kept value is put back for the check of the file below.
    ASSERT_EQ(a.put(settings.get(), kept), S_OK);
  }
  // Guards against a table that yields no rows, where the loop above would pass without testing
  // anything.
  EXPECT_GT(integers, 0u);
  EXPECT_GT(reals, 0u);
  // Nothing refused reached the file.
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  const json saved = SavedValues("VisualizationRepository");
  ASSERT_TRUE(saved.is_object());
  for (const Attribute& a : attributes) {
    SCOPED_TRACE(a.name);
    // An attribute without an entry under its own name is passed over here; the fixed check of
    // MaxSelectionMove at the end keeps an empty file from passing.
    if (saved.contains(a.name)) {
      EXPECT_EQ(saved[a.name].get<double>(), a.integer ? 7 : 0.5);
    }
  }
  EXPECT_EQ(saved.value("MaxSelectionMove", json()), json(7));
}

TEST_F(VisOptionsTest, AntiAliasingLevelsMapToInternalLevels) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  // Level 0 stays 0, levels 1 to 4 are stored one higher, and anything else is stored as 0. No
  // level is stored as the internal 1.
  const std::pair<long, int> rows[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {7, 0}, {-1, 0}};
  for (const auto& [automation, internal] : rows) {
    SCOPED_TRACE(automation);
    ASSERT_EQ(settings->put_FullSceneAntiAliasingMode(automation), S_OK);
    ASSERT_EQ(settings->SaveRepository(), S_OK);
    EXPECT_EQ(SavedValues("VisualizationRepository")["FullSceneAntiAliasingMode"], json(internal));
    long read = 99;
    ASSERT_EQ(settings->get_FullSceneAntiAliasingMode(&read), S_OK);
    // 7 and -1 were stored as 0, so they read back as level 0; the value first given is lost.
    EXPECT_EQ(read, automation >= 0 && automation <= 4 ? automation : 0);
  }
}

TEST_F(VisOptionsTest, InternalCodesWithoutCounterpartLeaveTheOutput) {
  // Internal anti-aliasing 1, an out-of-range SLI mode, transparency,
  // graphics API and back-face codes.
  WriteStored("VisualizationRepository", {{"FullSceneAntiAliasingMode", 1},
                                          {"SLIMode", 3},
                                          {"TransparencyMode", 6},
                                          {"GraphicsAPI", 2},
                                          {"BackFaceCullingMode", 4}});
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  // One variable passes through all five getters. It is still 42 at the end only if each of them
  // returned S_OK without writing to it.
  long value = 42;
  EXPECT_EQ(settings->get_FullSceneAntiAliasingMode(&value), S_OK);
  EXPECT_EQ(settings->get_SLIMode(&value), S_OK);
  EXPECT_EQ(settings->get_TransparencyMode(&value), S_OK);
  EXPECT_EQ(settings->get_GraphicsAPI(&value), S_OK);
  EXPECT_EQ(settings->get_BackFaceCullingMode(&value), S_OK);
  EXPECT_EQ(value, 42);
  VARIANT_BOOL enabled = 5;
  // Code 4 belongs to neither the on nor the off side of back-face culling, so this Boolean form
  // leaves its output alone, unlike the two that follow.
  EXPECT_EQ(settings->get_BackFaceCullingModeEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, 5);
  // The Boolean forms of transparency and graphics API take any non-zero code as on.
  EXPECT_EQ(settings->get_TransparencyModeEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  EXPECT_EQ(settings->get_GraphicsAPIEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
}

TEST_F(VisOptionsTest, CodedWritersKeepTheirRangeAndWriteZeroOtherwise) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  using Writer = HRESULT (VelmoVisualizationSettingAtt::*)(long);
  struct Row {
    const char* name;
    Writer write;
    long value;
    int stored;
  };
  // For each attribute a value inside its range is stored as given and one outside becomes 0:
  // SLIMode keeps 2 but turns 3 into 0, TransparencyMode keeps 5 but turns 6 into 0.
  const Row rows[] = {
      {"SLIMode", &VelmoVisualizationSettingAtt::put_SLIMode, 2, 2},
      {"SLIMode", &VelmoVisualizationSettingAtt::put_SLIMode, 3, 0},
      {"TransparencyMode", &VelmoVisualizationSettingAtt::put_TransparencyMode, 5, 5},
      {"TransparencyMode", &VelmoVisualizationSettingAtt::put_TransparencyMode, 6, 0},
      {"GraphicsAPI", &VelmoVisualizationSettingAtt::put_GraphicsAPI, 1, 1},
      {"GraphicsAPI", &VelmoVisualizationSettingAtt::put_GraphicsAPI, -1, 0},
      {"BackFaceCullingMode", &VelmoVisualizationSettingAtt::put_BackFaceCullingMode, 3, 3},
      {"BackFaceCullingMode", &VelmoVisualizationSettingAtt::put_BackFaceCullingMode, 0, 0},
      {"BackFaceCullingMode", &VelmoVisualizationSettingAtt::put_BackFaceCullingMode, 9, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.value));
    // Start from a code that none of the rows writes.
    QORSettingRepository* repository =
        QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
    const int32_t marker = 1;
    ASSERT_EQ(repository->WriteSetting(row.name, &marker), S_OK);
    // An out-of-range code is not reported: the writer returns S_OK and stores 0 in its place.
    ASSERT_EQ((settings.get()->*row.write)(row.value), S_OK);
    ASSERT_EQ(settings->SaveRepository(), S_OK);
    EXPECT_EQ(SavedValues("VisualizationRepository")[row.name], json(row.stored));
  }
}

TEST_F(VisOptionsTest, BackFaceCullingSwitchStaysInsideItsPair) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORSettingRepository* repository =
      QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
  ASSERT_NE(repository, nullptr);
  struct Row {
    int current;
    VARIANT_BOOL argument;
    int written;
  };
  // The codes form two pairs, and the switch moves only within the current one: on is 1 and off is
  // 0 in the first, on is 2 and off is 3 in the second. So 3 switched on gives 2, and 2 switched
  // off gives 3. A code outside both pairs, such as 7, is written back unchanged. Only
  // VARIANT_TRUE, which is -1, means on; an argument of 1 counts as off, unlike for HaloMode.
  const Row rows[] = {{0, VARIANT_TRUE, 1}, {1, 0, 0},  {1, 1, 0}, {2, VARIANT_TRUE, 2}, {2, 0, 3},
                      {3, -1, 2},           {7, -1, 7}, {0, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.current) + " " + std::to_string(row.argument));
    const int32_t current = row.current;
    ASSERT_EQ(repository->WriteSetting("BackFaceCullingMode", &current), S_OK);
    ASSERT_EQ(settings->put_BackFaceCullingModeEnabled(row.argument), S_OK);
    int32_t written = -100;
    // A successful read of one value returns 1, where a write returns S_OK.
    ASSERT_EQ(repository->ReadSetting("BackFaceCullingMode", &written), 1);
    EXPECT_EQ(written, row.written);
  }
  // The Boolean form records nothing: saving pushes no culling to the viewers.
  QORViewer* viewer = new QORViewer();
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  // A viewer counts as open from its construction, so a recorded culling name would have drawn it.
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  viewer->Release();
}

TEST_F(VisOptionsTest, BackFaceCullingSwitchWritesZeroWhenTheCodeCannotBeRead) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORSettingRepository* repository =
      QORSettingRepository::GetRepository("VisualizationRepository", 0, 1, nullptr);
  const int32_t current = 2;
  ASSERT_EQ(repository->WriteSetting("BackFaceCullingMode", &current), S_OK);
  // Reading and writing fail alike through the failing setting; the write's
  // code comes back.
  QORVizVisualizationSettingCtrl::FailSettingForTest("BackFaceCullingMode", true);
  EXPECT_EQ(settings->put_BackFaceCullingModeEnabled(VARIANT_TRUE), E_FAIL);
  QORVizVisualizationSettingCtrl::FailSettingForTest("BackFaceCullingMode", false);
  int32_t stored = -1;
  ASSERT_EQ(repository->ReadSetting("BackFaceCullingMode", &stored), 1);
  // The failed call left the 2 written before it.
  EXPECT_EQ(stored, 2);
}

TEST_F(VisOptionsTest, ColourComponentsMustLieInByteRange) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_EQ(settings->SetBackgroundRGB(255, 255, 255), S_OK);
  // One bad component refuses the whole colour: the two zeros before the 256 are not stored
  // either, as the white read back below shows. The code is E_FAIL, while the integer and real
  // puts answer E_INVALIDARG.
  EXPECT_EQ(settings->SetBackgroundRGB(0, 0, 256), E_FAIL);
  EXPECT_EQ(settings->SetBackgroundRGB(-1, 0, 0), E_FAIL);
  EXPECT_EQ(settings->SetSelectedElementRGB(0, 300, 0), E_FAIL);
  long r = 0, g = 0, b = 0;
  ASSERT_EQ(settings->GetBackgroundRGB(&r, &g, &b), S_OK);
  EXPECT_EQ(std::vector<long>({r, g, b}), std::vector<long>({255, 255, 255}));
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(SavedValues("VisualizationRepository")["BackgroundRGB"], json({255, 255, 255}));
}

TEST_F(VisOptionsTest, RefusedColoursAreNotReplayed) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORViewer* viewer = new QORViewer();
  // The range check comes before the name is recorded, so a refused colour leaves nothing for the
  // save to replay. A write that fails further down does record its name, as the gravity test
  // below shows.
  EXPECT_EQ(settings->SetSelectedEdgeRGB(256, 0, 0), E_FAIL);
  EXPECT_EQ(settings->SetHandlesRGB(0, -1, 0), E_FAIL);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  float red, green, blue;
  // The colour group would have filled entry 251 in any case, with defaults if need be; finding no
  // entry shows that it did not run.
  EXPECT_FALSE(viewer->GetQORColormap()->GetColor(251, red, green, blue));
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  viewer->Release();
}

TEST_F(VisOptionsTest, InformationAndLockTexts) {
  // The administrator gives a value to Gravity and a lock to GravityAxis, so each can be told
  // apart in the texts below.
  json admin = {{"values", {{"Gravity", true}}}, {"locks", {{"GravityAxis", true}}}};
  qortest::TempFolder adminFolder("qorvisadmin");
  {
    // The stream closes at the end of its block, so the file is complete before the reload reads
    // it.
    std::ofstream out(adminFolder.path() / "VisualizationRepository.QORSetting");
    out << admin.dump();
  }
  ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", adminFolder.str().c_str()), S_OK);
  // The administrator path is set first, since the repositories have to be read again to take it
  // in.
  ASSERT_EQ(QORSettingRepository::ReloadAllForTest(), S_OK);
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_EQ(settings->put_HaloMode(VARIANT_TRUE), S_OK);
  // Any non-zero argument locks, not only VARIANT_TRUE.
  ASSERT_EQ(settings->SetHaloModeLock(2), S_OK);

  using Info = HRESULT (VelmoVisualizationSettingAtt::*)(BSTR*, BSTR*, VARIANT_BOOL*);
  struct Row {
    const char* name;
    Info info;
    const char* level;
    const char* lock;
    VARIANT_BOOL modified;
  };
  // Level and lock are reported independently: GravityAxis is locked while its value is still the
  // default. Only a value set by the user counts as modified; the administrator's value for
  // Gravity does not. A retired setting answers with the plain default texts.
  const Row rows[] = {
      {"HaloMode", &VelmoVisualizationSettingAtt::GetHaloModeInfo, "Set by user", "Locked", VARIANT_TRUE},
      {"Gravity", &VelmoVisualizationSettingAtt::GetGravityInfo, "Set by administrator", "Unlocked",
       VARIANT_FALSE},
      {"GravityAxis", &VelmoVisualizationSettingAtt::GetGravityAxisInfo, "Default value", "Locked",
       VARIANT_FALSE},
      {"RetiredSetting3", &VelmoVisualizationSettingAtt::GetRetiredSetting3Info, "Default value", "Unlocked",
       VARIANT_FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QORBSTR level, lock;
    VARIANT_BOOL modified = 3;
    ASSERT_EQ((settings.get()->*row.info)(level.put(), lock.put(), &modified), S_OK);
    EXPECT_EQ(level.str().str(), row.level);
    EXPECT_EQ(lock.str().str(), row.lock);
    EXPECT_EQ(modified, row.modified);
  }
  // The administrator's lock refuses the user's value and keeps the stored one.
  EXPECT_EQ(settings->put_GravityAxis(2), E_FAIL);
  long axis = -1;
  ASSERT_EQ(settings->get_GravityAxis(&axis), S_OK);
  EXPECT_EQ(axis, 0);
}

TEST_F(VisOptionsTest, NoInternalInterfaceMeansNothingWrittenOrRecorded) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORViewer* viewer = new QORNavigation3DViewer();
  // From here the controller cannot get its internal interface. Each kind of accessor has to stop
  // there with E_NOINTERFACE, before it writes an output or records a name.
  QORVizVisualizationSettingCtrl::FailInternalQueryForTest(true);
  VARIANT_BOOL flag = 5;
  // Three different values, so an output written by mistake or swapped with another would show.
  long value = 42, g = 43, b = 44;
  double real = 4.5;
  BSTR level = nullptr, lock = nullptr;
  EXPECT_EQ(settings->get_DisplayCurrentScale(&flag), E_NOINTERFACE);
  EXPECT_EQ(settings->put_DisplayCurrentScale(0), E_NOINTERFACE);
  EXPECT_EQ(settings->get_FullSceneAntiAliasingMode(&value), E_NOINTERFACE);
  EXPECT_EQ(settings->put_FullSceneAntiAliasingMode(2), E_NOINTERFACE);
  EXPECT_EQ(settings->get_StaticLOD(&real), E_NOINTERFACE);
  EXPECT_EQ(settings->GetBackgroundRGB(&value, &g, &b), E_NOINTERFACE);
  EXPECT_EQ(settings->SetBackgroundRGB(1, 2, 3), E_NOINTERFACE);
  EXPECT_EQ(settings->GetHaloModeInfo(&level, &lock, &flag), E_NOINTERFACE);
  EXPECT_EQ(settings->SetHaloModeLock(VARIANT_TRUE), E_NOINTERFACE);
  EXPECT_EQ(settings->put_TransparencyModeEnabled(VARIANT_TRUE), E_NOINTERFACE);
  EXPECT_EQ(flag, 5);
  EXPECT_EQ(std::vector<long>({value, g, b}), std::vector<long>({42, 43, 44}));
  EXPECT_EQ(real, 4.5);
  // The texts were never allocated, so there is nothing to free.
  EXPECT_EQ(level, nullptr);
  EXPECT_EQ(lock, nullptr);
  QORVizVisualizationSettingCtrl::FailInternalQueryForTest(false);
  // Nothing was recorded, so nothing reaches the viewer.
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  // The navigation viewer is of a kind that the scale display, anti-aliasing and colour groups all
  // draw, so a zero count covers the puts made above.
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  viewer->Release();
}

TEST_F(VisOptionsTest, FailedInternalCallsStillRecordTheirName) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORViewer* viewer = new QOR3DViewer();
  QORVizVisualizationSettingCtrl::FailSettingForTest("Gravity", true);
  VARIANT_BOOL gravity = 5;
  EXPECT_EQ(settings->get_Gravity(&gravity), E_FAIL);
  EXPECT_EQ(gravity, 5);
  // The name is recorded even though the write fails, so the save below still runs the gravity
  // group, with whatever value the repository holds.
  EXPECT_EQ(settings->put_Gravity(VARIANT_TRUE), E_FAIL);
  // The hook is cleared before saving, because the group reads the setting again during the
  // replay.
  QORVizVisualizationSettingCtrl::FailSettingForTest(nullptr, false);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(viewer->GetDrawCount(), 1);  // the gravity group ran
  viewer->Release();
}

TEST_F(VisOptionsTest, SaveReplaysEachGroupOnceAndForgetsTheNames) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORViewer* viewer = new QORNavigation3DViewer();
  QORViewerCallLog::Enable(true);
  // Three puts of one name, off, on and off again, must lead to a single run of its group.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(settings->put_AntiAliasingMode(i % 2 ? VARIANT_TRUE : 0), S_OK);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(QORViewerCallLog::Entries(),
            std::vector<std::string>({"SetCurrentScaleDisplay", "Draw QORNavigation3DViewer"}));
  QORViewerCallLog::Clear();
  // Nothing was put since the last save, so this one has no names to replay.
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_TRUE(QORViewerCallLog::Entries().empty());
  viewer->Release();
}

TEST_F(VisOptionsTest, FailedSaveKeepsTheNamesForTheNextSave) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORViewer* viewer = new QOR3DViewer();
  ASSERT_EQ(settings->put_GravityAxis(2), S_OK);
  QORSettingRepository::SetSaveFailureForTest(true);
  EXPECT_EQ(settings->SaveRepository(), E_FAIL);
  // The replay follows a successful save only: viewers are not shown values that did not reach the
  // disk.
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  EXPECT_EQ(SavedValues("VisualizationRepository"), nullptr);
  QORSettingRepository::SetSaveFailureForTest(false);
  // No put happens between the two saves, so the draw below can only come from the name kept by
  // the failed one.
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  EXPECT_EQ(SavedValues("VisualizationRepository")["GravityAxis"], json(2));
  viewer->Release();
}

TEST_F(VisOptionsTest, RollbackKeepsTheNamesButReplaysTheRepositoryValue) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QOR3DViewer* viewer = new QOR3DViewer();
  ASSERT_EQ(settings->put_GravityAxis(1), S_OK);
  // The rollback takes back the value but not the record that it was put, so the next save still
  // runs the gravity group and draws once.
  ASSERT_EQ(settings->Rollback(), S_OK);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(viewer->GetDrawCount(), 1);
  // The rolled-back axis 0 is what reaches the viewer.
  EXPECT_EQ(viewer->GetGroundFirst(), (QORMathDirectionf{0, 0, 1}));
  viewer->Release();
}

TEST_F(VisOptionsTest, NamesAreNotSharedBetweenComponents) {
  VelmoVisualizationSettingAtt_var writer = NewSettings();
  VelmoVisualizationSettingAtt_var saver = NewSettings();
  QORViewer* viewer = new QOR3DViewer();
  ASSERT_EQ(writer->put_Gravity(VARIANT_TRUE), S_OK);
  // Both components work on the same repository, so this saves the other one's value to disk. The
  // recorded names belong to the component that took the put, so nothing is replayed here.
  ASSERT_EQ(saver->SaveRepository(), S_OK);
  EXPECT_EQ(viewer->GetDrawCount(), 0);
  EXPECT_EQ(SavedValues("VisualizationRepository")["Gravity"], json(true));
  viewer->Release();
}

TEST_F(VisOptionsTest, ResetToAdminValuesByNameDropsOnlyTheNamedValues) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_EQ(settings->put_FlySpeed(9), S_OK);
  ASSERT_EQ(settings->put_FlySensitivity(8), S_OK);
  QORBSTR name(QORConvertToBSTR("FlySpeed"));
  const BSTR names[] = {name.get()};
  // A one-element array that only points at names, which in turn borrows the string from name;
  // both have to live until the call returns.
  const SAFEARRAY array{1, names};
  ASSERT_EQ(settings->ResetToAdminValuesByName(&array), S_OK);
  EXPECT_EQ(settings->ResetToAdminValuesByName(nullptr), E_POINTER);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  const json saved = SavedValues("VisualizationRepository");
  // The named value is gone from the file altogether, not stored as its default, while the one not
  // named keeps its 8.
  EXPECT_FALSE(saved.contains("FlySpeed"));
  EXPECT_EQ(saved["FlySensitivity"], json(8));
}

TEST_F(VisOptionsTest, RetiredAndOcclusionAccessorsTouchNothing) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  long retired = 77;
  // A retired getter reports success but leaves the output as it was, so a caller has to
  // initialise its variable.
  EXPECT_EQ(settings->get_RetiredSetting1(&retired), S_OK);
  EXPECT_EQ(retired, 77);
  EXPECT_EQ(settings->put_RetiredSetting5(3), S_OK);
  // Starts as on, so the off read below must have been written by the getter, whatever was put
  // before.
  VARIANT_BOOL occlusion = VARIANT_TRUE;
  EXPECT_EQ(settings->put_OcclusionCullingMode(VARIANT_TRUE), S_OK);
  EXPECT_EQ(settings->get_OcclusionCullingMode(&occlusion), S_OK);
  EXPECT_EQ(occlusion, VARIANT_FALSE);
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  const json saved = SavedValues("VisualizationRepository");
  // The file is written with a values object, but an empty one: neither put stored anything in the
  // repository.
  EXPECT_TRUE(saved.is_object() && saved.empty()) << saved.dump();
}

TEST_F(VisOptionsTest, NullOutputsAreRefused) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  long g = 0, b = 0;
  EXPECT_EQ(settings->get_Gravity(nullptr), E_POINTER);
  EXPECT_EQ(settings->get_FullSceneAntiAliasingMode(nullptr), E_POINTER);
  // One null among the three outputs is enough to refuse the call.
  EXPECT_EQ(settings->GetBackgroundRGB(nullptr, &g, &b), E_POINTER);
  EXPECT_EQ(settings->GetGravityInfo(nullptr, nullptr, nullptr), E_POINTER);
}

}  // namespace
