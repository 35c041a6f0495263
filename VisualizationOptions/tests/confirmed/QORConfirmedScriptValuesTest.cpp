// The settings as a script host reaches them: the dispatch part found from
// the component, the exported tie factory, values given by the script engine
// (stored as given or refused), and the script module "QORVisOptions".
#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ESWorld.h"
#include "QORConfirmedSettingsFixture.h"
#include "QORVisualizationSettingAccessors.h"
#include "QORVisualizationSettingWriters.h"

namespace {

using nlohmann::json;

// Reaches the visualization settings the way scripts do and checks the outcome through the C++
// accessors, the saved JSON and the number of values a world holds. Dispatch fetches the IDispatch
// part of a component, and ScriptCall builds its arguments in world_ and invokes a member on that
// part by name. The module tests further down load QORVisOptions into world_ and call its
// functions there, with arguments made in world_ or in another world. Which world owns a value
// decides how long it can live, so some tests let one world end and then read what is left.
class ConfirmedScriptTest : public ConfirmedSettingsTest {
 protected:
  // The returned pointer carries a reference that the caller has to release. A failed query is
  // recorded without stopping the test and yields null, which callers check before use.
  template <class Object>
  static IDispatch* Dispatch(Object* object) {
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    return dispatch;
  }

  // A script's call of member with the given numbers.
  HRESULT ScriptCall(IDispatch* object, const char* member, ES::World::Access access,
                     std::initializer_list<double> numbers) {
    ES::Array* arguments = ES::Array::NewPtr(&world_);
    for (double n : numbers) arguments->Push(ES::Number::NewPtr(&world_, n));
    ES::Handle ignored;
    return world_.Invoke(object, member, access, *arguments, &ignored);
  }

  ES::World world_;
};

TEST_F(ConfirmedScriptTest, TheComponentAndItsInterfaceAnswerTheDispatchPart) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_TRUE(settings);
  for (const bool fromComponent : {true, false}) {
    SCOPED_TRACE(fromComponent ? "component" : "interface");
    IDispatch* dispatch = fromComponent ? Dispatch(settings->GetImpl()) : Dispatch(settings.get());
    ASSERT_NE(dispatch, nullptr);
    // Both routes must lead to the same IDispatch part. The cast to IDispatch* comes before the
    // one to void*, because an interface's address can differ from that of the object it is part
    // of.
    EXPECT_EQ(static_cast<void*>(dispatch), static_cast<void*>(static_cast<IDispatch*>(settings.get())));
    EXPECT_EQ(ScriptCall(dispatch, "SetBackgroundRGB", ES::World::Access::Call, {9, 8, 7}), S_OK);
    dispatch->Release();
  }
  unsigned int r = 0, g = 0, b = 0;
  QORGetBackgroundRGB(r, g, b);
  EXPECT_EQ((json{r, g, b}), json({9, 8, 7}));
}

