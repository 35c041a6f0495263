// Tests of parameter sets: typed reads and writes, nested sets, the
// serialiser registry and the wire form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "OvnParameters.h"

using Ovn::Parameters;

namespace {

// One kind of value: how to write a sample of it and whether a read of each
// kind succeeds on a name.
struct Kind {
  // Also serves as the parameter name in the wire tests, where one set holds a value of each kind.
  // Labels must therefore be distinct, or a later row would overwrite an earlier one there.
  const char* label;
  // Stores one fixed sample. The `read` of the same row compares against that very sample, so the
  // two change together, along with the text expected in EveryKindHasItsJsonForm.
  std::function<HRESULT(Parameters&, const char*)> write;
  // Checks its own out value before returning: it starts from a sentinel, expects the sample on
  // success and the untouched sentinel on failure. The caller only has to judge the returned
  // HRESULT.
  std::function<HRESULT(const Parameters&, const char*)> read;
};

// Built once, on the first call, and handed out by reference, so a row keeps the same address
// across calls; the test of mismatched kinds compares rows by address. The row order is also the
// key order in the expected JSON text.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"string", [](Parameters& p, const char* n) { return p.WriteString(n, "text"); },
       [](const Parameters& p, const char* n) {
         QORUnicodeString v("untouched");
         const HRESULT hr = p.ReadString(n, v);
         EXPECT_TRUE(SUCCEEDED(hr) ? v.str() == "text" : v.str() == "untouched");
         return hr;
       }},
      {"bool", [](Parameters& p, const char* n) { return p.WriteBool(n, true); },
       [](const Parameters& p, const char* n) {
         // With false as the sentinel and true as the sample, the value must equal the success
         // flag in both outcomes.
         bool v = false;
         const HRESULT hr = p.ReadBool(n, v);
         EXPECT_EQ(v, SUCCEEDED(hr));
         return hr;
       }},
      {"int32", [](Parameters& p, const char* n) { return p.WriteInt32(n, 42); },
       [](const Parameters& p, const char* n) {
         int32_t v = -1;
         const HRESULT hr = p.ReadInt32(n, v);
         EXPECT_EQ(v, SUCCEEDED(hr) ? 42 : -1);
         return hr;
       }},
      {"double", [](Parameters& p, const char* n) { return p.WriteDouble(n, 2.0); },
       [](const Parameters& p, const char* n) {
         // The sample 2.0 is a whole number on purpose useful here: it has an exact int32
         // counterpart, yet an int32 read of it must still fail, and the wire form must keep its
         // fraction.
         double v = -1;
         const HRESULT hr = p.ReadDouble(n, v);
         EXPECT_EQ(v, SUCCEEDED(hr) ? 2.0 : -1.0);
         return hr;
       }},
      {"string array",
       [](Parameters& p, const char* n) {
         return p.WriteStringArray(n, {"a", "b"});
       },
       [](const Parameters& p, const char* n) {
         std::vector<QORUnicodeString> v{"untouched"};
         const HRESULT hr = p.ReadStringArray(n, v);
         // The size alone tells the outcomes apart: two elements come from the sample, one from
         // the sentinel.
         EXPECT_EQ(v.size(), SUCCEEDED(hr) ? 2u : 1u);
         return hr;
       }},
      {"bool array",
       [](Parameters& p, const char* n) {
         return p.WriteBoolArray(n, {true, false, true});
       },
       [](const Parameters& p, const char* n) {
         std::vector<bool> v{false};
         const HRESULT hr = p.ReadBoolArray(n, v);
         // The parentheses around the sample keep its commas from splitting the macro's arguments,
         // because the preprocessor does not treat braces as grouping. The one-element sentinel
         // has no comma and needs none.
         EXPECT_EQ(v, SUCCEEDED(hr) ? (std::vector<bool>{true, false, true}) : std::vector<bool>{false});
         return hr;
       }},
      {"double array",
       [](Parameters& p, const char* n) {
         return p.WriteDoubleArray(n, {1.0, 2.5});
       },
       [](const Parameters& p, const char* n) {
         std::vector<double> v{-1};
         const HRESULT hr = p.ReadDoubleArray(n, v);
         EXPECT_EQ(v, SUCCEEDED(hr) ? (std::vector<double>{1.0, 2.5}) : std::vector<double>{-1});
         return hr;
       }},
      {"int32 array",
       [](Parameters& p, const char* n) {
         return p.WriteInt32Array(n, {3, -4});
       },
       [](const Parameters& p, const char* n) {
         std::vector<int32_t> v{-1};
         const HRESULT hr = p.ReadInt32Array(n, v);
         EXPECT_EQ(v, SUCCEEDED(hr) ? (std::vector<int32_t>{3, -4}) : std::vector<int32_t>{-1});
         return hr;
       }},
      {"nested set",
       [](Parameters& p, const char* n) {
         Parameters nested;
         nested.WriteInt32("x", 1);
         // The set is copied by the write, since `nested` is gone when this lambda returns and the
         // reads come later.
         return p.WriteObjectPrivate(n, "Point", nested);
       },
       [](const Parameters& p, const char* n) {
         Parameters nested;
         // Puts a recognisable parameter into the out set. After a failed read `marker` must still
         // be there; after a successful one the set must hold `x` from the sample.
         nested.WriteInt32("marker", 7);
         const HRESULT hr = p.ReadParameters(n, "Point", nested);
         int32_t v = 0;
         EXPECT_TRUE(SUCCEEDED(nested.ReadInt32(SUCCEEDED(hr) ? "x" : "marker", v)));
         return hr;
       }},
      {"nested set array",
       [](Parameters& p, const char* n) {
         Parameters a;
         a.WriteInt32("x", 1);
         // Holds only a pointer to a local set, so the array write too has to copy what it is
         // given.
         std::vector<Parameters*> sets{&a};
         return p.WriteObjectArrayPrivate(n, "Point", sets);
       },
       [](const Parameters& p, const char* n) {
         std::vector<Parameters*> sets;
         const HRESULT hr = p.ReadParametersArray(n, "Point", sets);
         // The vector starts empty rather than with a sentinel, because this read appends to what
         // the vector holds. A failure must leave it at zero.
         EXPECT_EQ(sets.size(), SUCCEEDED(hr) ? 1u : 0u);
         // The sets handed out belong to the caller. After a failed read the vector is empty and
         // the loop does nothing.
         for (Parameters* s : sets) delete s;
         return hr;
       }},
  };
  return kinds;
}

}  // namespace

