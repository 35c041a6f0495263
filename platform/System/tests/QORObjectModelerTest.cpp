/*
 * Checks how an object gains interfaces from extension classes registered for its late type or a
 * parent of that type. A query on an object looks through the dictionary, creates the extension
 * when first needed and keeps it with the object, sharing one reference count. The fixture
 * registers two extensions and a two-level type chain, and the tests use counters to see when
 * objects and extensions are made and destroyed. Other tests cover what the dictionary refuses,
 * looks up and removes.
 */
#include <gtest/gtest.h>

#include "QORBaseUnknown.h"
#include "QORDictionary.h"

namespace {

// The identifiers differ in their last byte. IID_Unknown is never registered, so a query for it
// has to fail.
constexpr IID IID_TestItfA = {0x7a11c0de, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0A}};
constexpr IID IID_TestItfB = {0x7a11c0de, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0B}};
constexpr IID IID_TestItfC = {0x7a11c0de, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0C}};
constexpr IID IID_Unknown = {0x7a11c0de, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xFF}};

// The protected destructor keeps callers from deleting through the interface; lifetime ends
// through Release.
class TestItfA : public QORBaseUnknown {
 public:
  virtual int Value() = 0;

 protected:
  ~TestItfA() override = default;
};

class TestItfB : public QORBaseUnknown {
 public:
  virtual int Other() = 0;

 protected:
  ~TestItfB() override = default;
};

struct Counters {
  int created = 0;
  int destroyed = 0;
};
// Global because the objects counted are already gone when a test reads the numbers; SetUp resets
// them.
Counters extA;
Counters extB;
Counters objects;

// A data extension holding a value, implementing A.
class ExtA : public TestItfA {
 public:
  ExtA() { ++extA.created; }
  // Returns how often this instance was called, so a second handle reading 2 proves that it
  // reached the same extension.
  int Value() override { return ++calls_; }

 protected:
  ~ExtA() override { ++extA.destroyed; }
  // Answers for the class itself and leaves other identifiers to the base. The cast to the
  // interface type comes before the conversion to void*, since the caller turns the pointer back
  // into that same type.
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_TestItfA) return static_cast<TestItfA*>(this);
    return TestItfA::QueryOwnInterface(iid);
  }

 private:
  int calls_ = 0;
};

// A code extension implementing B; its destructor queries the object it
// extends, as teardown code may.
class ExtB : public TestItfB {
 public:
  ExtB() { ++extB.created; }
  int Other() override { return 7; }
  // Static so that the result can be read after the extension is destroyed.
  static HRESULT lastQueryInTeardown;

 protected:
  ~ExtB() override {
    ++extB.destroyed;
    void* p = nullptr;
    lastQueryInTeardown = QueryInterface(IID_TestItfA, &p);
    // A successful query carries a reference that must be given back. The pointer is cast back to
    // the type it was handed out as before going to the base.
    if (p) static_cast<QORBaseUnknown*>(static_cast<TestItfA*>(p))->Release();
  }
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_TestItfB) return static_cast<TestItfB*>(this);
    return TestItfB::QueryOwnInterface(iid);
  }
};
// Starts as a success, so the expected E_NOINTERFACE can come only from a destructor that really
// ran its query.
HRESULT ExtB::lastQueryInTeardown = S_OK;

class Object : public QORBaseUnknown {
 public:
  // The late type given here decides which registered extensions the object can reach.
  explicit Object(const char* lateType) {
    ++objects.created;
    SetLateType(lateType);
  }

 protected:
  ~Object() override { ++objects.destroyed; }
};

using TestItfA_var = QORVar<TestItfA, &IID_TestItfA>;
using TestItfB_var = QORVar<TestItfB, &IID_TestItfB>;

