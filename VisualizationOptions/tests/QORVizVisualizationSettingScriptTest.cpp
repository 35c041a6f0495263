// The settings controller as scripts reach it: by member name through the
// script engine's late-bound calls, by its exported tie factory, and by
// position through the interface's operations.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ESWorld.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QORSettingRepository.h"
#include "QORVisOptionsTestFixture.h"
#include "QORVizVisualizationAutoSettingCtrl.h"

namespace {

using nlohmann::json;
using Access = ES::World::Access;

// Each test runs against a fresh script world and a fresh settings object. Members are destroyed
// in reverse order, so the reference in settings_ is dropped before the world that ran the calls
// goes away.
class SettingsScriptTest : public VisOptionsTest {
 protected:
  void SetUp() override {
    VisOptionsTest::SetUp();
    settings_ = NewSettings();
    // A fatal failure in SetUp makes googletest skip the test body, so the bodies can use
    // settings_ without a null check.
    ASSERT_TRUE(settings_);
  }
  // Runs one script access on the component; the code, and the value in *value.
  HRESULT Run(const char* member, Access access, ES::Array* arguments, ES::Handle* value = nullptr) {
    // Invoke is given somewhere to put a result even when the caller passes no handle; that result
    // is dropped on return.
    ES::Handle ignored;
    // The argument array goes in by reference, so what a method writes into its output positions
    // is visible afterwards in the caller's own array.
    return world_.Invoke(settings_.get(), member, access, *arguments, value ? value : &ignored);
  }
  ES::Array* Args() { return ES::Array::NewPtr(&world_); }
  template <class... V>
  ES::Array* Args(V... values) {
    // The fold over the comma operator pushes from left to right, so the array keeps the order in
    // which the arguments are written.
    ES::Array* a = Args();
    (a->Push(Make(values)), ...);
    return a;
  }
  // Lets a ready-made script value through unchanged. An ES::Array* argument picks this overload,
  // since a conversion to a base pointer ranks above one to bool, and so becomes one nested
  // argument.
  ES::Value* Make(ES::Value* v) { return v; }
  // Separate overloads for bool, int, double and text keep the script kind the same as the C++
  // literal: true becomes a Boolean and not the number 1, which the type checks depend on.
  ES::Value* Make(bool b) { return ES::Boolean::NewPtr(&world_, b); }
  ES::Value* Make(int n) { return ES::Number::NewPtr(&world_, n); }
  ES::Value* Make(double d) { return ES::Number::NewPtr(&world_, d); }
  ES::Value* Make(const char* s) { return ES::String::NewPtr(&world_, s); }

  ES::World world_;
  VelmoVisualizationSettingAtt_var settings_;
};

TEST_F(SettingsScriptTest, ScriptsReadAndWritePropertiesByName) {
  ASSERT_TRUE(settings_);
  ASSERT_EQ(Run("HaloMode", Access::Put, Args(true)), S_OK);
  // 0.1 has no exact binary form. The value read back below, 0.10000000149011612, is the nearest
  // single-precision float widened to double, so the setting is held in single precision.
  ASSERT_EQ(Run("AntiAliasingOffset", Access::Put, Args(0.1)), S_OK);
  ASSERT_EQ(Run("FullSceneAntiAliasingMode", Access::Put, Args(4)), S_OK);
  ASSERT_EQ(Run("MaxSelectionMove", Access::Put, Args(-12)), S_OK);
  // The values are read from the saved repository next, so the save has to come before
  // SavedValues.
  ASSERT_EQ(Run("SaveRepository", Access::Call, Args()), S_OK);
  const json saved = SavedValues("VisualizationRepository");
  EXPECT_EQ(saved["HaloMode"], json(true));
  // The stored code differs from the script's value: 4 was put, 5 is saved, and the read below
  // must give 4 again. The mapping therefore has to work in both directions.
  EXPECT_EQ(saved["FullSceneAntiAliasingMode"], json(5));
  EXPECT_EQ(saved["MaxSelectionMove"], json(-12));

  struct Row {
    const char* member;
    std::string text;
  };
  // TransparencyModeEnabled is not written in this test, so its row checks the value a script sees
  // when nothing was set.
  const Row rows[] = {{"HaloMode", "true"},
                      {"halomode", "true"},  // names ignore case, as in scripts
                      {"AntiAliasingOffset", "0.10000000149011612"},
                      {"FullSceneAntiAliasingMode", "4"},
                      {"MaxSelectionMove", "-12"},
                      {"TransparencyModeEnabled", "false"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.member);
    // A new handle for each row keeps a value from an earlier row from satisfying the null check.
    ES::Handle value;
    ASSERT_EQ(Run(row.member, Access::Get, Args(), &value), S_OK);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->ToText(), row.text);
  }
}