TEST(Parameters, ReadOfAnAbsentNameFailsAndLeavesTheValue) {
  Parameters p;
  // Makes the set non-empty, so the failures below come from the name and not from an empty set.
  p.WriteString("other", "x");
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.label);
    EXPECT_EQ(k.read(p, "absent"), E_INVALIDARG);
  }
}

// Crosses the ten kinds with each other, 100 reads in all. Related kinds get no conversion: a
// written int32 42 does not read as a double, and an int32 array does not read as a double array.
TEST(Parameters, ReadOfAnotherKindFailsAndOnlyTheWrittenKindReads) {
  for (const Kind& written : Kinds()) {
    Parameters p;
    // Stops the test when the write fails, since a missing value would make the reads fail with
    // the same E_INVALIDARG and look right.
    ASSERT_EQ(written.write(p, "v"), S_OK) << written.label;
    for (const Kind& read : Kinds()) {
      SCOPED_TRACE(std::string("written ") + written.label + ", read " + read.label);
      // Both loops walk the same static vector, so equal addresses mean the same row. That is the
      // one case in which S_OK is expected.
      EXPECT_EQ(read.read(p, "v"), &read == &written ? S_OK : E_INVALIDARG);
    }
  }
}

TEST(Parameters, NestedSetOfAnotherTypeNameDoesNotRead) {
  Parameters p;
  Parameters point;
  point.WriteInt32("x", 1);
  ASSERT_EQ(p.WriteObjectPrivate("p", "Point", point), S_OK);
  // The same set may appear twice in one array, as the two elements are stored as copies.
  ASSERT_EQ(p.WriteObjectArrayPrivate("ps", "Point", {&point, &point}), S_OK);
  Parameters out;
  EXPECT_EQ(p.ReadParameters("p", "Vector", out), E_INVALIDARG);
  std::vector<Parameters*> sets;
  // The type name is part of what a nested value is: asking for another one fails like a read of
  // the wrong kind, and no set is appended for the caller to delete.
  EXPECT_EQ(p.ReadParametersArray("ps", "Vector", sets), E_INVALIDARG);
  EXPECT_TRUE(sets.empty());
}

