// Length and angle handles: their JSON and their results.
#include "LumoCSGenUXAngleSemanticsResults.h"
#include "LumoCSGenUXLengthSemanticsResults.h"
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXRotationManipulator.h"
#include "LumoCSGenUXTranslationManipulator.h"

namespace {

using lumotest::ordered_json;
using Names = std::vector<QORUnicodeString>;
using lumotest::Types;

// The expected text is compared character for character, so it fixes the order of the keys and the
// form of the numbers (0.0, not 0) as well as the defaults. An unset handle still has a usable
// direction, the x axis, rather than a zero vector.
TEST(LumoCSGenUXTranslationManipulator, FreshHandle) {
  LumoCSGenUXTranslationManipulator m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXTranslationManipulator"));
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":false,)"
            R"("origin":{"x":0.0,"y":0.0,"z":0.0},"direction":{"x":1.0,"y":0.0,"z":0.0},)"
            R"("dataValue":0.0,"value":0.0})");
}

// Follows each setter to its JSON key, whose name may differ: the operator name comes out as
// "parentName", the manipulated and related inputs as "manipDataNames" and "relatedDataNames". The
// one SetValue(12.5) fills both "dataValue" and "value".
TEST(LumoCSGenUXTranslationManipulator, FilledHandle) {
  LumoCSGenUXTranslationManipulator m;
  m.SetDataType(Types.Length);
  m.SetOperatorName("Pad.1");
  m.AddManipulatedInputNames("FirstLimit");
  m.AddRelatedInputNames(Names{"Profile", "Direction"});
  m.SetOrigin(QORMathPoint(1, -2, 3.5));
  m.SetDirection(QORMathDirection(0, 0, -1));
  m.SetValue(12.5);
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"Pad.1","dataType":"Length","manipDataNames":["FirstLimit"],)"
            R"("relatedDataNames":["Profile","Direction"],"isHidden":false,)"
            R"("origin":{"x":1.0,"y":-2.0,"z":3.5},"direction":{"x":0.0,"y":0.0,"z":-1.0},)"
            R"("dataValue":12.5,"value":12.5})");
}

TEST(LumoCSGenUXTranslationManipulator, ResultIsALengthWhateverTheDataType) {
  // Radius is the telling row: a result that merely copied or lowercased the handle's type would
  // pass for Length but give "radius" here.
  for (const QORUnicodeString& type : {Types.Length, Types.Radius}) {
    SCOPED_TRACE(type.str());
    // A new handle for each type keeps the names added in one pass out of the next, where exactly
    // one name of each sort is expected.
    LumoCSGenUXTranslationManipulator m;
    m.SetDataType(type);
    m.SetOperatorName("Op");
    m.AddManipulatedInputNames("L");
    m.AddRelatedInputNames("R");
    m.SetIsHidden(1);
    m.SetOrigin(QORMathPoint(1, 2, 3));
    m.SetDirection(QORMathDirection(0, 1, 0));
    m.SetValue(12.5);
    const auto base = m.GetResults();
    // r only borrows from base, which must stay in scope for as long as r is read.
    const auto* r = dynamic_cast<LumoCSGenUXLengthSemanticsResults*>(base.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dataType, "length");
    // A length result holds its numbers in vectors, so the handle's single 12.5 arrives as a
    // vector of one element.
    EXPECT_EQ(r->dataValue, std::vector<double>{12.5});
    EXPECT_EQ(r->value, std::vector<double>{12.5});
    EXPECT_EQ(r->supportReference, nullptr);
    EXPECT_EQ(r->origin, QORMathPoint(1, 2, 3));
    EXPECT_EQ(r->direction, QORMathDirection(0, 1, 0));
    EXPECT_EQ(r->operatorName, "Op");
    EXPECT_EQ(r->manipulatedInputNames, std::vector<std::string>{"L"});
    EXPECT_EQ(r->relatedInputNames, std::vector<std::string>{"R"});
    EXPECT_TRUE(r->isHidden);
    // Fields the translation does not own keep their defaults.
    EXPECT_TRUE(r->supportPoints.empty());
    EXPECT_EQ(r->pointPosition, QORMathPoint());
    EXPECT_TRUE(r->isos.empty());
    // The handle itself keeps its data type.
    EXPECT_EQ(lumotest::SerializeJSON(m)["dataType"], type.str());
  }
}