// Sets up the chain TestDerived to TestBase, with ExtA registered on the parent and ExtB on the
// child. An object of type TestDerived therefore reaches both, one of type TestBase only ExtA.
class ObjectModeler : public ::testing::Test {
 protected:
  void SetUp() override {
    extA = extB = objects = Counters();
    ASSERT_EQ(
        QORRegisterExtension<ExtA>("TestExtA", QORExtensionKind::Data, "TestBase", IID_TestItfA, "TestFw"),
        S_OK);
    ASSERT_EQ(
        QORRegisterExtension<ExtB>("TestExtB", QORExtensionKind::Code, "TestDerived", IID_TestItfB, "TestFw"),
        S_OK);
    ASSERT_EQ(QORDictionary::RegisterLateType("TestDerived", "TestBase", "TestFw"), S_OK);
  }
  // Also drops what a test itself registered under "TestFw", so each test starts from the same
  // dictionary.
  void TearDown() override { QORDictionary::RemoveFramework("TestFw"); }
};

}  // namespace

TEST_F(ObjectModeler, QueryInterfaceChecksItsArguments) {
  QORBaseUnknown_var object;
  object.attach(new Object("TestBase"));
  EXPECT_EQ(object->QueryInterface(IID_TestItfA, nullptr), E_POINTER);
  // Starts as a non-null value, so the null found after the failed query shows that the call
  // cleared it.
  void* p = &p;
  EXPECT_EQ(object->QueryInterface(IID_Unknown, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
}

TEST_F(ObjectModeler, OwnInterfaceComesWithAReference) {
  // A raw pointer, so that the counts returned by Release can be checked: new gives one reference,
  // the query a second, and the two releases leave 1 and 0.
  auto* object = new Object("");
  void* p = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_QORBaseUnknown, &p), S_OK);
  EXPECT_EQ(p, static_cast<QORBaseUnknown*>(object));
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(objects.destroyed, 1);
}

TEST_F(ObjectModeler, DataExtensionIsCreatedAtFirstQueryAndKeptWithTheObject) {
  auto* object = new Object("TestBase");
  EXPECT_EQ(extA.created, 0);
  TestItfA_var a(object);
  ASSERT_TRUE(a);
  EXPECT_EQ(extA.created, 1);
  EXPECT_EQ(a->Value(), 1);
  // Queries the object a second time, which has to find the extension made above instead of
  // creating another.
  TestItfA_var again(object);
  EXPECT_EQ(again.get(), a.get());
  EXPECT_EQ(again->Value(), 2);  // the same data
  EXPECT_EQ(extA.created, 1);
  EXPECT_EQ(a->GetImpl(), object);

  // The extension's references are the object's: it outlives its creator's reference.
  object->Release();
  // Three references were held: the creator's, a's and again's. Two are left here and one after
  // the next reset; the last reset destroys the object and its extension together.
  EXPECT_EQ(objects.destroyed, 0);
  again.reset();
  EXPECT_EQ(objects.destroyed, 0);
  a.reset();
  EXPECT_EQ(objects.destroyed, 1);
  EXPECT_EQ(extA.destroyed, 1);
}

TEST_F(ObjectModeler, QueriesWalkTheParentLateTypes) {
  struct Row {
    const char* lateType;
    bool hasA;
    bool hasB;
  };
  // TestDerived finds B on itself and A on its parent. The walk goes upwards only, so TestBase
  // doesn't get B. An empty or undeclared type reaches neither.
  const Row rows[] = {
      {"TestDerived", true, true}, {"TestBase", true, false}, {"", false, false}, {"Other", false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lateType);
    QORBaseUnknown_var object;
    object.attach(new Object(r.lateType));
    EXPECT_EQ(static_cast<bool>(TestItfA_var(object.get())), r.hasA);
    EXPECT_EQ(static_cast<bool>(TestItfB_var(object.get())), r.hasB);
  }
}

TEST_F(ObjectModeler, ExtensionAnswersForItsObject) {
  QORBaseUnknown_var object;
  object.attach(new Object("TestDerived"));
  TestItfA_var a(object.get());
  ASSERT_TRUE(a);
  // Asked through the extension, the object answers: its other extensions and itself.
  TestItfB_var b(a.get());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Other(), 7);
  // Asking an extension for the base interface gives the extended object, not the extension, so
  // comparing base pointers tells whether two interfaces belong to one object.
  QORBaseUnknown_var base(b.get());
  EXPECT_EQ(base.get(), object.get());
}