TEST(Parameters, NullNamesAreRefused) {
  Parameters p;
  // A typed null rather than a bare nullptr, so that the calls below resolve as they would for an
  // ordinary C string.
  const char* none = nullptr;
  QORUnicodeString s;
  EXPECT_EQ(p.WriteString(none, "x"), E_POINTER);
  EXPECT_EQ(p.WriteDouble(none, 1.0), E_POINTER);
  EXPECT_EQ(p.ReadString(none, s), E_POINTER);
  // The type name is checked as well as the parameter name: `n` is valid here and the call is
  // still refused.
  EXPECT_EQ(p.WriteObjectPrivate("n", none, Parameters()), E_POINTER);
  EXPECT_EQ(Parameters::RegisterSerializer(none, typeid(int), nullptr, nullptr), E_POINTER);
  // A query has no error code to give, so a null name simply does not exist.
  EXPECT_FALSE(p.Exists(none));
  // The refused writes left no parameter behind.
  EXPECT_EQ(p.ToJSON(), "{}");
}

TEST(Parameters, NamesAsUnicodeStrings) {
  Parameters p;
  // The two escaped bytes are the UTF-8 form of one accented letter. A hex escape runs on for as
  // long as hex digits follow; it ends here because `s` is not one.
  const QORUnicodeString name("r\xC3\xA9sultat");
  ASSERT_EQ(p.WriteString(name, "v"), S_OK);
  QORUnicodeString v;
  // Reads through a plain UTF-8 literal what was written through a QORUnicodeString: both forms
  // must lead to the same entry.
  EXPECT_EQ(p.ReadString("r\xC3\xA9sultat", v), S_OK);
  EXPECT_EQ(v.str(), "v");
  EXPECT_TRUE(p.Exists(name));
}

TEST(Parameters, LastWriteWinsInTheFirstPlace) {
  Parameters p;
  p.WriteString("a", "first");
  p.WriteInt32("b", 1);
  p.WriteString("a", "second");
  QORUnicodeString a;
  ASSERT_EQ(p.ReadString("a", a), S_OK);
  EXPECT_EQ(a.str(), "second");
  // The rewritten `a` keeps its place before `b`, although its last write came after it. Output
  // order follows the first write of each name.
  EXPECT_EQ(p.ToJSON(), "{\"a\":\"second\",\"b\":1}");
  // A rewrite may change the kind; the old kind no longer reads.
  p.WriteBool("a", false);
  EXPECT_EQ(p.ReadString("a", a), E_INVALIDARG);
  // Starts as the opposite of the stored value, so the read has to change it for the check below
  // to pass.
  bool flag = true;
  EXPECT_EQ(p.ReadBool("a", flag), S_OK);
  EXPECT_FALSE(flag);
  EXPECT_EQ(p.ToJSON(), "{\"a\":false,\"b\":1}");
}

// JSON has no notation for NaN or infinity, so a set that accepted one could not be written to the
// wire form as a number.
TEST(Parameters, DoublesMustBeFinite) {
  Parameters p;
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (const double v : bad) {
    SCOPED_TRACE(v);
    EXPECT_EQ(p.WriteDouble("d", v), E_INVALIDARG);
    // One bad element refuses the whole array; the good 1.0 before it is not stored either.
    EXPECT_EQ(p.WriteDoubleArray("ds", {1.0, v}), E_INVALIDARG);
  }
  EXPECT_FALSE(p.Exists("d"));
  EXPECT_FALSE(p.Exists("ds"));
}

TEST(Parameters, CopiesAreIndependent) {
  Parameters a;
  a.WriteInt32("n", 1);
  Parameters b(a);
  b.WriteInt32("n", 2);
  b.WriteString("extra", "x");
  int32_t n = 0;
  ASSERT_EQ(a.ReadInt32("n", n), S_OK);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(a.Exists("extra"));
  // From here on only `moved` is examined. The content of `b` after the move is not part of what
  // is checked.
  Parameters moved(std::move(b));
  ASSERT_EQ(moved.ReadInt32("n", n), S_OK);
  EXPECT_EQ(n, 2);
}

