/*
 * Applies 2D affine transforms to points and rectangles and compares the results with coordinates
 * worked out by hand, within 1e-4 because sine and cosine leave rounding error. The cases pin down
 * the direction of rotation, the order in which concat applies its operands, and the inverse. The
 * last test covers how a rectangle treats points and neighbours on its edges.
 */
#include "engine/base/AffineTransform.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(AffineTransformTest, RotationIsClockwiseInDegrees) {
    expectNear(AffineTransform::rotationDegrees(90).apply(Vec2(1, 0)), Vec2(0, -1));
    expectNear(AffineTransform::rotationDegrees(90).apply(Vec2(0, 1)), Vec2(1, 0));
    expectNear(AffineTransform::rotationDegrees(180).apply(Vec2(1, 2)), Vec2(-1, -2));
    expectNear(AffineTransform::rotationDegrees(-90).apply(Vec2(1, 0)), Vec2(0, 1));
}

TEST(AffineTransformTest, ConcatAppliesTheRightOperandFirst) {
    // Scaling runs first: (1, 1) becomes (2, 3), then the move gives (12, 3). With the operands
    // swapped below, the point moves to (11, 1) first and scaling makes it (22, 3).
    const AffineTransform t = AffineTransform::translation(10, 0).concat(AffineTransform::scaling(2, 3));
    expectNear(t.apply(Vec2(1, 1)), Vec2(12, 3));
    const AffineTransform u = AffineTransform::scaling(2, 3).concat(AffineTransform::translation(10, 0));
    expectNear(u.apply(Vec2(1, 1)), Vec2(22, 3));
}

TEST(AffineTransformTest, InverseUndoesTheTransform) {
    const AffineTransform t = AffineTransform::translation(5, -7)
                                  .concat(AffineTransform::rotationDegrees(33))
                                  .concat(AffineTransform::scaling(1.5f, 0.5f));
    for (Vec2 p : {Vec2(0, 0), Vec2(3, 4), Vec2(-100, 250)})
        expectNear(t.inverse().apply(t.apply(p)), p);
    expectNear(t.concat(t.inverse()).apply(Vec2(9, 9)), Vec2(9, 9));
}

TEST(AffineTransformTest, RectBoundsCoverTheRotatedCorners) {
    const Rect r = AffineTransform::rotationDegrees(45).apply(Rect(-1, -1, 2, 2));
    // The corners of this square lie sqrt(2) from the origin, so a 45 degree turn puts them on the
    // axes.
    const float half = std::sqrt(2.0f);
    EXPECT_NEAR(r.getMinX(), -half, 1e-4f);
    EXPECT_NEAR(r.getMaxX(), half, 1e-4f);
    EXPECT_NEAR(r.getMinY(), -half, 1e-4f);
    EXPECT_NEAR(r.getMaxY(), half, 1e-4f);
}

TEST(RectTest, EdgesCountAsInside) {
    const Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 5)));
    EXPECT_TRUE(r.containsPoint(Vec2(0, 0)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 2)));
    // These two rectangles share just the corner point (10, 5), which still counts as an overlap.
    EXPECT_TRUE(r.intersectsRect(Rect(10, 5, 1, 1)));
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 1, 1)));
}

} // namespace
