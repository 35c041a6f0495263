// The alternative chooser and the invertor: values, JSON and boolean results.
#include <cmath>
#include <limits>

#include "LumoCSGenUXAlternativeChooser.h"
#include "LumoCSGenUXBooleanSemanticsResults.h"
#include "LumoCSGenUXInvertorManipulator.h"
#include "LumoCSGenUXManipulatorTestSupport.h"

namespace {

using lumotest::ordered_json;
using lumotest::Types;

// The cast gives null when the handle returns another kind of result. EXPECT only records that and
// carries on, so callers assert on the pointer before using it.
std::shared_ptr<LumoCSGenUXBooleanSemanticsResults> BooleanResult(LumoCSGenUXBaseManipulator& m) {
  auto r = std::dynamic_pointer_cast<LumoCSGenUXBooleanSemanticsResults>(m.GetResults());
  EXPECT_TRUE(r);
  return r;
}

TEST(LumoCSGenUXAlternativeChooser, TwoPositions) {
  LumoCSGenUXAlternativeChooser m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXAlternativeChooser"));
  m.SetDataType(Types.Boolean);
  m.SetOperatorName("Split.1");
  m.AddManipulatedInputNames("Side");
  EXPECT_EQ(m.AddPosition({0, 0, 0}), S_OK);
  EXPECT_EQ(m.AddPosition({10, 0, 0}), S_OK);
  m.SetValue(1);
  m.SetDataValue(1);
  // Both setters were given 1, yet dataValue is written as true and value as a number. The
  // positions are a string that contains the matrix text, not a JSON array.
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"Split.1","dataType":"Boolean","manipDataNames":["Side"],"relatedDataNames":[],)"
            R"("isHidden":false,"positions":"[[0,0,0],[10,0,0]]","dataValue":true,"value":1})");

  const auto r = BooleanResult(m);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dataType, "boolean");
  EXPECT_EQ(r->positions, (LumoCSGenUXAlternativeChooser::Positions{{0, 0, 0}, {10, 0, 0}}));
  EXPECT_TRUE(r->dataValue);
  EXPECT_EQ(r->value, 1);
  EXPECT_EQ(r->operatorName, "Split.1");
  EXPECT_EQ(r->manipulatedInputNames, std::vector<std::string>{"Side"});
  // No origin or direction was given to the chooser, so the result must show the defaults: the
  // zero point and the x direction.
  EXPECT_EQ(r->origin, QORMathPoint());
  EXPECT_EQ(r->direction, QORMathDirection(1, 0, 0));

  LumoCSGenUXAlternativeChooser::Positions positions;
  EXPECT_EQ(m.GetPositions(positions), S_OK);
  EXPECT_EQ(positions.size(), 2u);
  // Setting replaces the two rows added earlier, so only the single row remains.
  EXPECT_EQ(m.SetPositions({{1}}), S_OK);
  EXPECT_EQ(lumotest::SerializeJSON(m)["positions"], "[[1]]");
}

TEST(LumoCSGenUXAlternativeChooser, ValuesAreTruncated) {
  struct Case {
    double input;
    int32_t value;
    bool flag;  // the data value byte as a flag
  };
  // The value is cut toward zero, and the data value then keeps only its lowest byte. 257 is 256 +
  // 1 and leaves 1, so true; 256 and 512 leave 0, so false; -1 leaves 255, so true. At the bounds,
  // the largest 32-bit value ends in a full byte and gives true, the smallest ends in a zero byte
  // and gives false.
  const Case cases[] = {
      {1.9, 1, true},
      {-1.9, -1, true},
      {0.99, 0, false},
      {257, 257, true},
      {256, 256, false},
      {512.7, 512, false},
      {0, 0, false},
      // Beyond the 32-bit range the value stops at its bound; NaN counts as 0.
      {1e12, std::numeric_limits<int32_t>::max(), true},
      {-1e12, std::numeric_limits<int32_t>::min(), false},
      {std::nan(""), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    LumoCSGenUXAlternativeChooser m;
    EXPECT_EQ(m.SetValue(c.input), S_OK);
    EXPECT_EQ(m.SetDataValue(c.input), S_OK);
    // The JSON and the result are produced by separate code, so each case is checked in both.
    const ordered_json json = lumotest::SerializeJSON(m);
    EXPECT_EQ(json["value"], c.value);
    EXPECT_EQ(json["dataValue"], c.flag);
    const auto r = BooleanResult(m);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, c.value);
    EXPECT_EQ(r->dataValue, c.flag);
  }
}

TEST(LumoCSGenUXInvertorManipulator, FreshAndFilled) {
  LumoCSGenUXInvertorManipulator m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXInvertorManipulator"));
  // A fresh invertor already points along x, so its direction is never a zero vector before
  // SetDirection is called.
  EXPECT_EQ(
      lumotest::SerializeText(m),
      R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":false,)"
      R"("origin":{"x":0.0,"y":0.0,"z":0.0},"direction":{"x":1.0,"y":0.0,"z":0.0},"dataValue":0,"value":0})");
  m.SetOrigin(QORMathPoint(1, 2, 3));
  m.SetDirection(QORMathDirection(0, -1, 0));
  // The invertor writes its data value as the number itself, -1 here, where the chooser writes
  // true or false.
  m.SetValue(-1);
  m.SetIsHidden(1);
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":true,)"
            R"("origin":{"x":1.0,"y":2.0,"z":3.0},"direction":{"x":0.0,"y":-1.0,"z":0.0},)"
            R"("dataValue":-1,"value":-1})");
}

// The result's flag is true for any nonzero value, negative ones included, while value keeps the
// integer: 42 gives true and 42.
TEST(LumoCSGenUXInvertorManipulator, ResultFlagFollowsTheValue) {
  for (const int32_t value : {0, -1, 1, 42}) {
    SCOPED_TRACE(value);
    LumoCSGenUXInvertorManipulator m;
    m.SetValue(value);
    m.SetOrigin(QORMathPoint(1, 2, 3));
    m.SetDirection(QORMathDirection(0, 0, 1));
    m.AddRelatedInputNames("Face");
    const auto r = BooleanResult(m);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dataType, "boolean");
    EXPECT_EQ(r->dataValue, value != 0);
    EXPECT_EQ(r->value, value);
    EXPECT_EQ(r->origin, QORMathPoint(1, 2, 3));
    EXPECT_EQ(r->direction, QORMathDirection(0, 0, 1));
    // An invertor has no positions to offer, so that field of the shared boolean result stays
    // empty.
    EXPECT_TRUE(r->positions.empty());
    EXPECT_EQ(r->relatedInputNames, std::vector<std::string>{"Face"});
  }
}

}  // namespace