TEST(Parameters, EmptySetsOfTheSameKind) {
  Parameters p;
  p.WriteInt32("n", 1);
  // The new set takes over none of the parameters of the set it is made from: `p` holds `n`, the
  // result is empty.
  EXPECT_EQ(p.CreateEmptyParameters().ToJSON(), "{}");
  // The heap variant passes ownership to the caller.
  std::unique_ptr<Parameters> heap(p.NewEmptyParameters());
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap->ToJSON(), "{}");
}

TEST(Parameters, NestedSetsAreStoredAsCopies) {
  Parameters p;
  Parameters point;
  point.WriteDouble("x", 1.5);
  ASSERT_EQ(p.WriteObjectPrivate("p", "Point", point), S_OK);
  point.WriteDouble("x", 9.0);  // later changes do not reach the stored set
  // Reads into a separate set, so the value seen can only come from `p`: 1.5 as it was at the time
  // of the write, not the 9.0 set afterwards.
  Parameters read;
  ASSERT_EQ(p.ReadParameters("p", "Point", read), S_OK);
  double x = 0;
  ASSERT_EQ(read.ReadDouble("x", x), S_OK);
  EXPECT_EQ(x, 1.5);
}

TEST(Parameters, ArrayOfNestedSetsKeepsOrderAndAppendsOwnedSets) {
  Parameters p;
  // Keeps the source sets alive, while `sets` carries the raw pointers that the write takes. The
  // write does not take ownership, so both containers stay valid afterwards.
  std::vector<std::unique_ptr<Parameters>> owned;
  std::vector<Parameters*> sets;
  for (int i = 0; i < 3; ++i) {
    owned.push_back(std::make_unique<Parameters>());
    owned.back()->WriteInt32("i", i);
    sets.push_back(owned.back().get());
  }
  ASSERT_EQ(p.WriteObjectArrayPrivate("list", "Item", sets), S_OK);

  Parameters existing;
  std::vector<Parameters*> read{&existing};  // reads append after what is there
  ASSERT_EQ(p.ReadParametersArray("list", "Item", read), S_OK);
  // One set was there before and three were read, which makes four.
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], &existing);
  for (int i = 0; i < 3; ++i) {
    int32_t v = -1;
    EXPECT_EQ(read[i + 1]->ReadInt32("i", v), S_OK);
    EXPECT_EQ(v, i);
    // Only the sets appended by the read may be deleted. Index 0 is `existing`, a local object,
    // which is why the loop works at i + 1.
    delete read[i + 1];
  }
}

TEST(Parameters, ArrayWithANullSetWritesNothing) {
  Parameters p;
  Parameters a;
  // The null comes after a valid set, so an implementation that stored elements one at a time
  // would leave a partial list behind.
  EXPECT_EQ(p.WriteObjectArrayPrivate("list", "Item", {&a, nullptr}), E_POINTER);
  EXPECT_FALSE(p.Exists("list"));
}

TEST(Parameters, EmptyArrayOfNestedSets) {
  Parameters p;
  ASSERT_EQ(p.WriteObjectArrayPrivate("list", "Item", {}), S_OK);
  std::vector<Parameters*> read;
  // An empty array is a stored value, not an absent one: the read succeeds and appends nothing,
  // whereas an absent name gives E_INVALIDARG.
  EXPECT_EQ(p.ReadParametersArray("list", "Item", read), S_OK);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(p.ToJSON(), "{\"list\":[]}");
}

TEST(Parameters, PublishErrorRecordsTheTextAndReturnsFailure) {
  const Parameters p;  // a read routine reports on its constant input
  EXPECT_EQ(p.PublishError("Unserialize Error in Parameters::ReadObject() property <a> type <T>"), E_FAIL);
  EXPECT_EQ(p.PublishError("second"), E_FAIL);
  // Messages pile up in call order; the second does not replace the first.
  ASSERT_EQ(p.GetPublishedErrors().size(), 2u);
  EXPECT_EQ(p.GetPublishedErrors()[0].str(),
            "Unserialize Error in Parameters::ReadObject() property <a> type <T>");
  EXPECT_EQ(p.ToJSON(), "{}");  // errors are not parameters
}

// ---- serialiser registry