TEST_F(SettingsScriptTest, MethodsGiveTheirOutputsBackInTheScriptsVariables) {
  ASSERT_EQ(Run("SetBackgroundRGB", Access::Call, Args(10, 20, 30)), S_OK);
  // The zeros only reserve three positions. The call replaces the elements of this array, which is
  // why the same pointer is inspected afterwards.
  ES::Array* rgb = Args(0, 0, 0);
  ASSERT_EQ(Run("GetBackgroundRGB", Access::Call, rgb), S_OK);
  EXPECT_EQ(rgb->ToText(), "10,20,30");
  // A component out of range is refused and changes nothing.
  EXPECT_EQ(Run("SetBackgroundRGB", Access::Call, Args(256, 0, 0)), E_FAIL);
  ASSERT_EQ(Run("GetBackgroundRGB", Access::Call, rgb), S_OK);
  EXPECT_EQ(rgb->ToText(), "10,20,30");

  // The outputs are of different kinds: two strings and then a flag, although numbers were passed
  // in to hold their places.
  ES::Array* info = Args(0, 0, 0);
  ASSERT_EQ(Run("GetBackgroundRGBInfo", Access::Call, info), S_OK);
  EXPECT_EQ((*info)[0]->GetKind(), ES::Value::Kind::String);
  EXPECT_EQ((*info)[1]->GetKind(), ES::Value::Kind::String);
  EXPECT_EQ((*info)[2]->ToText(), "true");  // written by the script above
  ASSERT_EQ(Run("SetBackgroundRGBLock", Access::Call, Args(true)), S_OK);

  ASSERT_EQ(Run("Name", Access::Put, Args("Viewer settings")), S_OK);
  ES::Handle name;
  ASSERT_EQ(Run("Name", Access::Get, Args(), &name), S_OK);
  EXPECT_EQ(name->ToText(), "Viewer settings");

  // The list of names is itself a script array, passed below as a single argument and not spread
  // into several.
  ES::Array* names = Args();
  names->Push(Make("BackgroundRGB"));
  // The first save puts the colour into the repository, the reset then works on a saved value, and
  // the second save writes the result out. Without that last save the file would still show the
  // state before the reset.
  ASSERT_EQ(Run("SaveRepository", Access::Call, Args()), S_OK);
  ASSERT_EQ(Run("ResetToAdminValuesByName", Access::Call, Args(names)), S_OK);
  ASSERT_EQ(Run("SaveRepository", Access::Call, Args()), S_OK);
  EXPECT_FALSE(SavedValues("VisualizationRepository").contains("BackgroundRGB"));
}

TEST_F(SettingsScriptTest, BadNamesKindsAndArgumentsAreRefused) {
  struct Row {
    const char* member;
    Access access;
    ES::Array* arguments;
    HRESULT expected;
  };
  // The rows separate the stages at which a call can fail: the name is unknown, the name exists
  // but not for this kind of access, the number of arguments is wrong, or an argument has the
  // wrong type. GetItem expects none of these but E_NOTIMPL.
  const Row rows[] = {
      {"NoSuchSetting", Access::Get, Args(), DISP_E_UNKNOWNNAME},
      {"GetBackgroundRGB", Access::Put, Args(1), DISP_E_MEMBERNOTFOUND},
      {"AAOnSSAO", Access::Get, Args(), DISP_E_MEMBERNOTFOUND},  // written only
      {"SetBackgroundRGB", Access::Call, Args(1, 2), DISP_E_BADPARAMCOUNT},
      {"HaloMode", Access::Put, Args("on"), DISP_E_TYPEMISMATCH},
      {"HaloMode", Access::Get, Args(1), DISP_E_BADPARAMCOUNT},
      {"GetItem", Access::Call, Args("x", 0), E_NOTIMPL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.member);
    EXPECT_EQ(Run(row.member, row.access, row.arguments), row.expected);
  }
  // Saving after the refused calls shows that the rejected put of "on" left no HaloMode entry
  // behind.
  ASSERT_EQ(Run("SaveRepository", Access::Call, Args()), S_OK);
  EXPECT_FALSE(SavedValues("VisualizationRepository").contains("HaloMode"));
}

