/*
 * Checks that objects can be created from a registered class name, by a factory in this program or
 * by one exported from a library loaded on demand. Registrations go into the process-wide
 * dictionary under the framework "TestCreate", and creation then looks the name up there. A name
 * that can't be served, or is asked for with other argument types than its factory has, gives
 * null. The last test drives the library loader directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QORDictionary.h"
#include "QORLibrary.h"
#include "QORSystemTestClasses.h"

namespace {

struct Widget {
  std::string label;
  int size;
};

Widget* fctCreateWidget(const std::string& label, int size) { return new Widget{label, size}; }
QORBaseUnknown* fctCreateComponent() { return new QORBaseUnknown(); }

class CreateByName : public ::testing::Test {
 protected:
  // The dictionary outlives each test, so without this the next registration of the same name
  // would be refused.
  void TearDown() override { QORDictionary::RemoveFramework("TestCreate"); }
};

}  // namespace

TEST_F(CreateByName, FactoryIsCalledWithItsArguments) {
  ASSERT_EQ(QORRegisterClass("TestWidget", "TestCreate", &fctCreateWidget), S_OK);
  // The template arguments spell out the factory's result and parameter types. Widget isn't
  // reference counted, so a unique_ptr deletes it.
  std::unique_ptr<Widget> w(QORCreateExternalObject<Widget, const std::string&, int>("TestWidget", "w", 3));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->label, "w");
  EXPECT_EQ(w->size, 3);
}

TEST_F(CreateByName, UnknownNameOrOtherSignatureGivesNull) {
  ASSERT_EQ(QORRegisterClass("TestWidget", "TestCreate", &fctCreateWidget), S_OK);
  ASSERT_EQ(QORRegisterClass("TestComponent", "TestCreate", &fctCreateComponent), S_OK);
  EXPECT_EQ(QORCreateExternalObject("NoSuchClass"), nullptr);
  EXPECT_EQ(QORCreateExternalObject(""), nullptr);
  EXPECT_EQ(QORCreateExternalObject("TestWidget"), nullptr);  // its factory takes arguments
  // The factory takes a string and an int; asking with the int alone is another signature and
  // finds nothing.
  EXPECT_EQ((QORCreateExternalObject<Widget, int>("TestWidget", 1)), nullptr);
  QORBaseUnknown_var c;
  // The factory's new already counts one reference; attach takes it over without adding another.
  c.attach(QORCreateExternalObject("TestComponent"));
  EXPECT_TRUE(c);
}

TEST_F(CreateByName, RegisteringANameTwiceIsRefused) {
  ASSERT_EQ(QORRegisterClass("TestComponent", "TestCreate", &fctCreateComponent), S_OK);
  EXPECT_EQ(QORRegisterClass("TestComponent", "TestCreate", &fctCreateComponent), E_FAIL);
  EXPECT_EQ(QORRegisterClass("", "TestCreate", &fctCreateComponent), E_INVALIDARG);
  EXPECT_EQ(
      QORDictionary::RegisterClassFactory(
          "TestBoth", "TestCreate", reinterpret_cast<QORDictionary::GenericFunction>(&fctCreateComponent),
          QORFactorySignature<QORBaseUnknown>(), kTestLibraryName),
      E_INVALIDARG);  // a factory or a library, not both
}

TEST_F(CreateByName, FactoryIsFoundInItsLibraryWhichRegistersAtLoad) {
  // Registers a library name instead of a function pointer, so the factory is looked for when the
  // object is created.
  ASSERT_EQ(QORRegisterLibraryClass<QORBaseUnknown>(kTestLibraryClass, "TestCreate", kTestLibraryName), S_OK);
  QORBaseUnknown_var object;
  object.attach(QORCreateExternalObject(kTestLibraryClass));
  ASSERT_TRUE(object);
  EXPECT_STREQ(object->GetLateType(), kTestLibraryLateType);
  // The library registered its extension when it loaded.
  QORVar<QORTestLibraryItf, &kTestLibraryItfIID> itf(object.get());
  // The handle queries the object for the interface, so it is set only if an extension answers.
  ASSERT_TRUE(itf);
  EXPECT_EQ(itf->Answer(), 42);
}

TEST_F(CreateByName, MissingLibraryOrExportGivesNull) {
  // Registration doesn't need the library to exist: both calls succeed, and the failure shows at
  // creation as null.
  ASSERT_EQ(QORRegisterLibraryClass<QORBaseUnknown>("TestNoLibrary", "TestCreate", "QORNoSuchLibrary"), S_OK);
  ASSERT_EQ(QORRegisterLibraryClass<QORBaseUnknown>("TestNoExport", "TestCreate", kTestLibraryName), S_OK);
  EXPECT_EQ(QORCreateExternalObject("TestNoLibrary"), nullptr);
  EXPECT_EQ(QORCreateExternalObject("TestNoExport"), nullptr);
}

TEST(QORLibrary, LoadsByNameOnlyAndReportsWhy) {
  struct Row {
    const char* name;
    HRESULT expected;
  };
  // Names with a folder part or a space are refused as bad arguments, while a well-formed name
  // with no library behind it fails with E_FAIL.
  const Row rows[] = {
      {kTestLibraryName, S_OK}, {"QORNoSuchLibrary", E_FAIL},
      {"", E_INVALIDARG},       {"../lib/QORSystemTestClasses", E_INVALIDARG},
      {"/tmp/x", E_INVALIDARG}, {"a b", E_INVALIDARG},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    void* handle = nullptr;
    QORString error;
    EXPECT_EQ(QORLibrary::Load(r.name, handle, &error), r.expected);
    // Handle and error text exclude each other: success gives a handle and no text, failure a text
    // and no handle.
    EXPECT_EQ(handle != nullptr, r.expected == S_OK);
    EXPECT_EQ(error.IsEmpty(), r.expected == S_OK);
  }
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(QORLibrary::Load(kTestLibraryName, first), S_OK);
  ASSERT_EQ(QORLibrary::Load(kTestLibraryName, second), S_OK);
  // Loading a library again yields the same handle, not a second instance.
  EXPECT_EQ(first, second);
  EXPECT_NE(QORLibrary::GetFunction(first, "fctCreateQORTestLibraryObject"), nullptr);
  EXPECT_EQ(QORLibrary::GetFunction(first, "fctCreateNothing"), nullptr);
  EXPECT_EQ(QORLibrary::GetFunction(nullptr, "fctCreateQORTestLibraryObject"), nullptr);
}