namespace {

// The virtual destructor makes the type polymorphic. WriteShape depends on that: without it typeid
// would report the static type and the dynamic_cast to void would not compile.
struct Shape {
  virtual ~Shape() = default;
  int id = 0;
};
struct Tag {
  virtual ~Tag() = default;
  // Deliberately absent from the serialised form, so an object read back shows this default again.
  int weight = 5;
};
// Two bases, so a Shape* and the object's own address differ.
struct Circle : Tag, Shape {
  double radius = 0;
};

// `object` must be the address of the whole Circle. The cast from void applies no base offset, so
// the address of the Shape part would make the fields be read from the wrong place; WriteShape
// supplies the right address.
HRESULT SerializeCircle(const void* object, Parameters& out) {
  const auto* c = static_cast<const Circle*>(object);
  RETURN_IF_FAILED(out.WriteInt32("id", c->id));
  return out.WriteDouble("radius", c->radius);
}

// The result points to a Circle as void and is owned by the caller, who must cast it back to
// exactly Circle. If either property does not read, the half-filled object is freed and null comes
// back.
void* UnserializeCircle(const Parameters& in) {
  auto c = std::make_unique<Circle>();
  if (FAILED(in.ReadInt32("id", c->id)) || FAILED(in.ReadDouble("radius", c->radius))) return nullptr;
  return c.release();
}

// What a typed-object write does over the primitives.
HRESULT WriteShape(Parameters& out, const char* name, const char* typeName, const Shape& shape) {
  Parameters nested = out.CreateEmptyParameters();
  // Applied to a reference to a polymorphic object, typeid yields the run-time type. For a Circle
  // passed as Shape the lookup therefore uses Circle, the type the functions are registered under.
  const Ovn::SerializeFunction serialize = Parameters::GetSerializeFunction(typeName, typeid(shape));
  // The dynamic_cast to void gives the start of the most derived object, which is what the
  // serialise function expects. A missing function and a failing one take the same way out below,
  // and nothing partial reaches `out`.
  if (serialize && SUCCEEDED(serialize(dynamic_cast<const void*>(&shape), nested)))
    return out.WriteObjectPrivate(name, typeName, nested);
  // PublishError returns E_FAIL itself, so recording the message and reporting failure are one
  // step.
  return out.PublishError(std::string("Serialize Error property <") + name + ">");
}

}  // namespace

TEST(SerializerRegistry, FunctionsAreFoundPerTypeNameAndRunTimeType) {
  // The registry lives as long as the process: each run registers a type
  // name no earlier run or test used.
  static int runs = 0;
  // When the tests are repeated in one process, the first pass uses RegistryShape1 and the next
  // RegistryShape2. A reused name would answer S_FALSE where S_OK is expected.
  const std::string shape = "RegistryShape" + std::to_string(++runs);
  // Points into `shape`, which must stay alive and unmodified until the test ends.
  const char* const kShape = shape.c_str();
  ASSERT_EQ(Parameters::RegisterSerializer(kShape, typeid(Circle), SerializeCircle, UnserializeCircle),
            S_OK);
  const Parameters any;
  EXPECT_EQ(Parameters::GetSerializeFunction(kShape, typeid(Circle)), &SerializeCircle);
  EXPECT_EQ(Parameters::GetUnserializeFunction(any, QORUnicodeString(kShape), typeid(Circle)),
            &UnserializeCircle);
  EXPECT_EQ(Parameters::GetSerializeFunction("Other", typeid(Circle)), nullptr);
  // The right name with a base class finds nothing: the lookup takes the exact type and does not
  // search along the inheritance.
  EXPECT_EQ(Parameters::GetSerializeFunction(kShape, typeid(Shape)), nullptr);
  EXPECT_EQ(Parameters::GetUnserializeFunction(any, kShape, typeid(Tag)), nullptr);
  // Registering again replaces the pair.
  EXPECT_EQ(Parameters::RegisterSerializer(kShape, typeid(Circle), SerializeCircle, nullptr), S_FALSE);
  EXPECT_EQ(Parameters::GetUnserializeFunction(any, kShape, typeid(Circle)), nullptr);
}