// Every method of every attribute group answers to its script name.
TEST_F(SettingsScriptTest, EveryAttributeGroupIsReachableByName) {
  std::vector<std::string> names;
// These macros turn the attribute list into script names, in the order in which the identifiers
// must rise. QOR_NAMES_Color(BackgroundRGB), for example, adds GetBackgroundRGB, SetBackgroundRGB,
// GetBackgroundRGBInfo and SetBackgroundRGBLock.
#define QOR_NAMES_INFOLOCK(N) names.push_back("Get" #N "Info"), names.push_back("Set" #N "Lock");
#define QOR_NAMES_Bool(N) \
  names.push_back(#N);    \
  QOR_NAMES_INFOLOCK(N)
#define QOR_NAMES_Occlusion(N) QOR_NAMES_Bool(N)
#define QOR_NAMES_Int(N) QOR_NAMES_Bool(N)
#define QOR_NAMES_FsaaCode(N) QOR_NAMES_Bool(N)
#define QOR_NAMES_SliCode(N) QOR_NAMES_Bool(N)
#define QOR_NAMES_Retired(N) QOR_NAMES_Bool(N)
#define QOR_NAMES_Real(N) QOR_NAMES_Bool(N)
#define QOR_NAMES_BoolW(N) QOR_NAMES_Bool(N)
// Colours have no plain property name, only a Get and Set pair, because three components travel as
// arguments.
#define QOR_NAMES_ColorRW(N) names.push_back("Get" #N), names.push_back("Set" #N);
#define QOR_NAMES_Color(N) QOR_NAMES_ColorRW(N) QOR_NAMES_INFOLOCK(N)
// The Enabled property comes before the attribute's own name; swapping the two would break the
// check for rising identifiers.
#define QOR_NAMES_TransparencyCode(N) \
  names.push_back(#N "Enabled");      \
  QOR_NAMES_Bool(N)
#define QOR_NAMES_GraphicsApiCode(N) QOR_NAMES_TransparencyCode(N)
#define QOR_NAMES_BackFaceCode(N) QOR_NAMES_TransparencyCode(N)
// Token pasting picks the helper for the attribute's kind and the three defaults are ignored. A
// new kind in the list without a helper here fails to compile.
#define QOR_NAMES(kind, N, d0, d1, d2) QOR_NAMES_##kind(N)
  QOR_VIS_SETTING_ATTRIBUTES(QOR_NAMES)
  DISPID previous = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // GetIDsOfNames takes writable UTF-16 text. Widening character by character is enough because
    // the names are plain ASCII identifiers.
    std::u16string wide(name.begin(), name.end());
    OLECHAR* list[1] = {wide.data()};
    DISPID id = 0;
    ASSERT_EQ(settings_->GetIDsOfNames(IID_IDispatch, list, 1, 0, &id), S_OK);
    // Identifiers follow the interface's order.
    EXPECT_GT(id, previous);
    // The comparison is strict and starts from 0, so a repeated identifier fails as well as one
    // out of order, and the first must be positive.
    previous = id;
  }
}

using TieFactory = VelmoVisualizationSettingAtt* (*)(QORBaseUnknown*, QORBaseUnknown*);

TEST_F(SettingsScriptTest, ExportedTieFactoryGivesTheComponentsTie) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so the symbols come
  // from the copy the fixture uses. The handle still counts as a reference, which dlclose gives
  // back at the end.
  void* library = dlopen("libQORVisOptions.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto create = reinterpret_cast<TieFactory>(
      dlsym(library, "CreateTIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl"));
  ASSERT_NE(create, nullptr);
  // Without a component there is nothing to bind, and the factory answers null.
  EXPECT_EQ(create(nullptr, nullptr), nullptr);

  // The tie already linked to the component.
  QORBaseUnknown* component = settings_->GetImpl();
  VelmoVisualizationSettingAtt* linked = create(component, component);
  EXPECT_EQ(linked, settings_.get());
  // The factory hands out a counted reference even for an existing tie, so it is released here in
  // addition to the one settings_ holds.
  if (linked) linked->Release();

  // A component not yet asked gets a tie bound to it, the same at every request.
  QORBaseUnknown* fresh = QORCreateExternalObject("QORVizVisualizationSettingCtrl");
  ASSERT_NE(fresh, nullptr);
  VelmoVisualizationSettingAtt* tie = create(nullptr, fresh);
  ASSERT_NE(tie, nullptr);
  // The second request returns the same pointer with its own reference. Both are released below,
  // and then the component's.
  VelmoVisualizationSettingAtt* again = create(fresh, fresh);
  EXPECT_EQ(again, tie);
  EXPECT_EQ(tie->GetImpl(), fresh);
  EXPECT_TRUE(tie->IsEqual(again));
  EXPECT_FALSE(tie->IsEqual(settings_.get()));
  EXPECT_EQ(tie->put_MaxSelectionMove(3), S_OK);
  EXPECT_EQ(tie->SaveRepository(), S_OK);
  EXPECT_EQ(SavedValues("VisualizationRepository")["MaxSelectionMove"], json(3));
  again->Release();
  tie->Release();
  fresh->Release();

  // The tie's meta-class, exported as a static of the tie class.
  using MetaObject = const QORMetaClass* (*)();
  // The symbol is the C++ mangled name of a static member taking no arguments; 65 and 10 are the
  // lengths of the class and function names. Renaming either changes the symbol and the lookup
  // returns null.
  auto meta = reinterpret_cast<MetaObject>(
      dlsym(library, "_ZN65TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl10MetaObjectEv"));
  ASSERT_NE(meta, nullptr);
  // Comparing pointers checks that there is one meta-class object shared with the library, not
  // merely an equal one.
  EXPECT_EQ(settings_->GetMetaObject(), meta());
  EXPECT_TRUE(settings_->IsA("TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl"));
  EXPECT_TRUE(settings_->IsAKindOf("VelmoVisualizationSettingAtt"));
  EXPECT_FALSE(settings_->IsAKindOf("QORIUserSettings"));
  EXPECT_TRUE(meta()->GetIID() == IID_VelmoVisualizationSettingAtt);
  EXPECT_FALSE(settings_->IsNull());
  dlclose(library);
}

