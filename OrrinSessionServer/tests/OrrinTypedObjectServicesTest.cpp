// Typed objects in parameter sets, with and without registered serialisers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OrrinTypedObjectServices.h"

namespace {

// Runs OrrinTypedObjectServices against real parameter sets, using small types whose serialisers
// either work, fail or are missing. A serialiser turns an object into a nested set and an
// unserialiser builds a new object from one; the fixture registers them under a type name together
// with a C++ type before the tests run. The tests write or read through the services, then check
// the returned code, whether an entry exists and which errors were published on the set. Objects
// read back belong to the test, which puts them in unique_ptr.
struct Pt {
  double x = 0;
};
// Left out of the registrations, so it stands for a failed lookup, both under an unknown type name
// and under a name registered for another C++ type.
struct NoSerializer {
  int unused = 0;
};
// Registered, but with callbacks that fail both ways. This separates a failing serialiser from a
// missing one.
struct Broken {
  int unused = 0;
};
// A polymorphic family: the serialiser is registered for the most derived type.
struct Shape {
  // The virtual destructor makes Shape polymorphic, so typeid on a Shape reference gives the
  // run-time type. Without a virtual function it would give Shape even for a Circle.
  virtual ~Shape() = default;
  int id = 0;
};
struct Circle : Shape {
  double radius = 0;
};

HRESULT SerializePt(const void* o, Ovn::Parameters& out) {
  return out.WriteDouble("x", static_cast<const Pt*>(o)->x);
}
// The unique_ptr frees the new Pt when x can't be read, and the null result signals the failure.
// On success release() passes ownership to the caller.
void* UnserializePt(const Ovn::Parameters& in) {
  auto p = std::make_unique<Pt>();
  return SUCCEEDED(in.ReadDouble("x", p->x)) ? p.release() : nullptr;
}
HRESULT SerializeBroken(const void*, Ovn::Parameters&) { return E_FAIL; }
void* UnserializeBroken(const Ovn::Parameters&) { return nullptr; }
// A cast from void* does no pointer adjustment, so o must hold the address of a Circle.
HRESULT SerializeCircle(const void* o, Ovn::Parameters& out) {
  return out.WriteDouble("radius", static_cast<const Circle*>(o)->radius);
}

class OrrinTypedObjectServicesTest : public testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite, and the registrations serve all
  // of them. TestShape is tied to Circle, not Shape, and has no unserialiser, so it can only be
  // written.
  static void SetUpTestSuite() {
    Ovn::Parameters::RegisterSerializer("TestPt", typeid(Pt), &SerializePt, &UnserializePt);
    Ovn::Parameters::RegisterSerializer("TestBroken", typeid(Broken), &SerializeBroken, &UnserializeBroken);
    Ovn::Parameters::RegisterSerializer("TestShape", typeid(Circle), &SerializeCircle, nullptr);
  }

  // A nested set holding x, as a serialiser of Pt would write it.
  static Ovn::Parameters PtSet(double x) {
    // Lets tests store a well-formed nested set under any type name without going through a
    // serialiser.
    Ovn::Parameters p;
    p.WriteDouble("x", x);
    return p;
  }

  // Copies the errors into plain strings in their published order, so that a whole list can be
  // compared at once.
  std::vector<std::string> Published(const Ovn::Parameters& p) {
    std::vector<std::string> out;
    for (const QORUnicodeString& e : p.GetPublishedErrors()) out.push_back(e.str());
    return out;
  }

  Ovn::Parameters params_;
};

TEST_F(OrrinTypedObjectServicesTest, WrittenObjectReadsBack) {
  ASSERT_EQ(OrrinTypedObjectServices::WriteObject(params_, "position", "TestPt", Pt{2.5}), S_OK);
  Pt* read = nullptr;
  ASSERT_EQ(OrrinTypedObjectServices::ReadObject(params_, "position", "TestPt", read), S_OK);
  // Takes ownership before the next assertion, which would leave the test early if it failed.
  std::unique_ptr<Pt> owned(read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->x, 2.5);
  EXPECT_TRUE(params_.GetPublishedErrors().empty());
}

TEST_F(OrrinTypedObjectServicesTest, WriteWithoutWorkingSerializerPublishesTheError) {
  const Ovn::Parameters untouched;
  // The code that PublishError returns is taken from a scratch set, so it isn't hard-coded here
  // and the probe leaves no error on params_.
  Ovn::Parameters expectedCode;
  const HRESULT publishCode = expectedCode.PublishError("x");

  EXPECT_EQ(
      OrrinTypedObjectServices::WriteObject(params_, "position", "QORMathTransformation", NoSerializer{}),
      publishCode);
  // Here the lookup succeeds and the callback returns E_FAIL, yet the caller gets the same code as
  // for a missing serialiser.
  EXPECT_EQ(OrrinTypedObjectServices::WriteObject(params_, "root", "TestBroken", Broken{}), publishCode);
  // Registered under another C++ type: no serialiser for this pair.
  EXPECT_EQ(OrrinTypedObjectServices::WriteObject(params_, "p", "TestPt", NoSerializer{}), publishCode);

  EXPECT_FALSE(params_.Exists("position"));
  EXPECT_FALSE(params_.Exists("root"));
  EXPECT_FALSE(params_.Exists("p"));
  const std::vector<std::string> expected = {
      "Serialize Error in Parameters::WriteObject() property <position> type <QORMathTransformation>",
      "Serialize Error in Parameters::WriteObject() property <root> type <TestBroken>",
      "Serialize Error in Parameters::WriteObject() property <p> type <TestPt>"};
  // The errors accumulate on the set in call order, one for each failed write.
  EXPECT_EQ(Published(params_), expected);
}