TEST_F(ConfirmedScriptTest, TheExportedTieFactoryBindsATieToTheComponent) {
  // RTLD_NOLOAD gives a handle only when the library is already in the process, so the test uses
  // the loaded copy and does not bring in one of its own.
  void* library = dlopen("libQORVisOptions.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  using Factory = VelmoVisualizationSettingAtt* (*)(QORBaseUnknown*, QORBaseUnknown*);
  auto create = reinterpret_cast<Factory>(
      dlsym(library, "CreateTIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl"));
  // Gives back just the reference taken by dlopen above. The library was loaded before that, so
  // the function address in create stays usable.
  dlclose(library);
  ASSERT_NE(create, nullptr);
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  QORBaseUnknown* component = settings->GetImpl();
  QORBaseUnknown_var plain;
  // attach takes over the reference that new gives, without adding one; the count at the end
  // relies on it.
  plain.attach(new QORBaseUnknown());
  EXPECT_EQ(create(nullptr, nullptr), nullptr);

  // An object with its tie gives that tie.
  VelmoVisualizationSettingAtt* own = create(component, component);
  EXPECT_EQ(own, settings.get());
  if (own) own->Release();

  // An object without one gets a new tie working on the component.
  VelmoVisualizationSettingAtt* bound = create(plain.get(), component);
  ASSERT_NE(bound, nullptr);
  EXPECT_NE(bound, settings.get());
  EXPECT_EQ(bound->put_BorderEdgesThickness(5), S_OK);
  EXPECT_EQ(QORGetBorderEdgesThickness(), 5);
  IDispatch* dispatch = Dispatch(bound);
  ASSERT_NE(dispatch, nullptr);
  EXPECT_EQ(ScriptCall(dispatch, "BorderEdgesThickness", ES::World::Access::Put, {6}), S_OK);
  EXPECT_EQ(QORGetBorderEdgesThickness(), 6);
  // Has to come before the release of bound, or the count checked there would not reach 0.
  dispatch->Release();
  EXPECT_EQ(bound->Release(), 0u);

  // A component that is no settings component: the tie makes a controller,
  // which finds no settings behind it.
  VelmoVisualizationSettingAtt* unbacked = create(plain.get(), plain.get());
  ASSERT_NE(unbacked, nullptr);
  // The failure shows up at the first call, not at creation, and the thickness keeps the 6 set
  // before.
  EXPECT_EQ(unbacked->put_BorderEdgesThickness(9), E_NOINTERFACE);
  EXPECT_EQ(QORGetBorderEdgesThickness(), 6);
  EXPECT_EQ(unbacked->Release(), 0u);
  // The plain object was kept alive by the ties and is released with them.
  EXPECT_EQ(plain->AddRef(), 2u);
  // Undoes the AddRef above, which returned the new count: the 1 held by plain plus its own gives
  // 2. A reference left behind by a tie would have made it larger.
  plain->Release();
}

// A script number is a double, while these settings take 32-bit integers or floats. Numbers beyond
// the target's range give an overflow and NaN a type mismatch, instead of being wrapped or forced
// into range.
TEST_F(ConfirmedScriptTest, NumbersAreStoredAsGivenOrRefused) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  IDispatch* dispatch = Dispatch(settings.get());
  ASSERT_NE(dispatch, nullptr);
  ASSERT_EQ(settings->put_BorderEdgesThickness(3), S_OK);
  ASSERT_EQ(settings->put_AntiAliasingOffset(0.5), S_OK);
  ASSERT_EQ(settings->SetBackgroundRGB(1, 2, 3), S_OK);
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* member;
    ES::World::Access access;
    std::initializer_list<double> numbers;
    HRESULT expected;
  };
  using A = ES::World::Access;
  // 4294967301 is 2^32 + 5 and would become 5 if cut to 32 bits; 2147483648 is one more than the
  // largest int32. 1e300 and -1e39 fit a double but lie outside the float range of about 3.4e38.
  const Row rows[] = {
      {"BorderEdgesThickness", A::Put, {3e9}, DISP_E_OVERFLOW},
      {"BorderEdgesThickness", A::Put, {4294967301.0}, DISP_E_OVERFLOW},
      {"BorderEdgesThickness", A::Put, {-3e9}, DISP_E_OVERFLOW},
      {"BorderEdgesThickness", A::Put, {2147483648.0}, DISP_E_OVERFLOW},
      {"BorderEdgesThickness", A::Put, {inf}, DISP_E_OVERFLOW},
      {"BorderEdgesThickness", A::Put, {std::nan("")}, DISP_E_TYPEMISMATCH},
      {"SetBackgroundRGB", A::Call, {4294967297.0, 0, 0}, DISP_E_OVERFLOW},
      {"AntiAliasingOffset", A::Put, {1e300}, DISP_E_OVERFLOW},
      {"AntiAliasingOffset", A::Put, {-1e39}, DISP_E_OVERFLOW},
      {"AntiAliasingOffset", A::Put, {inf}, DISP_E_OVERFLOW},
      {"AntiAliasingOffset", A::Put, {-inf}, DISP_E_OVERFLOW},
      {"AntiAliasingOffset", A::Put, {std::nan("")}, DISP_E_TYPEMISMATCH},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.member) + " " + std::to_string(*row.numbers.begin()));
    EXPECT_EQ(ScriptCall(dispatch, row.member, row.access, row.numbers), row.expected);
  }
  // Nothing of it was stored, in memory or on disk.
  ASSERT_EQ(ScriptCall(dispatch, "SaveRepository", A::Call, {}), S_OK);
  const json saved = SavedValues("VisualizationRepository");
  EXPECT_EQ(saved.value("BorderEdgesThickness", json()), json(3));
  EXPECT_EQ(saved.value("AntiAliasingOffset", json()), json(0.5));
  EXPECT_EQ(saved.value("BackgroundRGB", json()), json({1, 2, 3}));

  // The limits themselves are stored exactly.
  EXPECT_EQ(ScriptCall(dispatch, "BorderEdgesThickness", A::Put, {-2147483648.0}), S_OK);
  EXPECT_EQ(QORGetBorderEdgesThickness(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ScriptCall(dispatch, "AntiAliasingOffset", A::Put, {3.4e38}), S_OK);
  EXPECT_FLOAT_EQ(QORGetAntiAliasingOffset(), 3.4e38f);
  dispatch->Release();
}