TEST(SerializerRegistry, TypedObjectRoundTripThroughABasePointer) {
  // Accepts S_FALSE as well as S_OK, because the fixed name is already registered when the test
  // runs again in the same process.
  ASSERT_TRUE(
      SUCCEEDED(Parameters::RegisterSerializer("Shape", typeid(Circle), SerializeCircle, UnserializeCircle)));
  Circle circle;
  circle.id = 7;
  circle.radius = 2.5;
  const Shape& asShape = circle;
  // Guards the premise of the test. If both addresses were equal, serialising from the base
  // address would work by accident and the test would prove nothing.
  ASSERT_NE(static_cast<const void*>(&asShape), static_cast<const void*>(&circle));

  Parameters out;
  ASSERT_EQ(WriteShape(out, "shape", "Shape", asShape), S_OK);
  EXPECT_EQ(out.ToJSON(), "{\"shape\":{\"$type\":\"Shape\",\"value\":{\"id\":7,\"radius\":2.5}}}");

  Parameters nested;
  ASSERT_EQ(out.ReadParameters("shape", "Shape", nested), S_OK);
  const Ovn::UnserializeFunction unserialize =
      Parameters::GetUnserializeFunction(nested, "Shape", typeid(Circle));
  ASSERT_NE(unserialize, nullptr);
  // The cast names Circle, the type the function allocated, so the unique_ptr deletes the object
  // through the correct type.
  std::unique_ptr<Circle> back(static_cast<Circle*>(unserialize(nested)));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->id, 7);
  EXPECT_EQ(back->radius, 2.5);
  EXPECT_EQ(back->weight, 5);
}

TEST(SerializerRegistry, MissingSerializerPublishesTheError) {
  // A local type that is not registered, so the lookup fails even if another test has already
  // registered Circle under the same name "Shape".
  struct Square : Shape {};
  Parameters out;
  EXPECT_EQ(WriteShape(out, "shape", "Shape", Square()), E_FAIL);
  EXPECT_FALSE(out.Exists("shape"));
  ASSERT_EQ(out.GetPublishedErrors().size(), 1u);
  EXPECT_EQ(out.GetPublishedErrors()[0].str(), "Serialize Error property <shape>");
}

// ---- wire form

TEST(ParametersWire, EveryKindHasItsJsonForm) {
  Parameters p;
  for (const Kind& k : Kinds()) ASSERT_EQ(k.write(p, k.label), S_OK) << k.label;
  // A nested set is wrapped with its type name under `$type` and its parameters under `value`. The
  // double 2.0 keeps its fraction, without which it would come back as an int32.
  EXPECT_EQ(p.ToJSON(),
            "{\"string\":\"text\",\"bool\":true,\"int32\":42,\"double\":2.0,\"string array\":[\"a\",\"b\"],"
            "\"bool array\":[true,false,true],\"double array\":[1.0,2.5],\"int32 array\":[3,-4],"
            "\"nested set\":{\"$type\":\"Point\",\"value\":{\"x\":1}},"
            "\"nested set array\":[{\"$type\":\"Point\",\"value\":{\"x\":1}}]}");
}

TEST(ParametersWire, RoundTripKeepsEveryKind) {
  Parameters p;
  for (const Kind& k : Kinds()) ASSERT_EQ(k.write(p, k.label), S_OK) << k.label;
  // Far outside the int32 range but valid as a double: the exponent in its text must mark it as a
  // double on the way back.
  p.WriteDouble("big", 1e300);
  // Covers a quote, a backslash and a newline, which JSON must escape, and a three-byte UTF-8
  // character.
  p.WriteString("escaped", "quote\" back\\ new\nline \xE2\x82\xAC");
  Parameters back;
  std::string error;
  ASSERT_EQ(back.FromJSON(p.ToJSON(), &error), S_OK) << error;
  // Comparing texts also checks the order of the names, which reads by name would not notice.
  EXPECT_EQ(back.ToJSON(), p.ToJSON());
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.label);
    EXPECT_EQ(k.read(back, k.label), S_OK);  // each value reads with its own kind only
  }
  double big = 0;
  int32_t notInt = 0;
  EXPECT_EQ(back.ReadDouble("big", big), S_OK);
  EXPECT_EQ(big, 1e300);
  EXPECT_EQ(back.ReadInt32("big", notInt), E_INVALIDARG);
  QORUnicodeString escaped;
  ASSERT_EQ(back.ReadString("escaped", escaped), S_OK);
  EXPECT_EQ(escaped.str(), "quote\" back\\ new\nline \xE2\x82\xAC");
}