TEST_F(OrrinTypedObjectServicesTest, PolymorphicObjectIsSerialisedAsItsRunTimeType) {
  Circle circle;
  circle.radius = 4;
  // The static type is now Shape, so the write only succeeds if the serialiser is looked up by the
  // object's run-time type, Circle.
  const Shape& shape = circle;
  ASSERT_EQ(OrrinTypedObjectServices::WriteObject(params_, "one", "TestShape", shape), S_OK);
  ASSERT_EQ(OrrinTypedObjectServices::WriteObjectArray(params_, "many", "TestShape",
                                                       std::vector<const Shape*>{&shape}),
            S_OK);
  // TestShape has no unserialiser, so the stored data is checked through the nested set instead of
  // ReadObject.
  Ovn::Parameters nested;
  ASSERT_EQ(params_.ReadParameters("one", "TestShape", nested), S_OK);
  double radius = 0;
  EXPECT_EQ(nested.ReadDouble("radius", radius), S_OK);
  EXPECT_EQ(radius, 4);
  std::vector<Ovn::Parameters*> array;
  ASSERT_EQ(params_.ReadParametersArray("many", "TestShape", array), S_OK);
  std::vector<std::unique_ptr<Ovn::Parameters>> owned(array.begin(), array.end());
  ASSERT_EQ(owned.size(), 1u);
  // Cleared so that the 4 left by the first read can't satisfy the check on the array element.
  radius = 0;
  EXPECT_EQ(owned[0]->ReadDouble("radius", radius), S_OK);
  EXPECT_EQ(radius, 4);

  // A plain Shape has no serialiser of its own.
  const Shape plain;
  EXPECT_EQ(OrrinTypedObjectServices::WriteObject(params_, "plain", "TestShape", plain), E_FAIL);
  EXPECT_FALSE(params_.Exists("plain"));
}

TEST_F(OrrinTypedObjectServicesTest, ReadOfAnEntryThatCannotBeReadReturnsItsCodeAndPublishesNothing) {
  params_.WriteObjectPrivate("other", "OtherType", PtSet(1));
  params_.WriteString("text", "abc");
  // Three ways for the nested set to be unreadable: no entry, an object of another type, and a
  // plain string.
  for (const char* name : {"absent", "other", "text"}) {
    SCOPED_TRACE(name);
    Ovn::Parameters nested;
    // The expected code comes from ReadParameters itself and must be a failure, that is, negative.
    // ReadObject has to pass that same code on.
    const HRESULT readCode = params_.ReadParameters(name, "TestPt", nested);
    ASSERT_LT(readCode, 0);
    Pt sentinel;
    Pt* read = &sentinel;  // a failed read must not leave it there
    EXPECT_EQ(OrrinTypedObjectServices::ReadObject(params_, name, "TestPt", read), readCode);
    EXPECT_EQ(read, nullptr);
  }
  EXPECT_TRUE(params_.GetPublishedErrors().empty());
}

TEST_F(OrrinTypedObjectServicesTest, ReadWithoutWorkingUnserializerPublishesTheError) {
  // In these rows the nested set can be read and the failure comes afterwards: no unserialiser for
  // the name, one that returns null, and one that rejects the set's contents. That is why an error
  // is published here, unlike for an unreadable entry.
  params_.WriteObjectPrivate("a", "TestNone", PtSet(1));
  params_.WriteObjectPrivate("b", "TestBroken", PtSet(1));
  params_.WriteObjectPrivate("c", "TestPt", Ovn::Parameters());  // Pt's reader finds no x
  Ovn::Parameters expectedCode;
  const HRESULT publishCode = expectedCode.PublishError("x");

  const struct {
    const char* name;
    const char* type;
  } rows[] = {{"a", "TestNone"}, {"b", "TestBroken"}, {"c", "TestPt"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pt* read = nullptr;
    // The input set of a command is const: the error is published on it all the same.
    const Ovn::Parameters& in = params_;
    EXPECT_EQ(OrrinTypedObjectServices::ReadObject(in, row.name, row.type, read), publishCode);
    EXPECT_EQ(read, nullptr);
  }
  const std::vector<std::string> expected = {
      "Unserialize Error in Parameters::ReadObject() property <a> type <TestNone>",
      "Unserialize Error in Parameters::ReadObject() property <b> type <TestBroken>",
      "Unserialize Error in Parameters::ReadObject() property <c> type <TestPt>"};
  EXPECT_EQ(Published(params_), expected);
}

TEST_F(OrrinTypedObjectServicesTest, ArrayRoundTripKeepsOrderAndAppends) {
  const Pt a{1}, b{2}, c{3};
  const std::vector<const Pt*> objects = {&a, &b, &c};
  ASSERT_EQ(OrrinTypedObjectServices::WriteObjectArray(params_, "points", "TestPt", objects), S_OK);

  // An element already in the vector shows that the read appends: one kept plus three read gives
  // four, with the kept one still at index 0.
  auto keep = std::make_unique<Pt>(Pt{9});
  std::vector<Pt*> read = {keep.get()};
  ASSERT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "points", "TestPt", read), S_OK);
  std::vector<std::unique_ptr<Pt>> owned;
  // Starts at 1 because read[0] already belongs to keep, and a second owner would delete it twice.
  // It runs before the size assertion so that a failure there doesn't leak the objects.
  for (size_t i = 1; i < read.size(); ++i) owned.emplace_back(read[i]);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], keep.get());
  EXPECT_EQ(read[1]->x, 1);
  EXPECT_EQ(read[2]->x, 2);
  EXPECT_EQ(read[3]->x, 3);
}

