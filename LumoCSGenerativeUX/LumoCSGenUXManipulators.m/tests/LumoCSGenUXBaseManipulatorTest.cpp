// The common part of every manipulator: input name lists, the base JSON keys,
// the base result, and the number, vector and matrix texts of the JSON.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LumoCSGenUXAlternativeChooser.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXBaseSemanticsResults.h"
#include "LumoCSGenUXBooleanManipulator.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "QORTestSupport.h"

namespace {

using lumotest::ordered_json;
using Names = std::vector<QORUnicodeString>;

// Starts from an empty list, so a comparison sees exactly what the getter delivered.
Names Manipulated(const LumoCSGenUXBaseManipulator& m) {
  Names names;
  EXPECT_EQ(m.GetManipulatedInputNames(names), S_OK);
  return names;
}
Names Related(const LumoCSGenUXBaseManipulator& m) {
  Names names;
  EXPECT_EQ(m.GetRelatedInputNames(names), S_OK);
  return names;
}

TEST(LumoCSGenUXBaseManipulator, DataTypesInTheirOrder) {
  // Ties each field to its text, so two texts swapped in the initializer would fail here.
  const DataTypesStrings& t = LumoCSGenUXBaseManipulator::DataTypes;
  const std::vector<QORUnicodeString> all = {t.Angle,  t.Length, t.Ratio,  t.Radius,
                                             t.Vector, t.Matrix, t.Boolean};
  EXPECT_EQ(all, (std::vector<QORUnicodeString>{"Angle", "Length", "Ratio", "Radius", "Vector", "Matrix",
                                                "Boolean"}));
}

// The list that receives a name first keeps it. Adding the name to the other list later, or to the
// same list again, changes nothing.
TEST(LumoCSGenUXBaseManipulator, ANameStandsInOneListOnly) {
  struct Step {
    bool manipulated;
    const char* name;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Names manipulated, related;
  };
  const Case cases[] = {
      {"related first keeps it related", {{false, "a"}, {true, "a"}}, {}, {"a"}},
      {"manipulated first keeps it manipulated", {{true, "a"}, {false, "a"}}, {"a"}, {}},
      {"twice in one list once", {{true, "a"}, {true, "a"}, {false, "b"}, {false, "b"}}, {"a"}, {"b"}},
      {"case matters", {{true, "a"}, {false, "A"}}, {"a"}, {"A"}},
      {"order kept", {{true, "c"}, {true, "a"}, {false, "z"}, {true, "b"}}, {"c", "a", "b"}, {"z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LumoCSGenUXBaseManipulator m;
    // A name that is dropped still returns S_OK, so the return code cannot tell the cases apart;
    // the lists compared below do.
    for (const Step& s : c.steps)
      EXPECT_EQ(s.manipulated ? m.AddManipulatedInputNames(QORUnicodeString(s.name))
                              : m.AddRelatedInputNames(QORUnicodeString(s.name)),
                S_OK);
    EXPECT_EQ(Manipulated(m), c.manipulated);
    EXPECT_EQ(Related(m), c.related);
  }
}

TEST(LumoCSGenUXBaseManipulator, ListForms) {
  LumoCSGenUXBaseManipulator m;
  // The two lists differ on empty input: adding no manipulated names is an error, adding no
  // related names is accepted.
  EXPECT_EQ(m.AddManipulatedInputNames(Names{}), E_FAIL);
  EXPECT_EQ(m.AddRelatedInputNames(Names{}), S_OK);
  EXPECT_TRUE(Manipulated(m).empty());
  EXPECT_TRUE(Related(m).empty());

  EXPECT_EQ(m.AddRelatedInputNames(Names{"r", "m1"}), S_OK);
  // Of the four names, m1 is dropped because it is already related and the second m2 because it is
  // a repeat, which leaves m2 and m3. The call as a whole still succeeds.
  EXPECT_EQ(m.AddManipulatedInputNames(Names{"m1", "m2", "m2", "m3"}), S_OK);
  EXPECT_EQ(Manipulated(m), (Names{"m2", "m3"}));
  EXPECT_EQ(Related(m), (Names{"r", "m1"}));

  // Setting replaces the whole list, without the cross-check of the Add forms.
  EXPECT_EQ(m.SetManipulatedInputNames(Names{"x"}), S_OK);
  EXPECT_EQ(m.SetRelatedInputNames(Names{"y", "x"}), S_OK);
  EXPECT_EQ(Manipulated(m), (Names{"x"}));
  EXPECT_EQ(Related(m), (Names{"y", "x"}));
  // After the two Set calls x stands in both lists. Adding it again is accepted and makes no
  // second copy.
  EXPECT_EQ(m.AddManipulatedInputNames(Manipulated(m)), S_OK);
  EXPECT_EQ(Manipulated(m), (Names{"x"}));
}

TEST(LumoCSGenUXBaseManipulator, ScalarsAndName) {
  LumoCSGenUXBaseManipulator m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXBaseManipulator"));
  EXPECT_EQ(LumoCSGenUXBaseManipulator(QORUnicodeString("Mine")).GetName(), QORUnicodeString("Mine"));
  // Both variables start with values that a fresh handle does not have, so a getter that returned
  // S_OK without writing would be caught.
  QORUnicodeString text = "untouched";
  unsigned char hidden = 7;
  EXPECT_EQ(m.GetDataType(text), S_OK);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(m.GetIsHidden(hidden), S_OK);
  EXPECT_EQ(hidden, 0);
  ASSERT_EQ(m.SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Ratio), S_OK);
  ASSERT_EQ(m.SetOperatorName("Pad.1"), S_OK);
  ASSERT_EQ(m.SetIsHidden(1), S_OK);
  EXPECT_EQ(m.GetDataType(text), S_OK);
  EXPECT_EQ(text, QORUnicodeString("Ratio"));
  EXPECT_EQ(m.GetOperatorName(text), S_OK);
  EXPECT_EQ(text, QORUnicodeString("Pad.1"));
  EXPECT_EQ(m.GetIsHidden(hidden), S_OK);
  EXPECT_EQ(hidden, 1);
}

// The shared keys are written even when nothing was set. Comparing the raw text, not parsed JSON,
// also pins the order of the keys.
TEST(LumoCSGenUXBaseManipulator, UnnamedHandleWritesEmptyValues) {
  LumoCSGenUXBooleanManipulator m;
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":false})");
}

TEST(LumoCSGenUXBaseManipulator, BaseKeysInOrder) {
  LumoCSGenUXBooleanManipulator m;
  m.SetOperatorName("Split.2");
  m.SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Boolean);
  m.AddManipulatedInputNames(Names{"Side", "Flip"});
  m.AddRelatedInputNames("Tool");
  // The flag is a byte, and any nonzero value must come out as true: 2 here, 3 in the result test
  // below.
  m.SetIsHidden(2);
  Ovn::Parameters parameters;
  // The parameters get one entry so that the comparison after serializing can show that writing a
  // handle leaves them unchanged.
  parameters.WriteString("Modeler", "M");
  const std::string before = parameters.ToJSON();
  EXPECT_EQ(lumotest::SerializeText(m, parameters),
            R"({"parentName":"Split.2","dataType":"Boolean","manipDataNames":["Side","Flip"],)"
            R"("relatedDataNames":["Tool"],"isHidden":true})");
  EXPECT_EQ(parameters.ToJSON(), before);
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXBooleanManipulator"));
}