TEST_F(ConfirmedScriptTest, AnOutputOfAnotherTypeIsRefused) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  ASSERT_EQ(settings->SetBackgroundRGB(4, 5, 6), S_OK);
  IDispatch* dispatch = Dispatch(settings.get());
  ASSERT_NE(dispatch, nullptr);
  // Looks up the number that Invoke needs for a member name. GetIDsOfNames takes writable UTF-16
  // pointers, so wide has to stay alive and unchanged during the call.
  auto id = [&](const char* name) {
    std::u16string wide = QORUnicodeString(name).ToUTF16();
    OLECHAR* names[1] = {wide.data()};
    DISPID found = -1;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_IDispatch, names, 1, 0, &found), S_OK);
    return found;
  };
  struct Row {
    const char* member;
    VARTYPE types[3];  // of the outputs, first to last
    HRESULT expected;
    // Index into rgvarg, where the last argument comes first: a wrong first output of three gives
    // 2, the middle one 1, the last one 0.
    UINT argError;
  };
  const Row rows[] = {
      {"GetBackgroundRGBInfo", {VT_I4, VT_BSTR, VT_BOOL}, DISP_E_TYPEMISMATCH, 2},
      {"GetBackgroundRGBInfo", {VT_BSTR, VT_BSTR, VT_I4}, DISP_E_TYPEMISMATCH, 0},
      {"GetBackgroundRGBInfo", {VT_BSTR, VT_BSTR, VT_BOOL}, S_OK, 0},
      {"GetBackgroundRGB", {VT_I4, VT_BSTR, VT_I4}, DISP_E_TYPEMISMATCH, 1},
      {"GetBackgroundRGB", {VT_I4, VT_I4, VT_I4}, S_OK, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.member);
    long numbers[3] = {-1, -1, -1};
    BSTR strings[3] = {nullptr, nullptr, nullptr};
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a write of either value is noticed.
    VARIANT_BOOL flags[3] = {7, 7, 7};
    VARIANT args[3];
    for (int i = 0; i < 3; ++i) {
      VARIANT& a = args[2 - i];  // last argument first
      a.vt = VT_BYREF | row.types[i];
      if (row.types[i] == VT_I4) a.plVal = &numbers[i];
      if (row.types[i] == VT_BSTR) a.pbstrVal = &strings[i];
      if (row.types[i] == VT_BOOL) a.pboolVal = &flags[i];
    }
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 3;
    // No argument has index 99, so a failing call must set this itself for the check below to
    // pass.
    UINT argError = 99;
    VARIANT result;
    EXPECT_EQ(dispatch->Invoke(id(row.member), IID_IDispatch, 0, DISPATCH_METHOD, &params, &result, nullptr,
                               &argError),
              row.expected);
    if (FAILED(row.expected)) {
      EXPECT_EQ(argError, row.argError);
      // Nothing was written into any output.
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(numbers[i], -1);
        EXPECT_EQ(strings[i], nullptr);
        EXPECT_EQ(flags[i], 7);
      }
    } else if (row.types[0] == VT_I4) {
      EXPECT_EQ((json{numbers[0], numbers[1], numbers[2]}), json({4, 5, 6}));
    } else {
      EXPECT_NE(strings[0], nullptr);
      EXPECT_NE(flags[2], 7);
    }
    for (BSTR s : strings) SysFreeString(s);
    VariantClear(&result);
  }
  dispatch->Release();
}

