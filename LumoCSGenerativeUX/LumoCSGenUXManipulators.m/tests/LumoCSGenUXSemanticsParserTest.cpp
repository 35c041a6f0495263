// The semantics parser and the object tree it builds, from semantics JSON
// texts: documents, attribute readers, structure forms and the value kinds'
// own parameters.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "JSONStreams.h"
#include "LumoCSGenUXLabeledSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXRootSemanticsObject.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORDictionary.h"

namespace {

// A text that does not parse fails the test but does not stop it, since EXPECT_TRUE is non-fatal:
// the stream is still returned, and the text is printed with the failure.
JSON::JIStream Json(const std::string& text) {
  JSON::JIStream stream;
  EXPECT_TRUE(stream.Parse(QORUnicodeString(text))) << text;
  return stream;
}

// Owns one reference of a semantics object.
template <class T>
struct Held {
  // Public, so that a test can pass p straight to the parser as its out-parameter; whatever
  // reference lands there is released when the Held goes out of scope.
  T* p = nullptr;
  ~Held() {
    // p stays null when a parse fails, and then there is nothing to release.
    if (p) p->Release();
  }
};

using lumotest::ModeOf;

// A plain object to read attributes into.
Held<LumoCSGenUXStructureSemanticsObject> NewHolder() {
  Held<LumoCSGenUXStructureSemanticsObject> holder;
  // The reference that comes with new is the one the Held releases, so there is no AddRef here.
  holder.p = new LumoCSGenUXStructureSemanticsObject();
  return holder;
}

// Parses whole documents and compares the result code and the number of outputs and variables that
// survive. A bad output is dropped and the rest kept, while a variable without a value fails the
// document.
TEST(LumoCSGenUXSemanticsParser, DocumentsKeepGoodEntriesAndDropBadOnes) {
  struct Row {
    const char* text;
    HRESULT result;
    size_t outputs;
    size_t variables;
  };
  // Outputs and variables are judged differently. The output {"name":"a"} has no value and is
  // dropped with S_OK, but the variable {"name":"v"} without a value gives E_FAIL. An empty or
  // absent name also drops an output: the fourth row has one of each and keeps none.
  const Row rows[] = {
      {R"({})", S_OK, 0, 0},
      {R"({"outputs":[{"name":"a","value":{"input":"len"}}]})", S_OK, 1, 0},
      // the second "a" is dropped even though the first failed its value
      {R"({"outputs":[{"name":"a"},{"name":"a","value":{"input":"x"}}]})", S_OK, 0, 0},
      {R"({"outputs":[{"name":"","value":{"input":"x"}},{"value":{"input":"x"}}]})", S_OK, 0, 0},
      {R"({"outputs":[{"name":"a","value":{"input":"x"}},{"name":"b","value":{"input":"y"}}]})", S_OK, 2, 0},
      {R"({"variables":[{"name":"v"}],"outputs":[]})", E_FAIL, 0, 0},
      // an unparsable value parses, as a null value
      {R"({"variables":[{"name":"v","value":{"nothing":1}}]})", S_OK, 0, 1},
      {R"({"variables":[{"name":"v","value":{"input":"x"}}],"outputs":[{"name":"o","value":{"variable":"v"}}]})",
       S_OK, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LumoCSGenUXSemanticsParser parser;
    Held<LumoCSGenUXRootSemanticsObject> root;
    // root.p starts null and is filled by Parse; the ASSERT keeps a wrong result code from
    // reaching the dereferences below.
    ASSERT_EQ(parser.Parse("Pad", Json(row.text), root.p), row.result);
    if (FAILED(row.result)) {
      // A failed parse must not hand out a half-built root.
      EXPECT_EQ(root.p, nullptr);
      continue;
    }
    ASSERT_NE(root.p, nullptr);
    // The root has mode 1 whatever the document holds, even for the empty document {}.
    EXPECT_EQ(ModeOf(root.p), 1);
    std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs, variables;
    root.p->GetOutputs(outputs);
    root.p->GetVariables(variables);
    EXPECT_EQ(outputs.size(), row.outputs);
    EXPECT_EQ(variables.size(), row.variables);
    QORUnicodeString name;
    EXPECT_EQ(root.p->GetOperatorName(name), S_OK);
    EXPECT_EQ(name, QORUnicodeString("Pad"));
  }
}

// Separates three cases of a variable name: declared with a value, declared with a value that did
// not parse, and not declared. The second still counts as declared, so callers of GetVariable must
// check the pointer as well as the result.
TEST(LumoCSGenUXSemanticsParser, VariablesAreFoundByNameAndOnlyWhenDeclaredBefore) {
  LumoCSGenUXSemanticsParser parser;
  Held<LumoCSGenUXRootSemanticsObject> root;
  ASSERT_EQ(
      parser.Parse("Pad", Json(R"({"variables":[{"name":"bad","value":{}},{"name":"v","value":{"input":"x"}}],
                                  "outputs":[{"name":"o","value":{"variable":"v"}},
                                             {"name":"p","value":{"variable":"undeclared"}}]})"),
                   root.p),
      S_OK);
  LumoCSGenUXStructureSemanticsObject* value = nullptr;
  ASSERT_EQ(root.p->GetVariable("v", value), S_OK);
  QORUnicodeString input;
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetInputName(input), S_OK);
  EXPECT_EQ(input, QORUnicodeString("x"));
  // A bogus non-null pointer goes in, so that the null seen after the call proves GetVariable
  // wrote it and did not just leave an old null alone. It is never dereferenced.
  value = reinterpret_cast<LumoCSGenUXStructureSemanticsObject*>(1);
  EXPECT_EQ(root.p->GetVariable("bad", value), S_OK);
  EXPECT_EQ(value, nullptr);
  // Unlike "bad", a name that was not declared is an error and not a null value.
  EXPECT_EQ(root.p->GetVariable("none", value), E_FAIL);