TEST(LumoCSGenUXRotationManipulator, FreshHandle) {
  LumoCSGenUXRotationManipulator m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXRotationManipulator"));
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":false,)"
            R"("center":{"x":0.0,"y":0.0,"z":0.0},"rotationAxis":{"x":1.0,"y":0.0,"z":0.0},)"
            R"("polarAxis":{"x":1.0,"y":0.0,"z":0.0},"orientation":true,"radius":0.0,)"
            R"("dataValue":0.0,"value":0.0})");
}

// Takes one set of values through the getters, the JSON and the result in turn. The 90 given to
// SetValue comes out as 90 in all three, so no unit conversion takes place on the way.
TEST(LumoCSGenUXRotationManipulator, SettersGettersJSONAndResult) {
  LumoCSGenUXRotationManipulator m;
  m.SetDataType(Types.Angle);
  m.SetOperatorName("Shaft.1");
  m.AddManipulatedInputNames("Angle");
  m.SetCenter(QORMathPoint(0, 0, 10));
  m.SetRotationAxis(QORMathDirection(0, 0, 1));
  m.SetPolarAxis(QORMathDirection(0, 1, 0));
  // A fresh handle has orientation true, so only 0 can show that the setter took effect.
  m.SetOrientation(0);
  m.SetRadius(25);
  m.SetValue(90);

  QORMathPoint center;
  QORMathDirection axis, polar;
  // The starting values 9 and -1 differ from the expected 0, 25 and 90, so a getter that returned
  // S_OK without writing its argument would be caught.
  unsigned char orientation = 9;
  double radius = -1, value = -1;
  EXPECT_EQ(m.GetCenter(center), S_OK);
  EXPECT_EQ(m.GetRotationAxis(axis), S_OK);
  EXPECT_EQ(m.GetPolarAxis(polar), S_OK);
  EXPECT_EQ(m.GetOrientation(orientation), S_OK);
  EXPECT_EQ(m.GetRadius(radius), S_OK);
  EXPECT_EQ(m.GetValue(value), S_OK);
  EXPECT_EQ(center, QORMathPoint(0, 0, 10));
  EXPECT_EQ(axis, QORMathDirection(0, 0, 1));
  EXPECT_EQ(polar, QORMathDirection(0, 1, 0));
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(radius, 25);
  EXPECT_EQ(value, 90);

  EXPECT_EQ(
      lumotest::SerializeText(m),
      R"({"parentName":"Shaft.1","dataType":"Angle","manipDataNames":["Angle"],"relatedDataNames":[],)"
      R"("isHidden":false,"center":{"x":0.0,"y":0.0,"z":10.0},"rotationAxis":{"x":0.0,"y":0.0,"z":1.0},)"
      R"("polarAxis":{"x":0.0,"y":1.0,"z":0.0},"orientation":false,"radius":25.0,)"
      R"("dataValue":90.0,"value":90.0})");

  const auto base = m.GetResults();
  const auto* r = dynamic_cast<LumoCSGenUXAngleSemanticsResults*>(base.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dataType, "angle");
  EXPECT_EQ(r->operatorName, "Shaft.1");
  EXPECT_EQ(r->manipulatedInputNames, std::vector<std::string>{"Angle"});
  EXPECT_EQ(r->center, QORMathPoint(0, 0, 10));
  EXPECT_EQ(r->rotationAxis, QORMathDirection(0, 0, 1));
  EXPECT_EQ(r->polarAxis, QORMathDirection(0, 1, 0));
  EXPECT_FALSE(r->orientation);
  EXPECT_EQ(r->radius, 25);
  // Unlike the length result, the angle result holds plain numbers, not vectors.
  EXPECT_EQ(r->dataValue, 90);
  EXPECT_EQ(r->value, 90);

  // Any nonzero orientation has to read as true: 2 must reach the JSON as the boolean true, since
  // the number 2 would not compare equal to it.
  m.SetOrientation(2);
  // The result is requested again because base was made before this change. The cast is
  // dereferenced unchecked, relying on the type already asserted above.
  EXPECT_TRUE(std::dynamic_pointer_cast<LumoCSGenUXAngleSemanticsResults>(m.GetResults())->orientation);
  EXPECT_EQ(lumotest::SerializeJSON(m)["orientation"], true);
}

}  // namespace