// The calling world ends before the arguments are looked at again, so an output made in that world
// would be gone. Outputs therefore have to be made in the arguments' world, which the value count
// and the texts confirm.
TEST_F(ConfirmedScriptTest, OutputsBelongToTheWorldOfTheArguments) {
  VelmoVisualizationSettingAtt_var settings = NewSettings();
  IDispatch* dispatch = Dispatch(settings.get());
  ASSERT_NE(dispatch, nullptr);
  ASSERT_EQ(settings->SetBackgroundRGB(10, 20, 30), S_OK);
  ES::Array* names = ES::Array::NewPtr(&world_);
  names->Push(ES::String::NewPtr(&world_, "BackgroundRGB"));
  struct Row {
    const char* member;
    ES::Array* arguments;
    size_t outputs;    // how many arguments the method writes
    std::string text;  // of the arguments after the call
  };
  auto numbers = [this](std::initializer_list<double> list) {
    ES::Array* a = ES::Array::NewPtr(&world_);
    for (double n : list) a->Push(ES::Number::NewPtr(&world_, n));
    return a;
  };
  ES::Array* byName = ES::Array::NewPtr(&world_);
  byName->Push(names);
  // Order matters: GetBackgroundRGB reads the 10,20,30 set above before the second row changes the
  // colour. byName, which is [["BackgroundRGB"]], is passed twice to show that a call leaves it
  // fit for use again.
  const Row rows[] = {{"GetBackgroundRGB", numbers({0, 0, 0}), 3, "10,20,30"},
                      {"SetBackgroundRGB", numbers({1, 2, 3}), 0, "1,2,3"},
                      {"GetBackgroundRGBInfo", numbers({0, 0, 0}), 3, ""},
                      {"ResetToAdminValuesByName", byName, 0, "BackgroundRGB"},
                      {"ResetToAdminValuesByName", byName, 0, "BackgroundRGB"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.member);
    // Keeps the pointers, since an output shows as a new value object in its place, even if its
    // text were equal.
    std::vector<ES::Value*> given;
    for (int i = 0; i < row.arguments->GetLength(); ++i) given.push_back((*row.arguments)[i]);
    const size_t valuesBefore = world_.GetValueCountForTest();
    {
      // The script that calls runs in a world that ends before the
      // arguments' own.
      auto caller = std::make_unique<ES::World>();
      // Declared after caller, so the handle lets go of its result before that world ends.
      ES::Handle ignored;
      ASSERT_EQ(caller->Invoke(dispatch, row.member, ES::World::Access::Call, *row.arguments, &ignored),
                S_OK);
    }
    // A replaced argument still counts, so three outputs raise the count by three, and
    // SetBackgroundRGB, with none, leaves it unchanged.
    EXPECT_EQ(world_.GetValueCountForTest(), valuesBefore + row.outputs);
    size_t replaced = 0;
    for (int i = 0; i < row.arguments->GetLength(); ++i) {
      ES::Value* now = (*row.arguments)[i];
      ASSERT_TRUE(now->IsValued()) << i;
      if (now != given[static_cast<size_t>(i)]) ++replaced;
    }
    EXPECT_EQ(replaced, row.outputs);
    if (!row.text.empty()) {
      EXPECT_EQ(row.arguments->ToText(), row.text);
    }
  }
  // The information outputs read as a script reads them.
  EXPECT_EQ((*rows[2].arguments)[0]->GetKind(), ES::Value::Kind::String);
  EXPECT_EQ((*rows[2].arguments)[2]->ToText(), "true");
  EXPECT_EQ((*byName)[0], names);
  dispatch->Release();
}

// A native function that gives outputs back in its arguments, as a method
// gives them in a script's variables: element 0 and a property "out".
ES::String* GiveOutputs(ES::Array& arguments) {
  // Made in the world of the array passed in, so the outputs belong to the same world as the array
  // that holds them.
  arguments.Replace(0, ES::String::NewPtr(arguments.GetWorld(), "element"));
  arguments.Set("out", ES::String::NewPtr(arguments.GetWorld(), "property"));
  return ES::String::NewPtr(arguments.GetWorld(), "result");
}