  std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
  ASSERT_EQ(root.p->GetOutputs(outputs), S_OK);
  ASSERT_EQ(outputs.size(), 2u);
  LumoCSGenUXStructureSemanticsObject* o = nullptr;
  ASSERT_EQ(outputs[0]->GetValue(o), S_OK);
  // Mode 2 marks a value taken from a variable; the same output written with an input would have
  // mode 1.
  EXPECT_EQ(ModeOf(o), 2);
  ASSERT_EQ(outputs[1]->GetValue(o), S_OK);
  EXPECT_EQ(o, nullptr);  // an undeclared variable does not parse

  // The parser still knows its variables after Parse, and the order counts: the document declared
  // "bad" and then "v", so {"bad","v"} matches and {"v","bad"} does not.
  EXPECT_EQ(parser.CheckExistingVariablesAreParsed({"bad", "v"}), S_OK);
  EXPECT_EQ(parser.CheckExistingVariablesAreParsed({"v", "bad"}), E_FAIL);
  // A name can be added once only; "v" is already there from the document.
  EXPECT_EQ(parser.AddExistingVariableKey("v"), E_FAIL);
}

// Runs one key "k" through the reader of each literal kind. The modes expected are 1 for an input,
// 4 for an object with parameters of its own, 6 for a literal written in place, and 0 where no
// child was stored.
TEST(LumoCSGenUXSemanticsParser, SingleLiteralReadersTakeObjectOrLiteralForm) {
  enum Reader { Boolean, Number, Vector, Matrix };
  struct Row {
    Reader reader;
    const char* text;
    HRESULT result;
    int mode;
  };
  // An object holding nothing but a literal "value" is refused, and a second parameter makes it
  // acceptable: {"value":10} fails, {"value":10,"flip":true} gives mode 4. Literals are not
  // converted, so "3" is no number and 0 is no boolean. A vector of two numbers is refused, and so
  // is a matrix written as rows in place.
  const Row rows[] = {
      {Number, R"({"k":3})", S_OK, 6},
      {Number, R"({"k":{"input":"len"}})", S_OK, 1},
      {Number, R"({"k":2.5})", S_OK, 6},
      {Number, R"({"k":"3"})", E_FAIL, 0},
      {Number, R"({"k":{"value":10}})", E_FAIL, 0},
      {Number, R"({"k":{"value":10,"flip":true}})", S_OK, 4},
      {Number, R"({"k":{"value":{"input":"a"},"max":4}})", S_OK, 4},
      {Number, R"({"other":3})", E_FAIL, 0},
      {Boolean, R"({"k":true})", S_OK, 6},
      {Boolean, R"({"k":0})", E_FAIL, 0},
      {Boolean, R"({"k":{"value":true}})", E_FAIL, 0},
      {Boolean, R"({"k":{"value":true,"flip":false}})", S_OK, 4},
      {Boolean, R"({"k":{"value":{"input":"side"},"defaultValue":true}})", S_OK, 4},
      {Vector, R"({"k":[1,2,3]})", S_OK, 6},
      {Vector, R"({"k":[1,2]})", E_FAIL, 0},
      {Vector, R"({"k":{"operation":"rotation","parameters":{}}})", E_FAIL, 0},
      {Matrix, R"({"k":{"input":"m"}})", S_OK, 1},
      {Matrix, R"({"k":[[1,0],[0,1]]})", E_FAIL, 0},
      {Matrix, R"({"k":{"value":{"input":"m"},"hasDefaultValue":true}})", S_OK, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LumoCSGenUXSemanticsParser parser;
    auto holder = NewHolder();
    const JSON::JIStream stream = Json(row.text);
    // Starts at a code that no row expects, so a reader added to the enum but forgotten in the
    // switch fails the test.
    HRESULT hr = E_UNEXPECTED;
    switch (row.reader) {
      case Boolean:
        hr = parser.ParseSingleBooleanAttribute(stream, "k", *holder.p);
        break;
      case Number:
        hr = parser.ParseSingleNumberAttribute(stream, "k", *holder.p);
        break;
      case Vector:
        hr = parser.ParseSingleVectorAttribute(stream, "k", *holder.p);
        break;
      case Matrix:
        hr = parser.ParseSingleMatrixAttribute(stream, "k", *holder.p);
        break;
    }
    EXPECT_EQ(hr, row.result);
    LumoCSGenUXBaseSemanticsObject* child = nullptr;
    // The row's result is expected twice because a refused literal is not stored under its key.
    // This differs from the geometry reader, which keeps the key with a null child.
    EXPECT_EQ(holder.p->GetSingleAttribute("k", child), row.result);
    EXPECT_EQ(ModeOf(child), row.mode);
  }
}

// Reads a number, a fraction, a vector and a boolean from one stream into one holder, then takes
// each back through its own class. It ends by reading a key a second time.
TEST(LumoCSGenUXSemanticsParser, LiteralValuesAreStoredInPlace) {
  LumoCSGenUXSemanticsParser parser;
  auto holder = NewHolder();
  const JSON::JIStream stream = Json(R"({"n":3,"f":0.5,"v":[0,0,1],"b":true})");
  ASSERT_EQ(parser.ParseSingleNumberAttribute(stream, "n", *holder.p), S_OK);
  ASSERT_EQ(parser.ParseSingleNumberAttribute(stream, "f", *holder.p), S_OK);
  ASSERT_EQ(parser.ParseSingleVectorAttribute(stream, "v", *holder.p), S_OK);
  ASSERT_EQ(parser.ParseSingleBooleanAttribute(stream, "b", *holder.p), S_OK);
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  ASSERT_EQ(holder.p->GetSingleAttribute("n", child), S_OK);
  double number = 0;
  // The cast is to a reference, so a child of the wrong class throws std::bad_cast and fails the
  // test instead of giving a null pointer to call through.
  ASSERT_EQ(dynamic_cast<LumoCSGenUXNumberSemanticsObject&>(*child).GetValueInPlace(number), S_OK);
  EXPECT_EQ(number, 3.0);
  // A fraction is the number it is, neither cut nor refused.
  ASSERT_EQ(holder.p->GetSingleAttribute("f", child), S_OK);
  ASSERT_EQ(dynamic_cast<LumoCSGenUXNumberSemanticsObject&>(*child).GetValueInPlace(number), S_OK);
  EXPECT_EQ(number, 0.5);
  ASSERT_EQ(holder.p->GetSingleAttribute("v", child), S_OK);
  std::vector<double> vector;
  ASSERT_EQ(dynamic_cast<LumoCSGenUXVectorSemanticsObject&>(*child).GetValueInPlace(vector), S_OK);
  EXPECT_EQ(vector, (std::vector<double>{0, 0, 1}));
  ASSERT_EQ(holder.p->GetSingleAttribute("b", child), S_OK);
  bool flag = false;
  ASSERT_EQ(dynamic_cast<LumoCSGenUXBooleanSemanticsObject&>(*child).GetValueInPlace(flag), S_OK);
  EXPECT_TRUE(flag);

  // A key already held is not read again, whatever the second reader.
  LumoCSGenUXBaseSemanticsObject* first = nullptr;
  holder.p->GetSingleAttribute("n", first);
  // "n" holds 3, which the vector reader would refuse if it looked. S_OK therefore shows that it
  // stopped at the key already present.
  EXPECT_EQ(parser.ParseSingleVectorAttribute(stream, "n", *holder.p), S_OK);
  holder.p->GetSingleAttribute("n", child);
  // Comparing the pointers shows that the first child was neither replaced nor rebuilt.
  EXPECT_EQ(child, first);
}

// The literal form of a key is found by the key alone: members that the
// semantics ignore, whatever they hold and wherever they stand, change
// nothing.
TEST(LumoCSGenUXSemanticsParser, LiteralFormsIgnoreTheOtherMembers) {
  for (const char* ignored : {R"([1,"x"])", "[[0]]", "[null]", "[1,null]", R"([{"a":1},2])", "null",
                              R"({"a":[1,"x"]})"}) {
    SCOPED_TRACE(ignored);
    // The ignored member is tried on both sides of the real ones, so that a reader depending on
    // what it met first, or last, would be caught.
    for (const bool before : {true, false}) {
      const std::string other = std::string(R"("note":)") + ignored;
      const std::string members = R"("n":2.5,"b":false,"v":[0,0,1])";
      // With [[0]] placed before, the text is {"note":[[0]],"n":2.5,"b":false,"v":[0,0,1]}; placed
      // after, "note" closes the object.
      const std::string text = "{" + (before ? other + "," + members : members + "," + other) + "}";
      LumoCSGenUXSemanticsParser parser;
      auto holder = NewHolder();
      const JSON::JIStream stream = Json(text);
      ASSERT_EQ(parser.ParseSingleNumberAttribute(stream, "n", *holder.p), S_OK);
      ASSERT_EQ(parser.ParseSingleBooleanAttribute(stream, "b", *holder.p), S_OK);
      ASSERT_EQ(parser.ParseSingleVectorAttribute(stream, "v", *holder.p), S_OK);
      LumoCSGenUXBaseSemanticsObject* child = nullptr;
      double number = 0;
      ASSERT_EQ(holder.p->GetSingleAttribute("n", child), S_OK);
      ASSERT_EQ(dynamic_cast<LumoCSGenUXNumberSemanticsObject&>(*child).GetValueInPlace(number), S_OK);
      EXPECT_EQ(number, 2.5);
      // Starts true because the document says false, so the value must really have been written.
      bool flag = true;
      ASSERT_EQ(holder.p->GetSingleAttribute("b", child), S_OK);
      ASSERT_EQ(dynamic_cast<LumoCSGenUXBooleanSemanticsObject&>(*child).GetValueInPlace(flag), S_OK);
      EXPECT_FALSE(flag);
      // Still no number from a member of another kind.
      EXPECT_EQ(parser.ParseSingleNumberAttribute(stream, "note", *holder.p), E_FAIL);
      EXPECT_EQ(parser.ParseSingleBooleanAttribute(stream, "note", *holder.p), E_FAIL);
    }
  }
}

// Each array element keeps its place, parsed or not, so an index into the children is also an
// index into the JSON array.
TEST(LumoCSGenUXSemanticsParser, ArrayReadersKeepEveryElement) {
  struct Row {
    const char* text;
    bool numbers;
    uint64_t count;
    std::vector<int> modes;
  };
  // In the third row {"nothing":1} fits no form, yet it counts: two elements, with modes 1 and 0,
  // the 0 standing for a null child.
  const Row rows[] = {
      {R"({"k":[]})", true, 0, {}},
      {R"({"k":[1.5,2]})", true, 2, {6, 6}},
      {R"({"k":[{"input":"a"},{"nothing":1}]})", true, 2, {1, 0}},
      {R"({"k":[true,false,true]})", false, 3, {6, 6, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LumoCSGenUXSemanticsParser parser;
    auto holder = NewHolder();
    // A start value that no row expects, so the 0 of the empty array has to be written by the
    // reader.
    uint64_t count = 99;
    const JSON::JIStream stream = Json(row.text);
    ASSERT_EQ(row.numbers ? parser.ParseArrayNumberAttribute(stream, "k", *holder.p, count)
                          : parser.ParseArrayBooleanAttribute(stream, "k", *holder.p, count),
              S_OK);
    EXPECT_EQ(count, row.count);
    std::vector<LumoCSGenUXBaseSemanticsObject*> children;
    ASSERT_EQ(holder.p->GetListAttribute("k", children), S_OK);
    std::vector<int> modes;
    for (auto* child : children) modes.push_back(ModeOf(child));
    EXPECT_EQ(modes, row.modes);
  }
  LumoCSGenUXSemanticsParser parser;
  auto holder = NewHolder();
  uint64_t count = 7;
  EXPECT_EQ(parser.ParseArrayNumberAttribute(Json(R"({"x":[]})"), "k", *holder.p, count), E_FAIL);
  // A missing key, unlike an empty array, is a failure and leaves the caller's count as it was.
  EXPECT_EQ(count, 7u);
}

// Puts each value text in the place of one output and checks which form won, by mode and type.
TEST(LumoCSGenUXSemanticsParser, StructureValuesTakeTheFirstFormThatFits) {
  struct Row {
    const char* value;
    int mode;  // 0: the value does not parse (null)
    const char* type;
  };
  // A non-empty "input" wins over "variable", and an empty one counts as absent:
  // {"input":"","variable":"v"} gives mode 2. The "parameters" must fit the kind, so a vector with
  // a bare array there gives null. "rotation" and "ellipse" give null even with the {"input":...}
  // parameters that "number" takes.
  const Row rows[] = {
      {R"({"input":"a","variable":"v"})", 1, "structure"},
      {R"({"input":"","variable":"v"})", 2, "structure"},
      {R"({"variable":"w"})", 0, nullptr},
      {R"({"type":"number","parameters":{"input":"len"}})", 1, "number"},
      {R"({"type":"vector","parameters":[1,2,3]})", 0, nullptr},
      {R"({"type":"rotation","parameters":{"input":"a"}})", 0, nullptr},
      {R"({"type":"ellipse","parameters":{"input":"a"}})", 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    // Each document declares "v" first and never "w", which is why only the reference to "v"
    // resolves.
    const std::string text = std::string(R"({"variables":[{"name":"v","value":{"input":"x"}}],)") +
                             R"("outputs":[{"name":"o","value":)" + row.value + "}]}";
    LumoCSGenUXSemanticsParser parser;
    Held<LumoCSGenUXRootSemanticsObject> root;
    // The document parses in every row; a value that fits no form shows up only as the output's
    // null value.
    ASSERT_EQ(parser.Parse("Pad", Json(text), root.p), S_OK);
    std::vector<LumoCSGenUXLabeledSemanticsObject*> outputs;
    ASSERT_EQ(root.p->GetOutputs(outputs), S_OK);
    LumoCSGenUXStructureSemanticsObject* value = nullptr;
    ASSERT_EQ(outputs[0]->GetValue(value), S_OK);
    EXPECT_EQ(ModeOf(value), row.mode);
    if (row.type) {
      QORUnicodeString type;
      ASSERT_NE(value, nullptr);
      value->GetType(type);
      EXPECT_EQ(type, QORUnicodeString(row.type));
    } else {
      EXPECT_EQ(value, nullptr);
    }
  }
}

// ParseObjects picks a kind by which candidate name is a key of the object. S_FALSE means that
// nothing was chosen, either because no candidate is a key or because the kind has no class, as
// with "ellipse"; E_FAIL means that the chosen kind did not parse.
TEST(LumoCSGenUXSemanticsParser, KindChosenByKeyNeedsAClass) {
  LumoCSGenUXSemanticsParser parser;
  LumoCSGenUXBaseSemanticsObject* out = nullptr;
  EXPECT_EQ(parser.ParseObjects(Json(R"({"ellipse":{"input":"a"}})"), {"line", "ellipse"}, out), S_FALSE);
  EXPECT_EQ(parser.ParseObjects(Json(R"({"other":{}})"), {"line", "ellipse"}, out), S_FALSE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(
      parser.ParseObjects(Json(R"({"number":{"input":"a"},"boolean":true})"), {"boolean", "number"}, out),
      E_FAIL);  // "boolean" is first among the candidates and holds no object
  ASSERT_EQ(parser.ParseObjects(Json(R"({"number":{"input":"a"}})"), {"boolean", "number"}, out), S_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ModeOf(out), 1);
  // The caller owns the object that ParseObjects returns, here without a Held around it.
  out->Release();
}

TEST(LumoCSGenUXSemanticsObject, GettersAndRelatedInputs) {
  LumoCSGenUXSemanticsParser parser;
  auto holder = NewHolder();
  int mode = 0;
  // A fresh object has neither mode nor subtype until a parse sets them, and asking for them is an
  // error, not 0.
  EXPECT_EQ(holder.p->GetMode(mode), E_FAIL);
  int subType = 0;
  EXPECT_EQ(holder.p->GetSubType(subType), E_FAIL);

  const JSON::JIStream stream = Json(
      R"({"a":{"input":"x"},"b":{"nothing":1},"c":{"value":{"input":"y"},"flip":{"input":"x"}},"subType":"full"})");
  ASSERT_EQ(parser.ParseSingleGeometryAttribute(stream, "a", *holder.p, "structure"), S_OK);
  // The value of "b" fits no form, but the reader still returns S_OK and stores the key with a
  // null child.
  ASSERT_EQ(parser.ParseSingleGeometryAttribute(stream, "b", *holder.p, "structure"), S_OK);
  ASSERT_EQ(parser.ParseSingleNumberAttribute(stream, "c", *holder.p), S_OK);
  EXPECT_TRUE(holder.p->AttributeExists("b"));  // stored with a null child
  EXPECT_FALSE(holder.p->AttributeExists("d"));

  // The holder has no input of its own: the children's names stay, E_FAIL.
  std::vector<QORUnicodeString> related;
  EXPECT_EQ(holder.p->GetRelatedInputs(related), E_FAIL);
  // "x" is found under "a" and again in the flip of "c", and is listed once; "y" comes from the
  // value of "c".
  EXPECT_EQ(related, (std::vector<QORUnicodeString>{"x", "y"}));

  LumoCSGenUXBaseSemanticsObject* c = nullptr;
  ASSERT_EQ(holder.p->GetSingleAttribute("c", c), S_OK);
  std::vector<QORUnicodeString> manipulated, others;
  LumoCSGenUXLiteralSemanticsObject::CollectInputNames(dynamic_cast<LumoCSGenUXLiteralSemanticsObject&>(*c),
                                                       manipulated, others);
  EXPECT_EQ(manipulated, (std::vector<QORUnicodeString>{"y"}));
  // Its related inputs fail (no input of its own), so that half is skipped.
  EXPECT_TRUE(others.empty());

  QORUnicodeString name;
  EXPECT_EQ(holder.p->ParseSubTypeName(stream, name), S_OK);
  EXPECT_EQ(name, QORUnicodeString("full"));
  LumoCSGenUXLabeledSemanticsObject* labeled = new LumoCSGenUXLabeledSemanticsObject(2);
  EXPECT_EQ(labeled->ParseSubTypeName(stream, name), E_FAIL);  // subtype already set
  labeled->Release();
}

// Checks each class name in two ways that must agree: creating the object by name, and looking up
// the exported function "fctCreate" plus the name.
TEST(LumoCSGenUXSemanticsClasses, ValueKindsAreCreatedByNameThroughTheirExportedFactories) {
  struct Row {
    const char* className;
    bool exists;
  };
  // The false rows matter as much as the true ones. A plain structure has no processor class, and
  // the root object, though it is a real class, cannot be created by name.
  const Row rows[] = {
      {"LumoCSGenUXStructureSemanticsObject", true}, {"LumoCSGenUXBooleanSemanticsObject", true},
      {"LumoCSGenUXNumberSemanticsObject", true},    {"LumoCSGenUXVectorSemanticsObject", true},
      {"LumoCSGenUXMatrixSemanticsObject", true},    {"LumoCSGenUXNumberSemanticsProcessor", true},
      {"LumoCSGenUXMatrixSemanticsProcessor", true}, {"LumoCSGenUXStructureSemanticsProcessor", false},
      {"LumoCSGenUXEllipseSemanticsObject", false},  {"LumoCSGenUXRootSemanticsObject", false}};
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so the symbols
  // checked belong to the copy the test runs with. The handle still counts as a reference, hence
  // the dlclose at the end.
  void* library = dlopen("libLumoCSGenUXManipulators.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.className);
    QORBaseUnknown* object = QORCreateExternalObject(row.className);
    EXPECT_EQ(object != nullptr, row.exists);
    // Creation hands over a reference, and an expected failure gives null.
    if (object) object->Release();
    const std::string factory = std::string("fctCreate") + row.className;
    EXPECT_EQ(dlsym(library, factory.c_str()) != nullptr, row.exists);
  }
  dlclose(library);
}

}  // namespace
