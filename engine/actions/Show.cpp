#include "engine/actions/Show.h"

#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    return createAutoreleased<Show>();
}

void Show::execute() {
    if (target_) target_->setVisible(true);
}

Action* Show::clone() const {
    return Show::create();
}

} // namespace engine