TEST_F(ConfirmedScriptTest, OutputsANativeCallLeavesInItsArgumentsStay) {
  ES::Namespace* space = world_.GetModuleObject("Outputs", 7, nullptr)->GetNamespace();
  ASSERT_TRUE(space->AddFunction("ES::String*", "GiveOutputs", &GiveOutputs, "ES::Array&"));
  ASSERT_TRUE(space->Commit());
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "arguments of the calling world" : "arguments of another world");
    ES::World other;
    ES::World& made = own ? world_ : other;
    ES::Array* arguments = ES::Array::NewPtr(&made);
    arguments->Push(ES::String::NewPtr(&made, "given"));
    ES::Handle result = world_.Call("Outputs", "GiveOutputs", *arguments);
    ASSERT_NE(result, nullptr);
    // Values made afterwards take the place of anything the call freed.
    for (int i = 0; i < 100; ++i) ES::String::NewPtr(&world_, "later");
    EXPECT_EQ(result->ToText(), "result");
    // The caller's own array holds the outputs; another world's array is
    // seen by the call as a copy, and keeps what it held.
    EXPECT_EQ((*arguments)[0]->ToText(), own ? "element" : "given");
    // A property that was not set reads as an undefined value and not as null, so ToText can be
    // called directly.
    EXPECT_EQ(arguments->Get("out")->ToText(), own ? "property" : "undefined");
  }
}

class ConfirmedScriptModuleTest : public ConfirmedScriptTest {
 protected:
  void SetUp() override {
    ConfirmedScriptTest::SetUp();
    ASSERT_EQ(world_.LoadNativeModule("QORVisOptions", "QORVisOptions"), S_OK);
  }
  // Calls a function of the module with one text argument made in world.
  ES::Handle Call(ES::World& world, const char* function, const char* argument) {
    ES::Array* arguments = ES::Array::NewPtr(&world);
    arguments->Push(ES::String::NewPtr(&world, argument));
    // The function runs in world_ even when its argument was made elsewhere; the tests of
    // ownership depend on that difference.
    return world_.Call("QORVisOptions", function, *arguments);
  }
};

// The text after the comma is the new mode. A number outside the int range leaves the mode at 2
// and returns that current mode as text, so a refusal looks like a plain answer to the script.
TEST_F(ConfirmedScriptModuleTest, AnAccuracyModeNoIntHoldsIsRefused) {
  ES::Handle set = Call(world_, "OnChange3DAccuracyValue_CPP", "0,2");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->ToText(), "2");
  for (const char* change : {"0,99999999999999999999", "0,2147483648", "0,-2147483649", "0, 99999999999"}) {
    SCOPED_TRACE(change);
    ES::Handle result = Call(world_, "OnChange3DAccuracyValue_CPP", change);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ToText(), "2");
    EXPECT_EQ(QORGetViz3DAccuracyMode(), 2);
  }
  // The int limits are still accepted, text without a number counts as 0, and a leading space is
  // skipped. The smallest int is written as a subtraction because 2147483648 alone does not fit an
  // int. The first entry names std::pair so that the type of the list can be deduced.
  for (const auto& [change, mode] : {std::pair{"0,2147483647", 2147483647}, {"0,-2147483648", -2147483647 - 1},
                                     {"0,abc", 0}, {"0, 3", 3}}) {
    SCOPED_TRACE(change);
    ASSERT_NE(Call(world_, "OnChange3DAccuracyValue_CPP", change), nullptr);
    EXPECT_EQ(QORGetViz3DAccuracyMode(), mode);
  }
}

