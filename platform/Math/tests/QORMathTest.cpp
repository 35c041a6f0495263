/*
 * Checks the geometry classes against values worked out by hand. Exact comparisons are used where
 * the arithmetic gives exact results or where a refused call must leave its target unchanged;
 * results that pass through square roots, sines or divisions mostly go through ExpectNear. Several
 * tests reuse one object across steps, so later expectations depend on the state earlier calls
 * left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QORMathConstants.h"
#include "QORMathDirection.h"
#include "QORMathLine.h"
#include "QORMathPlane.h"
#include "QORMathPoint.h"
#include "QORMathTransformation.h"
#include "QORMathVector.h"

namespace {

// Compares component by component with an absolute tolerance, which suits the small coordinates
// used here but would be too strict for very large ones.
void ExpectNear(const QORMathVector& actual, const QORMathVector& expected) {
  EXPECT_NEAR(actual.GetX(), expected.GetX(), 1e-12);
  EXPECT_NEAR(actual.GetY(), expected.GetY(), 1e-12);
  EXPECT_NEAR(actual.GetZ(), expected.GetZ(), 1e-12);
}
// Points are compared as offsets from the default point, which lets the vector overload do the
// work.
void ExpectNear(const QORMathPoint& actual, const QORMathPoint& expected) {
  ExpectNear(actual - QORMathPoint(), expected - QORMathPoint());
}

TEST(QORMathValues, DefaultsAndConstants) {
  EXPECT_EQ(QORMathPoint(), QORMathPoint(0, 0, 0));
  EXPECT_EQ(QORMathVector(), QORMathVector(0, 0, 0));
  EXPECT_EQ(QORMathDirection(), QORMathDirection(1, 0, 0));
  EXPECT_DOUBLE_EQ(QORPI, std::acos(-1.0));
  EXPECT_DOUBLE_EQ(QOR2PI, 2 * std::acos(-1.0));
}

TEST(QORMathValues, DirectionsAreNotNormalisedBehindTheCaller) {
  // A direction keeps the length it is given, here 5, and may even be null; code that needs a unit
  // vector has to call Normalize itself.
  const QORMathDirection d(3, 0, 4);
  EXPECT_DOUBLE_EQ(d.Norm(), 5);
  EXPECT_EQ(QORMathDirection(QORMathVector()).Norm(), 0);

  QORMathVector v(3, 0, 4);
  ASSERT_EQ(v.Normalize(), S_OK);
  ExpectNear(v, QORMathVector(0.6, 0, 0.8));
  QORMathVector null;
  EXPECT_EQ(null.Normalize(), E_FAIL);
  // The failed call must not have divided anything: a division by zero would have left NaN, which
  // compares unequal to 0.
  EXPECT_EQ(null, QORMathVector());
  // An infinite component makes the norm infinite, and dividing by it would give NaN for infinity
  // over infinity.
  QORMathVector infinite(std::numeric_limits<double>::infinity(), 0, 0);
  EXPECT_EQ(infinite.Normalize(), E_FAIL);
}

TEST(QORMathValues, Algebra) {
  const QORMathVector a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(a.Dot(b), 32);
  // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
  EXPECT_EQ(a.Cross(b), QORMathVector(-3, 6, -3));
  EXPECT_EQ(QORMathVector(1, 0, 0).Cross(QORMathVector(0, 1, 0)), QORMathVector(0, 0, 1));
  EXPECT_EQ(a + b, QORMathVector(5, 7, 9));
  EXPECT_EQ(b - a, QORMathVector(3, 3, 3));
  EXPECT_EQ(2 * a, QORMathVector(2, 4, 6));
  EXPECT_EQ(-a, QORMathVector(-1, -2, -3));
  // The difference of two points is a vector, and a point plus a vector is a point again.
  EXPECT_EQ(QORMathPoint(1, 1, 1) - QORMathPoint(0, 1, 2), QORMathVector(1, 0, -1));
  EXPECT_EQ(QORMathPoint(1, 1, 1) + QORMathVector(1, 2, 3), QORMathPoint(2, 3, 4));
  EXPECT_DOUBLE_EQ(QORMathPoint(0, 0, 0).DistanceTo(QORMathPoint(3, 4, 0)), 5);
}

TEST(QORMathValues, IsOrthogonal) {
  struct Case {
    QORMathVector a, b;
    bool orthogonal;
  };
  // A null vector counts as orthogonal to nothing, although its dot product is 0. The pairs with
  // 1e-3 and 1e-14 hold the default tolerance between those two cosines.
  const Case cases[] = {
      {{1, 0, 0}, {0, 5, 0}, true},  {{1, 1, 0}, {-1, 1, 7}, true}, {{1, 0, 0}, {1, 1e-3, 0}, false},
      {{0, 0, 0}, {0, 1, 0}, false}, {{1, 0, 0}, {0, 0, 0}, false}, {{1, 0, 0}, {1e-14, 1, 0}, true},
  };
  for (const Case& c : cases) {
    // Names the failing pair in the output, since the loop shares one expectation.
    SCOPED_TRACE(testing::Message() << c.a.GetX() << "," << c.a.GetY() << " / " << c.b.GetX() << ","
                                    << c.b.GetY());
    EXPECT_EQ(c.a.IsOrthogonal(c.b), c.orthogonal);
  }
}

TEST(QORMathLine, NormalisesAndProjects) {
  // The direction has length 2 on purpose: were it not normalised, the parameter checked below
  // would be -4 and not -2.
  QORMathLine line(QORMathPoint(1, 1, 0), QORMathVector(0, 0, 2));
  EXPECT_EQ(line.GetDirection(), QORMathDirection(0, 0, 1));
  // The offset from the origin is (4, -4, 7); only its 7 along z survives the projection.
  ExpectNear(line.Project(QORMathPoint(5, -3, 7)), QORMathPoint(1, 1, 7));
  EXPECT_DOUBLE_EQ(line.GetParameter(QORMathPoint(0, 0, -2)), -2);

  const QORMathLine empty;
  EXPECT_EQ(empty.GetOrigin(), QORMathPoint());
  EXPECT_EQ(empty.GetDirection(), QORMathDirection(1, 0, 0));

  // The copy is changed next, after its origin has been checked against the source.
  QORMathLine copy = line;
  EXPECT_EQ(copy.GetOrigin(), line.GetOrigin());
  ASSERT_EQ(copy.Set(QORMathPoint(0, 0, 1), QORMathVector(3, 4, 0)), S_OK);
  ExpectNear(copy.GetDirection(), QORMathVector(0.6, 0.8, 0));
  EXPECT_EQ(copy.GetOrigin(), QORMathPoint(0, 0, 1));
}

TEST(QORMathLine, NullDirectionIsRefused) {
  QORMathLine line(QORMathPoint(1, 2, 3), QORMathVector(0, 1, 0));
  // The origin passed here is valid, but it must not be stored when the direction beside it is
  // refused.
  EXPECT_EQ(line.Set(QORMathPoint(9, 9, 9), QORMathVector()), E_FAIL);
  EXPECT_EQ(line.GetOrigin(), QORMathPoint(1, 2, 3));
  EXPECT_EQ(line.GetDirection(), QORMathDirection(0, 1, 0));
  EXPECT_EQ(line.SetDirection(QORMathVector()), E_FAIL);
  EXPECT_EQ(line.GetDirection(), QORMathDirection(0, 1, 0));

  const QORMathLine degenerate(QORMathPoint(1, 2, 3), QORMathVector());
  // The constructor cannot report a failure, so the null direction stays visible as a zero length.
  // Each parameter is then 0 and each point projects onto the origin.
  EXPECT_EQ(degenerate.GetDirection().SquareNorm(), 0);
  EXPECT_EQ(degenerate.Project(QORMathPoint(7, 7, 7)), QORMathPoint(1, 2, 3));
}

TEST(QORMathPlane, FramesFromANormal) {
  const QORMathPlane byDefault;
  EXPECT_EQ(byDefault.GetFirstDirection(), QORMathDirection(1, 0, 0));
  EXPECT_EQ(byDefault.GetSecondDirection(), QORMathDirection(0, 1, 0));
  EXPECT_EQ(byDefault.GetNormal(), QORMathDirection(0, 0, 1));

  // These normals reach each choice of helper axis: (1, 0, 0) takes y, (-1, -1, 0.5) takes z and
  // the others take x. They also cover a negative normal and lengths other than 1.
  const QORMathVector normals[] = {{0, 0, 1}, {0, 0, -3}, {1, 0, 0}, {0, 1, 0}, {1, 2, 3}, {-1, -1, 0.5}};
  for (const QORMathVector& n : normals) {
    SCOPED_TRACE(testing::Message() << n.GetX() << "," << n.GetY() << "," << n.GetZ());
    const QORMathPlane plane(QORMathPoint(0, 0, 5), n);
    QORMathVector unit = n;
    ASSERT_EQ(unit.Normalize(), S_OK);
    // The sign counts as well as the line: (0, 0, -3) must give (0, 0, -1), which fails if the
    // cross product in the constructor is turned round.
    ExpectNear(plane.GetNormal(), unit);
    EXPECT_NEAR(plane.GetFirstDirection().Norm(), 1, 1e-12);
    EXPECT_NEAR(plane.GetSecondDirection().Norm(), 1, 1e-12);
    EXPECT_NEAR(plane.GetFirstDirection().Dot(unit), 0, 1e-12);
    EXPECT_NEAR(plane.GetSecondDirection().Dot(plane.GetFirstDirection()), 0, 1e-12);
    EXPECT_EQ(plane.GetOrigin(), QORMathPoint(0, 0, 5));
  }
  const QORMathPlane up(QORMathPoint(0, 0, 5), QORMathVector(0, 0, 1));
  EXPECT_EQ(up.GetFirstDirection(), QORMathDirection(1, 0, 0));
  EXPECT_EQ(up.GetSecondDirection(), QORMathDirection(0, 1, 0));
  const QORMathPlane null(QORMathPoint{}, QORMathVector{});
  // A null normal leaves the default frame, whose normal is z.
  EXPECT_EQ(null.GetNormal(), QORMathDirection(0, 0, 1));
}

TEST(QORMathPlane, DirectionsFollowedByTheNormal) {
  // The lengths 2 and 3 must vanish, and y x z gives the normal x.
  QORMathPlane plane(QORMathPoint(1, 0, 0), QORMathVector(0, 2, 0), QORMathVector(0, 0, 3));
  EXPECT_EQ(plane.GetFirstDirection(), QORMathDirection(0, 1, 0));
  EXPECT_EQ(plane.GetSecondDirection(), QORMathDirection(0, 0, 1));
  EXPECT_EQ(plane.GetNormal(), QORMathDirection(1, 0, 0));

  // Swapping the directions turns the plane over.
  ASSERT_EQ(plane.SetDirections(QORMathVector(0, 0, 1), QORMathVector(0, 1, 0)), S_OK);
  EXPECT_EQ(plane.GetNormal(), QORMathDirection(-1, 0, 0));
  QORMathDirection first, second;
  plane.GetDirections(first, second);
  EXPECT_EQ(first, QORMathDirection(0, 0, 1));
  EXPECT_EQ(second, QORMathDirection(0, 1, 0));

  // A second direction at an angle is straightened within the same plane.
  ASSERT_EQ(plane.SetDirections(QORMathVector(1, 0, 0), QORMathVector(1, 1, 0)), S_OK);
  // The unit second vector is (0.7071, 0.7071, 0); taking away its part along x leaves (0, 0.7071,
  // 0), which normalises to y.
  ExpectNear(plane.GetSecondDirection(), QORMathVector(0, 1, 0));

  // A null first, a null second and an opposite pair are refused in turn. The last one shows that
  // antiparallel counts as parallel, and the checks in the loop show that the frame set just
  // before survives each refusal.
  for (const auto& [u, v] : {std::pair{QORMathVector(), QORMathVector(0, 1, 0)},
                             std::pair{QORMathVector(1, 0, 0), QORMathVector()},
                             std::pair{QORMathVector(1, 0, 0), QORMathVector(-2, 0, 0)}}) {
    EXPECT_EQ(plane.SetDirections(u, v), E_FAIL);
    EXPECT_EQ(plane.GetFirstDirection(), QORMathDirection(1, 0, 0));
    ExpectNear(plane.GetSecondDirection(), QORMathVector(0, 1, 0));
  }
  plane.SetOrigin(QORMathPoint(4, 4, 4));
  EXPECT_EQ(plane.GetOrigin(), QORMathPoint(4, 4, 4));
}

TEST(QORMathPlane, Intersect) {
  const QORMathPlane plane(QORMathPoint(0, 0, 5), QORMathVector(0, 0, 1));
  struct Case {
    const char* name;
    QORMathLine line;
    int answer;
    QORMathPoint point;
  };
  // The line within tolerance starts 1e-9 above the plane, less than the 1e-6 passed below, so it
  // counts as lying inside and its point is brought down to z = 5. The parallel line is 1 away;
  // its expected point is merely the starting value of the output.
  const Case cases[] = {
      {"crossing", QORMathLine(QORMathPoint(1, 2, 0), QORMathVector(0, 0, 1)), 1, QORMathPoint(1, 2, 5)},
      {"slanted", QORMathLine(QORMathPoint(0, 0, 0), QORMathVector(1, 0, 1)), 1, QORMathPoint(5, 0, 5)},
      {"inside", QORMathLine(QORMathPoint(3, 0, 5), QORMathVector(0, 1, 0)), 2, QORMathPoint(3, 0, 5)},
      {"within tolerance", QORMathLine(QORMathPoint(3, 0, 5 + 1e-9), QORMathVector(0, 1, 0)), 2,
       QORMathPoint(3, 0, 5)},
      {"parallel", QORMathLine(QORMathPoint(3, 0, 6), QORMathVector(0, 1, 0)), 0, QORMathPoint(-1, -1, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting values that no answer uses, so that an output written for a parallel line would
    // show.
    QORMathPoint point(-1, -1, -1);
    double u = -7, v = -7;
    EXPECT_EQ(plane.Intersect(c.line, point, u, v, 1e-6), c.answer);
    ExpectNear(point, c.point);
    if (c.answer != 0) {
      // The plane's directions are x and y and its origin lies on the z axis, so u and v equal the
      // point's x and y.
      EXPECT_NEAR(u, c.point.GetX(), 1e-12);
      EXPECT_NEAR(v, c.point.GetY(), 1e-12);
    } else {
      EXPECT_EQ(u, -7);
      EXPECT_EQ(v, -7);
    }
  }
}

TEST(QORMathTransformation, RotationAroundALine) {
  // A quarter turn around the vertical line through (1, 0, 0).
  const QORMathLine axis(QORMathPoint(1, 0, 0), QORMathVector(0, 0, 1));
  const QORMathTransformation quarter(QORPI / 2, axis);
  // Relative to the axis the point is (1, 0, 3); the quarter turn makes it (0, 1, 3), and adding
  // the axis origin back gives (1, 1, 3).
  ExpectNear(quarter * QORMathPoint(2, 0, 3), QORMathPoint(1, 1, 3));
  // A point on the axis must not move, which holds only if the translation makes up for the axis
  // being off the origin.
  ExpectNear(quarter * QORMathPoint(1, 0, 7), QORMathPoint(1, 0, 7));
  // Vectors take the rotation without the translation.
  ExpectNear(quarter * QORMathVector(1, 0, 0), QORMathVector(0, 1, 0));

  // Round trip through the coefficients, composition and inverse.
  const QORMathTransformation copy = QORMathTransformation::FromCoef(quarter.GetCoef());
  ExpectNear(copy * QORMathPoint(2, 0, 3), QORMathPoint(1, 1, 3));
  const QORMathTransformation half = quarter * quarter;
  // Two quarter turns carry (2, 0, 0) to the opposite side of x = 1.
  ExpectNear(half * QORMathPoint(2, 0, 0), QORMathPoint(0, 0, 0));
  QORMathTransformation inverse;
  ASSERT_TRUE(quarter.GetInverse(inverse));
  ExpectNear(inverse * QORMathPoint(1, 1, 3), QORMathPoint(2, 0, 3));
  const QORMathTransformation full(QOR2PI, axis);
  ExpectNear(full * QORMathPoint(4, 5, 6), QORMathPoint(4, 5, 6));

  // A degenerate axis gives the identity.
  const QORMathTransformation none(1.0, QORMathLine(QORMathPoint(1, 2, 3), QORMathVector()));
  // Exact equality is right here: a null axis returns before any sine or cosine is taken.
  EXPECT_EQ(none.GetCoef(), QORMathTransformation().GetCoef());
}

TEST(QORMathTransformation, SingularMatrixHasNoInverse) {
  // The null third vector makes the determinant 0, so z is lost and cannot be recovered.
  const QORMathTransformation flat(
      QORMath3x3Matrix(QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 0)),
      QORMathVector(1, 2, 3));
  // Filled with 9s beforehand to show that a failed GetInverse leaves its output alone.
  QORMathTransformation inverse(QORMath3x3Matrix(), QORMathVector(9, 9, 9));
  EXPECT_FALSE(flat.GetInverse(inverse));
  EXPECT_EQ(inverse.GetTranslation(), QORMathVector(9, 9, 9));
  const QORMathTransformation moved(QORMath3x3Matrix(), QORMathVector(1, 2, 3));
  // With the default matrix, the identity, only the translation is left: it moves the point but
  // not the vector.
  EXPECT_EQ(moved * QORMathPoint(1, 1, 1), QORMathPoint(2, 3, 4));
  EXPECT_EQ(moved * QORMathVector(1, 1, 1), QORMathVector(1, 1, 1));
}

}  // namespace