TEST(LumoCSGenUXBaseManipulator, BaseResultCopiesTheHandle) {
  // Runs once on the base class and once on a derived class through a base pointer, so the shared
  // fields must arrive whichever GetResults is called. The cast gives both list elements the same
  // type.
  for (LumoCSGenUXBaseManipulator* m :
       {new LumoCSGenUXBaseManipulator,
        static_cast<LumoCSGenUXBaseManipulator*>(new LumoCSGenUXBooleanManipulator)}) {
    SCOPED_TRACE(m->GetName().str());
    m->SetOperatorName("Op");
    m->SetDataType(LumoCSGenUXBaseManipulator::DataTypes.Boolean);
    m->AddManipulatedInputNames(Names{"a", "b"});
    m->AddRelatedInputNames(Names{"c"});
    m->SetIsHidden(3);
    const std::shared_ptr<LumoCSGenUXBaseSemanticsResults> r = m->GetResults();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->operatorName, "Op");
    EXPECT_EQ(r->dataType, "Boolean");
    EXPECT_EQ(r->manipulatedInputNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r->relatedInputNames, (std::vector<std::string>{"c"}));
    EXPECT_TRUE(r->isHidden);
    // Each call gives a result of its own.
    EXPECT_NE(m->GetResults().get(), r.get());
    delete m;
  }
}