TEST_F(OrrinTypedObjectServicesTest, EmptyVectorWritesAnEmptyArray) {
  ASSERT_EQ(OrrinTypedObjectServices::WriteObjectArray(params_, "points", "TestPt", std::vector<const Pt*>{}),
            S_OK);
  // An empty array is still an entry. Reading it gives S_OK, whereas reading an absent name gives
  // E_FAIL.
  EXPECT_TRUE(params_.Exists("points"));
  std::vector<Ovn::Parameters*> nested;
  ASSERT_EQ(params_.ReadParametersArray("points", "TestPt", nested), S_OK);
  EXPECT_TRUE(nested.empty());
  std::vector<Pt*> read;
  EXPECT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "points", "TestPt", read), S_OK);
  EXPECT_TRUE(read.empty());
}

TEST_F(OrrinTypedObjectServicesTest, ArrayWriteFailsWholeOnAnyBadElement) {
  const Pt a{1};
  const NoSerializer n;
  const Broken br;
  // The valid element comes before the null one, yet no entry may remain: an array is stored whole
  // or not at all.
  EXPECT_EQ(OrrinTypedObjectServices::WriteObjectArray(params_, "nulls", "TestPt",
                                                       std::vector<const Pt*>{&a, nullptr}),
            E_FAIL);
  EXPECT_EQ(OrrinTypedObjectServices::WriteObjectArray(params_, "none", "TestPt",
                                                       std::vector<const NoSerializer*>{&n}),
            E_FAIL);
  EXPECT_EQ(OrrinTypedObjectServices::WriteObjectArray(params_, "broken", "TestBroken",
                                                       std::vector<const Broken*>{&br}),
            E_FAIL);
  for (const char* name : {"nulls", "none", "broken"}) EXPECT_FALSE(params_.Exists(name)) << name;
  // Array writes report failure by code alone, while WriteObject also publishes an error for the
  // same Broken type.
  EXPECT_TRUE(params_.GetPublishedErrors().empty());
}

TEST_F(OrrinTypedObjectServicesTest, ArrayReadFailures) {
  Ovn::Parameters expectedCode;
  const HRESULT publishCode = expectedCode.PublishError("x");
  Ovn::Parameters good = PtSet(1), bad;
  // The empty set in the middle has no x, so UnserializePt succeeds on the first element and
  // returns null on the second.
  params_.WriteObjectArrayPrivate("mixed", "TestPt", {&good, &bad, &good});
  params_.WriteObjectArrayPrivate("none", "TestNone", {&good});
  params_.WriteObjectPrivate("single", "TestPt", good);

  std::vector<Pt*> read;
  // These three fail before an element is unserialised: the entry is absent, holds a single
  // object, or has another type name. They return E_FAIL, add nothing to the vector and publish
  // nothing.
  EXPECT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "absent", "TestPt", read), E_FAIL);
  EXPECT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "single", "TestPt", read), E_FAIL);
  EXPECT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "mixed", "OtherType", read), E_FAIL);
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(params_.GetPublishedErrors().empty());

  // The read stops at the element that gives no object; those before it are the caller's.
  EXPECT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "mixed", "TestPt", read), publishCode);
  ASSERT_EQ(read.size(), 1u);
  std::unique_ptr<Pt> first(read[0]);
  EXPECT_EQ(first->x, 1);
  // Drops the pointer that first now owns, so the emptiness check below concerns only the next
  // read.
  read.clear();
  EXPECT_EQ(OrrinTypedObjectServices::ReadObjectArray(params_, "none", "TestNone", read), publishCode);
  EXPECT_TRUE(read.empty());
  const std::vector<std::string> expected = {
      "Unserialize Error in Parameters::ReadObjectArray() property <mixed> type <TestPt>",
      "Unserialize Error in Parameters::ReadObjectArray() property <none> type <TestNone>"};
  // Each failed read publishes one error naming the array's property and type, not the element
  // that stopped it.
  EXPECT_EQ(Published(params_), expected);
}

}  // namespace