TEST(ParametersWire, ScriptNumbersTakeTheirKindFromTheText) {
  Parameters p;
  // A plain integer gives an int32, while a fraction or an exponent gives a double: 3 is an int32,
  // 3.0 and 1e2 are doubles. In an array one double is enough to make the whole array double, and
  // the last number is the lowest int32.
  ASSERT_EQ(p.FromJSON("{\"i\":3,\"d\":3.0,\"e\":1e2,\"ints\":[1,2],\"mixed\":[1,2.5],\"neg\":-2147483648}"),
            S_OK);
  int32_t i = 0;
  double d = 0;
  std::vector<double> ds;
  std::vector<int32_t> is;
  EXPECT_EQ(p.ReadInt32("i", i), S_OK);
  EXPECT_EQ(p.ReadDouble("i", d), E_INVALIDARG);
  EXPECT_EQ(p.ReadDouble("d", d), S_OK);
  EXPECT_EQ(p.ReadDouble("e", d), S_OK);
  EXPECT_EQ(d, 100.0);
  EXPECT_EQ(p.ReadInt32Array("ints", is), S_OK);
  EXPECT_EQ(p.ReadDoubleArray("ints", ds), E_INVALIDARG);
  EXPECT_EQ(p.ReadDoubleArray("mixed", ds), S_OK);
  // The integer 1 was widened because of its neighbour 2.5. A lone integer or an all-integer array
  // is not widened, as the two refused reads above show.
  EXPECT_EQ(ds, (std::vector<double>{1.0, 2.5}));
  EXPECT_EQ(p.ReadInt32("neg", i), S_OK);
  EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
}

TEST(ParametersWire, EmptyArrayFromTheWireReadsAsAnyArray) {
  Parameters p;
  ASSERT_EQ(p.FromJSON("{\"e\":[]}"), S_OK);
  // The vectors start with an element, so finding them empty proves that the reads replaced the
  // content. `sets` must start empty, since its read appends.
  std::vector<QORUnicodeString> ss{"x"};
  std::vector<bool> bs{true};
  std::vector<double> ds{1};
  std::vector<int32_t> is{1};
  std::vector<Parameters*> sets;
  EXPECT_EQ(p.ReadStringArray("e", ss), S_OK);
  EXPECT_EQ(p.ReadBoolArray("e", bs), S_OK);
  EXPECT_EQ(p.ReadDoubleArray("e", ds), S_OK);
  EXPECT_EQ(p.ReadInt32Array("e", is), S_OK);
  // With no element there is no type name to disagree with, so any name asked for is accepted.
  EXPECT_EQ(p.ReadParametersArray("e", "Any", sets), S_OK);
  EXPECT_TRUE(ss.empty() && bs.empty() && ds.empty() && is.empty() && sets.empty());
  QORUnicodeString s;
  EXPECT_EQ(p.ReadString("e", s), E_INVALIDARG);  // still not a scalar
  EXPECT_EQ(p.ToJSON(), "{\"e\":[]}");
}

TEST(ParametersWire, NestedSetsFromTheWire) {
  Parameters p;
  ASSERT_EQ(
      p.FromJSON("{\"sel\":[{\"$type\":\"OvnSelectionObject\",\"value\":{\"idPath\":[\"a\",\"b\"]}},"
                 "{\"$type\":\"OvnSelectionObject\",\"value\":{\"idPath\":[]}}],"
                 "\"one\":{\"$type\":\"Box\",\"value\":{\"in\":{\"$type\":\"Point\",\"value\":{\"x\":1}}}}}"),
      S_OK);
  std::vector<Parameters*> sets;
  ASSERT_EQ(p.ReadParametersArray("sel", "OvnSelectionObject", sets), S_OK);
  // The two array elements become two separate sets; the second one has an empty idPath and still
  // counts.
  ASSERT_EQ(sets.size(), 2u);
  std::vector<QORUnicodeString> path;
  EXPECT_EQ(sets[0]->ReadStringArray("idPath", path), S_OK);
  EXPECT_EQ(path.size(), 2u);
  for (Parameters* s : sets) delete s;
  Parameters box, point;
  ASSERT_EQ(p.ReadParameters("one", "Box", box), S_OK);
  // Each read unwraps one level: Box first, then the Point inside it.
  ASSERT_EQ(box.ReadParameters("in", "Point", point), S_OK);
  int32_t x = 0;
  EXPECT_EQ(point.ReadInt32("x", x), S_OK);
  EXPECT_EQ(x, 1);
}

