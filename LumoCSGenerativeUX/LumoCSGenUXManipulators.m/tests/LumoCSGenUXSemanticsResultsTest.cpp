// Results are self-contained values: copies are deep, except the support
// reference, which both copies share.
#include <gtest/gtest.h>

#include <memory>

#include "LumoCSGenUXAngleSemanticsResults.h"
#include "LumoCSGenUXBooleanSemanticsResults.h"
#include "LumoCSGenUXLengthSemanticsResults.h"
#include "LumoCSGenUXMatrixSemanticsResults.h"
#include "LumoCSGenUXRatioSemanticsResults.h"
#include "LumoCSGenUXVectorSemanticsResults.h"
#include "QORPathElement.h"

namespace {

// Builds results objects directly, with no feature or document behind them, and checks what a new
// one holds and what copying does to its fields. The first test reads const, default-constructed
// objects of five kinds. The second changes a copy and then looks back at the source, using the
// length kind for flat lists and the matrix kind for nested ones.
TEST(LumoCSGenUXSemanticsResults, Defaults) {
  const LumoCSGenUXAngleSemanticsResults angle;
  EXPECT_FALSE(angle.isHidden);
  EXPECT_TRUE(angle.operatorName.empty() && angle.dataType.empty());
  EXPECT_TRUE(angle.manipulatedInputNames.empty() && angle.relatedInputNames.empty());
  EXPECT_EQ(angle.center, QORMathPoint(0, 0, 0));
  EXPECT_EQ(angle.rotationAxis, QORMathDirection(1, 0, 0));
  // Both axes start as the same X direction, so they span no plane until one of them is set.
  EXPECT_EQ(angle.polarAxis, QORMathDirection(1, 0, 0));
  const LumoCSGenUXBooleanSemanticsResults flag;
  EXPECT_TRUE(flag.positions.empty());
  EXPECT_EQ(flag.origin, QORMathPoint(0, 0, 0));
  EXPECT_EQ(flag.direction, QORMathDirection(1, 0, 0));
  const LumoCSGenUXRatioSemanticsResults ratio;
  EXPECT_EQ(ratio.supportReference, nullptr);
  EXPECT_EQ(ratio.direction, QORMathDirection(1, 0, 0));
  // Compares normals only; the default plane's origin is not checked here.
  EXPECT_EQ(ratio.plane.GetNormal(), QORMathPlane().GetNormal());
  EXPECT_TRUE(ratio.value.empty() && ratio.dataValue.empty() && ratio.isos.empty());
  const LumoCSGenUXVectorSemanticsResults vector;
  EXPECT_TRUE(vector.vectorRole.empty() && vector.matrix.empty() && vector.dataValue.empty());
  const LumoCSGenUXMatrixSemanticsResults matrix;
  EXPECT_TRUE(matrix.dataValue.empty() && matrix.value.empty());
}

TEST(LumoCSGenUXSemanticsResults, CopiesAreDeepButShareTheSupportReference) {
  // Declared before the results, so it is destroyed after them and its hold on the element
  // outlasts theirs.
  QORPathElement_var path;
  path.attach(new QORPathElement);
  auto original = std::make_shared<LumoCSGenUXLengthSemanticsResults>();
  original->supportReference = path.get();
  original->manipulatedInputNames = {"L"};
  original->dataValue = {1};
  original->isos = {"U"};
  original->supportPoints = {QORMathPoint(1, 1, 1)};

  auto copy = std::make_shared<LumoCSGenUXLengthSemanticsResults>(*original);
  // One append, one overwrite, one clear and one replaced point: storage shared with the original
  // would show in the checks below.
  copy->manipulatedInputNames.push_back("M");
  copy->dataValue[0] = 2;
  copy->isos.clear();
  copy->supportPoints[0] = QORMathPoint();
  EXPECT_EQ(original->manipulatedInputNames, std::vector<std::string>{"L"});
  EXPECT_EQ(original->dataValue, std::vector<double>{1});
  EXPECT_EQ(original->isos, std::vector<std::string>{"U"});
  EXPECT_EQ(original->supportPoints[0], QORMathPoint(1, 1, 1));
  // Compares addresses, so an equal but separate element would fail.
  EXPECT_EQ(copy->supportReference, original->supportReference);

  LumoCSGenUXLengthSemanticsResults assigned;
  // The source is the altered copy, so "L", "M" shows that assignment takes its current state.
  assigned = *copy;
  EXPECT_EQ(assigned.manipulatedInputNames, (std::vector<std::string>{"L", "M"}));
  EXPECT_EQ(assigned.supportReference, path.get());

  LumoCSGenUXMatrixSemanticsResults m1;
  m1.matrix = {{1, 2}};
  LumoCSGenUXMatrixSemanticsResults m2(m1);
  // Writes into a row: if only the outer list were copied, m1 would read 5, 2.
  m2.matrix[0][0] = 5;
  EXPECT_EQ(m1.matrix, (std::vector<std::vector<double>>{{1, 2}}));
}

}  // namespace
