// Meta-classes, dictionary entries, identifiers and handles of the seven
// generative-UX interfaces.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LumoCSGenUXManipulatorsBuilderAdapter.h"
#include "LumoICSGenUXBaseIntegration.h"
#include "LumoICSGenUXFeatureAccessor.h"
#include "LumoICSGenUXManipulatorsBuilder.h"
#include "LumoICSGenUXModelObjectFactory.h"
#include "LumoICSGenUXModelObjectLoader.h"
#include "LumoICSGenUXModelerIntegration.h"
#include "LumoICSGenUXSemanticsHandler.h"
#include "QORDictionary.h"
#include "QORObject.h"

namespace {

// One interface's answers, gathered so that the tests can loop over them. The pointers are
// borrowed and never freed here. meta and metaAgain come from two separate calls, which lets a
// test see whether the second call gives the same object.
struct InterfaceRow {
  const char* name;
  const IID* iid;
  const char* className;
  const IID* classId;
  const QORMetaClass* meta;
  const QORMetaClass* metaAgain;
};

// The interface name is both turned into text and pasted onto IID_, so an interface fits this
// table only if its identifier constant is spelled IID_ plus the exact class name.
#define LUMO_ROW(I) \
  InterfaceRow { #I, &IID_##I, I::ClassName(), &I::ClassId(), I::MetaObject(), I::MetaObject() }

// The list is kept by hand: an interface without a row here is skipped by the tests that loop over
// the rows, with no failure to show it.
std::vector<InterfaceRow> Rows() {
  return {LUMO_ROW(LumoICSGenUXBaseIntegration),     LUMO_ROW(LumoICSGenUXFeatureAccessor),
          LUMO_ROW(LumoICSGenUXManipulatorsBuilder), LUMO_ROW(LumoICSGenUXModelObjectFactory),
          LUMO_ROW(LumoICSGenUXModelObjectLoader),   LUMO_ROW(LumoICSGenUXModelerIntegration),
          LUMO_ROW(LumoICSGenUXSemanticsHandler)};
}

TEST(LumoCSGenUXInterfaces, EachMetaClassNamesItsInterfaceUnderBaseUnknownAndTheFramework) {
  for (const InterfaceRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.className, row.name);
    // Both sides are dereferenced, so identifier values are compared and not the addresses they
    // are stored at.
    EXPECT_EQ(*row.classId, *row.iid);
    // ASSERT rather than EXPECT, because the lines below dereference meta.
    ASSERT_NE(row.meta, nullptr);
    EXPECT_EQ(row.meta, row.metaAgain);  // built once
    EXPECT_STREQ(row.meta->GetName(), row.name);
    EXPECT_EQ(row.meta->GetIID(), *row.iid);
    // This one compares addresses: BaseUnknown() has to return a reference to the same object on
    // each call.
    EXPECT_EQ(row.meta->GetParent(), &QORMetaClass::BaseUnknown());
    EXPECT_STREQ(row.meta->GetFramework(), "LumoCSGenerativeUXInterfaces");
  }
  EXPECT_STREQ(QORMetaClass::BaseUnknown().GetName(), "QORBaseUnknown");
  EXPECT_EQ(QORMetaClass::BaseUnknown().GetIID(), IID_QORBaseUnknown);
}

TEST(LumoCSGenUXInterfaces, LoadingTheLibraryRegistersEveryInterfaceUnderItsIdentifier) {
  std::set<IID> seen;
  for (const InterfaceRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    // insert(...).second is false when the set already holds an equal identifier, so a duplicate
    // shows up at the second interface that uses it.
    EXPECT_TRUE(seen.insert(*row.iid).second) << "identifier shared with another interface";
    QORString name, framework;
    ASSERT_EQ(QORDictionary::FindInterface(*row.iid, name, framework), S_OK);
    EXPECT_EQ(name.str(), row.name);
    EXPECT_EQ(framework.str(), "LumoCSGenerativeUXInterfaces");
    IID byName{};
    // The way back from name to identifier has to agree with the lookup by identifier above.
    ASSERT_EQ(QORDictionary::FindInterfaceByName(row.name, byName), S_OK);
    EXPECT_EQ(byName, *row.iid);
    // Registering again changes nothing.
    EXPECT_EQ(row.meta->Register(), S_FALSE);
  }
}

// A modeler's loader, with a log of what reached it.
class TestLoader : public LumoICSGenUXModelObjectLoader {
 public:
  // Success with a null object. The tests below never call this method or the next one.
  HRESULT GetObjectFromUUID(Ovn::Parameters&, const QORUnicodeString&, QORBaseUnknown*& object) override {
    object = nullptr;
    return S_OK;
  }
  HRESULT GetBodyFromSupport(QORBaseUnknown*, QORBody_var&) override { return E_NOTIMPL; }
};

// Follows the reference count: 1 after new, 2 once the handle has queried, 3 after the explicit
// AddRef, 2 after its Release, 1 when the handle leaves the inner block, and 0 at the last
// Release.
TEST(LumoCSGenUXInterfaces, HandleQueriesOnAssignmentAndReleasesOnDestruction) {
  auto* loader = new TestLoader;
  {
    LumoICSGenUXModelObjectLoader_var handle;
    // The cast hides the loader's own type, so the handle has to ask the object for the interface.
    handle = static_cast<QORBaseUnknown*>(loader);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle.get(), loader);
    EXPECT_EQ(loader->AddRef(), 3u);  // creator, handle, this call
    loader->Release();

    // The loader answers its own interface only.
    LumoICSGenUXBaseIntegration_var integration(loader);
    // A refused query must leave no reference behind either, or the final Release below would not
    // return 0.
    EXPECT_FALSE(integration);
    LumoICSGenUXManipulatorsBuilder_var builder(loader);
    EXPECT_FALSE(builder);
  }
  EXPECT_EQ(loader->Release(), 0u);
}