TEST_F(SettingsScriptTest, InterfaceIsFoundByName) {
  // The name is registered before the lookup that uses it.
  QORDictionary::RegisterInterface(IID_VelmoVisualizationSettingAtt, "VelmoVisualizationSettingAtt",
                                   "QORSettings");
  void* found = nullptr;
  ASSERT_EQ(settings_->QueryInterfaceByName("VelmoVisualizationSettingAtt", &found), S_OK);
  EXPECT_EQ(found, settings_.get());
  static_cast<VelmoVisualizationSettingAtt*>(found)->Release();
  EXPECT_EQ(settings_->QueryInterfaceByName("NoSuchInterface", &found), E_NOINTERFACE);
  // A failed lookup must clear the output: found still held the earlier, already released pointer
  // before this call.
  EXPECT_EQ(found, nullptr);
}

// The slot of a virtual operation, from its member pointer (the ABI stores
// one more than the slot's byte offset).
template <class F>
std::ptrdiff_t Slot(F f) {
  // Mirrors a member pointer in the Itanium C++ ABI: a code word and a this adjustment. With
  // 8-byte pointers, slot 3 lies at byte 24 and is stored as 25, and (25 - 1) / 8 gives 3.
  struct {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } raw;
  static_assert(sizeof f == sizeof raw);
  std::memcpy(&raw, &f, sizeof raw);
  return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

// Compiled callers reach an operation by its position, so inserting or reordering a virtual
// function breaks them even though the source still compiles. The slots are therefore fixed as
// literal numbers.
TEST(SettingsInterfaceLayout, OperationsSitInTheirSlots) {
  using I = VelmoVisualizationSettingAtt;
  EXPECT_EQ(Slot(&I::QueryInterface), 0);
  EXPECT_EQ(Slot(&I::AddRef), 1);
  EXPECT_EQ(Slot(&I::Release), 2);
  EXPECT_EQ(Slot(&I::GetTypeInfoCount), 3);
  EXPECT_EQ(Slot(&I::GetTypeInfo), 4);
  EXPECT_EQ(Slot(&I::GetIDsOfNames), 5);
  EXPECT_EQ(Slot(&I::Invoke), 6);
  EXPECT_EQ(Slot(&I::QueryInterfaceByName), 7);
  // Slots 8 and 9: the destructor's two entries.
  EXPECT_EQ(Slot(&I::GetMetaObject), 10);
  EXPECT_EQ(Slot(&I::IsA), 11);
  EXPECT_EQ(Slot(&I::IsAKindOf), 12);
  EXPECT_EQ(Slot(&I::GetImpl), 13);
  EXPECT_EQ(Slot(&I::IsNull), 14);
  EXPECT_EQ(Slot(&I::IsEqual), 15);
  EXPECT_EQ(Slot(&I::ChangeComponentState), 16);
  EXPECT_EQ(Slot(&I::get_Application), 17);
  EXPECT_EQ(Slot(&I::get_Parent), 18);
  EXPECT_EQ(Slot(&I::get_Name), 19);
  EXPECT_EQ(Slot(&I::put_Name), 20);
  EXPECT_EQ(Slot(&I::GetItem), 21);
  EXPECT_EQ(Slot(&I::Commit), 22);
  EXPECT_EQ(Slot(&I::Rollback), 23);
  EXPECT_EQ(Slot(&I::ResetToAdminValues), 24);
  EXPECT_EQ(Slot(&I::ResetToAdminValuesByName), 25);
  EXPECT_EQ(Slot(&I::SaveRepository), 26);
  // A plain attribute takes four slots in a row: get, put, info and lock. Starting at 27 they end
  // at 30, which puts the next attribute's first operation at 31.
  EXPECT_EQ(Slot(&I::get_ColorBackgroundMode), 27);
  EXPECT_EQ(Slot(&I::put_ColorBackgroundMode), 28);
  EXPECT_EQ(Slot(&I::GetColorBackgroundModeInfo), 29);
  EXPECT_EQ(Slot(&I::SetColorBackgroundModeLock), 30);
  EXPECT_EQ(Slot(&I::GetBackgroundRGB), 31);
}

TEST(SettingsInterfaceLayout, ControllerOperationsFollowEachOther) {
  using C = QORVizVisualizationAutoSettingCtrl;
  // Only the order is fixed here, not absolute positions, because the controller's base class
  // places its own virtual functions first. Unlike the interface, the controller has SetName
  // between put_Name and GetItem.
  const std::ptrdiff_t slots[] = {Slot(&C::GetTypeInfoCount),
                                  Slot(&C::GetTypeInfo),
                                  Slot(&C::GetIDsOfNames),
                                  Slot(&C::Invoke),
                                  Slot(&C::QueryInterfaceByName),
                                  Slot(&C::GetMetaObject),
                                  Slot(&C::IsA),
                                  Slot(&C::IsAKindOf),
                                  Slot(&C::IsNull),
                                  Slot(&C::IsEqual),
                                  Slot(&C::get_Application),
                                  Slot(&C::get_Parent),
                                  Slot(&C::get_Name),
                                  Slot(&C::put_Name),
                                  Slot(&C::SetName),
                                  Slot(&C::GetItem),
                                  Slot(&C::Commit),
                                  Slot(&C::Rollback),
                                  Slot(&C::ResetToAdminValues),
                                  Slot(&C::ResetToAdminValuesByName),
                                  Slot(&C::SaveRepository)};
  for (size_t i = 1; i < std::size(slots); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i], slots[i - 1] + 1);
  }
  // The unknown's own operations come first; the component-state change is
  // the platform component's own, which the controller keeps.
  EXPECT_EQ(Slot(&C::QueryInterface), 0);
  EXPECT_LT(Slot(&C::Release), slots[0]);
  // An override keeps the slot of the function it overrides, so equal slots mean the controller
  // did not introduce a separate function of that name.
  EXPECT_EQ(Slot(&C::ChangeComponentState), Slot(&QORBaseUnknown::ChangeComponentState));
}

}  // namespace