TEST_F(ConfirmedScriptModuleTest, ChangeHandlersTakeSelfContainingAndDeepArguments) {
  enum class Shape { Deep, HoldsItself, ArgumentsHoldThemselves };
  // The arguments of a call: [value], value of the shape holding text.
  auto make = [](ES::World& world, Shape shape, const char* text) {
    ES::Array* arguments = ES::Array::NewPtr(&world);
    if (shape == Shape::ArgumentsHoldThemselves) {
      arguments->Push(arguments);
      return arguments;
    }
    ES::Array* value = ES::Array::NewPtr(&world);
    value->Push(ES::String::NewPtr(&world, text));
    if (shape == Shape::HoldsItself) value->Push(value);
    // value is already one array deep, so starting at 1 gives 100000 nested arrays. Code that
    // called itself once per level could run out of stack at such a depth.
    for (int i = 1; shape == Shape::Deep && i < 100000; ++i) {
      ES::Array* outer = ES::Array::NewPtr(&world);
      outer->Push(value);
      value = outer;
    }
    arguments->Push(value);
    return arguments;
  };
  struct Row {
    const char* function;
    Shape shape;
    const char* text;
    const char* result;  // nested arrays print as their elements, a cycle empty
    std::function<int()> setting;
    int value;
  };
  // HoldsItself with "0,1" prints as "0,1," because the inner reference to itself is empty after
  // its comma, which leaves "1," as the new value. The memory setting does not take that for 1 and
  // becomes 0, while the accuracy handler reads the number 5 from "5," and returns the text with
  // its comma. Arguments that hold only themselves print empty and give 0.
  const Row rows[] = {
      {"OnChangeUnloadMemoryFromGPU_CPP", Shape::Deep, "0,1", "1", QORGetUnloadMemoryFromGPU, 1},
      {"OnChangeUnloadMemoryFromGPU_CPP", Shape::HoldsItself, "0,1", "0", QORGetUnloadMemoryFromGPU, 0},
      {"OnChangeUnloadMemoryFromGPU_CPP", Shape::ArgumentsHoldThemselves, "", "0", QORGetUnloadMemoryFromGPU,
       0},
      {"OnChange3DAccuracyValue_CPP", Shape::Deep, "0,7", "7", QORGetViz3DAccuracyMode, 7},
      {"OnChange3DAccuracyValue_CPP", Shape::HoldsItself, "0,5", "5,", QORGetViz3DAccuracyMode, 5},
      {"OnChange3DAccuracyValue_CPP", Shape::ArgumentsHoldThemselves, "", "0", QORGetViz3DAccuracyMode, 0},
  };
  for (const bool own : {true, false}) {
    ES::World other;
    ES::World& made = own ? world_ : other;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.function) + " " + std::to_string(static_cast<int>(row.shape)) +
                   (own ? " in the calling world" : " in another world"));
      ES::Handle result = world_.Call("QORVisOptions", row.function, *make(made, row.shape, row.text));
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->ToText(), row.result);
      EXPECT_EQ(row.setting(), row.value);
    }
  }
}

TEST_F(ConfirmedScriptModuleTest, AResultBelongsToTheWorldOfTheCall) {
  for (const char* function : {"OnChange3DAccuracyValue_CPP", "OnChangeUnloadMemoryFromGPU_CPP"}) {
    SCOPED_TRACE(function);
    ES::Handle result;
    {
      auto other = std::make_unique<ES::World>();
      result = Call(*other, function, "0,1");
    }  // the world that made the arguments ends here
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ToText(), "1");
  }
}

TEST_F(ConfirmedScriptModuleTest, ACallLeavesOnlyItsResultInTheWorld) {
  for (const char* function :
       {"OnChange3DAccuracyValue_CPP", "OnChangeUnloadMemoryFromGPU_CPP", "Get3DAccuracyValue_CPP"}) {
    SCOPED_TRACE(function);
    ES::World other;
    for (ES::World* arguments : {&world_, &other}) {
      const size_t before = world_.GetValueCountForTest();
      const size_t argumentsBefore = other.GetValueCountForTest();
      std::vector<ES::Handle> results;
      for (int i = 0; i < 50; ++i) {
        results.push_back(Call(*arguments, function, "0,1"));
        ASSERT_NE(results.back(), nullptr);
      }
      // Each call made its argument array and text (in their world) and its
      // result (in the world of the call), which lasts as long as its handle.
      const size_t made = arguments == &world_ ? 100 : 0;
      // 50 calls times two argument values is the 100 in made; for arguments of the other world
      // that part lands in the next count instead.
      EXPECT_EQ(world_.GetValueCountForTest(), before + made + 50);
      EXPECT_EQ(other.GetValueCountForTest(), argumentsBefore + (arguments == &other ? 100 : 0));
      // Dropping the handles ends the results at once, but the argument values stay, because they
      // do not hang on these handles.
      results.clear();
      EXPECT_EQ(world_.GetValueCountForTest(), before + made);
    }
  }
}

