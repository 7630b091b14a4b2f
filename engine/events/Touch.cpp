/*
 * Tracks the start, previous and current points of a touch.
 */
#include "engine/events/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    return createAutoreleased<Touch>(id, location);
}

bool Touch::init(int id, const Vec2& location) {
    id_ = id;
    location_ = previous_ = start_ = location;
    return true;
}

void Touch::setLocation(const Vec2& location) {
    // Saved before the overwrite: (0,0) moved to (5,0), then (9,0), leaves previous at (5,0).
    previous_ = location_;
    location_ = location;
}

} // namespace engine