TEST(LumoCSGenUXBaseManipulator, UpdateResultsAppends) {
  LumoCSGenUXBaseManipulator m;
  m.SetOperatorName("Op");
  m.AddManipulatedInputNames("a");
  m.AddRelatedInputNames("b");
  auto r = std::make_shared<LumoCSGenUXBaseSemanticsResults>();
  r->dataType = "length";
  r->manipulatedInputNames = {"before"};
  // Each call appends without looking for repeats: {"before"} becomes {"before", "a"} and then
  // {"before", "a", "a"}. A result should therefore be updated once, as GetResults does with a new
  // one.
  m._UpdateResults(r);
  m._UpdateResults(r);
  EXPECT_EQ(r->manipulatedInputNames, (std::vector<std::string>{"before", "a", "a"}));
  EXPECT_EQ(r->relatedInputNames, (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(r->operatorName, "Op");
  // The data type is left alone: the handle's own is empty here, yet "length" survives. This lets
  // a derived handle choose the text for its result.
  EXPECT_EQ(r->dataType, "length");
  EXPECT_FALSE(r->isHidden);
  EXPECT_EQ(r.use_count(), 1);  // the by-value pointer went on return
  // A null result must be tolerated; reaching the end of the test is the check.
  m._UpdateResults(nullptr);
}

// The number texts, seen through a chooser's one-row positions text.
std::string NumberText(double value) {
  LumoCSGenUXAlternativeChooser chooser;
  std::string text;
  EXPECT_EQ(chooser.SerializePositions({{value}}, text), S_OK);
  EXPECT_GE(text.size(), 4u);
  // Strips the two brackets at either end: "[[0.1]]" has 7 characters, so 3 are taken from index
  // 2, giving "0.1".
  return text.substr(2, text.size() - 4);
}

TEST(LumoCSGenUXManipulatorTexts, NumbersVectorsAndMatrices) {
  struct Case {
    double value;
    const char* text;
  };
  // The texts follow the %g rules with six significant digits. 123456789 is rounded to
  // 1.23457e+08, 2500000 needs an exponent because it has seven digits before the point, and 1e-5
  // because it is below 0.0001. Negative zero keeps its sign.
  const Case numbers[] = {{2500000, "2.5e+06"},
                          {0.1, "0.1"},
                          {-0.0, "-0"},
                          {0, "0"},
                          {1, "1"},
                          {0.5, "0.5"},
                          {123456789, "1.23457e+08"},
                          {-12.25, "-12.25"},
                          {1e-5, "1e-05"},
                          {1.0 / 3, "0.333333"}};
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.value), c.text);
  }
  LumoCSGenUXAlternativeChooser chooser;
  std::string text;
  // No rows and one empty row must stay distinct, "[]" against "[[]]", and rows may differ in
  // length.
  const std::pair<LumoCSGenUXAlternativeChooser::Positions, const char*> matrices[] = {
      {{}, "[]"},
      {{{}}, "[[]]"},
      {{{1, 0}, {0, 0.5}}, "[[1,0],[0,0.5]]"},
      {{{1}, {}, {2, 3, 4}}, "[[1],[],[2,3,4]]"},
  };
  for (const auto& [rows, expected] : matrices) {
    SCOPED_TRACE(expected);
    // The same string is reused for every case, so the call must replace its content, not append
    // to it.
    EXPECT_EQ(chooser.SerializePositions(rows, text), S_OK);
    EXPECT_EQ(text, expected);
  }
}

TEST(LumoCSGenUXManipulatorTexts, DecimalPointWhateverTheLocale) {
  // A German locale, built for this test, has a decimal comma.
  qortest::TempFolder folder("lumolocale");
  // The outcome of the command is ignored, because the setlocale call below decides whether the
  // locale is usable.
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());
  // The C library looks for locales in this folder, so the variable must be set before setlocale
  // is called.
  setenv("LOCPATH", folder.str().c_str(), 1);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no locale with a decimal comma here";
  char probe[16];
  // Proves that the locale is in force for printf-style output; without that, the main check could
  // pass without testing anything.
  std::snprintf(probe, sizeof probe, "%g", 0.5);
  const std::string seen = probe;
  std::string text;
  LumoCSGenUXAlternativeChooser().SerializePositions({{0.5, 2.5e6}}, text);
  // The locale is restored before the assertions, since a failing ASSERT leaves the test at once
  // and would pass the decimal comma on to later tests.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  ASSERT_EQ(seen, "0,5");
  EXPECT_EQ(text, "[[0.5,2.5e+06]]");
}

}  // namespace