TEST_F(ConfirmedScriptModuleTest, ResultsOfManyGetterCallsEndWithTheirHandles) {
  // A panel that reads its settings again and again, with arguments made once.
  ES::Array* none = ES::Array::NewPtr(&world_);
  ES::Array* change = ES::Array::NewPtr(&world_);
  change->Push(ES::String::NewPtr(&world_, "0,1"));
  QORSetViz3DAccuracyMode(0);
  QORSetUnloadMemoryFromGPU(0);
  const size_t before = world_.GetValueCountForTest();
  // Each round passes three results through world_, 60000 in all. Their handles end with the
  // statement that made them, so the count must finish where it began.
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(world_.Call("QORVisOptions", "Get3DAccuracyValue_CPP", *none)->ToText(), "0");
    // The first round reads the 0 set above; from the second on, the change handler at the end of
    // the previous round has stored 1.
    ASSERT_EQ(world_.Call("QORVisOptions", "GetUnloadMemoryFromGPU_CPP", *none)->ToText(), i ? "1" : "0");
    ASSERT_EQ(world_.Call("QORVisOptions", "OnChangeUnloadMemoryFromGPU_CPP", *change)->ToText(), "1");
  }
  EXPECT_EQ(world_.GetValueCountForTest(), before);
}

TEST_F(ConfirmedScriptModuleTest, AChangeHandlersCallCostsWhatItReadsNotWhatItsArgumentsHold) {
  // [change, 0, 1, ..., 99999] and [change, [[...[x]...]]]: the handler
  // reads the first.
  constexpr int kWide = 100000;
  ES::Array* wide = ES::Array::NewPtr(&world_);
  wide->Push(ES::String::NewPtr(&world_, "0,1"));
  for (int i = 0; i < kWide; ++i) wide->Push(ES::Number::NewPtr(&world_, i));
  ES::Array* nested = ES::Array::NewPtr(&world_);
  nested->Push(ES::String::NewPtr(&world_, "0,1"));
  ES::Array* chain = ES::Array::NewPtr(&world_);
  chain->Push(ES::String::NewPtr(&world_, "x"));
  for (int i = 0; i < kWide; ++i) {
    ES::Array* outer = ES::Array::NewPtr(&world_);
    outer->Push(chain);
    chain = outer;
  }
  nested->Push(chain);
  for (const auto& [arguments, shape] : {std::pair{wide, "wide"}, {nested, "nested"}})
    for (const char* function : {"OnChangeUnloadMemoryFromGPU_CPP", "OnChange3DAccuracyValue_CPP"}) {
      SCOPED_TRACE(std::string(shape) + " " + function);
      // Both settings go back to 0, so a sum of 1 afterwards shows that the called handler stored
      // its value and left the other setting alone.
      QORSetViz3DAccuracyMode(0);
      QORSetUnloadMemoryFromGPU(0);
      const size_t values = world_.GetValueCountForTest();
      // Taken after the arguments are built, so their cost is not counted. Ten calls may add at
      // most 20 visits; walking through either argument could add about 100000 per call.
      const size_t visits = world_.GetVisitCountForTest();
      for (int i = 0; i < 10; ++i)
        ASSERT_EQ(world_.Call("QORVisOptions", function, *arguments)->ToText(), "1");
      EXPECT_EQ(QORGetUnloadMemoryFromGPU() + QORGetViz3DAccuracyMode(), 1);
      // The world met each call's result and nothing of the arguments.
      EXPECT_LE(world_.GetVisitCountForTest() - visits, 10u * 2);
      EXPECT_EQ(world_.GetValueCountForTest(), values);
    }
}

}  // namespace