TEST(LumoCSGenUXInterfaces, ACopyIsANewComponentOfTheSameLateType) {
  auto* original = new TestLoader;
  original->SetLateType("LumoTestModeler");
  original->AddRef();  // a second holder, which the copy must not inherit

  auto* copy = new TestLoader(*original);
  EXPECT_STREQ(copy->GetLateType(), "LumoTestModeler");
  EXPECT_EQ(copy->Release(), 0u);  // count 1 of its own

  // Assignment takes over the late type but not the count: original stands at 2 here, yet other's
  // single Release below has to return 0.
  auto* other = new TestLoader;
  other->SetLateType("LumoOtherModeler");
  *other = *original;
  EXPECT_STREQ(other->GetLateType(), "LumoTestModeler");
  *other = *other;
  EXPECT_STREQ(other->GetLateType(), "LumoTestModeler");
  EXPECT_EQ(other->Release(), 0u);

  // Still 2 before this line, so neither the copy nor the assignments touched the source's count.
  EXPECT_EQ(original->Release(), 1u);
  EXPECT_EQ(original->Release(), 0u);
}

// An extension declared on a modeler's late type: a plain object of that type
// answers the interface through the dictionary, as a request reaches it.
class TestModelerBuilder : public LumoCSGenUXManipulatorsBuilderAdapter {};

TEST(LumoCSGenUXInterfaces, AnObjectOfTheModelersLateTypeAnswersThroughItsExtension) {
  ASSERT_EQ(QORRegisterExtension<TestModelerBuilder>("TestModelerBuilder", QORExtensionKind::Code,
                                                     "LumoTestModeler", IID_LumoICSGenUXManipulatorsBuilder,
                                                     "LumoCSGenUXInterfacesTests"),
            S_OK);
  auto* modeler = new QORObject("LumoTestModeler");
  {
    LumoICSGenUXManipulatorsBuilder_var builder(modeler);
    ASSERT_TRUE(builder);
    std::vector<LumoCSGenUXBaseManipulator*> manipulators;
    // TestModelerBuilder overrides nothing, so this code is the adapter's own answer and shows
    // that the call went through the extension.
    EXPECT_EQ(builder->Build({"a"}, manipulators), E_NOTIMPL);
    // The late type has no extension declared here for this interface, so the same object gives an
    // empty handle.
    LumoICSGenUXModelObjectLoader_var loader(modeler);
    EXPECT_FALSE(loader);
  }
  EXPECT_EQ(modeler->Release(), 0u);
  // Takes the test's entry out again by its framework name, so that it does not stay registered
  // for tests that run later in the process.
  QORDictionary::RemoveFramework("LumoCSGenUXInterfacesTests");
}

}  // namespace