TEST_F(ObjectModeler, TeardownDestroysExtensionsOnceAndCreatesNoNewOne) {
  auto* object = new Object("TestDerived");
  {
    // The inner scope gives this handle's reference back, so the Release below is the last one and
    // starts the teardown.
    TestItfB_var b(object);
    ASSERT_TRUE(b);
  }
  EXPECT_EQ(extB.created, 1);
  object->Release();
  EXPECT_EQ(extB.destroyed, 1);
  EXPECT_EQ(ExtB::lastQueryInTeardown, E_NOINTERFACE);  // A was never created and is not created now
  EXPECT_EQ(extA.created, 0);
  EXPECT_EQ(objects.destroyed, 1);
}

TEST_F(ObjectModeler, ClassDeclaredForAnInterfaceItLacksAnswersNothing) {
  // Registration doesn't check that the class implements the interface, and a class may serve a
  // second one with the same kind and late type. The mismatch appears at the query: ExtA doesn't
  // answer for C, so the caller gets E_NOINTERFACE and a null pointer.
  ASSERT_EQ(
      QORRegisterExtension<ExtA>("TestExtA", QORExtensionKind::Data, "TestBase", IID_TestItfC, "TestFw"),
      S_OK);
  QORBaseUnknown_var object;
  object.attach(new Object("TestBase"));
  void* p = &p;
  EXPECT_EQ(object->QueryInterface(IID_TestItfC, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
}

TEST_F(ObjectModeler, RegistrationRefusesConflictsAndBadArguments) {
  // It needs only to be non-null: each registration that passes it is refused, so no entry with
  // this creator remains.
  const QORDictionary::ExtensionCreator create = []() -> QORBaseUnknown* { return nullptr; };
  struct Row {
    const char* name;
    HRESULT got;
    HRESULT expected;
  };
  // The calls run in row order while the table is built, on top of what SetUp registered. A class
  // is tied to one kind and one late type, and a late type to one parent. The cycle row fails
  // because TestBase is already the parent of TestDerived.
  const Row rows[] = {
      {"same again",
       QORRegisterExtension<ExtA>("TestExtA", QORExtensionKind::Data, "TestBase", IID_TestItfA, "TestFw"),
       S_FALSE},
      {"other class, same type and interface",
       QORDictionary::RegisterExtension("TestOther", QORExtensionKind::Data, "TestBase", IID_TestItfA, create,
                                        "TestFw"),
       E_FAIL},
      {"same class, other kind",
       QORRegisterExtension<ExtA>("TestExtA", QORExtensionKind::Code, "TestBase", IID_TestItfC, "TestFw"),
       E_FAIL},
      {"same class, other type",
       QORRegisterExtension<ExtA>("TestExtA", QORExtensionKind::Data, "TestDerived", IID_TestItfC, "TestFw"),
       E_FAIL},
      {"null creator",
       QORDictionary::RegisterExtension("TestX", QORExtensionKind::Data, "TestBase", IID_TestItfC, nullptr,
                                        "TestFw"),
       E_INVALIDARG},
      {"empty late type",
       QORDictionary::RegisterExtension("TestX", QORExtensionKind::Data, "", IID_TestItfC, create, "TestFw"),
       E_INVALIDARG},
      {"empty class name",
       QORDictionary::RegisterExtension("", QORExtensionKind::Data, "TestBase", IID_TestItfC, create,
                                        "TestFw"),
       E_INVALIDARG},
      {"late type declared again", QORDictionary::RegisterLateType("TestDerived", "TestBase", "TestFw"),
       S_FALSE},
      {"late type with another parent", QORDictionary::RegisterLateType("TestDerived", "Other", "TestFw"),
       E_FAIL},
      {"late type cycle", QORDictionary::RegisterLateType("TestBase", "TestDerived", "TestFw"), E_FAIL},
      {"late type its own parent", QORDictionary::RegisterLateType("TestSelf", "TestSelf", "TestFw"), E_FAIL},
      {"late type without parent", QORDictionary::RegisterLateType("TestSelf", "", "TestFw"), E_INVALIDARG},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got, r.expected);
  }
  QORString parent;
  EXPECT_EQ(QORDictionary::GetParentLateType("TestDerived", parent), S_OK);
  EXPECT_EQ(parent.str(), "TestBase");
  // The string still holds "TestBase" from the call above, so finding it empty shows that a type
  // without a parent clears the output.
  EXPECT_EQ(QORDictionary::GetParentLateType("TestBase", parent), S_FALSE);
  EXPECT_TRUE(parent.IsEmpty());
}

TEST_F(ObjectModeler, RemovedFrameworkNoLongerAnswers) {
  QORDictionary::RemoveFramework("TestFw");
  QORBaseUnknown_var object;
  object.attach(new Object("TestDerived"));
  // The object still names its late type, but with the registrations gone that name leads to no
  // extension.
  EXPECT_FALSE(TestItfA_var(object.get()));
  EXPECT_FALSE(TestItfB_var(object.get()));
  QORString parent;
  EXPECT_EQ(QORDictionary::GetParentLateType("TestDerived", parent), S_FALSE);
  // And it can register again, as a library loaded anew does.
  EXPECT_EQ(
      QORRegisterExtension<ExtA>("TestExtA", QORExtensionKind::Data, "TestBase", IID_TestItfA, "TestFw"),
      S_OK);
}

TEST(QORDictionaryInterfaces, AreRegisteredPerFramework) {
  struct Row {
    const char* name;
    HRESULT got;
    HRESULT expected;
  };
  // An identifier belongs to one name and one framework, and a name to one identifier, so changing
  // any of the three conflicts with this entry.
  const HRESULT first = QORDictionary::RegisterInterface(IID_TestItfC, "TestItfC", "FwC");
  const Row rows[] = {
      {"first", first, S_OK},
      {"same again", QORDictionary::RegisterInterface(IID_TestItfC, "TestItfC", "FwC"), S_FALSE},
      {"same identifier, other name", QORDictionary::RegisterInterface(IID_TestItfC, "TestItfZ", "FwC"),
       E_FAIL},
      {"same identifier, other framework", QORDictionary::RegisterInterface(IID_TestItfC, "TestItfC", "FwZ"),
       E_FAIL},
      {"same name, other identifier", QORDictionary::RegisterInterface(IID_TestItfB, "TestItfC", "FwC"),
       E_FAIL},
      {"empty name", QORDictionary::RegisterInterface(IID_TestItfB, "", "FwC"), E_INVALIDARG},
      {"empty framework", QORDictionary::RegisterInterface(IID_TestItfB, "TestItfB", ""), E_INVALIDARG},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got, r.expected);
  }
  QORString name, framework;
  ASSERT_EQ(QORDictionary::FindInterface(IID_TestItfC, name, framework), S_OK);
  EXPECT_EQ(name.str(), "TestItfC");
  EXPECT_EQ(framework.str(), "FwC");
  IID iid{};
  ASSERT_EQ(QORDictionary::FindInterfaceByName("TestItfC", iid), S_OK);
  EXPECT_EQ(iid, IID_TestItfC);
  // The rows that tried to register B were all refused, and a refusal leaves no entry behind.
  EXPECT_EQ(QORDictionary::FindInterface(IID_TestItfB, name, framework), E_FAIL);

  // Removal clears the entry for both lookups, by identifier and by name, and leaves the shared
  // dictionary without it for later tests.
  QORDictionary::RemoveFramework("FwC");
  EXPECT_EQ(QORDictionary::FindInterface(IID_TestItfC, name, framework), E_FAIL);
  EXPECT_EQ(QORDictionary::FindInterfaceByName("TestItfC", iid), E_FAIL);
}

TEST_F(ObjectModeler, HandlesQueryOnAssignmentAndReleaseOnDestruction) {
  auto* object = new Object("TestBase");
  {
    TestItfA_var a;
    a = object;  // queries
    ASSERT_TRUE(a);
    TestItfA_var copy(a);
    // A move hands the pointer over and empties its source, while the copy before it took a
    // reference of its own.
    TestItfA_var moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved.get(), a.get());
    TestItfB_var none(object);  // not served on this type
    EXPECT_FALSE(none);
    // Releases this handle's reference; moved still holds one until the scope ends.
    a = nullptr;
    EXPECT_FALSE(a);
  }
  // Only the creator's reference is left.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(objects.destroyed, 1);
}