TEST(ParametersWire, BadTextIsRefusedAndTheSetIsUnchanged) {
  struct Case {
    std::string text;
    // Only a fragment of the message is compared, but it includes the location where there is one:
    // "a.b" for a name inside a nested set, "a[1]" for an array element, counted from zero.
    const char* says;  // part of the reason
  } cases[] = {
      {"", "malformed"},
      {"{\"a\":1", "malformed"},
      {"[1]", "JSON object"},
      {"\"a\"", "JSON object"},
      {"{\"a\":null}", "\"a\": null"},
      {"{\"a\":[1,\"x\"]}", "\"a\": an array"},
      {"{\"a\":[[1]]}", "\"a\": an array"},
      {"{\"a\":[true,null]}", "\"a\": an array"},
      {"{\"a\":{\"x\":1}}", "\"a\": an object must be a nested set"},
      {"{\"a\":{\"$type\":\"T\"}}", "nested set"},
      {"{\"a\":{\"$type\":1,\"value\":{}}}", "nested set"},
      {"{\"a\":{\"$type\":\"T\",\"value\":[]}}", "nested set"},
      {"{\"a\":{\"$type\":\"T\",\"value\":{},\"x\":1}}", "nested set"},
      {"{\"a\":{\"$type\":\"T\",\"value\":{\"b\":null}}}", "\"a.b\": null"},
      {"{\"a\":[{\"$type\":\"T\",\"value\":{}},{\"$type\":\"U\",\"value\":{}}]}", "different type names"},
      {"{\"a\":[{\"$type\":\"T\",\"value\":{}},{\"x\":1}]}", "\"a[1]\""},
      {"{\"a\":2147483648}", "beyond 32 bits"},
      {"{\"a\":-2147483649}", "beyond 32 bits"},
      {"{\"a\":[1,4294967296]}", "beyond 32 bits"},
      {"{\"a\":" + std::string(300, '[') + std::string(300, ']') + "}", "nesting deeper"},
  };
  // The integer rows sit just outside the range: 2147483648 is one above the largest int32 and
  // -2147483649 one below the smallest. 4294967296 would become 0 if it were cut to 32 bits.
  for (const Case& c : cases) {
    // Shortened because the row with 300 nested arrays would flood the failure output.
    SCOPED_TRACE(c.text.substr(0, 80));
    Parameters p;
    p.WriteString("kept", "yes");
    std::string error;
    EXPECT_EQ(p.FromJSON(c.text, &error), E_INVALIDARG);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The text has to be checked completely before the old parameters are given up. Errors deep in
    // the input, such as the null at "a.b", must leave `kept` in place too.
    EXPECT_EQ(p.ToJSON(), "{\"kept\":\"yes\"}");
  }
}

TEST(ParametersWire, FromJsonReplacesTheParameters) {
  Parameters p;
  p.WriteString("old", "x");
  // JSON text may repeat a name. As with repeated writes, the last value counts, so `dup` becomes
  // 2.
  ASSERT_EQ(p.FromJSON("{\"new\":true,\"dup\":1,\"dup\":2}"), S_OK);
  EXPECT_FALSE(p.Exists("old"));
  int32_t dup = 0;
  ASSERT_EQ(p.ReadInt32("dup", dup), S_OK);
  EXPECT_EQ(dup, 2);
}

TEST(ParametersWire, InvalidUtf8IsReplacedInTheOutput) {
  Parameters p;
  // The byte C3 opens a two-byte UTF-8 sequence, and the string ends before the second byte.
  p.WriteString("bad", std::string("a\xC3"));
  const auto parsed = nlohmann::json::parse(p.ToJSON());  // an independent reader accepts it
  // The `a` survives and the incomplete byte becomes U+FFFD, the Unicode replacement character,
  // whose UTF-8 form is EF BF BD.
  EXPECT_EQ(parsed["bad"].get<std::string>(), "a\xEF\xBF\xBD");
}
