#pragma once
// One finger (or the mouse) in design points: origin bottom-left, y up.
#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    bool init(int id, const Vec2& location);

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // Moves the touch (keeps the previous location).
    void setLocation(const Vec2& location);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

} // namespace engine
