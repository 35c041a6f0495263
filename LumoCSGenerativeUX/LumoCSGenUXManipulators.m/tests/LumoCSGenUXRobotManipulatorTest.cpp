// The axis-system handle: its matrix and vector texts and its two results.
#include "LumoCSGenUXManipulatorTestSupport.h"
#include "LumoCSGenUXMatrixSemanticsResults.h"
#include "LumoCSGenUXRobotManipulator.h"
#include "LumoCSGenUXVectorSemanticsResults.h"

namespace {

using Matrix = LumoCSGenUXRobotManipulator::Matrix;
using lumotest::Types;
const Matrix kIdentity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(LumoCSGenUXRobotManipulator, VectorRolesInTheirOrder) {
  const VectorRolesStrings& r = LumoCSGenUXRobotManipulator::VectorRoles;
  EXPECT_EQ(r.Unknown, QORUnicodeString("unknown"));
  EXPECT_EQ(r.Direction, QORUnicodeString("direction"));
  EXPECT_EQ(r.Position, QORUnicodeString("position"));
}

TEST(LumoCSGenUXRobotManipulator, FreshHandle) {
  LumoCSGenUXRobotManipulator m;
  EXPECT_EQ(m.GetName(), QORUnicodeString("LumoCSGenUXRobotManipulator"));
  EXPECT_EQ(lumotest::SerializeText(m),
            R"({"parentName":"","dataType":"","manipDataNames":[],"relatedDataNames":[],"isHidden":false,)"
            R"("firstElement":"","secondElement":"","thirdElement":"","vectorRole":"unknown",)"
            R"("referentialAxisSystemMatrix":"[]","value":"[]","dataValue":"[]"})");
}

TEST(LumoCSGenUXRobotManipulator, VectorHandle) {
  LumoCSGenUXRobotManipulator m;
  m.SetDataType(Types.Vector);
  m.SetOperatorName("Translate.1");
  m.AddManipulatedInputNames(std::vector<QORUnicodeString>{"X", "Y", "Z"});
  m.SetFirstElementName("X");
  m.SetSecondElementName("Y");
  m.SetThirdElementName("Z");
  m.SetVectorRole(LumoCSGenUXRobotManipulator::VectorRoles.Position);
  m.SetVector({1, 2, 3});
  m.SetMatrix(kIdentity);
  m.SetReferentialAxisSystemMatrix({{0.5, -1.25}});
  EXPECT_EQ(
      lumotest::SerializeText(m),
      R"({"parentName":"Translate.1","dataType":"Vector","manipDataNames":["X","Y","Z"],)"
      R"("relatedDataNames":[],"isHidden":false,"firstElement":"X","secondElement":"Y","thirdElement":"Z",)"
      R"("vectorRole":"position","referentialAxisSystemMatrix":"[[0.5,-1.25]]",)"
      R"("value":"[[1,0,0],[0,1,0],[0,0,1]]","dataValue":"[1,2,3]"})");

  const auto base = m.GetResults();
  const auto* r = dynamic_cast<LumoCSGenUXVectorSemanticsResults*>(base.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dataType, "vector");
  EXPECT_EQ(r->firstElement, "X");
  EXPECT_EQ(r->secondElement, "Y");
  EXPECT_EQ(r->thirdElement, "Z");
  EXPECT_EQ(r->vectorRole, "position");
  EXPECT_EQ(r->dataValue, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(r->value, kIdentity);
  EXPECT_EQ(r->matrix, kIdentity);
  EXPECT_EQ(r->referentialAxisSystemMatrix, (Matrix{{0.5, -1.25}}));
  EXPECT_EQ(r->operatorName, "Translate.1");
  EXPECT_EQ(r->manipulatedInputNames, (std::vector<std::string>{"X", "Y", "Z"}));
}

TEST(LumoCSGenUXRobotManipulator, WithoutVectorTheDataValueIsTheMatrix) {
  LumoCSGenUXRobotManipulator m;
  m.SetDataType(Types.Matrix);
  m.SetMatrix({{1, 0}, {0, 0.5}});
  const lumotest::ordered_json json = lumotest::SerializeJSON(m);
  EXPECT_EQ(json["value"], "[[1,0],[0,0.5]]");
  EXPECT_EQ(json["dataValue"], "[[1,0],[0,0.5]]");
  EXPECT_EQ(lumotest::Keys(json),
            lumotest::WithBaseKeys({"firstElement", "secondElement", "thirdElement", "vectorRole",
                                    "referentialAxisSystemMatrix", "value", "dataValue"}));

  const auto base = m.GetResults();
  const auto* r = dynamic_cast<LumoCSGenUXMatrixSemanticsResults*>(base.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dataType, "matrix");
  EXPECT_EQ(r->dataValue, r->matrix);
  EXPECT_EQ(r->value, (Matrix{{1, 0}, {0, 0.5}}));
  EXPECT_EQ(r->vectorRole, "unknown");
}

TEST(LumoCSGenUXRobotManipulator, OtherDataTypesGiveNoResult) {
  for (const QORUnicodeString& type :
       {Types.Length, Types.Angle, QORUnicodeString(), QORUnicodeString("vector")}) {
    SCOPED_TRACE(type.str());
    LumoCSGenUXRobotManipulator m;
    m.SetDataType(type);
    m.AddManipulatedInputNames("X");
    EXPECT_EQ(m.GetResults(), nullptr);
  }
}

TEST(LumoCSGenUXRobotManipulator, GettersCopyOut) {
  LumoCSGenUXRobotManipulator m;
  m.SetMatrix(kIdentity);
  m.SetVector({4, 5});
  Matrix matrix, referential = {{9}};
  std::vector<double> vector;
  QORUnicodeString role, first = "x";
  EXPECT_EQ(m.GetMatrix(matrix), S_OK);
  EXPECT_EQ(m.GetReferentialAxisSystemMatrix(referential), S_OK);
  EXPECT_EQ(m.GetVector(vector), S_OK);
  EXPECT_EQ(m.GetVectorRole(role), S_OK);
  EXPECT_EQ(m.GetFirstElementName(first), S_OK);
  EXPECT_EQ(matrix, kIdentity);
  EXPECT_TRUE(referential.empty());
  EXPECT_EQ(vector, (std::vector<double>{4, 5}));
  EXPECT_EQ(role, QORUnicodeString("unknown"));
  EXPECT_TRUE(first.IsEmpty());
  // Setting a list from a copy of itself keeps it.
  m.SetMatrix(matrix);
  EXPECT_EQ(m.GetMatrix(matrix), S_OK);
  EXPECT_EQ(matrix, kIdentity);
}

}  // namespace
