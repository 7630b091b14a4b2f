/*
 * Builds, combines and inverts 2D affine matrices as plain values: the factories fill the six
 * coefficients, concat chains them, and both inverse and concat return new transforms, leaving
 * their operands unchanged.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

AffineTransform AffineTransform::translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::rotationDegrees(float degrees) {
    // Clockwise with y up: (1, 0) turns towards (0, -1).
    const double radians = -static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(radians));
    const float sn = static_cast<float>(std::sin(radians));
    return {cs, sn, -sn, cs, 0, 0};
}

Rect AffineTransform::apply(const Rect& r) const {
    // All four corners are needed, since rotation or negative scale changes which one is extreme:
    // (0, 0, 2, 1) turned by 90 degrees becomes about (0, -2, 1, 2).
    const Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                       apply(Vec2(r.getMaxX(), r.getMaxY())), apply(Vec2(r.getMinX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    // Order matters: translation(10, 0).concat(scaling(2, 2)) takes x = 1 to 12, the reverse to
    // 22.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    // A collapsed transform, such as a zero scale, has no inverse; callers get identity with no
    // signal.
    if (det == 0) return identity();
    const float inv = 1.0f / det;
    // The offset is undone through the inverted linear part: scale 2 with tx 10 gives scale 0.5
    // with tx -5.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

} // namespace engine
